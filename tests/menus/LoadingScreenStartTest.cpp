// The start scene: the bar slides in, fills slowly, or fast once an
// interstitial is ready, then the app-open request, the first-launch flag and
// the title.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Settings.h"
#include "menus/LoadingScreenStart.h"
#include "tests/menus/MenuTestSupport.h"

namespace {

using menutest::Event;
using menutest::EventKind;

class StartScene : public menutest::MenuTest {
protected:
    static constexpr double kSlideEnd = 0.5;

    float barPercent() const {
        auto bar = driver.firstByImage("load_Progress_Bar_Down.png");
        if (bar && bar->percent) return *bar->percent;
        // The bar's sprite is a part of the progress timer: look for the timer.
        for (const auto& n : eng::host::allNodes(driver.runningScene()))
            if (n.percent) return *n.percent;
        return -1;
    }
    std::string labelText() const {
        for (const auto& n : eng::host::allNodes(driver.runningScene()))
            if (n.text) return *n.text;
        return "";
    }
    float labelScale() const {
        for (const auto& n : eng::host::allNodes(driver.runningScene()))
            if (n.text) return n.scaleX;
        return -1;
    }

    // Ticks until the bar's percentage changes (or the scene goes); returns
    // the time of the tick that changed it.
    double nextStep() {
        const float before = barPercent();
        for (int i = 0; i < 10000; ++i) {
            const double t = driver.time();
            driver.tick();
            if (driver.sceneName() != "LoadingScreenStart" || barPercent() != before) return t;
        }
        return -1;
    }
};

TEST_F(StartScene, BarSlidesInThenTheFirstStepComesAfterAnotherSixTenths) {
    launch();
    EXPECT_EQ(driver.sceneName(), "LoadingScreenStart");
    EXPECT_EQ(node("load_progress_back.png").position, eng::Vec2(-512, 305));
    EXPECT_EQ(labelScale(), 0.0f);  // the number is not seen before the first step
    EXPECT_EQ(labelText(), "0");

    advanceTo(0, kSlideEnd);
    EXPECT_NEAR(node("load_progress_back.png").position.x, 372, 1e-3);
    EXPECT_EQ(barPercent(), 0.0f);

    const double first = nextStep();
    EXPECT_NEAR(first, kSlideEnd + 0.6, kSlack);
    EXPECT_EQ(barPercent(), 1.0f);
    EXPECT_EQ(labelText(), "1");
    EXPECT_EQ(labelScale(), 1.0f);
    double previous = first;
    for (int step = 2; step <= 5; ++step) {
        const double t = nextStep();
        EXPECT_NEAR(t - previous, 0.6, kSlack) << "step " << step;
        EXPECT_EQ(labelText(), std::to_string(step));
        previous = t;
    }
}

TEST_F(StartScene, SlowFillReachesTheTitleAtSixtyAndAHalfSeconds) {
    launch();
    ASSERT_TRUE(runUntilScene("HelloWorld", 70));
    const Event* title = lastReplace("HelloWorld");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->time, 60.5, kSlack);
    EXPECT_EQ(title->fade, 0.0f);

    // The poll asked every second from 1.5 s on, always answered "".
    const auto polls = javaCalls("isLoadinterstitialAd");
    ASSERT_GE(polls.size(), 2u);
    EXPECT_NEAR(polls[0].time, 1.5, kSlack);
    EXPECT_NEAR(polls[1].time, 2.5, kSlack);
    EXPECT_LE(polls.back().time, title->time);

    // The app-open request once, at 100, before the launch is recorded and
    // before the title.
    const auto appOpen = javaCalls("AppOpenMethod");
    ASSERT_EQ(appOpen.size(), 1u);
    const int appOpenAt = indexOf([](const Event& e) { return e.kind == EventKind::Java && e.name == "AppOpenMethod"; });
    const int storedAt = indexOf([](const Event& e) { return e.kind == EventKind::StoreBool; });
    const int titleAt = indexOf([](const Event& e) { return e.kind == EventKind::SceneReplace && e.name == "HelloWorld"; });
    ASSERT_GE(storedAt, 0);
    EXPECT_LT(appOpenAt, storedAt);
    EXPECT_LT(storedAt, titleAt);

    // First launch: "FirstTimeRateUs" stored true, the review stays off.
    const Event& stored = driver.recorder().events()[storedAt];
    EXPECT_EQ(stored.name, "FirstTimeRateUs");
    EXPECT_TRUE(stored.boolValue);
    EXPECT_FALSE(RateUsManage);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("FirstTimeRateUs", false));
}

TEST_F(StartScene, LastStepShowsNinetyNineThenTheTitleFollows) {
    launch();
    advanceTo(0, 60.3);
    EXPECT_EQ(driver.sceneName(), "LoadingScreenStart");
    EXPECT_EQ(labelText(), "99");
    EXPECT_EQ(barPercent(), 99.0f);
    EXPECT_TRUE(javaCalls("AppOpenMethod").empty());
}

