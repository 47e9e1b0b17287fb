// R5V1 on a screen whose scale ratios are not 1 (set before the scene is
// made, as the delegate sets them at launch): design positions, moves and
// the knife tip's offset are multiplied by SCALE_RATIO_X and SCALE_RATIO_Y,
// children keep their parents' own unscaled coordinates, and each node takes
// the uniform, per-axis or no scale the step gives it. With the game's
// exact-fit resolution the ratios are always 1, so only these tests tell a
// scaled position from an unscaled one.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "host/driver/Query.h"
#include "tests/levels/test_r5v1_support.h"

namespace {

using steptest::fruitPlayOf;
using steptest::NodeInfo;
using steptest::R5V1Test;

constexpr float kX = 0.5f, kY = 0.75f, kM = 0.625f;
constexpr double kTol = 2.0 / 60 + 1e-6;

eng::Vec2 S(float x, float y) { return eng::Vec2(x * kX, y * kY); }

class R5V1Scaled : public R5V1Test {
protected:
    void SetUp() override {
        R5V1Test::SetUp();
        SCALE_RATIO_X = kX;
        SCALE_RATIO_Y = kY;
        SCALE_RATIO = kM;
    }
    void TearDown() override {
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1;
        R5V1Test::TearDown();
    }
    NodeInfo pieces1(int k) const { return one(step::name("R5F1C_%d.png", k + 1)); }
    // The node showing `image` at `pos` (its parent's space), if any.
    std::optional<NodeInfo> at(const std::string& image, eng::Vec2 pos) const {
        for (const NodeInfo& n : all(image))
            if (near(n.position, pos)) return n;
        return std::nullopt;
    }
};

struct Placement {
    const char* image;
    eng::Vec2 pos;  // in the parent's space
    float scaleX, scaleY;
    int z = 0;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.image; }

class R5V1ScaledSetUp : public R5V1Scaled, public ::testing::WithParamInterface<Placement> {};

TEST_P(R5V1ScaledSetUp, PlacesAndScalesEachNodeAsTheStepSays) {
    const Placement& p = GetParam();
    enter();
    const auto n = at(p.image, p.pos);
    ASSERT_TRUE(n.has_value()) << p.image << " not at " << p.pos.x << "," << p.pos.y;
    EXPECT_NEAR(n->scaleX, p.scaleX, 1e-4) << p.image;
    EXPECT_NEAR(n->scaleY, p.scaleY, 1e-4) << p.image;
    EXPECT_EQ(n->z, p.z) << p.image;
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, R5V1ScaledSetUp,
    ::testing::Values(
        // The night street, per axis, with the final vertical
        // scales and the table's move.
        Placement{"R5_BG.png", S(384, 512), kX, 1.3f},
        Placement{"R5BgMoon.png", S(690, 970), kX, kY}, Placement{"R2Table.png", S(384, 200), kX, 1.18f},
        Placement{"UI_Level.png", S(70, 970), kM, kM},
        // The knife tip and the board target over the scene.
        Placement{"CloseNormal.png", {511112, 384111}, 0.3f * kM, 0.3f * kM, 200},
        Placement{"CloseNormal.png", S(565, 250), 3 * kM, 3 * kM, 200},
        // The intro popup and its close button in the popup's own space.
        Placement{"common_popup1.png", S(384, 550), 0, 0, 10}, Placement{"common_popup_close.png", {305, 85}, 0, 0},
        // The bowl and what is in it; the raised front on the layer.
        Placement{"common_main_bowl_bck.png", S(-300, 262), kM, kM}, Placement{"R5V1MixF1_8.png", {194, 163}, 1, 1},
        Placement{"common_main_bowl_frnt.png", S(384, 262), kM, kM, 10},
        // The tools, uniform scale; their children unscaled.
        Placement{"R5PMilk_1.png", S(1000, 312), kM, kM}, Placement{"R5PMLid_1.png", {77, 279}, 1, 1},
        Placement{"R5UMilk_1.png", S(653, 312), kM, kM}, Placement{"R5MilkAnim1.png", {-80, 295}, 1, 1},
        Placement{"com_panel_whip_1.png", S(-300, 312), kM, kM}, Placement{"com_whip_use_1.png", S(113, 312), kM, kM},
        Placement{"com_whip_use_in_1.png", {225, 224}, 1, 1}, Placement{"com_panel_fav_9.png", S(-300, 299), kM, kM},
        Placement{"com_fav_2_metre_1.png", S(126, 299), kM, kM}, Placement{"com_sugar_panel_1.png", S(-300, 248), kM, kM},
        Placement{"com_sugar_use_ani_1.png", S(105, 248), kM, kM}, Placement{"com_sugar_eff_1.png", {192, 70}, 1, 1},
        Placement{"com_blender_used_1.png", S(-500, 442), kM, kM},
        // The fruit stage: the board at 0.75 per axis, the rest per axis.
        Placement{"R5ChopB.png", S(1565, 235), 0.75f * kX, 0.75f * kY},
        Placement{"R5V1PanP_1.png", S(1500, 490), kX, kY}, Placement{"R5KnifeP.png", S(-350, 470), kX, kY},
        Placement{"R5KnifeU.png", S(1350, 350), kX, kY},
        // Cut pieces uniform at their flavour's place; guide lines uniform.
        Placement{"R5F1C_1.png", S(590, 296), kM, kM}, Placement{"R5F7C_3.png", S(601, 288), kM, kM},
        Placement{"R1V1DLine.png", S(640, 280), kM, kM, 15},
        // The hit areas and the progress gauge.
        Placement{"CloseNormal.png", S(384, 262), kX, kY, -100},
        Placement{"CloseNormal.png", S(401, 466), 2 * kX, 2 * kY, -100},
        Placement{"CloseNormal.png", S(639, 441), 2 * kX, 2 * kY, -100},
        Placement{"com_prgrs_bck.png", S(1300, 750), kM, kM}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(R5V1Scaled, TheFruitStageMovesAndTheKnifeTipAreScaled) {
    enter();
    reachStage(R5V1::kFruit, 1);
    // Laid out at scaled places.
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, S(195, 262)));
    EXPECT_TRUE(near(board().position, S(565, 235)));
    EXPECT_TRUE(near(pan().position, S(565, 490)));
    EXPECT_TRUE(near(knifePanel().position, S(215, 470)));
    playStage(R5V1::kFruit);
    waitForHint();
    EXPECT_TRUE(near(pieces1(0).position, S(590, 296)));
    // The tip stands 30 scaled left of and 150 scaled above the finger.
    driver.down(knifePanel().worldCenter);
    const eng::Vec2 finger = S(300, 700);
    driver.move(onScreen(finger));
    EXPECT_TRUE(near(knifeTip().position, finger + S(-30, 150), 0.05f));
    // The cut, and the stroke's scaled places.
    const float line = fruitPlayOf(1).lines[0];
    driver.move(fingerForLine(line));
    driver.up(fingerForLine(line));
    EXPECT_EQ(step()->currentCut(), 2);
    const double t0 = driver.time();
    until(t0, 0.2);
    EXPECT_TRUE(near(knife().position, S(line + 30, 320), 0.05f));
    until(t0, 1.0);
    EXPECT_TRUE(near(knife().position, S(line + 30, 80), 0.05f));
    until(t0, 1.2 + kTol);
    EXPECT_TRUE(near(pieces1(0).position, S(598, 296), 0.05f));
    waitForHint();
    for (std::size_t c = 1; c < fruitPlayOf(1).lines.size(); ++c) {
        cutAt(fruitPlayOf(1).lines[c]);
        waitForHint();
    }
    // The cut fruit in the board's own space; then the second fruit.
    EXPECT_TRUE(near(one("R5UseFL_1.png").position, eng::Vec2(120, 85)));
    cutOneFruit();
    EXPECT_TRUE(near(boardTarget().position, S(195, 250)));
    // The board's hint ends at (384, 262) scaled.
    driver.advance(0.8);
    EXPECT_TRUE(near(hands()[0].position, S(384, 262), 0.05f));
    tipBoard();
    waitForHint();
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, S(384, 262)));
    EXPECT_TRUE(near(jar().position, S(104, 442)));
    playStage(R5V1::kJar);
    waitForHint();
    playStage(R5V1::kBlenderButton);
    driver.advance(10.0 + kTol);
    EXPECT_EQ(driver.sceneName(), "R5V2");
}

}  // namespace
