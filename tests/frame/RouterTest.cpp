// The screen router: every route code, its scene, its fade and the level it
// records; codes outside the table do nothing.
#include <gtest/gtest.h>

#include "frame/GameState.h"
#include "tests/frame/FrameTestSupport.h"
#include "toolkit/GeneratorClass.h"

namespace {

using frametest::FrameTest;

// Sets LEVEL_NO, calls Gen.replaceScreen() and checks what becomes of LEVEL and of the director's
// running scene. The router writes LEVEL during the call, while the new scene shows up at the next
// tick, wrapped in a transition that has to run out before the target itself is the running scene.
// One table covers the valid codes and a second one codes that must change nothing. The last two
// tests cover two calls within one tick and a call made while a pushed scene is on top.
struct RouteCase {
    int code;
    const char* scene;
    int level;  // LEVEL afterwards; kUnchanged when the route leaves it alone
    float fade;
};
// Lies outside the levels 1 to 5 that the routes record, so a route that writes LEVEL cannot pass
// for one that leaves it alone.
constexpr int kUnchanged = 99;

class FrameRouter : public FrameTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(FrameRouter, RouteReplacesTheRunningSceneUnderItsFade) {
    const RouteCase c = GetParam();
    runBaseLayer();
    LEVEL = kUnchanged;
    LEVEL_NO = c.code;
    // Drops the event of the base scene, so that the exact comparison below sees the router's
    // event alone.
    rec.clear();

    Gen.replaceScreen();

    // Checked before the tick: the call itself records the level, not the later scene change.
    EXPECT_EQ(LEVEL, c.level);
    EXPECT_EQ(LEVEL_NO, c.code);  // the router never writes the route code
    tick();
    // Code 16 must give exactly "scene Eat_View fade=0.5", and code 1 "scene R1V1 fade=0".
    ASSERT_EQ(rec.with("scene "), std::vector<std::string>{std::string("scene ") + c.scene + " fade=" +
                                                          frametest::num(c.fade)});
    // Step scenes too come through a fade, one of zero length.
    auto* fade = dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene());
    // While a transition lasts it is the running scene itself, and its target takes over
    // afterwards.
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), c.fade);
    // The extra 0.1 s is six ticks, so even a fade of length zero gets time to finish.
    advance(c.fade + 0.1);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
    EXPECT_EQ(eng::Director::getInstance()->getRunningSceneName(), c.scene);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    AllCodes, FrameRouter,
    ::testing::Values(RouteCase{0, "HelloWorld", kUnchanged, 1.0f}, RouteCase{1, "R1V1", 1, 0.0f},
                      RouteCase{2, "R1V1", 2, 0.0f}, RouteCase{3, "R3V1", 3, 0.0f}, RouteCase{4, "R4V1", 4, 0.0f},
                      RouteCase{5, "R5V1", 5, 0.0f}, RouteCase{6, "R1V2", 1, 0.0f},
                      RouteCase{7, "R2View2", 2, 0.0f}, RouteCase{8, "R3V2", 3, 0.0f},
                      RouteCase{9, "R4V2", 4, 0.0f}, RouteCase{10, "R5V2", 5, 0.0f},
                      RouteCase{11, "R1V3", 1, 0.0f}, RouteCase{12, "R2View3", 2, 0.0f},
                      RouteCase{13, "R3V3", 3, 0.0f}, RouteCase{14, "R4V3", 4, 0.0f},
                      RouteCase{15, "R5V3", 5, 0.0f}, RouteCase{16, "Eat_View", kUnchanged, 0.5f},
                      RouteCase{17, "LevelScreen", kUnchanged, 0.5f}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return "code" + std::to_string(info.param.code); });

class FrameRouterOutside : public FrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(FrameRouterOutside, CodeOutsideTheTableDoesNothing) {
    eng::Layer* base = runBaseLayer();
    LEVEL = 4;
    LEVEL_NO = GetParam();
    rec.clear();
    Gen.replaceScreen();
    // Longer than the longest fade of the table, 1 s, so a replacement started by mistake would
    // have finished by now.
    advance(1.5);
    EXPECT_EQ(LEVEL, 4);
    EXPECT_TRUE(rec.with("scene ").empty());
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), base->getParent());
}

// 18 and -1 are the nearest codes on either side of the table. The last value is the smallest int,
// written as a subtraction because 2147483648 does not fit an int before the minus applies.
INSTANTIATE_TEST_SUITE_P(Codes, FrameRouterOutside, ::testing::Values(18, -1, 1000, -2147483647 - 1));

TEST_F(FrameTest, RouterCalledTwiceMakesTwoFreshScenesAndTheSecondWins) {
    runBaseLayer();
    LEVEL_NO = 3;
    Gen.replaceScreen();
    LEVEL_NO = 8;
    Gen.replaceScreen();
    // No tick separates the two calls, so the second replacement is made before the first scene
    // could take over.
    advance(0.2);
    EXPECT_EQ(eng::Director::getInstance()->getRunningSceneName(), "R3V2");
    EXPECT_EQ(LEVEL, 3);
}

TEST_F(FrameTest, RouterReplacesAPushedSceneAndReleasesTheOneBelow) {
    runBaseLayer();
    eng::Scene* pushed = eng::Scene::create();
    pushed->addChild(eng::Layer::create());
    eng::Director::getInstance()->pushScene(pushed);
    tick();
    ASSERT_EQ(eng::Director::getInstance()->getSceneCount(), 2u);
    LEVEL_NO = 17;
    Gen.replaceScreen();
    // Outlasts the 0.5 s fade of code 17, after which only the new scene may be left.
    advance(0.6);
    EXPECT_EQ(eng::Director::getInstance()->getRunningSceneName(), "LevelScreen");
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
}

}  // namespace
