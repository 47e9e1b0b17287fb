// The between-levels scene: its set-up calls, the review prompt, the purge,
// the loading animation, the icon-ad frame under the finger and the next
// level at 4.5 s.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "menus/LoadingScreen.h"
#include "tests/menus/MenuTestSupport.h"

namespace {

using menutest::Event;
using menutest::EventKind;

// Drives the between-levels scene through a simulated launch and checks its Java calls, nodes and
// scene changes against a clock that starts when the scene is entered. Tests set globals such as
// `WHICHLEVEL_NO`, call `betweenLevels()` for the start time, then advance relative to that time
// and read the recorder. Since the scene leaves at 4.5 s when a next level exists, longer checks
// set `WHICHLEVEL_NO` to 5 to keep it running. The parameterised fixture reuses this one to cover
// the values that do lead onward.
class BetweenLevels : public menutest::MenuTest {
protected:
    // Launches to the title, then opens the between-levels scene and
    // returns the time its clock started. The recorder keeps the set-up.
    double betweenLevels(float fade = -1) {
        launchToTitle();
        // Cleared after the title is up but before the scene is created, so the launch's own calls
        // drop out while the scene's set-up calls and its entering replacement stay.
        driver.recorder().clear();
        return enter(LoadingScreen::createScene(), fade);
    }
    // A running total, so tests compare it with a reading taken earlier in the same scene.
    std::size_t purges() const { return eng::Director::getInstance()->getTextureCache()->purgeCount(); }
};

// With an answer of "" the second `showIconAd` repeats the first one's arguments, and the frame
// stays at x 68500, far outside the 768-wide layout.
TEST_F(BetweenLevels, SetUpCallsComeInOrder) {
    java().setAnswer("isIconLoaded", "");
    betweenLevels();
    EXPECT_EQ(javaLines(), (std::vector<std::string>{"hideBanner()", "showIconAd(0,1024,0,0)",
                                                     "showRectangleBanner(1)", "isIconLoaded()",
                                                     "showIconAd(0,1024,0,0)"}));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(68500, 90));
}

// The first `showIconAd` takes the configured height, 1920 here against 1024 in the default
// set-up. Only the call after `isIconLoaded` changes with the "YES" answer.
TEST_F(BetweenLevels, ReadyIconAdIsShownAboveTheBanner) {
    configure(eng::Size(1080, 1920));
    driver.reset();
    java().setAnswer("isIconLoaded", "YES");
    betweenLevels();
    EXPECT_EQ(javaLines(), (std::vector<std::string>{"hideBanner()", "showIconAd(0,1920,0,0)",
                                                     "showRectangleBanner(1)", "isIconLoaded()",
                                                     "showIconAd(499,76,140,187)"}));
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(400, 1024));
}

// The flag is set before the launch and relies on a first launch leaving it alone. The checks stop
// at 4.4 s, just before the scene would leave.
TEST_F(BetweenLevels, ReviewPromptOnceAVisitOnLaterLaunches) {
    RateUsManage = true;
    const double t0 = betweenLevels();
    advanceTo(t0, 0.9);
    EXPECT_TRUE(javaCalls("Review_Popup").empty());
    advanceTo(t0, 4.4);
    const auto asks = javaCalls("Review_Popup");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_NEAR(asks[0].time - t0, 1.0, kSlack);

    // A new visit asks again, once.
    WHICHLEVEL_NO = 5;
    const double t1 = enter(LoadingScreen::createScene());
    advanceTo(t1, 4.0);
    // The recorder is not cleared between the visits, so 2 means one prompt from each.
    EXPECT_EQ(javaCalls("Review_Popup").size(), 2u);
}

TEST_F(BetweenLevels, NoReviewPromptOnAFirstLaunch) {
    WHICHLEVEL_NO = 5;  // stay in the scene
    const double t0 = betweenLevels();
    EXPECT_FALSE(RateUsManage);
    advanceTo(t0, 10.0);
    EXPECT_TRUE(javaCalls("Review_Popup").empty());
}

