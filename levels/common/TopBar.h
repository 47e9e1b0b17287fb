#pragma once
// The top bar of a step scene and of the finale: the level button, the
// more-games button (squashing, parked off screen at the end of set-up for
// good), the Next button and the recipe button, each made with scale mode 1
// (uniform SCALE_RATIO). The step scenes use the first three, the finale the
// level and recipe buttons. In the making steps of levels 3 to 5 the Next
// button is parked for good too, so that only the level button is on screen.
//
// The level button's opacity is its state: kOpacityReady while it may be
// pressed, kOpacityPressed from a press until the fade-in that follows the
// exit popup's push has brought it back.
#include <functional>

#include "engine/Types.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace step {

struct TopBarSpec {
    int levelZ = 0;
    bool hasMoreGames = true;
    int moreGamesZ = 0;
    bool hasNext = true;
    int nextZ = 5;
    eng::Vec2 nextPosition{1100, 750};  // design units, scaled when placed
    bool hasRecipe = false;
    int recipeZ = 0;
    // The Next button goes to kFarAway with the more-games button.
    bool parkNext = false;
};

class TopBar {
public:
    static constexpr const char* kLevelImage = "UI_Level.png";
    static constexpr const char* kMoreGamesImage = "UI_MoreGames.png";
    static constexpr const char* kNextImage = "UI_Next.png";
    static constexpr const char* kRecipeImage = "UI_Recipe.png";
    static constexpr eng::Vec2 kLevelPosition{70, 970};       // design units
    static constexpr eng::Vec2 kMoreGamesPosition{180, 970};  // design units
    static constexpr eng::Vec2 kRecipePosition{570, 970};     // design units

    // Pushes the exit popup over the running scene; the step scene decides
    // whether a delayed push still goes ahead.
    struct PopupPusher {
        // Counts the exit popups this scene has pushed so far.
        std::function<int()> pushCount;
        std::function<void()> push;
    };

    // Builds the buttons on `layer` in the order level, more-games, Next,
    // recipe and starts the more-games squash.
    void build(eng::Node* layer, const TopBarSpec& spec);
    // The banner shift: when the banner height h (asked once) is not 0, each
    // button moves down by half of a height asked again for it (integer
    // division).
    void applyBannerShift();
    // The end of set-up: the more-games button, and the Next button when the
    // spec parks it, go to kFarAway for good.
    void parkForGood();

    // A touch at `point` (the layer's space). When it lies in the level
    // button's box and the button is ready: "Other button.mp3", the button
    // is pressed (pulse), and 0.2 s later the exit popup is pushed, unless
    // one has been pushed since the press; a 0.1 s fade-in then re-arms the
    // button. Returns true when the press was taken.
    bool touch(eng::Vec2 point, const PopupPusher& pusher);

    eng::Sprite* levelButton() const { return level_; }
    eng::Sprite* moreGamesButton() const { return moreGames_; }
    eng::Sprite* nextButton() const { return next_; }
    eng::Sprite* recipeButton() const { return recipe_; }

private:
    eng::Sprite* level_ = nullptr;
    eng::Sprite* moreGames_ = nullptr;
    eng::Sprite* next_ = nullptr;
    eng::Sprite* recipe_ = nullptr;
    bool parkNext_ = false;
};

}  // namespace step
