/*
 * Shows a Yes or No card over a dimmed scene and carries the answer through to unlocking the
 * offered item. open remembers the item and disables the lists, touch forwards a hit to answer,
 * and answer starts the closing animation whose last step gives the lists back. A reward is
 * handled apart from that animation, through rewardEarned, and uses accepted_ instead of pending_
 * because another offer may have been opened in between.
 */
#include "levels/common/VideoOffer.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {
namespace {
constexpr const char* kClick = "Other button.mp3";
constexpr float kFadeIn = 0.3f;
constexpr float kCardWait = 0.2f;
constexpr float kCardScale = 0.5f;
constexpr float kCloseWait = 0.5f;
constexpr float kFadeOut = 0.2f;
constexpr float kPulse = 0.1f;
}  // namespace

void VideoOffer::build(eng::Node* layer, PelvranothRewardListener* listener, ItemLocks* locks, ListSwitch lists) {
    listener_ = listener;
    locks_ = locks;
    lists_ = std::move(lists);
    if (!layer) return;
    backdrop_ = Gen.GetSprite(layer, 2, "BlackBg.png", eng::Vec2(384, 512), kBackdropZ);
    if (backdrop_) {
        backdrop_->setOpacity(0);
        backdrop_->setTag(kClosed);
    }
    card_ = Gen.GetSprite(layer, 2, "WVidAdPopup.png", eng::Vec2(384, 512), kCardZ);
    if (card_) {
        if (backdrop_) card_->setPosition(backdrop_->getPosition());
        card_->setScale(0);
        yes_ = Gen.GetSprite(card_, 1, "WVidAdPopBtnY.png", eng::Vec2(338, 100));
        no_ = Gen.GetSprite(card_, 1, "WVidAdPopBtnN.png", eng::Vec2(128, 100));
    }
}

bool VideoOffer::isOpen() const { return backdrop_ && backdrop_->getTag() != kClosed; }

// isOpen is tested too because the tag constants of backdrop and card share the values 0 and 1 and
// only mean something on their own node.
bool VideoOffer::accepting() const { return isOpen() && card_ && card_->getTag() == kAccepting; }

void VideoOffer::open(int item) {
    if (!backdrop_ || !card_ || isOpen()) return;
    pending_ = item;
    if (lists_) lists_(false);
    backdrop_->setTag(kOpen);
    backdrop_->runAction(eng::FadeIn::create(kFadeIn));
    eng::Sprite* card = card_;
    // Answers are taken only after the 0.2 s wait and the 0.5 s growth, so touches in the first
    // 0.7 s do nothing.
    card_->runAction(eng::Sequence::create(
        eng::DelayTime::create(kCardWait),
        eng::EaseBackOut::create(eng::ScaleTo::create(kCardScale, SCALE_RATIO_X, SCALE_RATIO_Y)),
        eng::CallFunc::create([card] { card->setTag(kAccepting); })));
}

void VideoOffer::touch(eng::Vec2 world) {
    if (!accepting()) return;
    if (worldPointHits(card_, yes_, world)) {
        answer(true);
    } else if (worldPointHits(card_, no_, world)) {
        answer(false);
    }
}

void VideoOffer::answer(bool yes) {
    eng::Sprite* button = yes ? yes_ : no_;
    // No leaves accepted_ alone, so an item accepted earlier can still receive its reward.
    if (yes) {
        accepted_ = pending_;
        Pelvranoth::setPelvranothRewardListener(listener_);
        Pelvranoth::showRewardAds();
    }
    playEffect(kClick);
    // Set at once, before any animation, so that a second touch cannot answer the same offer
    // again.
    card_->setTag(kAnswered);
    if (button)
        button->runAction(eng::Sequence::create(eng::ScaleTo::create(kPulse, 0.9f), eng::ScaleTo::create(kPulse, 1.0f)));

    // The closing callback runs 0.7 s later and works on these copies, so changes to the members
    // in the meantime do not reach it.
    eng::Sprite* backdrop = backdrop_;
    ItemLocks* locks = locks_;
    ListSwitch lists = lists_;
    ClosedLists closed = closed_;
    const int offered = pending_;
    const int unlocked = yes ? accepted_ : ItemLocks::kNone;
    backdrop_->runAction(eng::Sequence::create(
        eng::DelayTime::create(kCloseWait), eng::FadeOut::create(kFadeOut),
        eng::CallFunc::create([backdrop, locks, lists, closed, yes, offered, unlocked] {
            backdrop->setTag(kClosed);
            // A scene with its own closing handler does both the enabling and the unlocking, hence
            // the return before the default work.
            if (closed) {
                closed(yes, offered);
                return;
            }
            if (lists) lists(true);
            if (locks && unlocked != ItemLocks::kNone) locks->unlockForRun(unlocked);
        })));
    card_->runAction(eng::EaseBackIn::create(eng::ScaleTo::create(kCardScale, 0)));
}

void VideoOffer::rewardEarned(bool hideRectangleBanner) {
    if (!built()) return;
    if (locks_ && accepted_ != ItemLocks::kNone) locks_->unlockForGood(accepted_);
    Pelvranoth::removePelvranothRewardListener();
    Pelvranoth::hideIconAd();
    if (hideRectangleBanner) Pelvranoth::hideRectangleBanner();
}

}  // namespace step
