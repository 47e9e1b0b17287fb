/*
 * Builds the title scene in one pass, then leaves it to timed actions and input. init places the
 * pictures, starts the title sequence and schedules the hop; one touch handler then tests the
 * buttons in turn and acts on touch down. The sound toggle works on two globals shared with other
 * scenes: MUSIC is both the on/off flag and the loop's volume, and BGMUSIC is the handle of the
 * running loop. The play button's opacity doubles as its lock against a second scene change.
 */
#include "menus/HelloWorld.h"

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "menus/LevelScreen.h"
#include "menus/MenuParts.h"

namespace {

constexpr const char* kSoundOnImage = "mainscreen_sound.png";
constexpr const char* kSoundOffImage = "mainscreen_mute.png";
constexpr const char* kMusicFile = "QVBGSound.mp3";
constexpr const char* kClick = "Other button.mp3";

constexpr float kTitleAnimationWidth = 1.2f;
// A plain y scale, not multiplied by the screen ratio.
constexpr float kSideButtonHeight = 0.85f;

constexpr eng::Vec2 kTitleAnimationPosition{-100, 0};
constexpr eng::Vec2 kMoreGamesPosition{685, 170};
constexpr eng::Vec2 kSoundTogglePosition{685, 65};
constexpr eng::Vec2 kPlayPosition{365, 100};
constexpr eng::Vec2 kVideoChannelPosition{645, 942};
constexpr eng::Vec2 kIconAdFramePosition{119, 919};
constexpr eng::Vec2 kIconAdCentre{119, 929};

// The play button's hop: two jumps of height 5 in place over 0.8 s beside
// three 0.2 s scalings, then a 1.0 s rest.
constexpr float kHopTime = 0.8f;
constexpr float kHopHeight = 5;
constexpr int kHops = 2;
constexpr float kHopScaleTime = 0.2f;
constexpr float kHopRest = 1.0f;

// Maps design units to the screen, each axis by its own ratio: with ratios 1.5 and 2, (100, 50)
// becomes (150, 100).
eng::Vec2 scaled(eng::Vec2 p) { return eng::Vec2(p.x * SCALE_RATIO_X, p.y * SCALE_RATIO_Y); }

// Returns null and adds nothing when the picture can't be loaded, so the caller has to check. The
// parent keeps the sprite alive afterwards; the returned pointer owns nothing.
eng::Sprite* addSprite(eng::Node* parent, const char* file, eng::Vec2 position) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

}  // namespace

eng::Scene* HelloWorld::createScene() { return sceneHoldingNew<HelloWorld>(); }

HelloWorld* HelloWorld::create() { return eng::createAutoreleased<HelloWorld>(); }

// Returns false as soon as the title animation or one of the three buttons is missing, so the
// handlers can use those pointers without a check.
bool HelloWorld::init() {
    if (!eng::Layer::init()) return false;

    titleAnimation = eng::SkeletonAnimation::createWithJsonFile("main_screen.json", "main_screen.atlas", 1.0f);
    if (!titleAnimation) return false;
    titleAnimation->setScale(kTitleAnimationWidth * SCALE_RATIO_X, SCALE_RATIO_Y);
    titleAnimation->setPosition(scaled(kTitleAnimationPosition));
    addChild(titleAnimation);
    runTitleSequence();

    // One factor for both axes keeps the round trip between x and y ratios from distorting the
    // pictures: ratios 1.5 and 2 give 1.75.
    const float meanRatio = (SCALE_RATIO_X + SCALE_RATIO_Y) / 2;
    moreGamesButton = addSprite(this, "mainscreen_moregames.png", scaled(kMoreGamesPosition));
    soundToggle = addSprite(this, MUSIC == 1 ? kSoundOnImage : kSoundOffImage, scaled(kSoundTogglePosition));
    playButton = addSprite(this, "mainscreen_play.png", scaled(kPlayPosition));
    if (!moreGamesButton || !soundToggle || !playButton) return false;
    moreGamesButton->setScale(meanRatio);
    // With more-games switched off the sprite still exists but is moved to the parking position,
    // so the null check above and the touch code need no special case.
    if (!ISMoreGames) moreGamesButton->setPosition(scaled(menus::kMoreGamesParking));
    soundToggle->setScale(meanRatio);
    // Not seen and, having no size, not tappable until the hop starts.
    playButton->setScale(0, 0);
    // These two calls must follow setScale, which sets both axes; they replace the y scale and
    // leave x at the mean ratio.
    soundToggle->setScaleY(kSideButtonHeight);
    moreGamesButton->setScaleY(kSideButtonHeight);

    videoChannelIcon = menus::addVideoChannelIcon(this, kVideoChannelPosition);
    iconAdFrame = menus::addIconAdFrame(this);
    menus::showIconAdIfReady(iconAdFrame, kIconAdFramePosition, kIconAdCentre);

    menus::listenToTouches(this);
    eng::EventDispatcher::instance().setEnabled(true);
    scheduleOnce(&HelloWorld::eyeAnimation, kHopStartsAt);
    menus::listenToKeys(this);
    return true;
}

