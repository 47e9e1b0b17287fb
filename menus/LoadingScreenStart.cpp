/*
 * Builds the start scene and drives its progress bar from 0 to 100 before handing over to the
 * title. init() lays out the sprites and lets the bar's background slide in; the end of that slide
 * calls startFill(), which schedules two callbacks. progress_done() advances the count, while
 * AdLoad() polls for an interstitial and, once one is ready, puts progress_done() on a shorter
 * interval. Both share counter, fast and done: counter carries on across the change of pace, and
 * done stops either callback from acting after the hand-over.
 */
#include "menus/LoadingScreenStart.h"

#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "frame/AdSponsor.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "menus/HelloWorld.h"
#include "menus/MenuParts.h"
#include "toolkit/GeneratorClass.h"

namespace {

// Stored when the bar first reaches its end, so a run that is left earlier still counts as a first
// launch next time.
constexpr const char* kFirstLaunchDoneKey = "FirstTimeRateUs";
constexpr float kTallDeviceScale = 0.8f;
constexpr float kLabelFontSize = 40;
constexpr float kLoadingFrameTime = 0.2f;

// Positions, from the layout base point.
constexpr eng::Vec2 kBarBackStart{-512, LoadingScreenStart::kBaseY + 155};
// Works out to (372, 305), the same height as the start point, so the slide is purely horizontal.
constexpr eng::Vec2 kBarPosition{512 - LoadingScreenStart::kBaseX, LoadingScreenStart::kBaseY + 155};
constexpr eng::Vec2 kLabelPosition{512 - LoadingScreenStart::kBaseX, LoadingScreenStart::kBaseY + 245};
constexpr eng::Vec2 kLoadingPosition{528 - LoadingScreenStart::kBaseX, LoadingScreenStart::kBaseY + 77};

}  // namespace

eng::Scene* LoadingScreenStart::createScene() { return sceneHoldingNew<LoadingScreenStart>(); }

LoadingScreenStart* LoadingScreenStart::create() { return eng::createAutoreleased<LoadingScreenStart>(); }

bool LoadingScreenStart::init() {
    if (!eng::Layer::init()) return false;

    menus::listenToKeys(this);
    visibleSize = eng::Director::getInstance()->getVisibleSize();
    menus::listenToTouches(this);
    eng::EventDispatcher::instance().setEnabled(true);

    // Only the longer side is squeezed: a view wider than it is high shrinks in x, any other in y.
    if (iPhone5) {
        if (visibleSize.width > visibleSize.height)
            setScaleX(kTallDeviceScale);
        else
            setScaleY(kTallDeviceScale);
    }

    backdrop = Gen.GetSprite(this, 1, "NLSBG.png", eng::Vec2(384, 512));

    barBack = eng::Sprite::create("load_progress_back.png");
    if (!barBack) return false;
    barBack->setPosition(kBarBackStart);
    barBack->setScale(1.0f);
    addChild(barBack);
    // The fill is chained behind the slide, so no step is counted while the background is still
    // moving.
    barBack->runAction(eng::Sequence::create(eng::EaseBackInOut::create(eng::MoveTo::create(kSlideTime, kBarPosition)),
                                             eng::CallFunc::create([this] { startFill(); })));

    bar = eng::ProgressTimer::create(eng::Sprite::create("load_Progress_Bar_Down.png"));
    if (!bar) return false;
    bar->setType(eng::ProgressTimer::Type::BAR);
    bar->setPosition(kBarPosition);
    bar->setMidpoint(eng::Vec2(0, 0.5f));
    bar->setBarChangeRate(eng::Vec2(1, 0));
    bar->setPercentage(0);
    addChild(bar);

    numberLabel = eng::Label::createWithTTF("0", "fonts/arial.ttf", kLabelFontSize);
    if (!numberLabel) return false;
    numberLabel->setPosition(kLabelPosition);
    // Scale 0 hides the initial "0"; the first step restores the scale, so the first number seen
    // is 1.
    numberLabel->setScale(0);
    numberLabel->setColor(eng::Color3B::WHITE);
    numberLabel->setTextColor(eng::Color4B{255, 255, 255, 255});
    addChild(numberLabel);

    loadingAnimation = eng::Sprite::create("load_loading_ani_1.png");
    if (!loadingAnimation) return false;
    loadingAnimation->setPosition(kLoadingPosition);
    loadingAnimation->setScale(1.0f, 1.0f);
    addChild(loadingAnimation);
    // Without frames the sprite keeps its first picture and init() still succeeds; with them one
    // round lasts 3 x 0.2 = 0.6 s.
    if (eng::Animation* frames = eng::Animation::create(
            {"load_loading_ani_1.png", "load_loading_ani_2.png", "load_loading_ani_3.png"}, kLoadingFrameTime))
        loadingAnimation->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));

    return true;
}

void LoadingScreenStart::startFill() {
    schedule(&LoadingScreenStart::progress_done, kSlowStep);
    schedule(&LoadingScreenStart::AdLoad, kPollInterval);
}

void LoadingScreenStart::progress_done(float) {
    if (done) return;
    bar->setVisible(true);
    ++counter;
    bar->setPercentage(static_cast<float>(counter));

    numberLabel->setVisible(true);
    numberLabel->setScale(1.0f);
    numberLabel->setString(std::to_string(counter));

    if (counter < kFull) return;

    // Set before the hand-over, so that a late call of either callback returns at once and the
    // title is not created twice.
    done = true;
    unschedule(&LoadingScreenStart::AdLoad);
    unschedule(&LoadingScreenStart::progress_done);
    numberLabel->setVisible(false);
    AdSponsor::AppOpenMethod();
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // A missing key reads as false: the first launch only stores the key, and later launches find
    // it and raise RateUsManage.
    if (settings->getBoolForKey(kFirstLaunchDoneKey, false))
        RateUsManage = true;
    else
        settings->setBoolForKey(kFirstLaunchDoneKey, true);
    if (eng::Scene* title = HelloWorld::createScene()) eng::Director::getInstance()->replaceScene(title);
}

void LoadingScreenStart::AdLoad(float) {
    if (done || fast) return;
    if (!Pelvranoth::isInterstitalADLoaded()) return;
    // The slow schedule is removed before the fast one is set. If the ad is found at the 2 s poll,
    // 3 steps are done and the other 97 take 97 x 0.05 = 4.85 s, against about 60 s for a whole
    // slow fill.
    fast = true;
    unschedule(&LoadingScreenStart::AdLoad);
    unschedule(&LoadingScreenStart::progress_done);
    schedule(&LoadingScreenStart::progress_done, kFastStep);
}

LoadingScreenStart::~LoadingScreenStart() = default;
