// R1V2 played end to end through the driver.
#include <gtest/gtest.h>

#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::R1V2Test;
using steptest::NodeInfo;

TEST_F(R1V2Test, PlaysThroughToTheDecorationStep) {
    enter();
    ASSERT_NE(step(), nullptr);
    reachStage(R1V2::kStageCount);
    driver.advance(4.1);
    EXPECT_EQ(LEVEL_NO, 11);
    driver.advance(2.1);
    EXPECT_EQ(driver.sceneName(), "R1V3");
}

// Stages run in strict order: a tap or drag meant for a later stage does
// nothing while an earlier one is current.
struct OutOfTurnCase {
    int current;
    int attempted;
};
class R1V2OutOfTurn : public R1V2Test, public ::testing::WithParamInterface<OutOfTurnCase> {};

TEST_P(R1V2OutOfTurn, OnlyTheCurrentStageReacts) {
    enter();
    reachStage(GetParam().current);
    R1V2* s = step();
    const std::size_t from = mark();
    const eng::Vec2 trayAt = s->tray()->getPosition();
    playStage(GetParam().attempted);
    driver.advance(0.2);
    EXPECT_FALSE(s->stages().done(GetParam().attempted));
    EXPECT_FALSE(s->stages().done(GetParam().current));
    EXPECT_EQ(s->stages().current(), GetParam().current);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_TRUE(plays("fridgeclose.mp3", from).empty());
    EXPECT_TRUE(near(s->tray()->getPosition(), trayAt));
    EXPECT_TRUE(hintShown());
}

INSTANTIATE_TEST_SUITE_P(Stages, R1V2OutOfTurn,
                         ::testing::Values(OutOfTurnCase{R1V2::kBowlStage, R1V2::kMachineOnStage},
                                           OutOfTurnCase{R1V2::kFridgeOpenStage, R1V2::kTrayInStage},
                                           OutOfTurnCase{R1V2::kTrayInStage, R1V2::kFridgeCloseStage}));

}  // namespace
