/*
 * Builds the level select and turns input into one routed scene change. A level tap, Home or the
 * back key first claims the visit's navigation, then writes LEVEL_NO, and after that the router is
 * called through Gen.replaceScreen. Two flags guard this: navigated is never cleared, while busy
 * holds back level taps during the opening. The backdrop also carries the delayed actions, so it
 * has to exist before input is handled.
 */
#include "menus/LevelScreen.h"

#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Particle.h"
#include "engine/Ref.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "menus/MenuParts.h"
#include "toolkit/GeneratorClass.h"

namespace {

constexpr const char* kClick = "Other button.mp3";
constexpr const char* kSecondClick = "Click1.mp3";

constexpr int kMenuZ = 15;
constexpr int kBurstZ = 150;
constexpr float kLayerHeight = 0.8f;
// Set against the layer's 0.8, because a child's scale multiplies with its parent's: 0.8 x 1.3 =
// 1.04, so the backdrop still has slightly more than its full height while the rest is squashed.
constexpr float kBackdropHeight = 1.3f;

constexpr eng::Vec2 kMoreGamesPosition{700, 960};
constexpr eng::Vec2 kHomePosition{70, 980};
constexpr eng::Vec2 kBackdropPosition{384, 512};
constexpr eng::Vec2 kVideoChannelPosition{407, 26};
constexpr eng::Vec2 kIconAdFramePosition{400, 1024};
constexpr eng::Vec2 kIconAdCentre{405, 933};

// This table and the two below share one index, level - 1. A new level needs an entry in each, as
// well as a higher kLevels.
constexpr eng::Vec2 kFigurePositions[LevelScreen::kLevels] = {
    {174, 612}, {594, 612}, {384, 332}, {174, -48}, {594, -48}};
constexpr eng::Vec2 kButtonPositions[LevelScreen::kLevels] = {
    {207, 769}, {588, 754}, {406, 472}, {219, 145}, {598, 111}};
constexpr const char* kLevelNameClips[LevelScreen::kLevels] = {
    "Classic Ice.mp3", "Waffle ice .mp3", "Sunday ice.mp3", "Belgian ice.mp3", "Fruit ice.mp3"};

// The more-games item's wobble: a 2 s rest, then to -10, 10 and 0 degrees,
// a second each.
constexpr float kWobbleRest = 2.0f;
constexpr float kWobbleTime = 1.0f;
constexpr float kWobbleAngle = 10.0f;

// Turns design units into screen units, x and y by separate ratios; the layer's own y scale then
// applies on top.
eng::Vec2 scaled(eng::Vec2 p) { return eng::Vec2(p.x * SCALE_RATIO_X, p.y * SCALE_RATIO_Y); }

}  // namespace

eng::Scene* LevelScreen::createScene() { return sceneHoldingNew<LevelScreen>(); }

LevelScreen* LevelScreen::create() { return eng::createAutoreleased<LevelScreen>(); }

// Gives up with false on the first menu item, figure, button or backdrop that can't be created.
// The video-channel icon and the icon ad frame aren't checked here.
bool LevelScreen::init() {
    if (!eng::Layer::init()) return false;
    visibleSize = eng::Director::getInstance()->getVisibleSize();

    menus::listenToTouches(this);
    eng::EventDispatcher::instance().setEnabled(true);

    Pelvranoth::hideBannerAds();
    // Called without an argument, so it isn't tied to one listener; a step left earlier gets no
    // reward callbacks while this screen is up.
    Pelvranoth::removePelvranothRewardListener();
    SET_FOURTH_VIEW_PART = 1;

    moreGamesItem = eng::MenuItemImage::create("UI_MoreGames.png", "UI_MoreGames.png",
                                               [this](eng::Ref*) { More_Action(); });
    if (!moreGamesItem) return false;
    moreGamesItem->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    moreGamesMenu = eng::Menu::create(moreGamesItem);
    if (!moreGamesMenu) return false;
    moreGamesMenu->setPosition(scaled(kMoreGamesPosition));
    addChild(moreGamesMenu, kMenuZ);
    // One round takes 2 + 3 x 1 = 5 s. The angles are absolute, so every round ends upright at 0
    // and the next starts from there.
    moreGamesItem->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(kWobbleRest), eng::RotateTo::create(kWobbleTime, -kWobbleAngle),
        eng::RotateTo::create(kWobbleTime, kWobbleAngle), eng::RotateTo::create(kWobbleTime, 0))));
    // The wobble has already been started, so it is stopped here before the menu is parked.
    if (!ISMoreGames) {
        moreGamesItem->stopAllActions();
        moreGamesMenu->setPosition(scaled(menus::kMoreGamesParking));
    }

    homeItem = eng::MenuItemImage::create("UI_Home.png", "UI_Home.png", [this](eng::Ref*) { Home_Action(); });
    if (!homeItem) return false;
    homeItem->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
    homeMenu = eng::Menu::create(homeItem);
    if (!homeMenu) return false;
    homeMenu->setPosition(scaled(kHomePosition));
    addChild(homeMenu, kMenuZ);

    backdrop = Gen.GetSprite(this, 2, "NLSBG.png", scaled(kBackdropPosition));
    if (!backdrop) return false;

    // The figures are added in a loop of their own, before the buttons, so at equal z order every
    // button lies above every figure, including neighbours that overlap.
    for (int i = 0; i < kLevels; ++i) {
        const int n = i + 1;
        eng::SkeletonAnimation* figure = eng::SkeletonAnimation::createWithJsonFile(
            menus::numbered("LvlSpineLvl%d.json", n), menus::numbered("LvlSpineLvl%d.atlas", n), 1.0f);
        if (!figure) return false;
        addChild(figure);
        figure->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        figure->setAnimation(0, "Idle", true);
        figure->setPosition(scaled(kFigurePositions[i]));
        levelFigures[i] = figure;
    }

    for (int i = 0; i < kLevels; ++i) {
        eng::ui::Button* button = eng::ui::Button::create("NLvlDMY.png");
        if (!button) return false;
        button->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        addChild(button);
        button->setOpacity(0);  // invisible, still touchable
        button->addTouchEventListener(
            [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { event(sender, type); });
        button->setPosition(scaled(kButtonPositions[i]));
        levelButtons[i] = button;
    }

    // Level taps are refused until AllTouchSet runs, 0.7 s later. Home and the back key don't look
    // at this flag and work at once.
    busy = true;
    scheduleOnce(&LevelScreen::AllTouchSet, kOpeningTime);

    videoChannelIcon = menus::addVideoChannelIcon(this, kVideoChannelPosition);
    iconAdFrame = menus::addIconAdFrame(this);
    menus::showIconAdIfReady(iconAdFrame, kIconAdFramePosition, kIconAdCentre);

    menus::listenToKeys(this);

    // Squashes the whole layer, children included, so the positions set above stay in unsquashed
    // units.
    setScaleY(kLayerHeight);
    backdrop->setScaleY(kBackdropHeight);
    return true;
}

