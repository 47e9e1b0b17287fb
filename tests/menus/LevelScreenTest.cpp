// The level select: the five level taps, the opening, the one navigation a
// visit, Home and the back key to the title, more games, the video-channel
// icon and the icon ad.
#include <gtest/gtest.h>

#include "frame/VideoChannel.h"
#include "menus/LevelScreen.h"
#include "tests/menus/MenuTestSupport.h"

namespace {

using menutest::Event;
using menutest::EventKind;

constexpr const char* kClick = "Other button.mp3";
// Played after kClick by Home and more games, but only while sound is on. With sound off it is
// left out, whereas kClick is still played at volume 0.
constexpr const char* kSecondClick = "Click1.mp3";
constexpr const char* kBurstSound = "ParticleSound2.mp3";

class LevelSelect : public menutest::MenuTest {
protected:
    // Launches to the title, then opens the level select at once (no fade)
    // and returns the time its clock started.
    double levelSelect() {
        launchToTitle();
        const double t0 = enter(LevelScreen::createScene());
        EXPECT_EQ(driver.sceneName(), "LevelScreen");
        // Also drops the calls made by the level select's own set-up. Tests about those calls
        // enter the scene themselves and do not use this helper.
        driver.recorder().clear();
        return t0;
    }
    // The level buttons in level order.
    std::vector<eng::host::NodeInfo> levelButtons() const { return driver.findByImage("NLvlDMY.png"); }
    // Takes the level number from 1, so levelButton(3) reads buttons[2]. The five buttons share
    // one image and are told apart by their order alone. EXPECT_EQ does not stop the test, so the
    // range check keeps a missing button from being read out of bounds; the result is then the
    // point (0, 0).
    eng::Vec2 levelButton(int n) const {
        const auto buttons = levelButtons();
        EXPECT_EQ(buttons.size(), 5u);
        if (n < 1 || n > static_cast<int>(buttons.size())) return {};
        return buttons[n - 1].worldCenter;
    }
    // Sounds played since the recorder was cleared, by file.
    std::vector<std::string> soundFiles() const {
        std::vector<std::string> out;
        for (const Event& e : driver.recorder().ofKind(EventKind::SoundPlay)) out.push_back(e.name);
        return out;
    }
    // The same, up to the first scene change: what the level select itself
    // played (the scene it leads to plays its own sounds from its set-up).
    std::vector<std::string> levelSelectSoundFiles() const {
        std::vector<std::string> out;
        // Walks the events in recorded order, since the break depends on what came before the
        // scene change. ofKind() returns one kind only and would lose that order.
        for (const Event& e : driver.recorder().events()) {
            if (e.kind == EventKind::SceneReplace) break;
            if (e.kind == EventKind::SoundPlay) out.push_back(e.name);
        }
        return out;
    }
};

// One row per level: the clip its tap plays and the scene the router then opens. Levels 1 and 2
// both start at R1V1, so for them it is LEVEL and the clip that tell them apart.
struct LevelCase {
    int level;
    const char* clip;
    const char* firstStep;
};

class LevelTap : public LevelSelect, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTap, RecordsTheLevelAsksForAnInterstitialThenRoutesToItsFirstStep) {
    const LevelCase& c = GetParam();
    const double t0 = levelSelect();
    // Just past the 0.7 s opening, during which level taps are ignored.
    advanceTo(t0, 0.8);
    LEVEL = 9;  // to see the tap write it
    const double tapAt = driver.time();
    ASSERT_TRUE(driver.tap(levelButton(c.level)));

