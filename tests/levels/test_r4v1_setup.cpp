// R4V1's set-up as a player meets it: the level select's level 4 opening
// the step on the park with WHICHLEVEL_NO 4; the ad calls and no reward
// registration; the top bar with the level button alone on screen; every
// node where the step puts it (on a screen whose ratios are not 1, so that
// scaled and unscaled places differ); the eggs sliding in and the first
// hint; the back key and the level button.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>

#include "frame/Pelvranoth.h"
#include "tests/levels/test_r4v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R4V1Test;

// Moments are checked from both sides: once kTol before, when nothing may have changed yet, and
// once kTol after, when the change must be there.
constexpr double kTol = R4V1Test::kTol;

// ---- from the level select ---------------------------------------------------------------

TEST_F(R4V1Test, LevelSelectsLevelFourOpensTheBatterStepOnThePark) {
    // Starts from a level other than 4, so that the check on WHICHLEVEL_NO below passes only if
    // the tap wrote the new number.
    WHICHLEVEL_NO = 1;
    enterRoute(17);
    while (driver.sceneName() != "LevelScreen" && driver.time() < 5) driver.tick();
    // The wait above gives up once the driver's clock reads 5 s, so a level select that does not
    // open ends in a failed check and not in an endless loop.
    driver.advance(1.0);
    const auto buttons = all("NLvlDMY.png");
    // An ASSERT, because buttons[3] is read next: index 3 is the fourth of the five buttons, the
    // one that must lead to level 4.
    ASSERT_EQ(buttons.size(), 5u);
    const double tapAt = driver.time();
    driver.tap(buttons[3].worldCenter);
    driver.advance(0.5 + kTol);
    ASSERT_EQ(driver.sceneName(), "R4V1");
    const auto replaced = driver.recorder().ofKind(EventKind::SceneReplace);
    // back() on an empty list is undefined, so the test stops here if no scene was replaced.
    ASSERT_FALSE(replaced.empty());
    EXPECT_NEAR(replaced.back().time - tapAt, 0.5, kTol);
    EXPECT_EQ(replaced.back().fade, 0.0f);
    EXPECT_EQ(WHICHLEVEL_NO, 4);
    EXPECT_EQ(LEVEL, 4);
    EXPECT_EQ(LEVEL_NO, 4);

    // The park: four idling figures in their order, the view stretched to
    // 1.3, the table at (384, 200) and stretched to 1.18.
    const char* figures[] = {"view.json", "boy2.json", "boy 1.json", "girl1.json"};
    // In the same order as figures: the loop takes the height of figure i from placed[i].y, for
    // example 616 for boy2.json.
    const eng::Vec2 placed[] = {{0, 167}, {1000, 616}, {10, 598}, {671, 569}};
    std::string previous;
    for (int i = 0; i < 4; ++i) {
        const NodeInfo f = one(figures[i]);
        ASSERT_FALSE(f.tracks.empty()) << figures[i];
        EXPECT_EQ(f.tracks[0].second, "Idle");
        EXPECT_NEAR(f.position.y, placed[i].y, 0.01f) << figures[i];
        // Each path must compare greater than the one before, which pins the order of the four
        // figures. previous starts empty, so the first figure passes with any path that is not
        // empty.
        EXPECT_GT(f.path, previous) << figures[i] << " out of order";
        previous = f.path;
    }
    EXPECT_TRUE(near(one("view.json").position, eng::Vec2(0, 167)));
    EXPECT_FLOAT_EQ(one("view.json").scaleY, 1.3f);
    EXPECT_FLOAT_EQ(one("boy2.json").scaleY, 1.0f);
    const NodeInfo table = one("v3_front_table.png");
    EXPECT_TRUE(near(table.position, eng::Vec2(384, 200)));
    EXPECT_FLOAT_EQ(table.scaleY, 1.18f);
    // previous now holds the path of the last figure, girl1.json, so these two checks place the
    // table after the figures and before the back of the bowl.
    EXPECT_GT(table.path, previous);
    EXPECT_LT(table.path, one("common_main_bowl_bck.png").path);
    EXPECT_FLOAT_EQ(step()->getScaleY(), 0.85f);
}

