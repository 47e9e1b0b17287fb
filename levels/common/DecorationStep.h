#pragma once
// The frame of the decoration steps (the last step of every level): the
// product on the level's backdrop, a category control (a scrolling list of
// category buttons, or tabs hit-tested by the touch handler), one side panel
// per category with a vertical list of five items, the lock badges of items
// 3 to 5 with their video offer, the busy windows, and the Next button that
// leads to the finale whatever has been chosen.
//
// A level gives a DecorationSpec (categories, arrays, key, files, timings)
// and builds its backdrop and product; the frame does the rest:
//
//   set-up: backdrop; top bar and product (in the level's order); tabs;
//     "entry_sfx.mp3" 1 s after set-up; panels, item lists and badges (badge
//     rule applied); the category button list; busy for `entryBusy`; the video
//     offer's nodes. The Next button is ready at once and starts its pulse
//     1.5 s after set-up.
//
//   category tap (busy clear): the pending category becomes c; nothing more
//     when c is open already; otherwise "Tap Button.mp3" (a tab pulses), and
//     either the first panel comes in ("entry_sfx.mp3") or every panel goes
//     out and c's comes in 0.5 s later ("exit_sfx.mp3" now, "entry_sfx.mp3"
//     0.5 s later); busy for 1.0 s.
//
//   item tap (`event`, touch ended, busy clear): a locked item opens the video
//     offer (the lists disabled until it closes); a free item puts its
//     picture on the product, writes the decoration array, adds the choice
//     particle, plays "ParticleSound1.mp3" and the praise draw; busy 0.5 s.
//
//   Next (its box, ready, not taken yet): "Other button.mp3", pressed, a pulse
//     and a move off screen; LEVEL_NO = 16; the router on the next frame.
//     Next acts once: a second tap, or a tap while its switch is pending,
//     does nothing, and its pulse does not re-arm it once pressed. A switch
//     pending is also the level button's exit popup: Next does nothing while
//     the level button's press is under way, and once Next is taken the level
//     button is spent. A scene that leaves by a way of its own (level 5's
//     back key) marks the scene leaving the same way (startLeaving()).
//
// The product of levels 3 to 5 (and of level 1) is data: a root sprite and
// its parts, pictures and one empty slot per category, all at one point of
// the root, added in the level's order (ProductLayout, buildProductFrom()).
// An item's picture is its category's pattern filled with the item, after
// the product's number where the level's pictures are drawn per cup or cone.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "levels/common/DecorationControls.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"

namespace eng {
class Sprite;
}

namespace step {

struct DecorationSpec {
    enum class Control { ButtonList, Tabs };

    StepSceneSpec step;
    Control control = Control::Tabs;
    // In control order (list cells, tabs from left to right).
    std::vector<DecorationCategory> categories;
    // The open category while no panel has been opened.
    int noneOpen = 0;
    // The decoration array (entry = category) and the per-run unlock grid
    // (entry = 7 x category + item), with their sizes.
    int* choices = nullptr;
    std::size_t choiceCount = 0;
    bool* runUnlocks = nullptr;
    std::size_t runUnlockCount = 0;
    // Stored key of an item unlocked for good ("%d" category, "%d" item).
    const char* keyPattern = "";
    // The global whose value comes before the item in every picture name
    // (the cup or cone the pictures are drawn for); null: the item only.
    const int* pictureNumber = nullptr;
    // The particle of a free choice.
    const char* particleFile = "";
    // Busy time at set-up.
    float entryBusy = 1.5f;
    // The product is built before the top bar (otherwise after it).
    bool productBeforeTopBar = false;
};

// One part of a product built from data: a picture, or the empty slot that
// takes the pictures of a category's items.
struct ProductPart {
    std::string image;  // the picture; empty for a slot
    int category = -1;  // the slot's category; -1 for a picture
    int z = 0;

    static ProductPart picture(std::string image, int z = 0) { return ProductPart{std::move(image), -1, z}; }
    static ProductPart slot(int category) { return ProductPart{std::string(), category, 0}; }
};

// A product whose parts all stand at one point of its root, unscaled
// children of the root.
struct ProductLayout {
    std::string root;                  // the root's image
    eng::Vec2 position;                // design units, scaled when placed
    int scaleMode = 2;                 // the toolkit's scale mode of the root
    std::optional<eng::Vec2> overlay;  // in the root's own units; its centre when not given
    std::vector<ProductPart> parts;    // in the order they are added
};

class DecorationStep : public StepScene {
public:
    // Categories are addressed 0..kMaxCategory (the decoration arrays hold ten).
    static constexpr int kMaxCategory = 9;
    static constexpr int kFinaleRoute = 16;
    static constexpr const char* kTapSound = "Tap Button.mp3";
    static constexpr const char* kClickSound = "Other button.mp3";
    static constexpr const char* kEntrySound = "entry_sfx.mp3";
    static constexpr const char* kExitSound = "exit_sfx.mp3";
    static constexpr const char* kChoiceSound = "ParticleSound1.mp3";
    static constexpr float kEntrySoundAt = 1.0f;
    static constexpr float kPanelBusy = 1.0f;
    static constexpr float kChoiceBusy = 0.5f;
    static constexpr float kSecondSoundAt = 0.5f;  // the entry sound of a panel switch
    // The Next button: its place in the top bar, when its pulse starts, the
    // opacity that marks it pressed and where it leaves to (design units).
    static constexpr eng::Vec2 kNextPosition{700, 970};
    static constexpr float kNextPulseAt = 1.5f;
    static constexpr float kNextPulseTime = 0.1f;
    static constexpr float kPulseScale = 0.9f;  // times the mean ratio
    static constexpr int kNextPressed = kOpacityPressed;
    // The level button once Next has been taken: it no longer answers.
    static constexpr int kLevelSpent = kOpacitySpent;
    static constexpr float kNextLeaveWait = 0.5f;
    static constexpr float kNextLeaveTime = 0.5f;
    static constexpr eng::Vec2 kNextGone{1100, 170};