    EXPECT_EQ(LEVEL, c.level);
    EXPECT_EQ(LEVEL_NO, c.level);
    // Checked before any frame has run, so the globals, both sounds and the burst must all come
    // from the tap itself. The list also fixes the order: burst sound first, then the clip.
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{kBurstSound, c.clip}));
    for (const Event& e : driver.recorder().ofKind(EventKind::SoundPlay)) EXPECT_EQ(e.volume, 1.0f);
    const auto bursts = particles();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->getFile(), "ToolFin_5.plist");
    EXPECT_EQ(bursts[0]->getLocalZOrder(), 150);
    EXPECT_TRUE(bursts[0]->isAutoRemoveOnFinish());
    // Compares positions inside the layer, not on the screen. The two differ because the layer is
    // squeezed vertically: level 3's button at y 472 appears at 480.
    EXPECT_EQ(bursts[0]->getPosition(), levelButtons()[c.level - 1].position);

    driver.advance(1.0);
    const auto ads = javaCalls("interstitialAd");
    ASSERT_EQ(ads.size(), 1u);
    // The request is due at 0.49 s and the switch at 0.5 s. The gap of 0.01 s can be smaller than
    // kSlack, so the order is checked separately through the event indices.
    EXPECT_NEAR(ads[0].time - tapAt, 0.49, kSlack);
    const auto out = replaces();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, c.firstStep);
    EXPECT_EQ(out[0].fade, 0.0f);
    EXPECT_NEAR(out[0].time - tapAt, 0.5, kSlack);
    // The interstitial request always comes before the router's switch.
    const int adAt = indexOf([](const Event& e) { return e.kind == EventKind::Java && e.name == "interstitialAd"; });
    const int switchAt = indexOf([](const Event& e) { return e.kind == EventKind::SceneReplace; });
    EXPECT_LT(adAt, switchAt);
    EXPECT_EQ(LEVEL, c.level);
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 1);
    EXPECT_EQ(driver.sceneName(), c.firstStep);
}

INSTANTIATE_TEST_SUITE_P(FiveLevels, LevelTap,
                         ::testing::Values(LevelCase{1, "Classic Ice.mp3", "R1V1"},
                                           LevelCase{2, "Waffle ice .mp3", "R1V1"},
                                           LevelCase{3, "Sunday ice.mp3", "R3V1"},
                                           LevelCase{4, "Belgian ice.mp3", "R4V1"},
                                           LevelCase{5, "Fruit ice.mp3", "R5V1"}));

TEST_F(LevelSelect, InterstitialComesBeforeTheSwitchWhateverTheFrameLength) {
    // With each of these lengths both steps can fall due in one frame. At 0.25, for example,
    // frames end at 0.25 and 0.5, and the second one reaches 0.49 and 0.5 together. The order must
    // therefore hold within a single frame too.
    for (float dt : {1.0f / 30, 0.1f, 0.25f, 0.5f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        driver.reset();
        const double t0 = levelSelect();
        advanceTo(t0, 0.8);
        // Changed only once the opening is over, so each round reaches the tap with the normal
        // frame length.
        driver.setDt(dt);
        ASSERT_TRUE(driver.tap(levelButton(3)));
        driver.advance(1.0);
        const int adAt =
            indexOf([](const Event& e) { return e.kind == EventKind::Java && e.name == "interstitialAd"; });
        const int switchAt = indexOf([](const Event& e) { return e.kind == EventKind::SceneReplace; });
        // Both events must exist before they are compared; otherwise a missing request with a
        // negative index would pass as the earlier one.
        ASSERT_GE(adAt, 0);
        ASSERT_GE(switchAt, 0);
        EXPECT_LT(adAt, switchAt);
        driver.setDt(kDt);
    }
}

TEST_F(LevelSelect, SetUpHidesTheBannerClearsTheListenerAndResetsLevelFour) {
    launchToTitle();
    // Any value other than 1 would do; it makes the reset to 1 visible.
    SET_FOURTH_VIEW_PART = 2;
    driver.recorder().clear();
    enter(LevelScreen::createScene());
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 1);
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    const auto calls = javaLines();
    // At least three, since only the first three calls and their order are fixed here.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "hideBanner()");
    EXPECT_EQ(calls[1], "isIconLoaded()");
    // The hidden form of the ad, with the screen height as second number: 1024 here, 1920 in the
    // icon-ad cases below.
    EXPECT_EQ(calls[2], "showIconAd(0,1024,0,0)");
}

TEST_F(LevelSelect, LevelTapDuringTheOpeningIsIgnoredAndNotRemembered) {
    const double t0 = levelSelect();
    advanceTo(t0, 0.3);
    ASSERT_TRUE(driver.tap(levelButton(2)));
    EXPECT_TRUE(soundFiles().empty());
    EXPECT_EQ(LEVEL_NO, 0);
    // A remembered tap would start at 0.7 s and switch scenes by about 1.2 s, so at 2.0 s it would
    // have shown.
    advanceTo(t0, 2.0);
    EXPECT_TRUE(replaces().empty());
    EXPECT_TRUE(javaCalls("interstitialAd").empty());
    EXPECT_EQ(driver.sceneName(), "LevelScreen");

    // After the opening a tap is accepted.
    ASSERT_TRUE(driver.tap(levelButton(2)));
    EXPECT_EQ(LEVEL_NO, 2);
}

