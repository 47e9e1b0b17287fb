// What the scene classes' set-up writes into the shared state, as the
// router, the between-levels scene and level 4's detour rely on.
#include <gtest/gtest.h>

#include "finale/Eat_View.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "levels/level12/R1V1.h"
#include "levels/level12/R1V2.h"
#include "levels/level12/R2View2.h"
#include "levels/level3/R3V1.h"
#include "levels/level4/R4V1.h"
#include "levels/level5/R5V1.h"
#include "menus/LevelScreen.h"
#include "menus/LoadingScreen.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using frametest::FrameTest;

// Calls the scene classes' creation functions directly, without the router and without running the
// scenes, and reads the globals that their set-up leaves behind. The tests first load those
// globals with values that the set-up has to change or has to keep, so that either outcome can be
// seen. Listener adds nothing to its base, because only the registration of its address matters
// here. The two tables pair a creation function with the result expected of it.
struct Listener : PelvranothRewardListener {};

struct WhichLevelCase {
    const char* name;
    eng::Scene* (*createScene)();
    int whichLevel;
};

class FrameFirstSteps : public FrameTest, public ::testing::WithParamInterface<WhichLevelCase> {};

TEST_P(FrameFirstSteps, RecordTheirLevelAtSetUp) {
    // 77 is no level number, so the check below passes only if the set-up wrote the global.
    WHICHLEVEL_NO = 77;
    // R1V1 serves route codes 1 and 2, so the code is fixed here before the scene is made.
    LEVEL_NO = 1;
    eng::Scene* scene = GetParam().createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->sceneName(), GetParam().name);
    EXPECT_EQ(WHICHLEVEL_NO, GetParam().whichLevel);
}

INSTANTIATE_TEST_SUITE_P(Steps, FrameFirstSteps,
                         ::testing::Values(WhichLevelCase{"R1V1", &R1V1::createScene, 1},
                                           WhichLevelCase{"R2View2", &R2View2::createScene, 2},
                                           WhichLevelCase{"R3V1", &R3V1::createScene, 3},
                                           WhichLevelCase{"R4V1", &R4V1::createScene, 4},
                                           WhichLevelCase{"R5V1", &R5V1::createScene, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both calls run with the same route code and differ in SET_FOURTH_VIEW_PART: at 2 the recorded
// level 4 survives, at 1 it is overwritten with 1.
TEST_F(FrameTest, FirstStepOfLevelOneKeepsLevelFourDuringTheDetour) {
    WHICHLEVEL_NO = 4;
    SET_FOURTH_VIEW_PART = 2;
    LEVEL_NO = 1;
    R1V1::createScene();
    EXPECT_EQ(WHICHLEVEL_NO, 4);
    SET_FOURTH_VIEW_PART = 1;
    R1V1::createScene();
    EXPECT_EQ(WHICHLEVEL_NO, 1);
}

TEST_F(FrameTest, FirstStepOfLevelOneRecordsItsRouteCode) {
    LEVEL_NO = 2;
    // Uses create() rather than createScene(), because the test needs the step object itself to
    // read its routeCode.
    R1V1* step = R1V1::create();
    ASSERT_NE(step, nullptr);
    // The step must have copied the code when it was made; reading the global later would give 17.
    LEVEL_NO = 17;  // a back key later does not change where the step leads
    EXPECT_EQ(step->routeCode, 2);
}

// resetsFourthView tells whether the set-up also puts SET_FOURTH_VIEW_PART back to 1, besides
// clearing the listener.
struct ClearCase {
    const char* name;
    eng::Scene* (*createScene)();
    bool resetsFourthView;
};

class FrameListenerClearing : public FrameTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(FrameListenerClearing, SetUpClearsTheRegisteredListener) {
    Listener l;
    Pelvranoth::setPelvranothRewardListener(&l);
    // Starts from 2 so that the outcomes differ: 1 after a reset, 2 when the scene leaves the
    // value alone.
    SET_FOURTH_VIEW_PART = 2;
    GetParam().createScene();
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_EQ(SET_FOURTH_VIEW_PART, GetParam().resetsFourthView ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameListenerClearing,
                         ::testing::Values(ClearCase{"LevelScreen", &LevelScreen::createScene, true},
                                           ClearCase{"Eat_View", &Eat_View::createScene, true},
                                           ClearCase{"LoadingScreen", &LoadingScreen::createScene, false},
                                           ClearCase{"R1V1", &R1V1::createScene, false},
                                           ClearCase{"R1V2", &R1V2::createScene, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