    // The decoration steps of levels 3 to 5: five categories 1..5 on tabs
    // "SP_Btn%d.png" at x 80, 232, 384, 536 and 688, each with its own art
    // set; the frame values of these levels' steps (levelsThreeToFiveSpec:
    // top banner shown, rectangle banner hidden) but the top bar at z 2 with
    // Next on screen at (700, 970); busy for 0.7 s at set-up;
    // the choice particle "R1DecoP.plist"; the product before the top bar.
    // The level gives its decoration array, its per-run unlock grid, its
    // stored key pattern and the picture patterns of categories 1..5 (and
    // sets the picture number where its pictures are drawn per cup).
    static constexpr int kFiveTabCategories = 5;
    static constexpr std::array<float, kFiveTabCategories> kFiveTabX = {80, 232, 384, 536, 688};
    static constexpr float kFiveTabEntryBusy = 0.7f;
    static DecorationSpec fiveTabSpec(int (&choices)[10], bool (&runUnlocks)[49], const char* keyPattern,
                                      const std::array<const char*, kFiveTabCategories>& pictures);

    // Touch-event callback of every item button (touch ended only).
    void event(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // Clears the busy flag (scheduled once per busy window).
    void AllTouchSet(float dt);

    // What the scene is in now (for the frame's users and the tests).
    bool isBusy() const { return busy_; }
    int openCategory() const { return openCategory_; }
    // The category of the last category tap that was not ignored or of the
    // last locked item tapped, whichever came later; the last locked item
    // tapped. (The reward stores the item captured when Yes was taken.)
    int pendingCategory() const { return pendingCategory_; }
    int pendingItem() const { return pendingItem_; }
    bool nextTaken() const { return nextTaken_; }
    // Next was taken or the scene left by a way of its own.
    bool leaving() const { return leaving_; }
    // The picture that item `item` of `category` puts on the product.
    std::string pictureFor(int category, int item) const;
    // The product's root and the slot of a category, when the product was
    // built from a layout (null otherwise, or for a category without one).
    eng::Sprite* productRoot() const { return productRoot_; }
    const SidePanels& panels() const { return panels_; }
    const CategoryButtonList& categoryList() const { return categoryList_; }
    const CategoryTabs& tabs() const { return tabs_; }

protected:
    DecorationStep() = default;
    ~DecorationStep() override = default;

    // ---- what a level gives
    virtual const DecorationSpec& decorationSpec() const = 0;
    // The backdrop, kept in backdrop_ for the end-of-set-up scales.
    virtual void buildBackdrop() = 0;
    // The product with one empty decoration slot per category (most levels
    // through buildProductFrom()).
    virtual void buildProduct() = 0;
    // The slot of a category (null when there is none); by default the one
    // buildProductFrom() made.
    virtual eng::Sprite* decorationSlot(int category) const;
    // Places a slot that has just taken a picture (default: left where it is).
    virtual void placePicture(eng::Sprite* /*slot*/) const {}
    // Where the choice particle stands (the layer's space); by default at
    // the product root.
    virtual eng::Vec2 particlePoint() const;
    // The callback bound to the category buttons of a button list; by
    // default categoryButtonPressed.
    virtual eng::ui::Widget::TouchCallback categoryButtonCallback();

    // A category button's touch event (touch ended only).
    void categoryButtonPressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // A category tap on the control slot `slot` (busy clear). True when it
    // opened or switched a panel.
    bool chooseCategory(int slot);

    // Builds the product of `layout` on the layer (z 0): the root, then its
    // parts in order at the overlay point; keeps the root and the slots.
    eng::Sprite* buildProductFrom(const ProductLayout& layout);

    // The scene leaves by a way of its own: Next no longer answers, its
    // pulse does not re-arm it, and the level button is spent (a popup push
    // it has pending is dropped).
    void startLeaving();

private:
    const StepSceneSpec& stepSpec() const final { return decorationSpec().step; }
    void buildScene() final;
    void touchBegan(eng::Touch* touch) final;
    void startNextPulse();
    bool tapNext(eng::Vec2 point);
    void chooseItem(const SidePanels::Item& item);
    void praiseDraw(int item);
    void switchLists(bool enabled);

    CategoryButtonList categoryList_;
    CategoryTabs tabs_;
    SidePanels panels_;
    bool busy_ = false;
    int openCategory_ = 0;
    int pendingCategory_ = 0;
    int pendingItem_ = 0;
    bool nextTaken_ = false;
    bool leaving_ = false;
    eng::Sprite* productRoot_ = nullptr;
    std::array<eng::Sprite*, kMaxCategory + 1> slots_{};  // by category
};

}  // namespace step
