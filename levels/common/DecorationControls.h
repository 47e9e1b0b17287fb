#pragma once
// The controls of a decoration step: the category control (a horizontal
// scroll list of category buttons, or a row of tab sprites rising from the
// bottom of the screen), and the side panels, one per category, each holding
// a vertical list of five item buttons with lock badges on the lockable
// items.
//
// Categories are addressed by their number (the index into the level's
// decoration array and the 7 x category + item unlock grid); a control's
// slots are kept in the order the level lists its categories.
#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/Ui.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace step {

class ItemLocks;

// One category of a decoration step.
struct DecorationCategory {
    int number = 0;            // category number
    std::string controlImage;  // its button in the list, or its tab
    int artSet = 0;            // the set in "SideP%d_1.png" / "SideP%d_%d.png"
    float tabX = 0;            // tabs: x of the tab (design units)
    // The picture an item puts on the product: "%d" the item, after the
    // product's number when the step names one (DecorationSpec::pictureNumber).
    const char* picture = "";
};

// ---- the scrolling list of category buttons -----------------------------------
class CategoryButtonList {
public:
    static constexpr eng::Size kViewSize{768, 357};
    static constexpr eng::Size kInnerSize{1080, 357};  // six cells of 180 x 357
    static constexpr float kCellWidth = 180;
    static constexpr float kButtonY = 178.5f;
    static constexpr float kButtonScaleY = 0.85f;
    static constexpr eng::Vec2 kStart{0, -500};   // below the screen (design units)
    static constexpr eng::Vec2 kRest{0, -145};    // where it rises to
    static constexpr float kRiseDelay = 0.8f;
    static constexpr float kRiseTime = 0.7f;
    static constexpr float kScrollLeftAt = 1.5f;  // after set-up
    static constexpr float kScrollLeftTime = 0.7f;

    // Builds the list on `layer` (z 0), jumped to its right end, with one
    // button per category (cell c holds the c-th category), each calling
    // `callback`, and starts its entrance.
    void build(eng::Node* layer, const std::vector<DecorationCategory>& categories,
               eng::ui::Widget::TouchCallback callback);

    eng::ui::ScrollView* list() const { return list_; }
    // The slot (index into the categories) of a button of this list, -1 for
    // anything else.
    int slotOf(const eng::Ref* sender) const;
    eng::ui::Button* button(int slot) const;
    void setEnabled(bool enabled);

private:
    eng::ui::ScrollView* list_ = nullptr;
    std::vector<eng::ui::Button*> buttons_;
};

// ---- the row of category tabs ----------------------------------------------------
class CategoryTabs {
public:
    static constexpr float kStartY = -300;  // below the screen (design units)
    static constexpr float kRestY = 35;
    static constexpr float kScaleY = 0.85f;
    static constexpr float kRiseDelay = 0.8f;
    static constexpr float kRiseTime = 0.7f;
    static constexpr float kPulseTime = 0.1f;
    static constexpr float kPulseScaleY = 0.75f;
    static constexpr float kPulseScaleX = 0.9f;  // times SCALE_RATIO_X

    // Builds one tab sprite per category on `layer` (z 0, scale mode 2, then
    // the vertical scale 0.85) below the screen, and starts their rise.
    void build(eng::Node* layer, const std::vector<DecorationCategory>& categories);

    // Whether the tab of `slot` holds `point` (the layer's space) in its box.
    bool hits(int slot, eng::Vec2 point) const;
    // The tab's press pulse.
    void pulse(int slot) const;
    eng::Sprite* tab(int slot) const;
    int count() const { return static_cast<int>(tabs_.size()); }

private:
    std::vector<eng::Sprite*> tabs_;
};

// ---- the side panels and their item lists ------------------------------------------
class SidePanels {
public:
    static constexpr const char* kPanelImage = "SidePanel1.png";
    static constexpr int kItems = 5;
    static constexpr int kFirstLockable = 3;
    static constexpr int kGridStride = 7;  // unlock grid index: 7 x category + item
    static constexpr eng::Vec2 kParked{-200, 500};  // where every panel starts (design units)
    static constexpr eng::Vec2 kAway{-300, 500};    // where an open panel is sent out to
    static constexpr eng::Vec2 kIn{60, 500};        // the open panel
    static constexpr float kMoveTime = 0.5f;
    static constexpr float kSwitchWait = 0.5f;
    // Item list geometry (in the panel's own units).
    static constexpr eng::Size kListSize{115, 560};
    static constexpr eng::Size kListInner{115, 550};  // five cells of 115 x 110
    static constexpr eng::Vec2 kListPosition{0, 17};
    static constexpr float kItemX = 57.5f;
    static constexpr float kFirstItemY = 495;
    static constexpr float kItemStep = 110;
    static constexpr float kBadgeScale = 0.4f;

    // Builds one panel per category on `layer` (z 0, scale mode 2, at
    // kParked scaled), then in each its item list, its five buttons calling
    // `callback`, and a hidden badge on every lockable item registered in
    // `locks` with its per-run flag runUnlocks[7 x category + item] and its
    // stored key keyPattern(category, item). The badge rule is left to the
    // caller.
    void build(eng::Node* layer, const std::vector<DecorationCategory>& categories, bool* runUnlocks,
               std::size_t runUnlockCount, const char* keyPattern, ItemLocks& locks,
               eng::ui::Widget::TouchCallback callback);

    struct Item {
        int slot = -1;      // index into the categories
        int category = -1;  // category number
        int item = 0;       // 1..5
        bool valid() const { return slot >= 0 && item > 0; }
    };
    // The item whose button sent an event; invalid for anything else.
    Item itemOf(const eng::Ref* sender) const;
    // The ItemLocks entry of an item, ItemLocks::kNone when it has no badge.
    int lockIndex(int slot, int item) const;
    eng::ui::Button* button(int slot, int item) const;
    eng::Sprite* panel(int slot) const;
    eng::ui::ScrollView* list(int slot) const;
    int count() const { return static_cast<int>(panels_.size()); }

    // Brings the panel of `slot` in (first opening: nothing else is in).
    void bringIn(int slot) const;
    // Sends every panel out and brings the panel of `slot` in after
    // kSwitchWait.
    void switchTo(int slot) const;
    void setEnabled(bool enabled) const;

private:
    struct Panel {
        eng::Sprite* sprite = nullptr;
        eng::ui::ScrollView* list = nullptr;
        int category = 0;
        std::vector<eng::ui::Button*> buttons;  // items 1..5
        std::vector<int> locks;                 // ItemLocks entries, kNone without a badge
    };
    const Panel* at(int slot) const;
    std::vector<Panel> panels_;
};

}  // namespace step