TEST_F(R4V1Test, SetUpShowsTheTopBannerHidesTheRectangleAndRegistersForNoReward) {
    // Plays a listener registered before the step came up. It counts its rewards, so the test can
    // tell that the event reached it.
    struct Other : PelvranothRewardListener {
        int earned = 0;
        void onUserEarnedReward() override { ++earned; }
    } other;
    // Registered before enter(), so that a step which registered itself during set-up would
    // replace this pointer and fail the check below.
    Pelvranoth::setPelvranothRewardListener(&other);
    enter();
    std::vector<std::string> methods;
    for (const Event& e : driver.recorder().ofKind(EventKind::Java)) methods.push_back(e.name);
    // The whole list is compared, so an extra call, a missing one or a different order fails too.
    EXPECT_EQ(methods, (std::vector<std::string>{"bannerAdTop", "rectangleBannerHide", "bannerHeight"}));
    // The other listener stays registered and gets the reward.
    EXPECT_EQ(pelvranothRewardListener, &other);
    driver.javaEvent("earned");
    driver.tick();
    EXPECT_EQ(other.earned, 1);
    // The step's own reward operations do nothing.
    const std::size_t from = mark();
    step()->onRewardAdLoaded();
    step()->onRewardAdFailedToLoad();
    step()->onUserEarnedReward();
    driver.tick();
    // Only events from the mark on are looked at, since set-up has already made the three Java
    // calls listed above.
    for (std::size_t i = from; i < driver.recorder().events().size(); ++i) {
        const EventKind k = driver.recorder().events()[i].kind;
        EXPECT_NE(k, EventKind::StoreInt);
        EXPECT_NE(k, EventKind::Java);
    }
    // other lives on this function's stack, so its registration has to end before the test
    // returns; a later reward would otherwise reach a dead object.
    Pelvranoth::removePelvranothRewardListener();
}

TEST_F(R4V1Test, TopBarShowsOnlyTheLevelButton) {
    enter();
    const NodeInfo level = one("UI_Level.png");
    EXPECT_TRUE(near(level.position, eng::Vec2(70, 970)));
    EXPECT_EQ(level.z, 0);
    EXPECT_EQ(level.opacity, 255);
    const NodeInfo more = one("UI_MoreGames.png");
    // This button exists but is parked far outside the screen, unlike UI_Next.png, for which there
    // may be no node at all.
    EXPECT_TRUE(near(more.position, eng::Vec2(100000, 100000)));
    EXPECT_EQ(more.z, 0);
    EXPECT_TRUE(all("UI_Next.png").empty());
    driver.advance(30);
    // Still parked 30 s later, so nothing timed brings it in.
    EXPECT_TRUE(near(one("UI_MoreGames.png").position, eng::Vec2(100000, 100000)));
}

TEST_F(R4V1Test, ABannerMovesTheLevelButtonDownByHalfItsHeight) {
    // Set before enter(), because the step asks for the banner's height during set-up.
    java().setAnswer("bannerHeight", "101");
    enter();
    // Half of 101 is counted in whole units, 101 / 2 = 50, so the button is expected at a height
    // of 920.
    EXPECT_TRUE(near(one("UI_Level.png").position, eng::Vec2(70, 970 - 50)));
    EXPECT_TRUE(near(one("UI_MoreGames.png").position, eng::Vec2(100000, 100000)));
}

TEST_F(R4V1Test, BackKeyLeadsToTheLevelSelectThroughTheExitPopup) {
    enter();
    driver.advance(1.0);
    const std::size_t from = mark();
    driver.back();
    // The route is already 17, the one that opens the level select, before the tick in which the
    // popup is looked for.
    EXPECT_EQ(LEVEL_NO, 17);
    driver.tick();
    EXPECT_EQ(pushes(from), (std::vector<std::string>{"Ad_Popup"}));
}

