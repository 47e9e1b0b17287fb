// R3V1 played through the driver: the level select's level 3 opening it, the
// circus backdrop and its animations, the bowl and the milk coming in and
// the first hint, the ten mixing stages in order, each by the tap or drag a
// player makes at the Part's places, with the sounds, particles, praise and
// hints they bring; drags released off target sliding back; the blender run
// and the end of the step.
#include <gtest/gtest.h>

#include "frame/Pelvranoth.h"
#include "host/driver/Query.h"
#include "tests/levels/test_r3v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R3V1Test;

constexpr double kTol = 2.0 / 60 + 1e-6;  // two frames

// ---- opening ------------------------------------------------------------------------------------

TEST_F(R3V1Test, LevelSelectsLevelThreeOpensTheStep) {
    // The level select (its buttons take taps once they are in), then
    // level 3's button, drawn on the select's layer squeezed to 0.8.
    enterRoute(17);
    driver.advance(1);
    ASSERT_EQ(driver.sceneName(), "LevelScreen");
    WHICHLEVEL_NO = 1;
    const std::size_t from = mark();
    driver.tap(eng::Vec2(406, 472 * 0.8f + 512 * 0.2f));
    driver.advance(0.6);
    ASSERT_EQ(driver.sceneName(), "R3V1");
    EXPECT_EQ(LEVEL, 3);
    EXPECT_EQ(LEVEL_NO, 3);
    EXPECT_EQ(WHICHLEVEL_NO, 3);
    // The set-up's ad calls, in order, once the interstitial asked for by
    // the level select is out of the way.
    std::vector<std::string> calls;
    bool inStep = false;
    for (const std::string& m : javaFrom(from)) {
        inStep = inStep || m == "bannerAdTop";
        if (inStep) calls.push_back(m);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"bannerAdTop", "rectangleBannerHide", "bannerHeight"}));
}

// ---- the circus --------------------------------------------------------------------------------------

TEST_F(R3V1Test, CircusBackdropStandsFirstAndTakesItsFinalScales) {
    enter();
    // The pieces are the layer's first children, in order.
    const std::vector<std::pair<const char*, eng::Vec2>> pieces = {
        {"v3_bg.png", {384, 512}},      {"v3_circus.png", {389, 763}},      {"v3_marry_anim1.png", {179, 776}},
        {"coster.json", {493, 659}},    {"v3_circus_gate.png", {384, 698}}, {"v3_front_table.png", {384, 200}},
    };
    // (The hit areas at z -100 are drawn before them.)
    const std::string back = one("v3_bg.png").path;
    const std::size_t first = std::stoul(back.substr(back.rfind('/') + 1));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto n = driver.findByPath("0/" + std::to_string(first + i));
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(n->image, pieces[i].first) << i;
        EXPECT_TRUE(near(n->position, pieces[i].second)) << pieces[i].first;
        EXPECT_EQ(n->z, 0) << pieces[i].first;
    }
    EXPECT_FLOAT_EQ(one("v3_bg.png").scaleY, 1.3f);
    EXPECT_FLOAT_EQ(one("v3_front_table.png").scaleY, 1.18f);
    EXPECT_FLOAT_EQ(one("v3_circus.png").scaleY, 1.0f);
    const NodeInfo coaster = one("coster.json");
    ASSERT_FALSE(coaster.tracks.empty());
    EXPECT_EQ(coaster.tracks[0], (std::pair<int, std::string>{0, "Idle"}));
}

TEST_F(R3V1Test, FlagWavesAndCarouselTurns) {
    enter();
    // The animations count from the scene's entering.
    const auto replaced = driver.recorder().ofKind(EventKind::SceneReplace);
    ASSERT_FALSE(replaced.empty());
    const double t0 = replaced.back().time;
    const std::string circus = one("v3_circus.png").path;
    const std::string carouselPath = "0/" + std::to_string(std::stoul(circus.substr(2)) + 1);
    // Frames 1 to 4 over and over, 0.13 s each for the carousel and 0.15 s
    // for the flag (an empty sprite, child of the circus): sampled between
    // their changes.
    struct Sample {
        double at;
        int carousel, flag;
    };
    for (const Sample& s : {Sample{0.07, 1, 1}, Sample{0.20, 2, 2}, Sample{0.34, 3, 3}, Sample{0.48, 4, 4},
                            Sample{0.555, 1, 4}, Sample{0.625, 1, 1}, Sample{0.70, 2, 1}}) {
        until(t0, s.at);
        EXPECT_EQ(driver.findByPath(carouselPath)->image, step::name("v3_marry_anim%d.png", s.carousel)) << s.at;
        EXPECT_EQ(driver.findByPath(circus + "/0")->image, step::name("v3_flag_anim%d.png", s.flag)) << s.at;
    }
    EXPECT_TRUE(near(driver.findByPath(circus + "/0")->position, eng::Vec2(152, 197)));
}

// ---- set-up ---------------------------------------------------------------------------------------------