TEST_F(BetweenLevels, ReviewFollowsTheStartSceneOfTheLaunch) {
    // First launch: the start scene leaves the review off.
    WHICHLEVEL_NO = 5;
    double t0 = betweenLevels();
    advanceTo(t0, 2.0);
    EXPECT_TRUE(javaCalls("Review_Popup").empty());

    // Second launch of the app: the start scene finds its flag.
    driver.reset();
    // Set again so that the second run does not depend on the value surviving the reset.
    WHICHLEVEL_NO = 5;
    t0 = betweenLevels();
    advanceTo(t0, 2.0);
    EXPECT_EQ(javaCalls("Review_Popup").size(), 1u);
}

TEST_F(BetweenLevels, CachedDataIsPurgedAtOneAndAHalfSeconds) {
    const double t0 = betweenLevels();
    // Read after entering, so purges made during launch or set-up do not count. The checks then
    // bracket 1.5 s by a few ticks and confirm that the purge does not repeat.
    const std::size_t before = purges();
    advanceTo(t0, 1.5 - 3 * kDt);
    EXPECT_EQ(purges(), before);
    advanceTo(t0, 1.5 + 2 * kDt);
    EXPECT_EQ(purges(), before + 1);
    advanceTo(t0, 4.4);
    EXPECT_EQ(purges(), before + 1);
}

// The track is empty until 0.5 s, holds the first part for 3 s, then stays on the second. Level 5
// keeps the scene alive for the check at 9 s.
TEST_F(BetweenLevels, LoadingAnimationPlaysItsTwoParts) {
    WHICHLEVEL_NO = 5;
    const double t0 = betweenLevels();
    const auto animation = node("Loading.json");
    EXPECT_NEAR(animation.scaleX, 1.3f, 1e-6);
    EXPECT_EQ(animation.position, eng::Vec2(-100, -5));
    advanceTo(t0, 0.4);
    EXPECT_EQ(track0(node("Loading.json")), "");
    advanceTo(t0, 0.5 + 2 * kDt);
    EXPECT_EQ(track0(node("Loading.json")), "1 st");
    advanceTo(t0, 3.5 - 3 * kDt);
    EXPECT_EQ(track0(node("Loading.json")), "1 st");
    advanceTo(t0, 3.5 + 2 * kDt);
    EXPECT_EQ(track0(node("Loading.json")), "2 nd");
    advanceTo(t0, 9.0);
    EXPECT_EQ(track0(node("Loading.json")), "2 nd");
}

// One row per value that leads to a level. For example, {1, "R1V1", 0, 2} expects a cut without
// fade and `LEVEL_NO` going from 16 to 2, while a row with -1 expects it to remain 16.
struct NextLevelCase {
    int whichLevel;
    const char* scene;
    float fade;
    int levelNoAfter;  // -1: unchanged
};

class NextLevel : public BetweenLevels, public ::testing::WithParamInterface<NextLevelCase> {};

TEST_P(NextLevel, StartsTheFirstStepOfTheNextLevelAtFourAndAHalfSeconds) {
    const NextLevelCase& c = GetParam();
    launchToTitle();
    WHICHLEVEL_NO = c.whichLevel;
    // Marker values set after the launch, so any write by the scene shows up as a difference.
    LEVEL_NO = 16;
    LEVEL = 3;
    driver.recorder().clear();
    const double t0 = enter(LoadingScreen::createScene());
    advanceTo(t0, 4.4);
    EXPECT_EQ(driver.sceneName(), "LoadingScreen");
    EXPECT_EQ(LEVEL_NO, 16);
    advanceTo(t0, 4.5 + 2 * kDt);
    const auto out = replaces();
    ASSERT_EQ(out.size(), 2u);  // the between-levels scene, then the level
    EXPECT_EQ(out[1].name, c.scene);
    EXPECT_EQ(out[1].fade, c.fade);
    EXPECT_NEAR(out[1].time - t0, 4.5, kSlack);
    EXPECT_EQ(LEVEL_NO, c.levelNoAfter < 0 ? 16 : c.levelNoAfter);
    EXPECT_EQ(LEVEL, 3);  // the router is not involved
    // The replacement is recorded when the fade begins, so up to 2 s more are allowed for a 1 s
    // fade to finish.
    EXPECT_TRUE(runUntilScene(c.scene, 2));
}