TEST_F(R4V1Test, LevelButtonPushesTheExitPopupAndKeepsTheRoute) {
    enter();
    driver.advance(1.0);
    // Limits the sound and scene checks below to what the tap causes.
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(one("UI_Level.png").worldCenter);
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);
    // Not a tool: the stage's hint stays.
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_TRUE(hintShown());
    until(t0, 0.2 - kTol);
    EXPECT_TRUE(pushes(from).empty());
    until(t0, 0.2 + kTol);
    EXPECT_EQ(pushes(from), (std::vector<std::string>{"Ad_Popup"}));
    // Unlike the back key, which sets 17, the button leaves the route on this level.
    EXPECT_EQ(LEVEL_NO, 4);
}

// ---- the eggs come in; stage 1 ----------------------------------------------------------------

TEST_F(R4V1Test, EggsSlideInAndStageOneOpensAsEggTwoSetsOff) {
    enter();
    EXPECT_EQ(step()->stage(), R4V1::kNoStage);
    // Both counters start at 1 although nothing is done yet: they name the egg and the cut that
    // come next.
    EXPECT_EQ(step()->eggNumber(), 1);
    EXPECT_EQ(step()->cutNumber(), 1);
    // Egg 1 sets off as the step enters, with its sound.
    const auto entries = plays("entry_sfx.mp3");
    ASSERT_EQ(entries.size(), 1u);
    // The recorded time of the first sound is the zero point, so the times below count from the
    // moment egg 1 set off.
    const double t0 = entries[0].time;
    until(t0, 0.5 - kTol);
    EXPECT_EQ(step()->stage(), R4V1::kNoStage);
    // Egg 2 still waits at its starting place just before egg 1 arrives.
    EXPECT_TRUE(near(one("com_egg_2.png").position, eng::Vec2(1000, 250)));
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(one("com_egg_1.png").position, eng::Vec2(636, 219)));
    EXPECT_EQ(step()->stage(), R4V1::kEgg1);
    ASSERT_EQ(plays("entry_sfx.mp3").size(), 2u);
    EXPECT_NEAR(plays("entry_sfx.mp3")[1].time - t0, 0.5, kTol);
    // The first hint: from egg 1 to the bowl, 0.1 s after stage 1 opened.
    until(t0, 0.6 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 0.6);
    // The hint is due right at 0.6 s, so it may show in this tick or in the next one.
    if (!hintShown()) driver.tick();
    ASSERT_TRUE(hintShown());
    ASSERT_EQ(hands().size(), 1u);
    // The hand may already have moved for a tick. Egg 1 and the bowl are about 256 units apart and
    // the trip takes 0.8 s: about 320 units a second, or 5.3 in a sixtieth of a second.
    EXPECT_LE(hands()[0].position.distance(eng::Vec2(636, 219)), 5.5f);
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(near(one("com_egg_2.png").position, eng::Vec2(687, 250)));
    until(t0, 0.6 + 0.8);
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(384, 262), 0.05f));
}

// ---- every node where the step puts it ------------------------------------------------------------

constexpr float kX = 0.5f, kY = 0.75f, kM = 0.625f;

// Turns design units into places on the scaled screen of these tests: S(384, 262) is (192, 196.5).
eng::Vec2 S(float x, float y) { return eng::Vec2(x * kX, y * kY); }

// One expected node. image and pos together find it, since several nodes can share a picture; the
// other fields are then compared. The defaults describe a plain visible node, so a row spells out
// only what differs.
struct Placement {
    const char* image;
    eng::Vec2 pos;  // in the parent's space
    float scaleX, scaleY;
    int z = 0;
    bool visible = true;
    float rotation = 0;
    int opacity = 255;
    // Left empty, the anchor is not checked.
    std::optional<eng::Vec2> anchor = std::nullopt;
};

// GoogleTest finds this overload through the namespace of Placement and prints the image name in
// its messages in place of raw bytes.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.image; }

class R4V1Scaled : public R4V1Test, public ::testing::WithParamInterface<Placement> {
protected:
    void SetUp() override {
        R4V1Test::SetUp();
        // Set before the test body calls enter(), which places the nodes. The three ratios differ,
        // so a value computed with the wrong one shows up.
        SCALE_RATIO_X = kX;
        SCALE_RATIO_Y = kY;
        SCALE_RATIO = kM;
    }
    void TearDown() override {
        // The ratios are globals, so they go back to 1 for the tests that follow.
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1;
        R4V1Test::TearDown();
    }
};