// Compares addresses and never dereferences the sender. The third button gives 3; null or a
// foreign object gives 0, which event treats as no level.
int LevelScreen::levelOf(const eng::Ref* sender) const {
    if (!sender) return 0;
    for (int i = 0; i < kLevels; ++i)
        if (levelButtons[i] == sender) return i + 1;
    return 0;
}

// Tests and sets in one step, so of several inputs the first caller alone gets true. The flag is
// never reset: a new visit means a new LevelScreen.
bool LevelScreen::takeNavigation() {
    if (navigated) return false;
    navigated = true;
    return true;
}

// LEVEL_NO must be set before this call, since the router runs later without arguments.
void LevelScreen::routeOnNextFrame() {
    // The router runs from an action step, never inside the input handler.
    backdrop->runAction(
        eng::Sequence::create(eng::DelayTime::create(0), eng::CallFunc::create([] { Gen.replaceScreen(); })));
}

// The checks come before any state changes, so a refused tap leaves LEVEL and LEVEL_NO as they
// were. navigated is known to be false by then, which is why takeNavigation's result isn't needed.
void LevelScreen::event(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const int n = levelOf(sender);
    if (n == 0 || busy || navigated) return;
    takeNavigation();

    busy = true;
    LEVEL = n;
    eng::ui::Button* button = levelButtons[n - 1];
    if (eng::ParticleSystemQuad* burst = eng::ParticleSystemQuad::create("ToolFin_5.plist")) {
        burst->setAutoRemoveOnFinish(true);
        // Button and burst are both children of this layer, so the position carries over without
        // conversion.
        burst->setPosition(button->getPosition());
        addChild(burst, kBurstZ);
    }
    menus::playEffect("ParticleSound2.mp3");
    LEVEL_NO = n;
    menus::playEffect(kLevelNameClips[n - 1]);
    // 0.49 s against the router's 0.5 s: the ad is requested just before the scene is replaced.
    // Much later and the backdrop, and this action with it, would be gone.
    backdrop->runAction(eng::Sequence::create(eng::DelayTime::create(kInterstitialDelay),
                                              eng::CallFunc::create([] { Pelvranoth::showInterstitialAds(); })));
    scheduleOnce(&LevelScreen::transition, kRouterDelay);
}

// If Home was taken during the opening, this clears the busy flag that Home set, but navigated
// still blocks level taps.
void LevelScreen::AllTouchSet(float) { busy = false; }

void LevelScreen::transition(float) { Gen.replaceScreen(); }

// Doesn't claim the navigation, so it can be used repeatedly and the player can still pick a level
// afterwards.
void LevelScreen::More_Action() {
    menus::playEffect(kClick);
    menus::squashPulse(moreGamesItem);
    if (MUSIC == 1) menus::playEffect(kSecondClick);
    Pelvranoth::showMoreApps();
}

// Claims the navigation before the sounds and the pulse, so a repeated or late tap gives no
// feedback at all.
void LevelScreen::Home_Action() {
    if (!takeNavigation()) return;
    menus::playEffect(kClick);
    busy = true;
    menus::squashPulse(homeItem);
    if (MUSIC == 1) menus::playEffect(kSecondClick);
    LEVEL_NO = 0;
    routeOnNextFrame();
}

bool LevelScreen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (!touch) return true;
    // The layer is squashed in y, so a raw screen point wouldn't match the icon's position; the
    // conversion undoes the layer's scale.
    const eng::Vec2 point = convertToNodeSpace(touch->getLocation());
    if (menus::hits(videoChannelIcon, point)) menus::openVideoChannel(videoChannelIcon);
    return true;
}

// Takes the same route as Home_Action, without sound or pulse. Keys other than back must not use
// up the navigation, so they are sorted out first.
void LevelScreen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::KEY_BACK) return;
    if (!takeNavigation()) return;
    LEVEL_NO = 0;
    routeOnNextFrame();
}

LevelScreen::~LevelScreen() = default;