TEST_F(LevelSelect, OpeningEndsAfterSevenTenths) {
    const double t0 = levelSelect();
    // The two taps bracket the end of the opening, three frames before and two frames after, which
    // leaves room for rounding in the clock. LEVEL_NO still at 0 means that the tap was ignored.
    advanceTo(t0, 0.7 - 3 * kDt);
    driver.tap(levelButton(1));
    EXPECT_EQ(LEVEL_NO, 0);
    advanceTo(t0, 0.7 + 2 * kDt);
    driver.tap(levelButton(1));
    EXPECT_EQ(LEVEL_NO, 1);
}

TEST_F(LevelSelect, ASecondLevelTapDoesNothing) {
    const double t0 = levelSelect();
    advanceTo(t0, 1.0);
    ASSERT_TRUE(driver.tap(levelButton(2)));
    driver.tick();
    // Tries another level and then the same one; neither may overwrite LEVEL nor play a further
    // clip.
    driver.tap(levelButton(3));
    driver.tap(levelButton(2));
    EXPECT_EQ(LEVEL, 2);
    EXPECT_EQ(LEVEL_NO, 2);
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{kBurstSound, "Waffle ice .mp3"}));
    driver.advance(1.0);
    EXPECT_EQ(replaces().size(), 1u);
    EXPECT_EQ(javaCalls("interstitialAd").size(), 1u);
}

TEST_F(LevelSelect, TouchThatBeginsOnALevelAndEndsOutsideDoesNothing) {
    const double t0 = levelSelect();
    advanceTo(t0, 1.0);
    const eng::Vec2 on = levelButton(3);
    driver.down(on);
    driver.move(eng::Vec2(on.x + 300, on.y + 300));
    driver.up(eng::Vec2(on.x + 300, on.y + 300));
    // The second try lifts outside without a move event, so the point of release has to be checked
    // as well, not just the moves before it.
    driver.down(on);
    driver.up(eng::Vec2(5, 5));
    EXPECT_TRUE(soundFiles().empty());
    EXPECT_EQ(LEVEL, 1);
    EXPECT_EQ(LEVEL_NO, 0);
    driver.advance(1.0);
    EXPECT_TRUE(replaces().empty());
    EXPECT_TRUE(particles().empty());

    // Nothing was taken: a proper tap still works.
    ASSERT_TRUE(driver.tap(levelButton(3)));
    EXPECT_EQ(LEVEL_NO, 3);
}

TEST_F(LevelSelect, HomeLeadsToTheTitle) {
    const double t0 = levelSelect();
    advanceTo(t0, 1.0);
    // A value other than 0, so that the reset by Home can be seen.
    LEVEL_NO = 17;
    ASSERT_TRUE(tapOn("UI_Home.png"));
    EXPECT_EQ(LEVEL_NO, 0);
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{kClick, kSecondClick}));
    EXPECT_TRUE(replaces().empty());  // the router runs at the next frame
    driver.tick();
    const auto out = replaces();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "HelloWorld");
    EXPECT_EQ(out[0].fade, 1.0f);
    EXPECT_TRUE(runUntilScene("HelloWorld", 2));
}

TEST_F(LevelSelect, HomeWorksDuringTheOpeningAndNoLevelTapFollows) {
    const double t0 = levelSelect();
    advanceTo(t0, 0.2);
    ASSERT_TRUE(tapOn("UI_Home.png"));
    // Two rules block this tap: the opening is still running and Home has taken the visit's
    // navigation. OneNavigation tests the second rule alone, at 1.0 s.
    driver.tap(levelButton(1));  // before the fade starts
    EXPECT_EQ(LEVEL_NO, 0);
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{kClick, kSecondClick}));
    ASSERT_TRUE(runUntilScene("HelloWorld", 3));
    EXPECT_EQ(replaces().size(), 1u);
    EXPECT_TRUE(javaCalls("interstitialAd").empty());
}

TEST_F(LevelSelect, WithSoundOffHomeAndMoreGamesSkipTheSecondClick) {
    const double t0 = levelSelect();
    // Set after the screen was built, so the buttons must read the setting at the time of the tap.
    MUSIC = 0;
    advanceTo(t0, 1.0);
    tapOn("UI_MoreGames.png");
    tapOn("UI_Home.png");
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{kClick, kClick}));
    for (const Event& e : driver.recorder().ofKind(EventKind::SoundPlay)) EXPECT_EQ(e.volume, 0.0f);
}

