#include <gtest/gtest.h>
#include <iostream>
#include "host/driver/Query.h"
#include "tests/levels/test_r1v1_support.h"
namespace {
using steptest::R1V1Test;
TEST_F(R1V1Test, ScratchDump) {
    SCALE_RATIO_X = 2; SCALE_RATIO_Y = 3; SCALE_RATIO = 2.5f;
    enter(1);
    std::cout << eng::host::dumpTree(driver.runningScene());
    SCALE_RATIO_X = 1; SCALE_RATIO_Y = 1; SCALE_RATIO = 1;
}
}
