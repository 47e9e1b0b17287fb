// R1V2 on a screen whose scale ratios are not 1 (set before the scene is
// made, as the delegate sets them at launch): each node takes the scale its
// factory mode gives (the ratios per axis, or their mean), design positions
// and moves are scaled where the step says so and children's are not, and
// the step plays through to the decoration step as on any screen.
#include <gtest/gtest.h>

#include "engine/ProgressTimer.h"
#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::R1V2Test;

class R1V2Scaled : public R1V2Test {
protected:
    static constexpr float kX = 0.5f, kY = 0.75f, kM = 0.625f;
    void SetUp() override {
        R1V2Test::SetUp();
        SCALE_RATIO_X = kX;
        SCALE_RATIO_Y = kY;
        SCALE_RATIO = kM;
    }
    void TearDown() override {
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1;
        R1V2Test::TearDown();
    }
    static void expectScale(const eng::Node* n, float sx, float sy, const char* what) {
        ASSERT_NE(n, nullptr) << what;
        EXPECT_FLOAT_EQ(n->getScaleX(), sx) << what;
        EXPECT_FLOAT_EQ(n->getScaleY(), sy) << what;
    }
};

TEST_F(R1V2Scaled, EachNodeTakesTheScaleAndPlaceItsStepGives) {
    enter();
    R1V2* s = step();
    ASSERT_NE(s, nullptr);
    // By the ratios per axis.
    expectScale(s->fridge(), kX, kY, "fridge");
    expectScale(s->scoopPanel(), kX, kY, "scoop panel");
    expectScale(s->scoop(), kX, kY, "scoop");
    expectScale(s->cupList().list(), kX, kY, "cup list");
    // By their mean.
    expectScale(s->machineBack(), kM, kM, "machine");
    expectScale(s->bowlBack(), kM, kM, "bowl");
    expectScale(s->tray(), kM, kM, "tray");
    expectScale(s->spoon(), kM, kM, "spoon");
    expectScale(s->cupBack(), kM, kM, "cup back");
    expectScale(s->cupFront(), kM, kM, "cup front");
    expectScale(s->gauge().back, kM, kM, "gauge");
    for (int k = 1; k <= R1V2::kMoundCount; ++k) expectScale(s->mound(k), kM, kM, "mound");
    expectScale(s->hitA(), kM, kM, "hit A");
    expectScale(s->hitB(), 2 * kM, 2 * kM, "hit B");
    expectScale(s->hitC(), kM, kM, "hit C");
    expectScale(s->hitD(), 3 * kM, 3 * kM, "hit D");
    // Not scaled: the popup (it grows to 1 later) and the children.
    expectScale(s->firstPopup(), 0, 0, "popup");
    expectScale(s->knob(), 1, 1, "knob");
    expectScale(s->batter(), 1, 1, "batter");

    // Design positions, scaled.
    EXPECT_TRUE(near(s->fridge()->getPosition(), design(1200, 391)));
    EXPECT_TRUE(near(s->machineBack()->getPosition(), design(1100, 313)));
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(-500, 289)));
    EXPECT_TRUE(near(s->tray()->getPosition(), design(-400, 237)));
    EXPECT_TRUE(near(s->mound(4)->getPosition(), design(153, 277)));
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(1000, 580)));
    EXPECT_TRUE(near(s->cupBack()->getPosition(), design(513, 336)));
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(1100, 207)));
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(1100, 208)));
    EXPECT_TRUE(near(s->firstPopup()->getPosition(), design(384, 550)));
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    EXPECT_TRUE(near(s->cupList().list()->getPosition(), design(10000, 440)));
    EXPECT_TRUE(near(s->hitA()->getPosition(), design(571, 406)));
    EXPECT_TRUE(near(s->hitB()->getPosition(), design(562, 241)));
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(639, 401)));
    // Children in their parent's own units.
    EXPECT_TRUE(near(s->knob()->getPosition(), eng::Vec2(219, 353)));
    EXPECT_TRUE(near(s->timerDial()->getPosition(), eng::Vec2(230, 145)));
    EXPECT_TRUE(near(s->trayInFridge()->getPosition(), eng::Vec2(308, 199)));
    EXPECT_TRUE(near(s->machineCream()->getPosition(), eng::Vec2(166, 195)));
    EXPECT_TRUE(near(s->batter()->getPosition(), eng::Vec2(270, 115)));
    EXPECT_TRUE(near(s->ball()->getPosition(), eng::Vec2(151, 172)));
    EXPECT_TRUE(near(s->scoopFront()->getPosition(), eng::Vec2(244, 106)));
    EXPECT_TRUE(near(s->scoopHole(2)->getPosition(), eng::Vec2(76, 121)));
    EXPECT_TRUE(near(s->popupClose()->getPosition(), eng::Vec2(305, 85)));

    // The entrances end at scaled places.
    until(entered, 1.0 + kSlack);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(200, 289)));
    EXPECT_TRUE(near(s->machineBack()->getPosition(), design(563, 313)));
}

TEST_F(R1V2Scaled, PlaysThroughWithScaledMoves) {
    enter();
    R1V2* s = step();
    ASSERT_NE(s, nullptr);
    reachStage(R1V2::kMachineOnStage);
    // The bowl poured and left by 600 scaled units.
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(383 - 600, 665)));
    playStages(R1V2::kMachineOnStage, R1V2::kRubStage);
    // The spoon left by 300 scaled units; the gauge came in.
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(985, 580)));
    driver.advance(0.5);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(384, 750)));
    playStages(R1V2::kRubStage, R1V2::kFridgeOpenStage);
    // The fridge came in to x 507 scaled, its y kept.
    EXPECT_TRUE(near(s->fridge()->getPosition(), design(507, 391)));
    playStages(R1V2::kFridgeOpenStage, R1V2::kScrape1Stage, 2);
    // The list left by 820 scaled units; the scoop panel came in.
    EXPECT_TRUE(near(s->cupList().list()->getPosition(), design(-820, 440)));
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(590, 207)));
    playStages(R1V2::kScrape1Stage, R1V2::kStageCount);
    driver.advance(3.6);
    // The end: the panel right by 500, the tray left by 500, the cup to x 384.
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(1090, 207)));
    EXPECT_TRUE(near(s->tray()->getPosition(), design(127 - 500, 237)));
    EXPECT_TRUE(near(s->cupFront()->getPosition(), design(384, 336)));
    EXPECT_EQ(R1CUP_NO, 2);
    driver.advance(3.0);
    EXPECT_EQ(driver.sceneName(), "R1V3");
    EXPECT_EQ(LEVEL_NO, 11);
}

}  // namespace