TEST_P(R4V1Scaled, PlacesEachNodeAsTheStepSays) {
    const Placement& p = GetParam();
    enter();
    // Stays empty if no node with this picture stands at the expected place, and the ASSERT then
    // stops the test before n is dereferenced. If several match, the last one is kept.
    std::optional<NodeInfo> n;
    for (const NodeInfo& c : all(p.image))
        if (near(c.position, p.pos)) n = c;
    ASSERT_TRUE(n.has_value()) << p.image << " not at " << p.pos.x << "," << p.pos.y;
    EXPECT_FLOAT_EQ(n->scaleX, p.scaleX);
    EXPECT_FLOAT_EQ(n->scaleY, p.scaleY);
    EXPECT_EQ(n->z, p.z);
    EXPECT_EQ(n->visible, p.visible);
    EXPECT_FLOAT_EQ(n->rotation, p.rotation);
    EXPECT_EQ(n->opacity, p.opacity);
    if (p.anchor) {
        EXPECT_FLOAT_EQ(n->node->getAnchorPoint().x, p.anchor->x);
        EXPECT_FLOAT_EQ(n->node->getAnchorPoint().y, p.anchor->y);
    }
}

// Child sprites stand in their parents' own units: the 100 x 100 pictures
// have their centre at (50, 50), the 300 x 90 spoons at (150, 45).
constexpr eng::Vec2 kCentre{50, 50};
constexpr eng::Vec2 kSpoonCentre{150, 45};
// Fractions of the picture: on a 300 x 90 spoon this is the point 60 units from the left and 45
// up.
constexpr eng::Vec2 kSpoonAnchor{0.2f, 0.5f};

