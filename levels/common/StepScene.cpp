/*
 * Sets up a step scene and carries it from the first touch to the change of screen. init() takes
 * its settings from stepSpec(), lets buildScene() add the content and then finishes the layer;
 * after that, touches are converted to layer space and handed on to the video offer, the top bar
 * and the touch hooks. Back keys and the top bar share pushExitPopup(), which lets one popup
 * through until onExit() clears the pending mark. finishStep() ends the stage with a delayed cheer
 * and, given a route of 0 or more and a carrier, a delayed change of screen.
 */
#include "levels/common/StepScene.h"

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Particle.h"
#include "engine/Random.h"
#include "frame/Ad_Popup.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"
#include "toolkit/SceneInput.h"

namespace step {
namespace {
constexpr const char* kParticleSound = "ParticleSound2.mp3";
constexpr const char* kStageParticle = "ToolFin_5.plist";
constexpr const char* kCheerParticle = "FullScreenPar_3.plist";
constexpr const char* kPraisePattern = "vac_snd_%d.mp3";
constexpr int kPraiseClips = 17;
}  // namespace

StepSceneSpec levelsThreeToFiveSpec() {
    StepSceneSpec s;
    s.adCalls = {AdCall::ShowBannerAdsTop, AdCall::HideRectangleBanner};
    s.topBar.levelZ = 0;
    s.topBar.moreGamesZ = 0;
    s.topBar.nextZ = 0;
    s.topBar.parkNext = true;
    s.hintDelay = 0.5f;
    s.particleZ = 0;
    return s;
}

// A scene registered for rewards must be taken off before it is gone, or a reward could reach a
// destroyed object.
StepScene::~StepScene() { Pelvranoth::removePelvranothRewardListener(this); }

bool StepScene::init() {
    if (!eng::Layer::init()) return false;
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();

    scene_input::listenToKeys(this);
    scene_input::listenToTouches(this);
    eng::EventDispatcher::instance().setEnabled(true);

    const StepSceneSpec& spec = stepSpec();
    for (AdCall call : spec.adCalls) {
        switch (call) {
            case AdCall::HideIconAd: Pelvranoth::hideIconAd(); break;
            case AdCall::ShowBannerAdsTop: Pelvranoth::showBannerAdsTop(); break;
            case AdCall::HideRectangleBanner: Pelvranoth::hideRectangleBanner(); break;
            case AdCall::RemoveRewardListener: Pelvranoth::removePelvranothRewardListener(); break;
        }
    }
    if (spec.whichLevel != 0 && recordsWhichLevel()) WHICHLEVEL_NO = spec.whichLevel;

    // Has to come before the steps below, which work on whatever backdrop and top bar it has made.
    buildScene();

    setScaleY(kLayerScaleY);
    backdrop_.applyFinalScale();
    topBar_.parkForGood();
    return true;
}

void StepScene::buildTopBar() {
    topBar_.build(this, stepSpec().topBar);
    topBar_.applyBannerShift();
}

void StepScene::buildVideoOffer(VideoOffer::ListSwitch lists) {
    videoOffer_.build(this, this, &locks_, std::move(lists));
}

// ---- input ----------------------------------------------------------------------

bool StepScene::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return true;
    touchPoint_ = convertToNodeSpace(touch->getLocation());
    // An open offer takes the touch alone, by its unconverted location; the top bar and
    // touchBegan() do not see it.
    if (videoOffer_.isOpen()) {
        videoOffer_.touch(touch->getLocation());
        return true;
    }
    // The count is passed as a lambda, so the top bar reads it at the moment it asks, not as it
    // was at this touch.
    TopBar::PopupPusher pusher{[this] { return exitPopupPushes_; }, [this] { pushExitPopup(); }};
    topBar_.touch(touchPoint_, pusher);
    touchBegan(touch);
    return true;
}

void StepScene::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    touchPoint_ = convertToNodeSpace(touch->getLocation());
    touchMoved(touch);
}

void StepScene::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    touchPoint_ = convertToNodeSpace(touch->getLocation());
    touchEnded(touch);
}

void StepScene::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key == eng::KeyCode::KEY_BACK) onBackKey();
}

void StepScene::onBackKey() {
    // Written even when pushExitPopup() then declines because a popup is pending.
    LEVEL_NO = kLevelSelectRoute;
    pushExitPopup();
}

void StepScene::pushExitPopup() {
    // Two requests in one frame (two back keys, or a back key and the level
    // button's delayed push) would stack two popups: the first one covers.
    if (popupPushPending_) return;
    eng::Scene* popup = Ad_Popup::createScene();
    if (!popup) return;
    // Set only once a popup exists, so a failed creation leaves the next request free to try
    // again.
    popupPushPending_ = true;
    ++exitPopupPushes_;
    eng::Director::getInstance()->pushScene(popup);
}

void StepScene::onExit() {
    // The push has taken effect (the scene is covered) or the scene leaves.
    popupPushPending_ = false;
    eng::Layer::onExit();
}

// ---- rewards ----------------------------------------------------------------------

void StepScene::onUserEarnedReward() { videoOffer_.rewardEarned(stepSpec().rewardHidesRectangleBanner); }

// ---- effects ------------------------------------------------------------------------

void StepScene::show_particle(eng::Vec2 point) {
    const StepSceneSpec& spec = stepSpec();
    playEffect(kParticleSound);
    if (spec.praiseWithParticle) play_vac_snd();
    eng::ParticleSystemQuad* particle = eng::ParticleSystemQuad::create(kStageParticle);
    if (!particle) return;
    particle->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    particle->setPosition(point);
    addChild(particle, spec.particleZ);
}

void StepScene::play_vac_snd() {
    // Picks one of 17 names, vac_snd_1.mp3 to vac_snd_17.mp3, and plays it at volume 1 instead of
    // MUSIC.
    eng::AudioEngine::play2d(name(kPraisePattern, eng::randomInt(1, kPraiseClips)), false, 1.0f);
}

void StepScene::cheer() {
    playEffect(eng::randomInt(1, 2) == 1 ? "vac_snd_12.mp3" : "vac_snd_4.mp3");
    playEffect(kParticleSound);
    eng::ParticleSystemQuad* particle = eng::ParticleSystemQuad::create(kCheerParticle);
    if (!particle) return;
    particle->setPosition(scaled(384, 512));
    particle->setScale(meanRatio());
    addChild(particle, kCheerZ);
}

void StepScene::finishStep(int route, eng::Node* carrier) {
    // A negative route leaves LEVEL_NO alone and ends with the cheer. With a route of 0 or more
    // but no carrier, LEVEL_NO is written but the screen is not replaced here.
    if (route >= 0) LEVEL_NO = route;
    runAction(eng::Sequence::create(eng::DelayTime::create(kCheerDelay), eng::CallFunc::create([this] { cheer(); })));
    if (route < 0 || !carrier) return;
    // The change of screen runs on the carrier, so it is lost if that node's actions are stopped
    // before kRouterDelay has passed.
    carrier->runAction(eng::Sequence::create(eng::DelayTime::create(kRouterDelay), eng::CallFunc::create([route] {
                                                 // Written again: a back key answered with No in
                                                 // the meantime wrote 17.
                                                 LEVEL_NO = route;
                                                 Gen.replaceScreen();
                                             })));
}

void StepScene::finishStep() {
    // A scene without a backdrop carries the call itself.
    eng::Node* carrier = backdrop_.backPieces.empty() ? this : backdrop_.backPieces.front();
    finishStep(stepSpec().endRoute, carrier);
}

}  // namespace step
