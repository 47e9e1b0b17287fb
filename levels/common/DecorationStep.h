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
//     button is spent.
#include <cstddef>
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
    // The particle of a free choice.
    const char* particleFile = "";
    // Busy time at set-up.
    float entryBusy = 1.5f;
    // The product is built before the top bar (otherwise after it).
    bool productBeforeTopBar = false;
};

class DecorationStep : public StepScene {
public:
    static constexpr int kFinaleRoute = 16;
    static constexpr const char* kTapSound = "Tap Button.mp3";
    static constexpr const char* kClickSound = "Other button.mp3";
    static constexpr const char* kEntrySound = "entry_sfx.mp3";
    static constexpr const char* kExitSound = "exit_sfx.mp3";
    static constexpr const char* kChoiceSound = "ParticleSound1.mp3";
    static constexpr const char* kPraisePattern = "vac_snd_%d.mp3";
    static constexpr int kPraiseClips = 17;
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
    // The product with one empty decoration slot per category.
    virtual void buildProduct() = 0;
    // The slot of a category (null when there is none).
    virtual eng::Sprite* decorationSlot(int category) const = 0;
    // The picture of an item of a category.
    virtual std::string pictureFor(int category, int item) const = 0;
    // Places a slot that has just taken a picture (default: left where it is).
    virtual void placePicture(eng::Sprite* /*slot*/) const {}
    // Where the choice particle stands (the layer's space).
    virtual eng::Vec2 particlePoint() const = 0;
    // The callback bound to the category buttons of a button list; by
    // default categoryButtonPressed.
    virtual eng::ui::Widget::TouchCallback categoryButtonCallback();

    // A category button's touch event (touch ended only).
    void categoryButtonPressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // A category tap on the control slot `slot` (busy clear). True when it
    // opened or switched a panel.
    bool chooseCategory(int slot);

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
};

}  // namespace step