TEST_F(StartScene, ReadyInterstitialAtTheFirstPollSwitchesToTheFastFill) {
    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    advanceTo(0, 1.5 - 2 * kDt);
    EXPECT_EQ(barPercent(), 1.0f);  // one slow step so far

    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    const Event* title = lastReplace("HelloWorld");
    ASSERT_NE(title, nullptr);
    // The remaining 99 steps come every 0.05 s from the poll at 1.5 s.
    EXPECT_NEAR(title->time, 1.5 + 99 * 0.05, 3 * kSlack);
    // The switch happens once: no poll after it.
    const auto polls = javaCalls("isLoadinterstitialAd");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_NEAR(polls[0].time, 1.5, kSlack);
    EXPECT_EQ(javaCalls("AppOpenMethod").size(), 1u);
}

TEST_F(StartScene, FastFillCarriesOnFromTheSlowCount) {
    launch();
    advanceTo(0, 10.0);  // slow steps at 1.1, 1.7, ... 9.5: fifteen of them
    EXPECT_EQ(barPercent(), 15.0f);
    java().setAnswer("isLoadinterstitialAd", "YES");  // found at the poll at 10.5 s
    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    const Event* title = lastReplace("HelloWorld");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->time, 10.5 + 85 * 0.05, 3 * kSlack);
}

TEST_F(StartScene, AnythingButExactlyYesKeepsTheSlowFill) {
    for (const char* answer : {"YES ", "yes", "", " YES", "YESS"}) {
        SCOPED_TRACE(std::string("answer \"") + answer + "\"");
        driver.reset();
        java().setAnswer("isLoadinterstitialAd", answer);
        launch();
        advanceTo(0, 10.0);
        EXPECT_EQ(barPercent(), 15.0f);
        EXPECT_EQ(driver.sceneName(), "LoadingScreenStart");
        EXPECT_GE(javaCalls("isLoadinterstitialAd").size(), 9u);
    }
}

TEST_F(StartScene, WithoutJavaTheBarStillFillsAndHandsOver) {
    eng::host::DriverOptions options = driver.options();
    options.scriptedJava = false;
    driver.setOptions(options);
    driver.reset();
    launch();
    ASSERT_TRUE(runUntilScene("HelloWorld", 70));
    EXPECT_NEAR(lastReplace("HelloWorld")->time, 60.5, kSlack);
}

TEST_F(StartScene, LaterLaunchFindsTheFlagAndAllowsTheReview) {
    {
        std::ofstream file(settingsPath);
        file << "";  // create the file, then store through the engine
    }
    // An earlier run: the app gave the engine its settings file's identity,
    // then the flag was stored.
    appInitHook(nullptr);
    eng::UserDefault::setFilePath(settingsPath);
    eng::UserDefault::getInstance()->setBoolForKey("FirstTimeRateUs", true);
    driver.recorder().clear();

    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    EXPECT_TRUE(RateUsManage);
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::StoreBool).empty());
    EXPECT_EQ(javaCalls("AppOpenMethod").size(), 1u);
}

TEST_F(StartScene, SecondLaunchOfTheAppIsALaterLaunch) {
    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    EXPECT_FALSE(RateUsManage);

    driver.reset();  // the process ends; the settings file stays
    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    ASSERT_TRUE(runUntilScene("HelloWorld", 20));
    EXPECT_TRUE(RateUsManage);
}

TEST_F(StartScene, TouchesAndTheBackKeyChangeNothing) {
    launch();
    advanceTo(0, 2.0);
    const float before = barPercent();
    EXPECT_TRUE(driver.tap(384, 512));  // claimed
    driver.drag({100, 100}, {600, 900}, 0.2);
    driver.back();
    driver.tick();
    EXPECT_EQ(driver.sceneName(), "LoadingScreenStart");
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
    EXPECT_GE(barPercent(), before);
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::End).empty());
}

TEST_F(StartScene, LoadingAnimationCyclesItsThreeFrames) {
    launch();
    std::vector<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        auto anim = driver.firstByImage("load_loading_ani_1.png");
        if (!anim) anim = driver.firstByImage("load_loading_ani_2.png");
        if (!anim) anim = driver.firstByImage("load_loading_ani_3.png");
        ASSERT_TRUE(anim.has_value());
        if (seen.empty() || seen.back() != anim->image) seen.push_back(anim->image);
        driver.tick();
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "load_loading_ani_1.png");
    EXPECT_EQ(seen[1], "load_loading_ani_2.png");
    EXPECT_EQ(seen[2], "load_loading_ani_3.png");
    EXPECT_EQ(seen[3], "load_loading_ani_1.png");
}

}  // namespace