// The delays in a sequence add up, so the third part waits the difference, 5.0 - 3.5 = 1.5 s, to
// start 5.0 s after set-up. The steps run on the title node itself, so the captured pointer is
// valid whenever one of them fires.
void HelloWorld::runTitleSequence() {
    eng::SkeletonAnimation* title = titleAnimation;
    title->runAction(eng::Sequence::create(
        eng::CallFunc::create([title] { title->setAnimation(0, "1st", false); }),
        eng::DelayTime::create(kSecondPartAt),
        eng::CallFunc::create([title] {
            title->setAnimation(0, "2nd", false);
            menus::playEffect("entry_sfx.mp3");
        }),
        eng::DelayTime::create(kThirdPartAt - kSecondPartAt), eng::CallFunc::create([title] {
            title->setAnimation(0, "3rd", true);
            menus::playEffect("TitleVac.mp3");
        })));
}

// The scalings take 3 x 0.2 = 0.6 s of the 0.8 s jump, and with the rest a cycle lasts 1.8 s.
// ScaleTo has absolute targets, so the first one grows the button from zero size and later rounds
// don't build up.
void HelloWorld::eyeAnimation(float) {
    if (!playButton) return;
    auto* scaling = eng::Sequence::create(
        eng::ScaleTo::create(kHopScaleTime, SCALE_RATIO_X, 1.05f * SCALE_RATIO_Y),
        eng::ScaleTo::create(kHopScaleTime, 1.3f * SCALE_RATIO_X, 0.95f * SCALE_RATIO_Y),
        eng::ScaleTo::create(kHopScaleTime, 1.3f * SCALE_RATIO_X, 1.05f * SCALE_RATIO_Y));
    auto* hop = eng::Spawn::create(eng::JumpBy::create(kHopTime, eng::Vec2(0, 0), kHopHeight, kHops), scaling);
    playButton->runAction(eng::RepeatForever::create(eng::Sequence::create(hop, eng::DelayTime::create(kHopRest))));
}

// Works in the layer's space, where the buttons' positions are. It returns true even for a touch
// that hits nothing, which claims the touch.
bool HelloWorld::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (!touch) return true;
    const eng::Vec2 point = convertToNodeSpace(touch->getLocation());

    // Each button on its own: a touch inside two of them acts on both.
    if (menus::hits(videoChannelIcon, point)) menus::openVideoChannel(videoChannelIcon);

    if (menus::hits(moreGamesButton, point) && moreGamesButton->getOpacity() == menus::kButtonReady) {
        menus::squashPulse(moreGamesButton);
        menus::playEffect(kClick);
        Pelvranoth::showMoreApps();
    }

    if (menus::hits(soundToggle, point)) {
        menus::squashPulse(soundToggle);
        toggleSound();
        menus::playEffect(kClick);  // at the new volume: silent after turning sound off
    }

    if (menus::hits(playButton, point) && playButton->getOpacity() == menus::kButtonReady) {
        // Spent before the scene change starts: the button stays on screen during the fade, and a
        // second tap would otherwise create another level select.
        playButton->setOpacity(menus::kButtonSpent);
        menus::squashPulse(playButton);
        menus::playEffect(kClick);
        if (eng::Scene* levelSelect = LevelScreen::createScene())
            eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(kFadeToLevelSelect, levelSelect));
    }
    return true;
}

// Switching on starts a new loop rather than resuming the old one, so the music begins again from
// the start.
void HelloWorld::toggleSound() {
    if (MUSIC == 1) {
        eng::AudioEngine::stop(BGMUSIC);
        soundToggle->setTexture(kSoundOffImage);
        MUSIC = 0;
    } else {
        // A silent loop may still run (the exit popup restarts the music at
        // the volume of the switch, 0 while sound is off): stop it so only
        // one background loop ever plays.
        const eng::AudioEngine::State old = eng::AudioEngine::getState(BGMUSIC);
        if (old == eng::AudioEngine::State::PLAYING || old == eng::AudioEngine::State::PAUSED)
            eng::AudioEngine::stop(BGMUSIC);
        // Must come before play2d, which takes MUSIC as its volume; with the old 0 the loop would
        // run silently. The new handle goes into BGMUSIC so that the next switch-off stops this
        // loop.
        MUSIC = 1;
        BGMUSIC = eng::AudioEngine::play2d(kMusicFile, true, static_cast<float>(MUSIC));
        soundToggle->setTexture(kSoundOnImage);
    }
}

void HelloWorld::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::KEY_BACK) eng::Director::getInstance()->end();
}

HelloWorld::~HelloWorld() = default;
