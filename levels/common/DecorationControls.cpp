/*
 * Builds and animates the controls for choosing decorations: a scrolling row of category buttons,
 * a row of category tabs, and one side panel of item buttons per category. Each class keeps its
 * widgets in category order, so a slot is an index into the list given to build, while the
 * category number is a separate value used for unlock flags and keys. Lookups turn a touched
 * widget back into its slot or item, which can then be used to pulse a tab or switch panels.
 */
#include "levels/common/DecorationControls.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {
namespace {
// With art set 2, item 1 uses "SideP2_1.png" and item 3 uses "SideP2_3.png".
constexpr const char* kFirstItemPattern = "SideP%d_1.png";
constexpr const char* kItemPattern = "SideP%d_%d.png";
}  // namespace

// ---- CategoryButtonList --------------------------------------------------------------

void CategoryButtonList::build(eng::Node* layer, const std::vector<DecorationCategory>& categories,
                               eng::ui::Widget::TouchCallback callback) {
    if (!layer) return;
    list_ = eng::ui::ScrollView::create();
    if (!list_) return;
    list_->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    list_->setContentSize(kViewSize);
    list_->setInnerContainerSize(kInnerSize);
    list_->setPosition(scaled(kStart.x, kStart.y));
    list_->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    list_->setBounceEnabled(true);
    layer->addChild(list_);
    // Starting at the right end gives the later scroll to the left a distance to cover, which
    // shows the row passing by.
    list_->jumpToRight();

    for (std::size_t c = 0; c < categories.size(); ++c) {
        eng::ui::Button* button = eng::ui::Button::create(categories[c].controlImage);
        // A failed button is stored as null too, so that slots keep matching the category indexes.
        buttons_.push_back(button);
        if (!button) continue;
        // Centres each button in its cell: for a cell width w, slots 0, 1 and 2 sit at 0.5w, 1.5w
        // and 2.5w.
        button->setPosition(eng::Vec2(kCellWidth / 2 + kCellWidth * static_cast<float>(c), kButtonY));
        button->setScaleY(kButtonScaleY);
        button->addTouchEventListener(callback);
        list_->addChild(button);
    }

    list_->runAction(eng::Sequence::create(
        eng::DelayTime::create(kRiseDelay),
        eng::EaseBackOut::create(eng::MoveTo::create(kRiseTime, scaled(kRest.x, kRest.y)))));
    // The callback captures the raw list pointer rather than this, so it does not depend on the
    // CategoryButtonList object. The list itself must stay in the layer until the scroll has
    // started.
    eng::ui::ScrollView* list = list_;
    layer->runAction(eng::Sequence::create(eng::DelayTime::create(kScrollLeftAt), eng::CallFunc::create([list] {
                                               list->scrollToLeft(kScrollLeftTime, false);
                                           })));
}

// Matches by widget identity; null or a sender from elsewhere gives -1, which button() answers
// with null.
int CategoryButtonList::slotOf(const eng::Ref* sender) const {
    if (!sender) return -1;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i] == sender) return static_cast<int>(i);
    return -1;
}

eng::ui::Button* CategoryButtonList::button(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(slot)];
}

void CategoryButtonList::setEnabled(bool enabled) {
    if (list_) list_->setEnabled(enabled);
}

// ---- CategoryTabs ------------------------------------------------------------------------

void CategoryTabs::build(eng::Node* layer, const std::vector<DecorationCategory>& categories) {
    if (!layer) return;
    for (const DecorationCategory& category : categories) {
        eng::Sprite* tab = Gen.GetSprite(layer, 2, category.controlImage, scaled(category.tabX, kStartY));
        // Null tabs are kept as well, so slot numbers stay equal to category indexes.
        tabs_.push_back(tab);
        if (!tab) continue;
        tab->setScaleY(kScaleY);
        tab->runAction(eng::Sequence::create(
            eng::DelayTime::create(kRiseDelay),
            eng::EaseBackOut::create(eng::MoveTo::create(kRiseTime, scaled(category.tabX, kRestY)))));
    }
}

eng::Sprite* CategoryTabs::tab(int slot) const {
    if (slot < 0 || slot >= count()) return nullptr;
    return tabs_[static_cast<std::size_t>(slot)];
}

bool CategoryTabs::hits(int slot, eng::Vec2 point) const { return boxContains(tab(slot), point); }

void CategoryTabs::pulse(int slot) const {
    eng::Sprite* t = tab(slot);
    if (!t) return;
    // Both scales are absolute, so the pulse ends at the resting size set in build, whatever size
    // the tab had when it started.
    t->runAction(eng::Sequence::create(eng::ScaleTo::create(kPulseTime, kPulseScaleX * SCALE_RATIO_X, kPulseScaleY),
                                       eng::ScaleTo::create(kPulseTime, SCALE_RATIO_X, kScaleY)));
}

// ---- SidePanels ----------------------------------------------------------------------------

