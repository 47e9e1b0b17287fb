// R2View2 on a screen whose ratios tell the kinds of values apart: places
// in the layer are scaled by (SCALE_RATIO_X, SCALE_RATIO_Y), children sit at
// unscaled places in their parent, the drop target takes three times the
// mean ratio, the instruction popup and the badges plain scales, and the
// cone shrinks under the nozzle to 0.4 of the ratios.
#include <gtest/gtest.h>

#include "tests/levels/test_r2view2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R2View2Test;

// X, Y and the uniform ratio all differ, and the uniform one differs from
// the mean of the other two (1.25).
constexpr float kRx = 2.0f, kRy = 0.5f, kSr = 1.5f, kMean = 1.25f;
constexpr float kEps = 0.01f;

eng::Vec2 odd(float x, float y) { return eng::Vec2(x * kRx, y * kRy); }

#define EXPECT_AT(info, p)                                   \
    do {                                                     \
        const NodeInfo i_ = (info);                          \
        const eng::Vec2 p_ = (p);                            \
        EXPECT_NEAR(i_.position.x, p_.x, kEps) << i_.image;  \
        EXPECT_NEAR(i_.position.y, p_.y, kEps) << i_.image;  \
    } while (0)
#define EXPECT_SCALE(info, sx, sy)                        \
    do {                                                  \
        const NodeInfo i_ = (info);                       \
        EXPECT_NEAR(i_.scaleX, (sx), kEps) << i_.image;   \
        EXPECT_NEAR(i_.scaleY, (sy), kEps) << i_.image;   \
    } while (0)

class R2View2Ratios : public R2View2Test {
protected:
    void SetUp() override {
        R2View2Test::SetUp();
        SCALE_RATIO_X = kRx;
        SCALE_RATIO_Y = kRy;
        SCALE_RATIO = kSr;
    }
};

TEST_F(R2View2Ratios, SetUpScalesLayerPlacesAndLeavesChildPlacesAlone) {
    enter();
    ASSERT_NE(step(), nullptr);
    // The top bar: scaled places, the uniform ratio as scale.
    EXPECT_AT(one("UI_Level.png"), odd(70, 970));
    EXPECT_SCALE(one("UI_Level.png"), kSr, kSr);
    EXPECT_AT(one("UI_Next.png"), odd(1200, 750));

    // The drop target: three times the mean ratio, not the uniform one.
    EXPECT_AT(dropTarget(), odd(570, 690));
    EXPECT_SCALE(dropTarget(), 3 * kMean, 3 * kMean);

    // The instruction popup at a scaled place, its close button at a place
    // of the popup's own.
    EXPECT_AT(popup(), odd(384, 550));
    EXPECT_AT(popupClose(), eng::Vec2(305, 85));

    // The cone list: a scaled place and the two ratios; its buttons at
    // places of the list's own, their badges at a plain 0.6.
    EXPECT_AT(describe(coneList()), odd(10000, 460));
    EXPECT_SCALE(describe(coneList()), kRx, kRy);
    for (int n = 1; n <= 8; ++n) EXPECT_AT(coneButton(n), eng::Vec2(210.0f * n, 112.5f));
    for (const NodeInfo& b : badges()) EXPECT_SCALE(b, 0.6f, 0.6f);

    // The pour bowl and the swirl frames: scaled places, the two ratios.
    EXPECT_AT(pourBowl(), odd(405, 760));
    EXPECT_SCALE(pourBowl(), kRx, kRy);
    const eng::Vec2 swirlAt[4] = {odd(584, 389), odd(584, 402), odd(584, 419), odd(573, 442)};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_AT(swirl(k), swirlAt[k - 1]);
        EXPECT_SCALE(swirl(k), kRx, kRy);
    }

    // The machine: the handle at an unscaled place of the body, unscaled;
    // the top at its scaled place.
    EXPECT_AT(handle(), eng::Vec2(335, 355));
    EXPECT_SCALE(handle(), 1, 1);
    EXPECT_AT(machineTop(), odd(580, 680));
    EXPECT_SCALE(machineTop(), kRx, kRy);

    // The slides start off the screen at scaled places...
    EXPECT_AT(mixBowl(), odd(-500, 285));
    EXPECT_AT(machineBody(), odd(565, -500));
    EXPECT_AT(machineFront(), odd(565, -500));
    // ... and end at scaled places.
    until(entered, 2.0 + kTol);
    EXPECT_AT(mixBowl(), odd(200, 285));
    EXPECT_AT(machineBody(), odd(565, 415));
    EXPECT_AT(machineFront(), odd(565, 415));

    // The per-cone tables, scaled.
    const eng::Vec2 table[9] = {{}, {140, 490}, {145, 525}, {150, 540}, {145, 485},
                                {150, 535}, {140, 520}, {150, 505}, {150, 530}};
    const eng::Vec2 nozzle[9] = {{}, {570, 365}, {575, 345}, {570, 355}, {570, 330},
                                 {565, 350}, {565, 345}, {570, 340}, {565, 350}};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(near(step()->tableSpot(n), odd(table[n].x, table[n].y), kEps)) << n;
        EXPECT_TRUE(near(step()->nozzleSpot(n), odd(nozzle[n].x, nozzle[n].y), kEps)) << n;
    }

    // The last scales replace the vertical ratio of the beach's back and
    // table; the table moves to a scaled place.
    EXPECT_SCALE(one("R2_BG.png"), kRx, 1.3f);
    EXPECT_SCALE(one("R2Table.png"), kRx, 1.18f);
    EXPECT_AT(one("R2Table.png"), odd(384, 200));
}

