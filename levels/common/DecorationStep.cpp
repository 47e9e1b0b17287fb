/*
 * Turns a level's DecorationSpec into a running scene and routes its touches. Set-up builds the
 * product, top bar, category control, panels and video offer in a fixed order, because some steps
 * read what earlier ones made. After that a touch takes one of three paths: a category choice that
 * moves panels, an item choice that changes the product, or Next, which leaves the scene. The
 * first two are gated by `busy_`, which a scheduled AllTouchSet clears, while Next is gated by
 * `leaving_` and button opacities instead.
 */
#include "levels/common/DecorationStep.h"

#include <iterator>

#include "engine/Action.h"
#include "engine/Particle.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {

// ---- the decoration steps of levels 3 to 5 ---------------------------------------------------

DecorationSpec DecorationStep::fiveTabSpec(int (&choices)[10], bool (&runUnlocks)[49], const char* keyPattern,
                                           const std::array<const char*, kFiveTabCategories>& pictures) {
    // The spec keeps plain pointers to the caller's arrays, so both must outlive every use of it.
    // The array references fix the sizes at compile time: the highest grid entry these categories
    // need is 7 x 5 + 5 = 40, within the 49.
    DecorationSpec s;
    // The frame of every step of these levels, with the top bar of a
    // decoration step: z 2, Next on screen.
    s.step = levelsThreeToFiveSpec();
    s.step.topBar.levelZ = 2;
    s.step.topBar.moreGamesZ = 2;
    s.step.topBar.nextZ = 2;
    s.step.topBar.parkNext = false;
    s.step.topBar.nextPosition = kNextPosition;
    s.step.rewardHidesRectangleBanner = true;
    s.control = DecorationSpec::Control::Tabs;
    for (int c = 1; c <= kFiveTabCategories; ++c) {
        // Categories count from 1 but the arrays from 0: category 3 takes kFiveTabX[2] = 384 and
        // pictures[2], with "SP_Btn3.png" and art set 3.
        const std::size_t at = static_cast<std::size_t>(c - 1);
        s.categories.push_back({c, name("SP_Btn%d.png", c), c, kFiveTabX[at], pictures[at]});
    }
    // 0 can stand for "no panel open" only because these categories start at 1. A value shared
    // with a real category would make its first tap look like a tap on the open one.
    s.noneOpen = 0;
    s.choices = choices;
    s.choiceCount = std::size(choices);
    s.runUnlocks = runUnlocks;
    s.runUnlockCount = std::size(runUnlocks);
    s.keyPattern = keyPattern;
    s.particleFile = "R1DecoP.plist";
    s.entryBusy = kFiveTabEntryBusy;
    s.productBeforeTopBar = true;
    return s;
}

// ---- set-up ------------------------------------------------------------------------------

