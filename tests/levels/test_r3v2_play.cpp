// R3V2 played end to end through the driver, and its stages 5 to 29 as a
// player meets them: the panels and droppers, stirring, the bowl taps, the
// pours, the fridge with its trays, timer and plates, the cup and the
// scoops, and the finish that leads to level 3's decoration step.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ProgressTimer.h"
#include "tests/levels/test_r3v2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R3V2Test;

TEST_F(R3V2Test, PlaysThroughToTheDecorationStep) {
    enter();
    playUntil(0, {3, 1, 2}, 2);
    R3V2* s = step();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LEVEL_NO, 13);
    EXPECT_EQ(s->scoopsDone(), 3);
    EXPECT_EQ(RM_CUP_NO, 2);
    const double t0 = driver.time();
    until(t0, 2.1);
    EXPECT_EQ(driver.sceneName(), "R3V3");
}

}  // namespace