TEST_F(R2View2Ratios, ThePlayMovesToScaledPlacesAndTheConeShrinksToPointFourOfTheRatios) {
    enter();
    reachMachineStage(R2View2::kTopOff);
    const double top = driver.time();
    tapTop();
    until(top, 1.0 + kTol);
    EXPECT_AT(machineTop(), odd(200, 475));
    waitForHint();
    pourBowlIn();
    waitForHint();
    EXPECT_AT(mixBowl(), odd(-300, 285));
    tapTop();
    const double back = driver.time();
    until(back, 1.0 + kTol);
    EXPECT_AT(machineTop(), odd(580, 680));
    until(back, 2.5 + kTol);
    EXPECT_SCALE(popup(), 1, 1);  // plain 1.0
    until(back, kCloseReady);
    EXPECT_NEAR(popupClose().scaleX, 1, 0.05);
    driver.tap(popupClose().worldCenter);
    driver.advance(kListIn + kTol);
    EXPECT_AT(describe(coneList()), odd(0, 460));
    driver.advance(kListBack - kListIn);

    const NodeInfo button = coneButton(2);
    const double chosen = driver.time();
    driver.tap(button.worldCenter);
    ASSERT_EQ(R2CONE_NO, 2);
    until(chosen, 1.5 + kTol);
    EXPECT_AT(describe(coneList()), odd(-820, 460));
    until(chosen, kConeArmed + kTol);
    EXPECT_AT(cone(2), odd(145, 525));
    EXPECT_AT(coneFront(2), odd(145, 525));
    EXPECT_SCALE(cone(2), kRx, kRy);
    EXPECT_AT(machineBody(), odd(565, 415));
    EXPECT_AT(dropTarget(), odd(585, 365));

    // Under the nozzle: 0.4 of each ratio.
    dragCone(2);
    driver.advance(0.5 + kTol);
    for (const NodeInfo& n : {cone(2), coneFront(2)}) {
        EXPECT_AT(n, odd(575, 345));
        EXPECT_SCALE(n, 0.4f * kRx, 0.4f * kRy);
    }
    EXPECT_AT(dropTarget(), odd(700, 505));
    tapHandle();
    driver.advance(5.0 + kTol);
    tapHandle();
    driver.advance(0.5 + kTol);
    EXPECT_AT(dropTarget(), odd(135, 315));

    // Back at the table spot at the ratios, then to x 385 at its height.
    const double dropped = driver.time();
    dragCone(2);
    until(dropped, 0.5 + kTol);
    for (const NodeInfo& n : {cone(2), coneFront(2)}) {
        EXPECT_AT(n, odd(145, 525));
        EXPECT_SCALE(n, kRx, kRy);
    }
    until(dropped, 1.5 + kTol);
    EXPECT_AT(machineBody(), odd(565, -500));
    until(dropped, 2.0 + kTol);
    EXPECT_AT(cone(2), odd(385, 525));
    EXPECT_AT(coneFront(2), odd(385, 525));
    EXPECT_EQ(LEVEL_NO, 12);
}

}  // namespace