void DecorationStep::buildScene() {
    const DecorationSpec& spec = decorationSpec();
    openCategory_ = spec.noneOpen;
    pendingCategory_ = spec.noneOpen;

    buildBackdrop();
    if (spec.productBeforeTopBar) buildProduct();
    buildTopBar();
    // Must follow buildTopBar(), since the pulse runs on the Next button the top bar provides.
    startNextPulse();
    if (!spec.productBeforeTopBar) buildProduct();

    if (spec.control == DecorationSpec::Control::Tabs) tabs_.build(this, spec.categories);

    runAction(eng::Sequence::create(eng::DelayTime::create(kEntrySoundAt), playing(kEntrySound)));

    panels_.build(this, spec.categories, spec.runUnlocks, spec.runUnlockCount, spec.keyPattern, locks_,
                  [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { event(sender, type); });
    // Has to wait for the panels: their build registers the badges in `locks_`, all hidden, and
    // leaves the rule to be applied here.
    locks_.applyBadgeRule();

    if (spec.control == DecorationSpec::Control::ButtonList)
        categoryList_.build(this, spec.categories, categoryButtonCallback());

    // Holds back category and item taps until `entryBusy` has passed. Next does not look at this
    // flag.
    busy_ = true;
    scheduleOnce(&DecorationStep::AllTouchSet, spec.entryBusy);

    buildVideoOffer([this](bool enabled) { switchLists(enabled); });
}

// Without a root sprite every slot stays null, and item choices are then still recorded but change
// no picture. If two parts name the same category, the later slot is the one that receives
// pictures.
eng::Sprite* DecorationStep::buildProductFrom(const ProductLayout& layout) {
    productRoot_ = Gen.GetSprite(this, layout.scaleMode, layout.root, scaled(layout.position.x, layout.position.y));
    if (!productRoot_) return nullptr;
    const eng::Vec2 at = layout.overlay ? *layout.overlay : Gen.GetCenter(productRoot_);
    for (const ProductPart& part : layout.parts) {
        if (part.category < 0) {
            Gen.GetSprite(productRoot_, 0, part.image, at, part.z);
        } else if (part.category <= kMaxCategory) {
            // `slots_` is indexed by category number, not by control slot; a part numbered above
            // kMaxCategory is skipped so the write stays inside the ten entries.
            slots_[static_cast<std::size_t>(part.category)] = Gen.GetSprite(productRoot_, 0, at, part.z);
        }
    }
    return productRoot_;
}

eng::Sprite* DecorationStep::decorationSlot(int category) const {
    if (category < 0 || category > kMaxCategory) return nullptr;
    return slots_[static_cast<std::size_t>(category)];
}

eng::Vec2 DecorationStep::particlePoint() const {
    // The zero point applies when no product was built from a layout; a level that builds its own
    // overrides this to place the particle elsewhere.
    return productRoot_ ? productRoot_->getPosition() : eng::Vec2::ZERO;
}

// Searches by category number because that need not equal the index in the list. The product
// number is read at each call, so a changed cup or cone shows in the next name. The pattern needs
// two "%d" when `pictureNumber` is set and one otherwise: number 2 and item 4 fill "%d_%d" as
// "2_4". An unlisted category gives an empty name.
std::string DecorationStep::pictureFor(int category, int item) const {
    const DecorationSpec& spec = decorationSpec();
    for (const DecorationCategory& c : spec.categories) {
        if (c.number != category) continue;
        return spec.pictureNumber ? name(c.picture, *spec.pictureNumber, item) : name(c.picture, item);
    }
    return std::string();
}

void DecorationStep::startNextPulse() {
    eng::Sprite* next = topBar_.nextButton();
    if (!next) return;
    next->runAction(eng::Sequence::create(eng::DelayTime::create(kNextPulseAt), eng::CallFunc::create([this, next] {
                                              // A scene on its way out does not re-arm Next.
                                              if (leaving_) return;
                                              next->setPositionX(kNextPosition.x * SCALE_RATIO_X);
                                              next->setOpacity(kOpacityReady);
                                              const float m = meanRatio();
                                              next->runAction(eng::RepeatForever::create(eng::Sequence::create(
                                                  eng::ScaleTo::create(kNextPulseTime, kPulseScale * m),
                                                  eng::ScaleTo::create(kNextPulseTime, m))));
                                          })));
}

eng::ui::Widget::TouchCallback DecorationStep::categoryButtonCallback() {
    return [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { categoryButtonPressed(sender, type); };
}

// With tabs the category list was never built, yet it is still called here, so its setEnabled()
// has to accept that state.
void DecorationStep::switchLists(bool enabled) {
    categoryList_.setEnabled(enabled);
    panels_.setEnabled(enabled);
}

// ---- busy ------------------------------------------------------------------------------------

void DecorationStep::AllTouchSet(float /*dt*/) { busy_ = false; }

// ---- touches ----------------------------------------------------------------------------------

void DecorationStep::touchBegan(eng::Touch* /*touch*/) {
    // The frame has tried the level button already; the buttons do not
    // overlap, so a point on the level button finds nothing here.
    const eng::Vec2 point = touchPoint();
    // Next goes first, and a touch it takes cannot also choose a tab.
    if (tapNext(point)) return;
    if (decorationSpec().control != DecorationSpec::Control::Tabs) return;
    // Every tab is tried in order; the busy flag set by the first hit makes
    // the others ignore the touch.
    for (int slot = 0; slot < tabs_.count(); ++slot)
        if (!busy_ && tabs_.hits(slot, point)) chooseCategory(slot);
}

bool DecorationStep::tapNext(eng::Vec2 point) {
    eng::Sprite* next = topBar_.nextButton();
    // Opacity doubles as the button's state: only kOpacityReady counts as tappable, so changing it
    // for looks alone would also switch Next off.
    if (!next || leaving_ || next->getOpacity() != kOpacityReady || !boxContains(next, point)) return false;
    // While the level button's press is under way its exit popup is about
    // to cover the scene: Next waits for it.
    eng::Sprite* level = topBar_.levelButton();
    if (level && level->getOpacity() != kOpacityReady) return false;
    nextTaken_ = true;
    playEffect(kClickSound);
    next->setOpacity(kNextPressed);
    // The scene is leaving: the level button no longer pushes the exit popup
    // (it would come up over the finale).
    startLeaving();
    const float m = meanRatio();
    next->runAction(eng::Sequence::create(eng::ScaleTo::create(kNextPulseTime, kPulseScale * m),
                                          eng::ScaleTo::create(kNextPulseTime, m),
                                          eng::DelayTime::create(kNextLeaveWait),
                                          eng::MoveTo::create(kNextLeaveTime, scaled(kNextGone.x, kNextGone.y))));
    LEVEL_NO = kFinaleRoute;
    // The zero delay moves the screen change out of this touch handler and into the action's own
    // step.
    runAction(eng::Sequence::create(eng::DelayTime::create(0), eng::CallFunc::create([] {
                                        // Written again: a back key in between wrote 17.
                                        LEVEL_NO = kFinaleRoute;
                                        Gen.replaceScreen();
                                    })));
    return true;
}

void DecorationStep::startLeaving() {
    // Nothing in this class resets the flag, so leaving is one-way.
    leaving_ = true;
    if (eng::Sprite* level = topBar_.levelButton()) {
        // Its pulse and a pending push of the exit popup go with it.
        level->stopAllActions();
        level->setOpacity(kLevelSpent);
    }
}

void DecorationStep::categoryButtonPressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const int slot = categoryList_.slotOf(sender);
    if (slot < 0 || busy_) return;
    chooseCategory(slot);
}

bool DecorationStep::chooseCategory(int slot) {
    const DecorationSpec& spec = decorationSpec();
    if (busy_ || slot < 0 || slot >= static_cast<int>(spec.categories.size())) return false;
    const int category = spec.categories[static_cast<std::size_t>(slot)].number;
    // Recorded before the open-category test, so tapping the open category still updates the
    // pending one.
    pendingCategory_ = category;
    if (category == openCategory_) return false;

    playEffect(kTapSound);
    if (spec.control == DecorationSpec::Control::Tabs) tabs_.pulse(slot);
    if (openCategory_ == spec.noneOpen) {
        busy_ = true;
        openCategory_ = category;
        panels_.bringIn(slot);
        playEffect(kEntrySound);
    } else {
        openCategory_ = category;
        busy_ = true;
        panels_.switchTo(slot);
        playEffect(kExitSound);
        // Timed to match kSwitchWait, when the new panel starts to come in; change the two
        // together.
        runAction(eng::Sequence::create(eng::DelayTime::create(kSecondSoundAt), playing(kEntrySound)));
    }
    // Covers a whole switch: 0.5 s of waiting plus 0.5 s of movement gives the 1.0 s of
    // kPanelBusy.
    scheduleOnce(&DecorationStep::AllTouchSet, kPanelBusy);
    return true;
}

// ---- items ----------------------------------------------------------------------------------------

void DecorationStep::event(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const SidePanels::Item item = panels_.itemOf(sender);
    if (!item.valid() || busy_) return;
    const int lock = panels_.lockIndex(item.slot, item.item);
    // kNone is tested first so that isLocked() is not asked about an item without a badge, such as
    // items 1 and 2.
    if (lock != ItemLocks::kNone && locks_.isLocked(lock)) {
        // The pair whose offer opens (the category is the open one already
        // where category taps record it).
        pendingCategory_ = item.category;
        pendingItem_ = item.item;
        // No busy window starts here; the lists are held by the callback given to
        // buildVideoOffer().
        openVideoOffer(lock);
        return;
    }
    chooseItem(item);
}

void DecorationStep::chooseItem(const SidePanels::Item& item) {
    const DecorationSpec& spec = decorationSpec();
    if (eng::Sprite* slot = decorationSlot(item.category)) {
        slot->setTexture(pictureFor(item.category, item.item));
        // Comes after the texture change, so an override places the slot with its new picture
        // already in.
        placePicture(slot);
    }
    // The entry is the category number, not the slot: item 4 of category 3 writes choices[3] = 4.
    // A null array or a category outside it records nothing, and the rest of the choice goes on.
    if (spec.choices && item.category >= 0 && static_cast<std::size_t>(item.category) < spec.choiceCount)
        spec.choices[item.category] = item.item;

    if (eng::ParticleSystemQuad* particle = eng::ParticleSystemQuad::create(spec.particleFile)) {
        particle->setScale(SCALE_RATIO);
        particle->setPosition(particlePoint());
        addChild(particle, 0);
    }
    playEffect(kChoiceSound);
    praiseDraw(item.item);

    busy_ = true;
    scheduleOnce(&DecorationStep::AllTouchSet, kChoiceBusy);
}

void DecorationStep::praiseDraw(int item) {
    // Both numbers are drawn every time; the clip comes with 9/25 for any item.
    const int first = eng::randomInt(1, 5);
    const int second = eng::randomInt(1, 5);
    // Each draw misses the item with chance 4/5, both with 16/25, which leaves 9/25 for praise.
    if (item != first && item != second) return;
    play_vac_snd();
}

}  // namespace step
