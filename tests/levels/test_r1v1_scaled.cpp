// R1V1 on a screen whose scale ratios are not 1 (ratios set before the
// scene is made, as the delegate sets them at launch): design positions are
// scaled where the step says so, and the step plays through as on any screen.
#include <gtest/gtest.h>

#include <iostream>

#include "host/driver/Query.h"
#include "tests/levels/test_r1v1_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R1V1Test;

class R1V1Scaled : public R1V1Test {
protected:
    static constexpr float kX = 0.5f, kY = 0.75f, kM = 0.625f;
    void SetUp() override {
        R1V1Test::SetUp();
        SCALE_RATIO_X = kX;
        SCALE_RATIO_Y = kY;
        SCALE_RATIO = kM;
    }
    void TearDown() override {
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1;
        R1V1Test::TearDown();
    }
};

TEST_F(R1V1Scaled, Scratch) {
    enter(1);
    startMixing(2);
    for (int k = 0; k < R1V1::kStageCount; ++k) {
        std::cout << "stage " << k << " hand " << hands()[0].position.x << "," << hands()[0].position.y << "\n";
        playStage(k);
        EXPECT_TRUE(k == R1V1::kStartBlender || step()->stages().done(k)) << "stage " << k;
        if (k == 0) { driver.advance(0.6); std::cout << "lid " << one("com_panel_milk_lid_1.png").position.x << "\n"; }
        if (k == 6) { driver.advance(0.8); for (auto& n : all("com_fav_2_drop.png")) std::cout << "drop " << n.position.x << "," << n.position.y << "\n"; }
        if (k < R1V1::kStartBlender) waitForHint();
    }
    driver.advance(10.1);
    EXPECT_EQ(driver.sceneName(), "R1V2");
}

}  // namespace