void SidePanels::build(eng::Node* layer, const std::vector<DecorationCategory>& categories, bool* runUnlocks,
                       std::size_t runUnlockCount, const char* keyPattern, ItemLocks& locks,
                       eng::ui::Widget::TouchCallback callback) {
    if (!layer) return;
    // All panel sprites are created before any list is filled. The second loop adds no panels, so
    // its reference into panels_ stays valid; it counts slots from 0 and so relies on panels_
    // being empty when build starts.
    for (const DecorationCategory& category : categories) {
        Panel panel;
        panel.category = category.number;
        panel.sprite = Gen.GetSprite(layer, 2, kPanelImage, scaled(kParked.x, kParked.y));
        panels_.push_back(panel);
    }
    for (std::size_t slot = 0; slot < categories.size(); ++slot) {
        Panel& panel = panels_[slot];
        const DecorationCategory& category = categories[slot];
        if (!panel.sprite) continue;
        eng::ui::ScrollView* list = eng::ui::ScrollView::create();
        if (!list) continue;
        panel.list = list;
        list->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
        list->setContentSize(kListSize);
        list->setInnerContainerSize(kListInner);
        list->setPosition(kListPosition);
        list->setBounceEnabled(false);
        list->setScrollBarEnabled(false);
        panel.sprite->addChild(list);

        for (int item = 1; item <= kItems; ++item) {
            const std::string image =
                item == 1 ? name(kFirstItemPattern, category.artSet) : name(kItemPattern, category.artSet, item);
            eng::ui::Button* button = eng::ui::Button::create(image);
            // buttons and locks grow by one entry per item, even when creation fails, so item n is
            // at index n - 1 in both.
            panel.buttons.push_back(button);
            if (!button) {
                panel.locks.push_back(ItemLocks::kNone);
                continue;
            }
            // Items run downwards: item 1 is at kFirstItemY and item 3 lies two steps below it.
            button->setPosition(eng::Vec2(kItemX, kFirstItemY - kItemStep * static_cast<float>(item - 1)));
            button->addTouchEventListener(callback);
            list->addChild(button);

            int lock = ItemLocks::kNone;
            // Items before kFirstLockable get no badge and keep kNone as their lock.
            if (item >= kFirstLockable) {
                eng::Sprite* badge = Gen.GetSprite(button, 0, ItemLocks::kBadgeImage, Gen.GetCenter(button));
                if (badge) {
                    badge->setScale(kBadgeScale);
                    badge->setVisible(false);
                }
                // The flag array is a flattened grid: category 2, item 5 is at 2 * kGridStride +
                // 5. An index outside runUnlockCount gives a null flag instead of reading past the
                // array.
                const int index = kGridStride * category.number + item;
                bool* flag = (runUnlocks && index >= 0 && static_cast<std::size_t>(index) < runUnlockCount)
                                 ? &runUnlocks[index]
                                 : nullptr;
                // A null or empty pattern leaves the key empty, so name() is never given a missing
                // format.
                std::string key = (keyPattern && *keyPattern) ? name(keyPattern, category.number, item) : std::string();
                lock = locks.add(badge, flag, std::move(key), true);
            }
            panel.locks.push_back(lock);
        }
    }
}

const SidePanels::Panel* SidePanels::at(int slot) const {
    if (slot < 0 || slot >= count()) return nullptr;
    return &panels_[static_cast<std::size_t>(slot)];
}

// Finds the button by identity and returns its slot, its category number and its item number
// counted from 1. An unknown sender gives a default Item.
SidePanels::Item SidePanels::itemOf(const eng::Ref* sender) const {
    if (!sender) return {};
    for (std::size_t slot = 0; slot < panels_.size(); ++slot) {
        const Panel& panel = panels_[slot];
        for (std::size_t i = 0; i < panel.buttons.size(); ++i)
            if (panel.buttons[i] && panel.buttons[i] == sender)
                return Item{static_cast<int>(slot), panel.category, static_cast<int>(i) + 1};
    }
    return {};
}

// kNone covers both an item without a lock and a bad slot or item. A panel whose list was not
// created has empty vectors, so the range check handles it too.
int SidePanels::lockIndex(int slot, int item) const {
    const Panel* panel = at(slot);
    if (!panel || item < 1 || item > static_cast<int>(panel->locks.size())) return ItemLocks::kNone;
    return panel->locks[static_cast<std::size_t>(item - 1)];
}

eng::ui::Button* SidePanels::button(int slot, int item) const {
    const Panel* panel = at(slot);
    if (!panel || item < 1 || item > static_cast<int>(panel->buttons.size())) return nullptr;
    return panel->buttons[static_cast<std::size_t>(item - 1)];
}

eng::Sprite* SidePanels::panel(int slot) const {
    const Panel* p = at(slot);
    return p ? p->sprite : nullptr;
}

eng::ui::ScrollView* SidePanels::list(int slot) const {
    const Panel* p = at(slot);
    return p ? p->list : nullptr;
}

// Moves this panel alone; the others stay where they are, unlike in switchTo.
void SidePanels::bringIn(int slot) const {
    if (eng::Sprite* p = panel(slot)) p->runAction(eng::MoveTo::create(kMoveTime, scaled(kIn.x, kIn.y)));
}

// Sends every panel away, then brings the chosen one in after a wait. An invalid slot therefore
// leaves all panels moving away.
void SidePanels::switchTo(int slot) const {
    for (const Panel& p : panels_)
        if (p.sprite) p.sprite->runAction(eng::MoveTo::create(kMoveTime, scaled(kAway.x, kAway.y)));
    eng::Sprite* target = panel(slot);
    if (!target) return;
    // The loop has just given the target a move away as well. Stopping it first keeps two moves
    // from pulling on the same sprite, and also drops any earlier move still running.
    target->stopAllActions();
    target->runAction(eng::Sequence::create(eng::DelayTime::create(kSwitchWait),
                                            eng::MoveTo::create(kMoveTime, scaled(kIn.x, kIn.y))));
}

void SidePanels::setEnabled(bool enabled) const {
    for (const Panel& p : panels_)
        if (p.list) p.list->setEnabled(enabled);
}

}  // namespace step
