/*
 * Keeps the lock state of a scene's items in their badges and builds the scroll lists that show
 * them. ItemList::build() registers one ItemLocks entry per created button and remembers its
 * index, which ties a pressed button to its lock through itemOf() and lockIndex(). The list badges
 * start hidden, and applyBadgeRule() must run after the lists are built to show the locked ones.
 * From then on the unlock calls hide a badge, and isLocked() goes by nothing but its visibility.
 */
#include "levels/common/ItemLocks.h"

#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {

int ItemLocks::add(eng::Sprite* badge, bool* runFlag, std::string storedKey, bool lockable, bool badgeWithoutVideo) {
    entries_.push_back(Entry{badge, runFlag, std::move(storedKey), lockable, badgeWithoutVideo});
    return static_cast<int>(entries_.size()) - 1;
}

const ItemLocks::Entry* ItemLocks::entry(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

eng::Sprite* ItemLocks::badge(int index) const {
    const Entry* e = entry(index);
    return e ? e->badge : nullptr;
}

const std::string& ItemLocks::storedKey(int index) const {
    // Static, because the function returns a reference that must stay valid after the call.
    static const std::string kEmpty;
    const Entry* e = entry(index);
    return e ? e->key : kEmpty;
}

// The passes depend on their order: the first shows badges and the later two only hide them, so a
// stored unlock wins over a per-run flag that is not set. No pass hides a badge because its
// per-run flag is set; the first pass just does not show it.
void ItemLocks::applyBadgeRule(bool badgesWithoutVideo) {
    for (Entry& e : entries_)
        if (e.badge && e.lockable && !(e.runFlag && *e.runFlag)) e.badge->setVisible(true);
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    for (Entry& e : entries_) {
        if (e.key.empty() || !settings) continue;
        if (settings->getIntegerForKey(e.key, 0) == kStoredUnlocked && e.badge) e.badge->setVisible(false);
    }
    if (!LockManage && !badgesWithoutVideo)
        for (Entry& e : entries_)
            if (e.badge && !e.withoutVideo) e.badge->setVisible(false);
}

bool ItemLocks::isLocked(int index) const {
    const Entry* e = entry(index);
    return e && e->badge && e->badge->isVisible();
}

void ItemLocks::unlockForRun(int index) {
    const Entry* e = entry(index);
    if (!e) return;
    if (e->badge) e->badge->setVisible(false);
    if (e->runFlag) *e->runFlag = true;
}

// The per-run flag stays as it is; it is the stored key that keeps the badge hidden the next time
// applyBadgeRule() runs.
void ItemLocks::unlockForGood(int index) {
    const Entry* e = entry(index);
    if (!e) return;
    if (!e->key.empty())
        if (eng::UserDefault* settings = eng::UserDefault::getInstance())
            settings->setIntegerForKey(e->key, kStoredUnlocked);
    if (e->badge) e->badge->setVisible(false);
}

// ---- ItemList ----------------------------------------------------------------------

void ItemList::build(eng::Node* parent, const ItemListSpec& spec, ItemLocks& locks,
                     eng::ui::Widget::TouchCallback callback) {
    if (!parent) return;
    list_ = eng::ui::ScrollView::create();
    if (!list_) return;
    list_->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    list_->setContentSize(spec.viewSize);
    list_->setInnerContainerSize(spec.innerSize);
    list_->setBounceEnabled(true);
    list_->setScrollBarEnabled(false);
    list_->setPosition(scaled(spec.position.x, spec.position.y));
    list_->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    parent->addChild(list_);

    for (int n = 1; n <= spec.count; ++n) {
        eng::ui::Button* button = eng::ui::Button::create(name(spec.imagePattern, n));
        if (!button) {
            // The empty slot keeps both vectors in step with the item numbers, so item n stays at
            // index n - 1 even when a button cannot be made.
            buttons_.push_back(nullptr);
            lockIndex_.push_back(ItemLocks::kNone);
            continue;
        }
        // With firstX 100 and stepX 150, item 3 sits at x = 100 + 150 * 2 = 400.
        button->setPosition(eng::Vec2(spec.firstX + spec.stepX * static_cast<float>(n - 1), spec.buttonY));
        button->addTouchEventListener(callback);
        list_->addChild(button);
        eng::Sprite* badge =
            Gen.GetSprite(button, 0, ItemLocks::kBadgeImage, Gen.GetCenter(button) + spec.badgeOffset);
        if (badge) {
            badge->setScale(spec.badgeScale);
            badge->setVisible(false);
        }
        // Indexed by n itself, so entry 0 of the array is not used here.
        bool* runFlag = spec.runFlags ? &spec.runFlags[n] : nullptr;
        std::string key = (spec.keyPattern && *spec.keyPattern) ? name(spec.keyPattern, n) : std::string();
        buttons_.push_back(button);
        lockIndex_.push_back(
            locks.add(badge, runFlag, std::move(key), n >= spec.firstLockable, spec.badgesWithoutVideo));
    }
}

int ItemList::itemOf(const eng::Ref* sender) const {
    if (!sender) return 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i] == sender) return static_cast<int>(i) + 1;
    return 0;
}

eng::ui::Button* ItemList::button(int item) const {
    if (item < 1 || item > count()) return nullptr;
    return buttons_[static_cast<std::size_t>(item - 1)];
}

int ItemList::lockIndex(int item) const {
    if (item < 1 || item > count()) return ItemLocks::kNone;
    return lockIndex_[static_cast<std::size_t>(item - 1)];
}

bool ItemList::owns(int index) const {
    // kNone has to be refused first, because the slots of failed buttons hold it too.
    if (index == ItemLocks::kNone) return false;
    for (int i : lockIndex_)
        if (i == index) return true;
    return false;
}

void ItemList::setEnabled(bool enabled) {
    if (list_) list_->setEnabled(enabled);
}

}  // namespace step
