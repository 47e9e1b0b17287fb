/*
 * Shows a looping loading animation between levels while timers do the work. init swaps the ads,
 * starts the animation and sets three timers: the change to the next level, a purge of cached data
 * and a repeated check for the rating request. The change is chosen by WHICHLEVEL_NO, read when
 * the timer fires and not at set-up.
 */
#include "menus/LoadingScreen.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "frame/AdSponsor.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "levels/level12/R1V1.h"
#include "levels/level3/R3V1.h"
#include "levels/level4/R4V1.h"
#include "levels/level5/R5V1.h"
#include "menus/MenuParts.h"

namespace {

constexpr float kAnimationWidth = 1.3f;
constexpr eng::Vec2 kAnimationPosition{-100, -5};
constexpr float kFirstPartAt = 0.5f;
// Counted from the start of the first part, so the second begins 0.5 + 3.0 = 3.5 s after set-up.
constexpr float kSecondPartAfter = 3.0f;
constexpr eng::Vec2 kVideoChannelPosition{670, 170};
constexpr eng::Vec2 kIconAdFramePosition{400, 1024};
constexpr eng::Vec2 kIconAdCentre{405, 933};

eng::Vec2 scaled(eng::Vec2 p) { return eng::Vec2(p.x * SCALE_RATIO_X, p.y * SCALE_RATIO_Y); }

}  // namespace

eng::Scene* LoadingScreen::createScene() { return sceneHoldingNew<LoadingScreen>(); }

LoadingScreen* LoadingScreen::create() { return eng::createAutoreleased<LoadingScreen>(); }

// Without the loading animation it returns false before any timer is set, so no level change
// follows.
bool LoadingScreen::init() {
    if (!eng::Layer::init()) return false;

    Pelvranoth::hideBannerAds();
    Pelvranoth::hideIconAd();
    Pelvranoth::showRectangleBanner(Pelvranoth::RECTANGLE_POSITION_1);
    Pelvranoth::removePelvranothRewardListener();

    loadingAnimation = eng::SkeletonAnimation::createWithJsonFile("Loading.json", "Loading.atlas", 1.0f);
    if (!loadingAnimation) return false;
    loadingAnimation->setScale(kAnimationWidth * SCALE_RATIO_X, SCALE_RATIO_Y);
    loadingAnimation->setPosition(scaled(kAnimationPosition));
    addChild(loadingAnimation, 0);
    // The callbacks run as actions of this same node, so the captured pointer outlives them.
    eng::SkeletonAnimation* animation = loadingAnimation;
    animation->runAction(eng::Sequence::create(
        eng::DelayTime::create(kFirstPartAt),
        eng::CallFunc::create([animation] { animation->setAnimation(0, "1 st", false); }),
        eng::DelayTime::create(kSecondPartAfter),
        eng::CallFunc::create([animation] { animation->setAnimation(0, "2 nd", true); })));

    videoChannelIcon = menus::addVideoChannelIcon(this, kVideoChannelPosition);
    iconAdFrame = menus::addIconAdFrame(this);
    menus::showIconAdIfReady(iconAdFrame, kIconAdFramePosition, kIconAdCentre);

    scheduleOnce(&LoadingScreen::replaceScreen, kNextLevelAt);
    menus::listenToTouches(this);

    // A second action on the same node runs beside the first, so the purge is timed from set-up
    // and doesn't wait for the animation parts.
    animation->runAction(eng::Sequence::create(
        eng::DelayTime::create(kPurgeAt), eng::CallFunc::create([] { eng::Director::getInstance()->purgeCachedData(); })));

    // Repeats because RateUsManage may still be off at the first check; later checks pick it up
    // once it is on.
    schedule(&LoadingScreen::rateusMethod, kReviewInterval, eng::kRepeatForever, kReviewFirstAt);
    return true;
}

// Opens the level after WHICHLEVEL_NO: 2 leads to R3V1 and 4 to R5V1, each with the kLevelFade
// time. Case 1 differs, with a fade time of 0 and its own LEVEL_NO.
void LoadingScreen::replaceScreen(float) {
    switch (WHICHLEVEL_NO) {
        case 1:
            // Written before R1V1 is created, so the new scene already finds 2 while it is being
            // built.
            LEVEL_NO = 2;
            replaceWithFade(0, R1V1::createScene());
            break;
        case 2:
            replaceWithFade(kLevelFade, R3V1::createScene());
            break;
        case 3:
            replaceWithFade(kLevelFade, R4V1::createScene());
            break;
        case 4:
            replaceWithFade(kLevelFade, R5V1::createScene());
            break;
        default:
            break;  // no level after this one: the scene stays
    }
}

// The flag is set before the request, so however often the timer fires, one instance asks once at
// most.
void LoadingScreen::rateusMethod(float) {
    if (!RateUsManage || reviewAsked) return;
    reviewAsked = true;
    AdSponsor::RateGame();
}

// The frame's position is in layer space, hence the conversion from the touch's screen position.
void LoadingScreen::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (!touch || !iconAdFrame) return;
    iconAdFrame->setPosition(convertToNodeSpace(touch->getLocation()));
}

LoadingScreen::~LoadingScreen() = default;