TEST_F(LevelSelect, BackKeyLeadsToTheTitleAlsoDuringTheOpening) {
    const double t0 = levelSelect();
    advanceTo(t0, 0.1);
    EXPECT_TRUE(driver.back());
    EXPECT_EQ(LEVEL_NO, 0);
    driver.tick();
    const auto out = replaces();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "HelloWorld");
    EXPECT_EQ(out[0].fade, 1.0f);
    // On the title the same key ends the app; here it must only lead back.
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
}

// One navigation a visit: after a level tap, Home or the back key, the
// others are ignored, whether they come in the same frame or before the
// scene has switched.
struct NavigationCase {
    // Becomes part of the test's name through the lambda below, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    const char* first;   // "level", "home", "back"
    const char* second;
    const char* scene;   // where the visit leads
    // 4 after a level tap, because act() taps level 4, and 0 after Home or the back key.
    int levelNo;
    std::vector<std::string> sounds;  // what the first one plays
};

class OneNavigation : public LevelSelect, public ::testing::WithParamInterface<NavigationCase> {
protected:
    // Does one action by name; any text other than "level" or "home" counts as the back key.
    void act(const std::string& what) {
        if (what == "level") driver.tap(level4);
        else if (what == "home") driver.tap(home);
        else driver.back();
    }
    eng::Vec2 level4, home;
};

TEST_P(OneNavigation, OnlyTheFirstIsAccepted) {
    const NavigationCase& c = GetParam();
    const double t0 = levelSelect();
    advanceTo(t0, 1.0);
    // Both points are read before the first action, because the later ones may come while the
    // scene is changing, when a lookup need not find the same buttons.
    level4 = levelButton(4);
    home = node("UI_Home.png").worldCenter;
    const double firstAt = driver.time();
    act(c.first);
    act(c.second);  // in the same frame
    driver.tick();
    act(c.second);  // a frame later
    // Only a level tap leaves time for a third try, since its switch comes 0.5 s later. Home and
    // the back key already change the scene at the next frame.
    if (std::string(c.first) == "level") {
        advanceTo(firstAt, 0.3);  // well before the router's switch at 0.5 s
        act(c.second);
    }
    EXPECT_EQ(LEVEL_NO, c.levelNo);
    EXPECT_EQ(soundFiles(), c.sounds);
    ASSERT_TRUE(runUntilScene(c.scene, 3));
    // Runs on after the scene is reached, so that a second navigation arriving late would still be
    // counted.
    driver.advance(1.0);
    const auto out = replaces();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, c.scene);
    EXPECT_EQ(LEVEL_NO, c.levelNo);
    // The first action's sounds again, but now cut off at the scene change, since by this time the
    // next scene may have added its own.
    EXPECT_EQ(levelSelectSoundFiles(), c.sounds);
}

// The burst and level 4's clip, matching the level that act() taps. The back key makes no sound,
// so its rows carry an empty list.
const std::vector<std::string> kLevelSounds{kBurstSound, "Belgian ice.mp3"};
const std::vector<std::string> kHomeSounds{kClick, kSecondClick};