TEST_F(R3V1Test, BowlAndMilkComeInAndTheFirstHintFollows) {
    enter();
    const double t0 = player.entered;
    // They set off from (-300, 262) and (1000, 312) as the scene enters.
    EXPECT_LT(one("common_main_bowl_bck.png").position.x, -150);
    EXPECT_GT(one("com_panel_milk_2.png").position.x, 900);
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, eng::Vec2(384, 262)));
    EXPECT_TRUE(near(one("com_panel_milk_2.png").position, eng::Vec2(650, 312)));
    // The first hint is asked for 1 s after set-up and shows 0.5 s later,
    // a tap on the lid.
    until(t0, 1.5 - kTol);
    EXPECT_FALSE(hintShown());
    waitForHint(2);
    EXPECT_NEAR(driver.time() - t0, 1.5, kTol);
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(680, 430), 0.05f));
}

struct NodeCase {
    const char* image;
    eng::Vec2 position;  // in the parent's space
    bool visible;
    float rotation;
};

TEST_F(R3V1Test, ToolsAndBowlLayersWaitAtTheirPlaces) {
    enter();
    const NodeCase cases[] = {
        {"com_panel_milk_lid_1.png", {72, 267}, true, 0},  {"com_milk_anim_1.png", {653, 312}, false, 0},
        {"com_milk_eff_1.png", {-45, 275}, false, 95},     {"com_panel_whip_1.png", {-300, 312}, true, 0},
        {"com_whip_use_1.png", {113, 312}, false, 0},      {"com_whip_use_in_1.png", {225, 224}, false, -80},
        {"com_egg_2_shall_1_1.png", {604, 276}, false, 0}, {"com_egg_2_shall_2.png", {165, 63}, true, 0},
        {"com_egg_1_shall_1_1.png", {576, 206}, false, 0}, {"com_egg_1_shall_2.png", {178, 63}, true, 0},
        {"com_egg_2.png", {1000, 250}, true, 0},           {"com_egg_1.png", {1000, 219}, true, 0},
        {"com_egg_use_1.png", {687, 250}, false, 0},       {"com_salt_1.png", {1100, 299}, true, 0},
        {"com_salt_2.png", {663, 299}, false, 0},          {"salt_par.plist", {103, 220}, false, 150},
        {"com_sugar_panel_1.png", {-300, 248}, true, 0},   {"com_sugar_use_ani_1.png", {105, 248}, false, 0},
        {"com_sugar_eff_1.png", {192, 70}, false, -60},    {"com_blender_used_1.png", {-500, 442}, true, 0},
        {"com_prgrs_bck.png", {1300, 750}, true, 0},       {"common_main_bowl_frnt.png", {384, 262}, false, 0},
    };
    for (const NodeCase& c : cases) {
        const auto found = all(c.image);
        ASSERT_FALSE(found.empty()) << c.image;
        const NodeInfo& n = found.back();
        EXPECT_TRUE(near(n.position, c.position)) << c.image << " at " << n.position.x << "," << n.position.y;
        EXPECT_EQ(n.visible, c.visible) << c.image;
        EXPECT_FLOAT_EQ(n.rotation, c.rotation) << c.image;
    }
    // The raised front is drawn above the tools; the bowl's own front is
    // the last of its layers, which start empty.
    EXPECT_EQ(all("common_main_bowl_frnt.png").back().z, 10);
    EXPECT_TRUE(all("common_main_bowl_frnt.png").front().visible);
    for (const char* layer : {"com_milk_in_bowl_1.png", "com_whip_in_bowl_1.png", "com_egg_in_bowl_1.png",
                              "com_egg_in_bowl_2.png", "com_sugar_in_bowl_1.png"})
        EXPECT_FLOAT_EQ(one(layer).scaleX, 0) << layer;
    EXPECT_EQ(one("com_bowl_in_salt.png").opacity, 0);
    EXPECT_FLOAT_EQ(one("com_prgrs_star.png").scaleX, 0);
    EXPECT_EQ(one("com_blender_used_1.png").node->getAnchorPoint(), eng::Vec2(0.5f, 0.8f));
}

TEST_F(R3V1Test, HitAreasHideBehindTheBackdrop) {
    enter();
    const std::vector<std::pair<NodeInfo, float>> areas = {
        {player.bowlTarget(), 1}, {player.lidTarget(), 2}, {player.buttonTarget(), 2}};
    for (const auto& [area, scale] : areas) {
        EXPECT_EQ(area.z, -100);
        EXPECT_FLOAT_EQ(area.scaleX, scale);
        EXPECT_FLOAT_EQ(area.scaleY, scale);
    }
}

// ---- no locked items ----------------------------------------------------------------------------------

TEST_F(R3V1Test, AnEarnedRewardFindsNothingToStore) {
    driver.javaEvent("loaded");
    driver.tick();
    enter();
    EXPECT_TRUE(all("videoadbtn.png").empty());
    EXPECT_TRUE(all("WVidAdPopup.png").empty());
    Pelvranoth::setPelvranothRewardListener(step());
    const std::size_t from = mark();
    driver.javaEvent("earned");
    driver.tick();
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::StoreInt).empty());
    EXPECT_TRUE(javaFrom(from).empty());
    // Its registration stays until the scene goes away.
    EXPECT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(step()));
    LEVEL_NO = 17;
    Gen.replaceScreen();
    driver.advance(1);
    EXPECT_EQ(pelvranothRewardListener, nullptr);
}

}  // namespace
