#pragma once
// The level select: five animated level figures on one backdrop, each under
// an invisible button. A level tap plays a burst and two sounds, records the
// level, asks for an interstitial 0.49 s later and calls the screen router
// 0.5 s after the tap, which opens the level's first step. Home and the back
// key lead to the title; more-games opens the more-apps page; the
// video-channel icon opens the maker's channel once per visit.
//
// One navigation per visit: once a level tap, Home or the back key has been
// accepted, further level taps, Home and back keys are ignored.
#include <array>

#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace eng {
class MenuItemImage;
class Menu;
class SkeletonAnimation;
class Sprite;
}  // namespace eng

class LevelScreen : public eng::Layer {
public:
    static constexpr int kLevels = 5;
    static constexpr float kOpeningTime = 0.7f;
    static constexpr float kInterstitialDelay = 0.49f;
    static constexpr float kRouterDelay = 0.5f;

    static eng::Scene* createScene();
    static LevelScreen* create();
    bool init() override;

    // Touch-event callback of the five level buttons; acts on ENDED only.
    void event(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // Clears the busy flag, 0.7 s after set-up.
    void AllTouchSet(float);
    // Calls the screen router, 0.5 s after a level tap.
    void transition(float);
    void More_Action();
    void Home_Action();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch*, eng::Event*) {}
    void onTouchEnded(eng::Touch*, eng::Event*) {}
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // The level (1..5) of a level button, 0 for anything else.
    int levelOf(const eng::Ref* sender) const;

    LevelScreen() = default;

protected:
    ~LevelScreen() override;

private:
    // Takes the visit's one navigation; false when it was already taken.
    bool takeNavigation();
    void routeOnNextFrame();

    eng::Size visibleSize;
    eng::Sprite* backdrop = nullptr;
    std::array<eng::SkeletonAnimation*, kLevels> levelFigures{};
    std::array<eng::ui::Button*, kLevels> levelButtons{};
    eng::MenuItemImage* moreGamesItem = nullptr;
    eng::MenuItemImage* homeItem = nullptr;
    eng::Menu* moreGamesMenu = nullptr;
    eng::Menu* homeMenu = nullptr;
    eng::Sprite* videoChannelIcon = nullptr;
    eng::Sprite* iconAdFrame = nullptr;
    bool busy = false;
    bool navigated = false;
};