// All nine ordered pairs of the three actions, including each one followed by itself.
INSTANTIATE_TEST_SUITE_P(
    Pairs, OneNavigation,
    ::testing::Values(NavigationCase{"LevelThenBack", "level", "back", "R4V1", 4, kLevelSounds},
                      NavigationCase{"LevelThenHome", "level", "home", "R4V1", 4, kLevelSounds},
                      NavigationCase{"LevelThenLevel", "level", "level", "R4V1", 4, kLevelSounds},
                      NavigationCase{"HomeThenBack", "home", "back", "HelloWorld", 0, kHomeSounds},
                      NavigationCase{"HomeThenHome", "home", "home", "HelloWorld", 0, kHomeSounds},
                      NavigationCase{"HomeThenLevel", "home", "level", "HelloWorld", 0, kHomeSounds},
                      NavigationCase{"BackThenHome", "back", "home", "HelloWorld", 0, {}},
                      NavigationCase{"BackThenLevel", "back", "level", "HelloWorld", 0, {}},
                      NavigationCase{"BackThenBack", "back", "back", "HelloWorld", 0, {}}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST_F(LevelSelect, MoreGamesOpensTheMoreAppsPage) {
    const double t0 = levelSelect();
    advanceTo(t0, 1.0);
    ASSERT_TRUE(tapOn("UI_MoreGames.png"));
    EXPECT_EQ(javaCalls("moreApps").size(), 1u);
    EXPECT_EQ(soundFiles(), (std::vector<std::string>{kClick, kSecondClick}));
    driver.advance(0.5);
    // Unlike Home, this button does not use up the visit's one navigation: the scene stays and a
    // later tap is answered again.
    ASSERT_TRUE(tapOn("UI_MoreGames.png"));
    EXPECT_EQ(javaCalls("moreApps").size(), 2u);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
}

TEST_F(LevelSelect, MoreGamesWobblesForever) {
    const double t0 = levelSelect();
    advanceTo(t0, 3.0);
    EXPECT_NEAR(node("UI_MoreGames.png").rotation, -10, 1e-3);
    advanceTo(t0, 4.0);
    EXPECT_NEAR(node("UI_MoreGames.png").rotation, 10, 1e-3);
    advanceTo(t0, 5.0);
    EXPECT_NEAR(node("UI_MoreGames.png").rotation, 0, 1e-3);
    // The wobble repeats every 5 s, so 8.0 s must match 3.0 s.
    advanceTo(t0, 8.0);
    EXPECT_NEAR(node("UI_MoreGames.png").rotation, -10, 1e-3);
}

TEST_F(LevelSelect, VideoChannelIconOpensTheAddressOncePerVisit) {
    const double t0 = levelSelect();
    advanceTo(t0, 0.2);  // it works during the opening too
    ASSERT_TRUE(tapOn("Icon_YT.png"));
    // Comes in the same frame as the first tap, so the icon must be spent at once and not from the
    // next frame on.
    tapOn("Icon_YT.png");
    const auto urls = driver.recorder().ofKind(EventKind::Url);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].name, videoChannelAddress());
    EXPECT_EQ(sounds("tapbutton.mp3").size(), 1u);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
}

TEST_F(LevelSelect, LayoutIsScaledToEightTenthsVertically) {
    levelSelect();
    const auto backdrop = node("NLSBG.png");
    EXPECT_NEAR(backdrop.scaleY, 1.3f, 1e-6);
    // Level 3's button at (406, 472) in the layer: 0.8 about the centre.
    EXPECT_NEAR(levelButton(3).x, 406, 1e-3);
    // 512 + (472 - 512) * 0.8 = 480: the button moves 8 towards the centre line, while x stays as
    // it is.
    EXPECT_NEAR(levelButton(3).y, 512 + (472 - 512) * 0.8, 1e-3);
    // The buttons are fully transparent at set-up; what the player sees there has to come from
    // other nodes, such as the figure checked below.
    for (const auto& b : levelButtons()) EXPECT_EQ(b.opacity, 0);
    const auto figures = driver.findByImage("LvlSpineLvl1.json");
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(track0(figures[0]), "Idle");
}

// The title's tests have a struct of the same name with the same fields. The unnamed namespace in
// each file keeps the two apart.
struct IconAdCase {
    const char* answer;
    float frameX, frameY;
    std::vector<long long> rect;
};

class LevelSelectIconAd : public LevelSelect, public ::testing::WithParamInterface<IconAdCase> {};

TEST_P(LevelSelectIconAd, SendsTheScreenRectangleOrHidesTheAd) {
    const IconAdCase& c = GetParam();
    configure(eng::Size(1080, 1920));
    driver.reset();
    launchToTitle();
    // Set after the title has asked its own question, so only the level select gets this answer.
    // The recorder is cleared next because the title has already made a showIconAd call, which
    // would make the count 2.
    java().setAnswer("isIconLoaded", c.answer);
    driver.recorder().clear();
    enter(LevelScreen::createScene());
    const auto shows = javaCalls("showIconAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].args, c.rect);
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(c.frameX, c.frameY));
}

// The lower-case "yes" hides the ad just as an empty answer does, so the comparison is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(Answers, LevelSelectIconAd,
                         ::testing::Values(IconAdCase{"YES", 400, 1024, {499, 76, 140, 187}},
                                           IconAdCase{"", 68500, 90, {0, 1920, 0, 0}},
                                           IconAdCase{"yes", 68500, 90, {0, 1920, 0, 0}}));

}  // namespace
