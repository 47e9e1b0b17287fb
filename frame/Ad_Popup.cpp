/*
 * Builds a popup layer, swaps the banner advert, pauses all sound and then waits for a touch or
 * the back key. A touch is converted to layer coordinates and tested against the three buttons,
 * and the matching press method does the rest. No and the back key pop the scene and resume the
 * paused sound, while Yes drops that sound, starts the music afresh and queues the screen router.
 * More leaves the popup open.
 */
#include "frame/Ad_Popup.h"

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "toolkit/GeneratorClass.h"
#include "toolkit/SceneInput.h"

namespace {
constexpr float kLayerScaleY = 0.8f;
constexpr float kBackdropScaleY = 1.3f;
// Being subtracted after scaling, this drop stays the same at every ratio: a button at design y
// 175 lands at 45 with ratio 1 and at 220 with ratio 2.
constexpr float kButtonsDrop = 130.0f;  // subtracted after the ratio
constexpr const char* kClickSound = "Other button.mp3";
constexpr const char* kMusic = "QVBGSound.mp3";
constexpr int kLevelSelectRoute = 17;

bool hit(const eng::Node* node, eng::Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }
}  // namespace

eng::Scene* Ad_Popup::createScene() { return sceneHoldingNew<Ad_Popup>(); }

Ad_Popup* Ad_Popup::create() { return eng::createAutoreleased<Ad_Popup>(); }

Ad_Popup::~Ad_Popup() = default;

void Ad_Popup::go_lvl_screen() {}

bool Ad_Popup::init() {
    if (!eng::Layer::init()) return false;

    scene_input::listenToKeys(this);
    scene_input::listenToTouches(this);
    // The dispatcher is shared by all scenes, so a scene that had disabled it would otherwise
    // leave the popup deaf to input.
    eng::EventDispatcher::instance().setEnabled(true);

    Pelvranoth::hideBannerAds();
    Pelvranoth::showRectangleBanner(Pelvranoth::RECTANGLE_POSITION_1);
    Pelvranoth::removePelvranothRewardListener();

    eng::AudioEngine::pauseAll();

    const float rx = SCALE_RATIO_X, ry = SCALE_RATIO_Y;
    bg = Gen.GetSprite(this, 2, "blur_bg.png", eng::Vec2(384 * rx, 512 * ry));
    veil = Gen.GetSprite(this, 2, "blur_transport.png", eng::Vec2(384 * rx, 512 * ry));
    msg = Gen.GetSprite(this, 2, "blur_txt.png", eng::Vec2(384 * rx, 375 * ry - kButtonsDrop));
    yesBtn = Gen.GetSprite(this, 1, "blur_yes.png", eng::Vec2(165 * rx, 175 * ry - kButtonsDrop));
    noBtn = Gen.GetSprite(this, 1, "blur_no.png", eng::Vec2(605 * rx, 175 * ry - kButtonsDrop));
    moreBtn = Gen.GetSprite(this, 1, "blur_more.png", eng::Vec2(385 * rx, 175 * ry - kButtonsDrop));

    if (moreBtn) {
        const float sr = SCALE_RATIO;
        // With a ratio of 1 the button goes to 0.4 x 1, then 1 x 0.4, then back to 1 x 1, and this
        // plays once.
        moreBtn->runAction(eng::Sequence::create(eng::ScaleTo::create(0.15f, 0.4f * sr, sr),
                                                 eng::ScaleTo::create(0.15f, sr, 0.4f * sr),
                                                 eng::ScaleTo::create(0.15f, sr), eng::DelayTime::create(1.0f)));
        // The button is moved away, not left out, so moreBtn stays set but no touch reaches it.
        if (!ISMoreGames) moreBtn->setPosition(kOffScreen);
    }

    // The layer's scale multiplies that of its children, so the backdrop and veil get 0.8 * 1.3 =
    // 1.04 vertically and are not shrunk like the rest.
    setScaleY(kLayerScaleY);
    if (bg) bg->setScaleY(kBackdropScaleY);
    if (veil) veil->setScaleY(kBackdropScaleY);
    return true;
}

// A missing backdrop counts as not armed, so code behind this check may use bg without testing it
// again.
bool Ad_Popup::armed() const { return bg && bg->getOpacity() == kArmed; }

bool Ad_Popup::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return true;
    // Button boxes are in the layer's own space, which is squeezed vertically, so the raw touch
    // position would miss them.
    const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (hit(yesBtn, p) && armed()) {
        pressYes();
    } else if (hit(noBtn, p) && armed()) {
        // More is tested without armed(), so it can be pressed repeatedly.
        pressNo();
    } else if (hit(moreBtn, p)) {
        pressMore();
    }
    return true;
}

void Ad_Popup::onTouchMoved(eng::Touch*, eng::Event*) {}

void Ad_Popup::onTouchEnded(eng::Touch*, eng::Event*) {}

void Ad_Popup::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key != eng::KeyCode::KEY_BACK || !armed()) return;
    bg->setOpacity(kSpent);
    eng::AudioEngine::resumeAll();
    eng::Director::getInstance()->popScene();
    Pelvranoth::hideRectangleBanner();
}

void Ad_Popup::pressYes() {
    bg->setOpacity(kSpent);
    yesBtn->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, SCALE_RATIO * 1.1f),
                                            eng::ScaleTo::create(0.2f, SCALE_RATIO)));
    Pelvranoth::hideRectangleBanner();
    // This has to precede the two play2d calls, or it would silence the new music and the click as
    // well.
    eng::AudioEngine::stopAll();
    BGMUSIC = eng::AudioEngine::play2d(kMusic, true, static_cast<float>(MUSIC));
    eng::AudioEngine::play2d(kClickSound, false, static_cast<float>(MUSIC));
    LEVEL_NO = kLevelSelectRoute;
    // The router runs at the next action update, after this handler, and
    // replaces this popup's scene (and the scene paused beneath it).
    bg->runAction(eng::Sequence::create(eng::DelayTime::create(0), eng::CallFunc::create([] { Gen.replaceScreen(); })));
}

// The click starts before the scene is popped, and resumeAll wakes the sounds that init paused.
void Ad_Popup::pressNo() {
    bg->setOpacity(kSpent);
    noBtn->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, SCALE_RATIO * 1.1f),
                                           eng::ScaleTo::create(0.2f, SCALE_RATIO)));
    Pelvranoth::hideRectangleBanner();
    Pelvranoth::showBannerAdsTop();
    eng::AudioEngine::play2d(kClickSound, false, static_cast<float>(MUSIC));
    eng::AudioEngine::resumeAll();
    eng::Director::getInstance()->popScene();
}

void Ad_Popup::pressMore() {
    eng::AudioEngine::play2d(kClickSound, false, static_cast<float>(MUSIC));
    moreBtn->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 0.9f * SCALE_RATIO),
                                             eng::ScaleTo::create(0.1f, SCALE_RATIO)));
    Pelvranoth::showMoreApps();
}