// Rows with S() are nodes placed on the scaled screen; the others are children in unscaled units.
// A scale of 0 marks what is there from the start but has yet to grow, such as the eggs in the
// bowl. Pictures used more than once, such as the seven butter pieces, are told apart by place.
// Most screen nodes scale by kX and kY, the blender, gauge and level button by kM on both axes,
// and the table keeps a fixed 1.18 in height.
INSTANTIATE_TEST_SUITE_P(
    Nodes, R4V1Scaled,
    ::testing::Values(
        Placement{"common_main_bowl_bck.png", S(384, 262), kX, kY},
        Placement{"com_egg_in_bowl_1.png", {151, 82}, 0, 0},
        Placement{"com_egg_in_bowl_2.png", {149, 94}, 0, 0},
        Placement{"com_sugar_in_bowl_1.png", {179, 94}, 0, 0},
        Placement{"v4_butter_in_bowl.png", kCentre, 0, 0},
        Placement{"v4_cardamom_in_bowl.png", kCentre, 0, 0},
        Placement{"v4_conscratch1_in_bowl.png", kCentre, 0, 0},
        Placement{"v4_conscratch2_in_bowl.png", kCentre, 0, 0},
        Placement{"com_fav_drop_2.png", {50, 35}, 1, 1, 0, true, 0, 0},
        Placement{"com_fav_drop_2_1.png", {50, 35}, 1, 1, 0, true, 0, 0},
        Placement{"common_main_bowl_frnt.png", kCentre, 1, 1},
        Placement{"common_main_bowl_frnt.png", S(384, 262), kX, kY, 10, false},
        Placement{"com_egg_2_shall_1_1.png", S(604, 276), kX, kY, 0, false},
        Placement{"com_egg_2_shall_1.png", kCentre, 1, 1},
        Placement{"com_egg_2_shall_2.png", {165, 63}, 1, 1},
        Placement{"com_egg_1_shall_1_1.png", S(576, 206), kX, kY, 0, false},
        Placement{"com_egg_1_shall_1.png", kCentre, 1, 1},
        Placement{"com_egg_1_shall_2.png", {178, 63}, 1, 1},
        Placement{"com_egg_use_1.png", S(687, 250), kX, kY, 0, false},
        Placement{"com_sugar_panel_1.png", S(-300, 248), kX, kY},
        Placement{"com_sugar_use_ani_1.png", S(105, 248), kX, kY, 0, false},
        Placement{"com_sugar_eff_1.png", {192, 70}, 1, 1, 0, false, -60},
        Placement{"v4_butter_plate.png", S(1200, 222), kX, kY},
        Placement{"v4_butter_in_plate1.png", kCentre, 1, 1},
        Placement{"v4_butter_cut.png", {39, 59}, 1, 1, 0, false},
        Placement{"v4_butter_cut.png", {82, 49}, 1, 1, 0, false},
        Placement{"v4_butter_cut.png", {124, 42}, 1, 1, 0, false},
        Placement{"v4_butter_cut.png", {172, 53}, 1, 1, 0, false},
        Placement{"v4_butter_cut.png", {76, 88}, 1, 1, 0, false},
        Placement{"v4_butter_cut.png", {125, 80}, 1, 1, 0, false},
        Placement{"v4_butter_cut.png", {150, 48}, 1, 1, 0, false},
        Placement{"v4_panel_knife.png", S(1200, 179), kX, kY},
        Placement{"v4_use_knife1.png", S(741741, 286), kX, kY},
        Placement{"v4_cardamom_bowl.png", S(-110, 235), kX, kY},
        Placement{"v4_cardamom_bowl_front.png", kCentre, 1, 1},
        Placement{"v4_spoon_used.png", S(-131, 400), kX, kY, 0, true, 60, 255, kSpoonAnchor},
        Placement{"v4_spoon_cardomom.png", kSpoonCentre, 1, 1, 0, false},
        Placement{"v4_costrach.png", S(-110, 235), kX, kY},
        Placement{"v4_conscrach_spoon.png", S(-131, 400), kX, kY, 0, true, 60, 255, kSpoonAnchor},
        Placement{"v4_spoon_conscratch.png", kSpoonCentre, 1, 1, 0, false},
        Placement{"com_panel_fav_9.png", S(-300, 299), kX, kY},
        Placement{"com_fav_2_metre_1.png", S(126, 299), kX, kY, 0, false},
        Placement{"v4_filter.png", S(-393, 385), kX, kY},
        Placement{"v4_flour_particles.png", kCentre, 1, 1, -1, false},
        Placement{"v4_filter_flour1.png", kCentre, 0, 0},
        Placement{"v4_filter_flour2.png", kCentre, 0, 0},
        Placement{"v4_filter_flour3.png", kCentre, 0, 0},
        Placement{"v4_flour_bag1.png", S(-108, 247), kX, kY},
        Placement{"v4_spoon_flour.png", S(-120, 383), kX, kY, 0, true, 50, 255, kSpoonAnchor},
        Placement{"v4_flour_in_spoon.png", kSpoonCentre, 1, 1, 0, false},
        Placement{"com_blender_used_1.png", S(-500, 442), kM, kM, 0, true, 0, 255, eng::Vec2(0.5f, 0.8f)},
        Placement{"com_blender_button.png", kCentre, 1, 1},
        Placement{"CloseNormal.png", S(384, 262), kX, kY, -100},
        Placement{"CloseNormal.png", S(677, 269), kX, kY, -100},
        Placement{"com_prgrs_bck.png", S(1300, 750), kM, kM},
        Placement{"com_prgrs_star.png", {404, 64}, 0, 0, 0, true, 0, 255, eng::Vec2(0.9f, 0.5f)},
        Placement{"v3_front_table.png", S(384, 200), kX, 1.18f},
        Placement{"UI_Level.png", S(70, 970), kM, kM}),
    [](const ::testing::TestParamInfo<Placement>& info) {
        std::string name = info.param.image;
        // Test names may hold only letters, digits and underscores, so the dot of the file name is
        // replaced. The index keeps rows with the same picture apart: the second row becomes
        // com_egg_in_bowl_1_png_1.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name + "_" + std::to_string(info.index);
    });

TEST_F(R4V1Test, TheProgressBarFillsFromTheLeftFromNothing) {
    enter();
    const NodeInfo bar = one("com_prgrs_frnt.png");
    // percent is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(bar.percent.has_value());
    EXPECT_FLOAT_EQ(*bar.percent, 0);
    EXPECT_TRUE(near(bar.position, eng::Vec2(50, 50)));  // the back's centre
}

}  // namespace
