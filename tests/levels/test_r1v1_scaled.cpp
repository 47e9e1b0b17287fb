// R1V1 on a screen whose scale ratios are not 1 (set before the scene is
// made, as the delegate sets them at launch): design positions the step
// calls scaled are multiplied by SCALE_RATIO_X and SCALE_RATIO_Y, children
// keep their parents' own unscaled coordinates, and each node takes the
// uniform, per-axis or no scale the step gives it. With the game's exact-fit
// resolution the ratios are always 1, so only these tests tell a scaled
// position from an unscaled one. The z orders are checked on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "host/driver/Query.h"
#include "tests/levels/test_r1v1_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R1V1Test;

constexpr float kX = 0.5f, kY = 0.75f, kM = 0.625f;

eng::Vec2 S(float x, float y) { return eng::Vec2(x * kX, y * kY); }

class R1V1Scaled : public R1V1Test {
protected:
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

class R1V1ScaledSetUp : public R1V1Scaled, public ::testing::WithParamInterface<Placement> {};

TEST_P(R1V1ScaledSetUp, PlacesAndScalesEachNodeAsTheStepSays) {
    const Placement& p = GetParam();
    enter(1);
    const auto n = at(p.image, p.pos);
    ASSERT_TRUE(n.has_value()) << p.image << " not at " << p.pos.x << "," << p.pos.y;
    EXPECT_NEAR(n->scaleX, p.scaleX, 1e-4) << p.image;
    EXPECT_NEAR(n->scaleY, p.scaleY, 1e-4) << p.image;
    EXPECT_EQ(n->z, p.z) << p.image;
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, R1V1ScaledSetUp,
    ::testing::Values(
        // The top bar, uniform scale.
        Placement{"UI_Level.png", S(70, 970), kM, kM}, Placement{"UI_Next.png", S(1100, 750), kM, kM, 5},
        // The backdrop, per axis, with the final vertical scales.
        Placement{"R1_bg_middle.png", S(384, 512), kX, 1.3f}, Placement{"R1_bg_frnt.png", S(384, 512), kX, 1.18f},
        // The intro popup; its close button in the popup's own space.
        Placement{"common_popup1.png", S(384, 550), 0, 0}, Placement{"common_popup_close.png", {305, 85}, 0, 0},
        // A flavour button in the list's own space.
        Placement{"common_flavor_panel_1.png", {210, 85}, 1, 1},
        // The bowl, and its raised front on the layer.
        Placement{"common_main_bowl_bck.png", S(-300, 262), kM, kM},
        Placement{"common_main_bowl_frnt.png", S(384, 262), kM, kM, 10},
        // Tools at their start places, uniform scale; their children unscaled.
        Placement{"com_panel_milk_2.png", S(1000, 312), kM, kM},
        Placement{"com_panel_milk_lid_1.png", {72, 267}, 1, 1}, Placement{"com_milk_anim_1.png", S(653, 312), kM, kM},
        Placement{"com_milk_eff_1.png", {-45, 275}, 1, 1}, Placement{"com_whip_use_1.png", S(113, 312), kM, kM},
        Placement{"com_whip_use_in_1.png", {225, 224}, 1, 1},
        Placement{"com_egg_2_shall_1_1.png", S(604, 276), kM, kM},
        Placement{"com_egg_2_shall_2.png", {165, 63}, 1, 1}, Placement{"com_egg_1.png", S(1000, 219), kM, kM},
        Placement{"com_egg_use_1.png", S(687, 250), kM, kM}, Placement{"com_panel_fav_1.png", S(-300, 299), kM, kM},
        Placement{"com_fav_1_drop.png", {0, 0}, 0, 0}, Placement{"com_salt_2.png", S(663, 299), kM, kM},
        Placement{"com_sugar_eff_1.png", {192, 70}, 1, 1}, Placement{"com_blender_used_1.png", S(-500, 442), kM, kM},
        // The hit areas: the bowl target per axis, the others twice that.
        Placement{"CloseNormal.png", S(384, 262), kX, kY, -100}, Placement{"CloseNormal.png", S(401, 466), 2 * kX, 2 * kY, -100},
        Placement{"CloseNormal.png", S(639, 441), 2 * kX, 2 * kY, -100},
        // The progress gauge and its star.
        Placement{"com_prgrs_bck.png", S(1300, 750), kM, kM}, Placement{"com_prgrs_star.png", {404, 64}, 0, 0},
        // The video offer: its backdrop and card at the unscaled middle.
        Placement{"BlackBg.png", {384, 512}, kX, kY, 10}, Placement{"WVidAdPopup.png", {384, 512}, 0, 0, 100},
        Placement{"WVidAdPopBtnY.png", {338, 100}, kM, kM}, Placement{"WVidAdPopBtnN.png", {128, 100}, kM, kM}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(R1V1Scaled, TheFlavourListComesInToItsScaledPlace) {
    enter(1);
    ASSERT_NE(flavourList(), nullptr);
    EXPECT_TRUE(near(describe(flavourList()).position, S(10000, 444)));
    EXPECT_FLOAT_EQ(describe(flavourList()).scaleX, kX);
    EXPECT_FLOAT_EQ(describe(flavourList()).scaleY, kY);
    openFlavourList();
    EXPECT_TRUE(near(describe(flavourList()).position, S(0, 444)));
    driver.tap(flavourButton(2));
    driver.advance(1.5 + 2 * kFrame);
    EXPECT_TRUE(near(describe(flavourList()).position, S(-820, 444)));
    driver.advance(1.0);  // the bowl and the milk have slid in by 2.5 s
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, S(384, 262)));
    EXPECT_TRUE(near(one("com_panel_milk_2.png").position, S(650, 312)));
}

// The hint of each stage, as it first shows: a tap hint at its scaled
// point, a drag hint from the tool's scaled place to the bowl target's.
struct ScaledHint {
    bool tap;
    eng::Vec2 from;
};

TEST_F(R1V1Scaled, HintsMovesAndBurstsAreScaledAndTheStepPlaysThrough) {
    enter(1);
    startMixing(2);
    const ScaledHint hints[R1V1::kStageCount] = {
        {true, S(680, 430)},  {false, S(650, 312)}, {true, S(94, 321)},   {false, S(113, 312)},
        {false, S(636, 219)}, {false, S(687, 250)}, {false, S(126, 299)}, {false, S(663, 299)},
        {false, S(105, 248)}, {false, S(104, 442)}, {true, S(418, 439)},
    };
    const eng::Vec2 bowl = S(384, 262);
    for (int k = 0; k < R1V1::kStageCount; ++k) {
        ASSERT_FALSE(hands().empty()) << "stage " << k;
        const NodeInfo hand = hands()[0];
        const ScaledHint& h = hints[k];
        const float perFrame = h.tap ? 0.0f : h.from.distance(bowl) / 0.8f / 60.0f;
        EXPECT_LE(hand.position.distance(h.from), perFrame + 0.05f)
            << "stage " << k << ": " << hand.position.x << "," << hand.position.y;
        if (!h.tap) {
            driver.advance(0.8);
            EXPECT_TRUE(near(hands()[0].position, bowl, 0.05f)) << "stage " << k;
        }
        playStage(k);
        ASSERT_TRUE(k == R1V1::kStartBlender || step()->stages().done(k)) << "stage " << k;
        if (k == R1V1::kOpenMilk) {
            driver.advance(0.5 + 2 * kFrame);
            // The lid moves by 200 scaled horizontally, in the panel's space.
            EXPECT_TRUE(near(one("com_panel_milk_lid_1.png").position, eng::Vec2(72 + 200 * kX, 267)));
        }
        if (k == R1V1::kPourMilk) {
            driver.advance(5.0 + 2 * kFrame);
            // The praise burst at the bowl, scaled per axis.
            bool burst = false;
            for (const NodeInfo& p : all("ToolFin_5.plist"))
                burst = burst || (near(p.position, bowl) && std::abs(p.scaleX - kX) < 1e-4 &&
                                  std::abs(p.scaleY - kY) < 1e-4);
            EXPECT_TRUE(burst);
        }
        if (k == R1V1::kFlavour) {
            // The first drop falls from 110 scaled below the bottle, 30 scaled in 0.5 s.
            driver.advance(0.75);
            std::vector<NodeInfo> drops;
            for (const NodeInfo& d : all("com_fav_2_drop.png"))
                if (d.z == 10) drops.push_back(d);
            ASSERT_EQ(drops.size(), 1u);
            EXPECT_TRUE(near(drops[0].position, eng::Vec2(334 * kX, (450 - 110 - 15) * kY), 0.05f))
                << drops[0].position.x << "," << drops[0].position.y;
            EXPECT_FLOAT_EQ(drops[0].scaleX, kX);
            EXPECT_FLOAT_EQ(drops[0].scaleY, kY);
        }
        if (k < R1V1::kStartBlender) waitForHint();
    }
    // The button goes down 65 unscaled, in the blender's own space.
    const float buttonY = one("com_blender_button.png").position.y;
    driver.advance(0.3 + 2 * kFrame);
    EXPECT_NEAR(one("com_blender_button.png").position.y, buttonY - 65, 0.05f);
    driver.advance(8.7);  // the step is done; the cheer a second later
    ASSERT_FALSE(all("FullScreenPar_3.plist").empty());
    EXPECT_TRUE(near(one("FullScreenPar_3.plist").position, S(384, 512)));
    EXPECT_FLOAT_EQ(one("FullScreenPar_3.plist").scaleX, kM);
    driver.advance(1.0);
    EXPECT_EQ(driver.sceneName(), "R1V2");
}

}  // namespace
