// R1V2 played end to end through the driver.
#include <gtest/gtest.h>

#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::R1V2Test;

TEST_F(R1V2Test, PlaysThroughToTheDecorationStep) {
    enter();
    ASSERT_NE(step(), nullptr);
    reachStage(R1V2::kStageCount);
    driver.advance(4.1);
    EXPECT_EQ(LEVEL_NO, 11);
    driver.advance(2.1);
    EXPECT_EQ(driver.sceneName(), "R1V3");
}

}  // namespace