// The mapping is not a plain offset: 1 leads to R1V1, but 2, 3 and 4 lead to R3V1, R4V1 and R5V1.
INSTANTIATE_TEST_SUITE_P(Levels, NextLevel,
                         ::testing::Values(NextLevelCase{1, "R1V1", 0.0f, 2}, NextLevelCase{2, "R3V1", 1.0f, -1},
                                           NextLevelCase{3, "R4V1", 1.0f, -1},
                                           NextLevelCase{4, "R5V1", 1.0f, -1}));

// Covers values on both sides of the range 1 to 4. Running to 8 s passes the 4.5 s mark, and the
// single replacement is the scene's own entry.
TEST_F(BetweenLevels, NoLevelAfterTheLastTheSceneStays) {
    for (int which : {5, 0, 6, -1}) {
        SCOPED_TRACE("WHICHLEVEL_NO " + std::to_string(which));
        driver.reset();
        launchToTitle();
        WHICHLEVEL_NO = which;
        driver.recorder().clear();
        const double t0 = enter(LoadingScreen::createScene());
        advanceTo(t0, 8.0);
        EXPECT_EQ(replaces().size(), 1u);
        EXPECT_EQ(driver.sceneName(), "LoadingScreen");
        EXPECT_EQ(LEVEL_NO, 0);
    }
}

TEST_F(BetweenLevels, ClockCountsFromTheStartOfTheEnteringFade) {
    // The finale fades here in 1.0 s: the next level still comes 4.5 s after
    // the scene entered.
    WHICHLEVEL_NO = 2;
    const double t0 = betweenLevels(1.0f);
    // If the clock waited for the 1 s fade to end, the level would come at 5.5 s and only one
    // replacement would be recorded by now.
    advanceTo(t0, 4.5 + 2 * kDt);
    const auto out = replaces();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].name, "R3V1");
    EXPECT_NEAR(out[1].time - t0, 4.5, kSlack);
}

// The touch starts away from the frame, which still follows. It takes the finger's own position,
// not the distance moved: an offset of (100, 220) from (68500, 90) would give (68600, 310), not
// (300, 420).
TEST_F(BetweenLevels, DraggingAFingerMovesTheIconAdFrame) {
    WHICHLEVEL_NO = 5;
    const double t0 = betweenLevels();
    advanceTo(t0, 1.0);
    driver.down(200, 200);
    driver.move(300, 420);
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(300, 420));
    driver.move(310, 430);
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(310, 430));
    driver.up(310, 430);
    EXPECT_EQ(node("Ad_Icon.png").position, eng::Vec2(310, 430));
}

// The tap returns true because the scene claims touches, so the empty Url, End and SoundPlay
// records are what prove nothing happened. Full opacity shows the icon gives no pressed look
// either.
TEST_F(BetweenLevels, VideoChannelIconAndTheBackKeyDoNothing) {
    WHICHLEVEL_NO = 5;
    const double t0 = betweenLevels();
    advanceTo(t0, 1.0);
    EXPECT_TRUE(tapOn("Icon_YT.png"));  // claimed by the scene, nothing else
    EXPECT_FALSE(driver.back());        // no keyboard listener
    driver.advance(1.0);
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::Url).empty());
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::End).empty());
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::SoundPlay).empty());
    EXPECT_EQ(driver.sceneName(), "LoadingScreen");
    EXPECT_EQ(node("Icon_YT.png").opacity, 255);
}

}  // namespace
