#pragma once
// Lock badges of the items a step scene offers (flavours, cups, cones,
// decoration items), and the horizontal item list that most of them sit in.
//
// A visible badge marks its item as locked. Each entry of an ItemLocks
// pairs a badge with the item's per-run unlock flag (an entry of
// flav_Btn_Check, R1Cup_Btn_Check, DEC_ITEM_VIEW1, ...) and its stored key
// ("R1V1_flavor_key_3", "R1V3_ItemBtn_2_4", ...; empty for items without
// one). Flat lists add one entry per item (items that cannot be locked too,
// so their stored key is read as the rule says); the decoration grids add
// entries only for the items that carry a badge. Entries are addressed by
// the index add() returns.
#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/Ui.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace step {

class ItemLocks {
public:
    static constexpr int kNone = -1;
    // The badge image and the value of a stored key that unlocks for good.
    static constexpr const char* kBadgeImage = "videoadbtn.png";
    static constexpr int kStoredUnlocked = 1;

    // Adds an item. `runFlag` may be null (no per-run unlock); `storedKey`
    // may be empty (no stored unlock). Only `lockable` items show a badge
    // at set-up; a `badgeWithoutVideo` item keeps it while LockManage is
    // false (level 3's cups). Returns the entry's index.
    int add(eng::Sprite* badge, bool* runFlag, std::string storedKey, bool lockable, bool badgeWithoutVideo = false);

    // The badge rule at set-up, in this order: show the badge of every
    // lockable item whose per-run flag is false; hide the badge of every item
    // whose stored key holds exactly 1; when LockManage is false, hide every
    // badge but those of items added with `badgeWithoutVideo` (and all of
    // them when `badgesWithoutVideo` is given).
    void applyBadgeRule(bool badgesWithoutVideo = false);

    // A visible badge: the item is locked.
    bool isLocked(int index) const;
    // Yes of a video offer: the badge hides and the per-run flag is set.
    void unlockForRun(int index);
    // Reward earned: 1 stored under the item's key (when it has one) and
    // the badge hidden.
    void unlockForGood(int index);

    int size() const { return static_cast<int>(entries_.size()); }
    eng::Sprite* badge(int index) const;
    const std::string& storedKey(int index) const;

private:
    struct Entry {
        eng::Sprite* badge = nullptr;
        bool* runFlag = nullptr;
        std::string key;
        bool lockable = false;
        bool withoutVideo = false;
    };
    const Entry* entry(int index) const;
    std::vector<Entry> entries_;
};

// A horizontal item list of the making steps: a scroll list with bounce on
// and the scroll bar off, scaled by (SCALE_RATIO_X, SCALE_RATIO_Y), holding
// one button per item (numbers 1..count) with a hidden lock badge on each.
struct ItemListSpec {
    int count = 8;
    const char* imagePattern = "";  // "%i" takes the item number
    eng::Size viewSize;
    eng::Size innerSize;
    eng::Vec2 position;       // design units; scaled when placed
    float firstX = 0;         // button n at (firstX + stepX (n - 1), buttonY) in the list
    float stepX = 0;
    float buttonY = 0;
    eng::Vec2 badgeOffset;    // from the button's centre
    float badgeScale = 0.6f;
    int firstLockable = 3;    // items firstLockable..count can be locked
    bool* runFlags = nullptr;      // indexed by item number (at least count + 1 entries)
    const char* keyPattern = "";   // "%d" takes the item number; "" for none
    bool badgesWithoutVideo = false;  // badges stay while LockManage is false
};

class ItemList {
public:
    // Builds the list on `parent` (z 0), its buttons with `callback` as
    // their touch-event callback, and the badges, registered in `locks`.
    // The badge rule is not applied here: the scene applies it once all its
    // lists are built.
    void build(eng::Node* parent, const ItemListSpec& spec, ItemLocks& locks,
               eng::ui::Widget::TouchCallback callback);

    eng::ui::ScrollView* list() const { return list_; }
    // The item number 1..count of a button of this list, 0 for anything else.
    int itemOf(const eng::Ref* sender) const;
    eng::ui::Button* button(int item) const;
    // The ItemLocks entry of an item, ItemLocks::kNone outside 1..count.
    int lockIndex(int item) const;
    // Whether an ItemLocks entry is one of this list's items.
    bool owns(int lockIndex) const;
    int count() const { return static_cast<int>(buttons_.size()); }
    void setEnabled(bool enabled);

private:
    eng::ui::ScrollView* list_ = nullptr;
    std::vector<eng::ui::Button*> buttons_;
    std::vector<int> lockIndex_;
};

}  // namespace step
