// What R4V1's stages do on screen, through the driver: the eggs cracked
// into the bowl and their shells, the sugar pour, the knife's seven cuts of
// the butter and the butter tipped in, the spoonfuls of cardamom,
// cornstarch and flour at their own places, the essence drops, the filter
// shake, and the blender's landing and 6 s run up to the cheer and route 9.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Action.h"
#include "tests/levels/test_r4v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R4V1Test;
using Engine = step::ToolStateStageEngine;

// The slack around each expected moment: a state is sampled this long before a change is due and
// this long after.
constexpr double kTol = R4V1Test::kTol;

// Lets the expected places below be written in design units, with step::scaled applying the
// screen's ratios.
eng::Vec2 S(float x, float y) { return step::scaled(x, y); }

// ---- the eggs ---------------------------------------------------------------------------------

TEST_F(R4V1Test, EggOneCracksIntoTheBowlAndItsShellsStay) {
    enter();
    reachStage(R4V1::kEgg1);
    // Read before the go, so every time below counts from the start of the gesture.
    const double t0 = driver.time();
    playOnce(R4V1::kEgg1);
    EXPECT_FALSE(one("com_egg_1.png").visible);
    until(t0, 0.7 - kTol);
    // Two nodes share this picture, one at z 0 and a raised one at z 10. Until the crack the lower
    // one is shown.
    EXPECT_TRUE(one("common_main_bowl_frnt.png", 0).visible);
    until(t0, 0.7);
    // The crack: the raised front over the egg, the cracked egg.
    EXPECT_TRUE(near(one("com_egg_use_2.png").position, S(560, 450), 0.05f));
    // Just one of the two fronts may show at a time; here it must be the one at z 10.
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z == 10) << f.z;
    until(t0, 1.6 + kTol);
    EXPECT_TRUE(near(one("com_egg_use_2.png").position, S(376, 400), 0.05f));
    // It opens; the yolk grows 0.8 s later, the shells show 1.2 s later.
    until(t0, 2.4 - kTol);
    // The egg opens at 1.6 s, so the yolk is due at 1.6 + 0.8 = 2.4 s and still has scale 0 just
    // before. It is full size by 2.6 s.
    EXPECT_FLOAT_EQ(one("com_egg_in_bowl_1.png").scaleX, 0);
    EXPECT_TRUE(one("com_egg_use_5.png").visible);
    until(t0, 2.6 + kTol);
    EXPECT_FALSE(one("com_egg_use_5.png").visible);
    EXPECT_FLOAT_EQ(one("com_egg_in_bowl_1.png").scaleX, 1);
    EXPECT_FALSE(one("com_egg_2_shall_1_1.png").visible);
    // The shells follow at 1.6 + 1.2 = 2.8 s. By then the tool is idle again and the egg number is
    // 2, so the same tool can serve the second egg.
    until(t0, 2.8 + kTol);
    EXPECT_TRUE(one("com_egg_2_shall_1_1.png").visible);
    EXPECT_EQ(step()->eggNumber(), 2);
    EXPECT_EQ(step()->toolState(R4V1::kEggTool), Engine::kIdle);
    EXPECT_FALSE(all("com_egg_use_1.png").empty());  // its first picture back, hidden
    EXPECT_FALSE(one("com_egg_use_1.png").visible);
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z != 10) << f.z;
    EXPECT_EQ(step()->stage(), R4V1::kEgg1);  // stage 2 opens 1 s later
}

TEST_F(R4V1Test, BeforeEggTwoSetsOffNothingReactsThenOnlyEggOne) {
    enter();
    driver.advance(0.3);
    EXPECT_EQ(step()->stage(), R4V1::kNoStage);
    std::size_t from = mark();
    // The sound "Tap Button.mp3" is the sign that a pick was accepted, so its absence shows that
    // the tap was ignored.
    driver.tap(spotOf(R4V1::kPickEgg1));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    waitForHint();
    // Egg 2 sets off 0.5 s after the entry and the hint follows 0.1 s later.
    EXPECT_NEAR(driver.time() - entered, 0.6, kTol);
    // During stage 1 egg 2 does nothing; during stage 2 egg 1's place does nothing.
    from = mark();
    driver.tap(spotOf(R4V1::kPickEgg2));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    // Kept before stage 1 is played, because egg 1 is hidden once it has been picked.
    const eng::Vec2 egg1At = spotOf(R4V1::kPickEgg1);
    playStage(R4V1::kEgg1);
    from = mark();
    driver.tap(egg1At);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(step()->toolState(R4V1::kEggTool), Engine::kIdle);
}

TEST_F(R4V1Test, AfterEggTwoBothShellsLeaveAndTheSugarComes) {
    enter();
    reachStage(R4V1::kEgg2);
    const double t0 = driver.time();
    playOnce(R4V1::kEgg2);
    until(t0, 2.8 + kTol);
    // After the second egg the tool ends as done, where after the first it went back to idle.
    EXPECT_EQ(step()->toolState(R4V1::kEggTool), Engine::kDone);
    EXPECT_TRUE(one("com_egg_1_shall_1_1.png").visible);
    EXPECT_FLOAT_EQ(one("com_egg_in_bowl_2.png").scaleX, 1);
    // The shells wait 0.3 s after showing and then take 0.5 s to move 500 units to the right at
    // their own heights: 604 to 1104 and 576 to 1076.
    until(t0, 2.8 + 0.3 + 0.5 + kTol);
    EXPECT_TRUE(near(one("com_egg_2_shall_1_1.png").position, S(1104, 276)));
    EXPECT_TRUE(near(one("com_egg_1_shall_1_1.png").position, S(1076, 206)));
    // The sugar started at x -300, off the left edge, and has arrived by now.
    until(t0, 4.3 + kTol);
    EXPECT_TRUE(near(one("com_sugar_panel_1.png").position, S(105, 248)));
}

// ---- the sugar ------------------------------------------------------------------------------------

TEST_F(R4V1Test, SugarPoursFromTheTiltedSpoon) {
    enter();
    reachStage(R4V1::kSugar);
    const double t0 = driver.time();
    playOnce(R4V1::kSugar);
    // The panel picture is hidden at the go, and a separate node, com_sugar_use_ani_1.png, does
    // the pouring.
    EXPECT_FALSE(one("com_sugar_panel_1.png").visible);
    until(t0, 0.7 + kTol);
    NodeInfo spoon = one("com_sugar_use_ani_1.png");
    EXPECT_TRUE(near(spoon.position, S(239, 453), 0.05f));
    EXPECT_FLOAT_EQ(spoon.rotation, 60);
    EXPECT_TRUE(one("com_sugar_eff_1.png").visible);
    until(t0, 0.7 + 0.2 + 0.3 + 0.6 + kTol);  // the bowl's sugar has grown and shows its last picture
    // The sugar in the bowl starts as com_sugar_in_bowl_1.png. Finding it under this name shows
    // that its picture has changed, and the scale that it has grown.
    EXPECT_FLOAT_EQ(one("com_sugar_in_bowl_3.png").scaleX, 1);
    until(t0, 0.7 + 1.0 + kTol);
    EXPECT_FALSE(one("com_sugar_eff_3.png").visible);
    until(t0, 3.0 - kTol);
    // The plate has not moved just before 3.0 s and is in place at 3.5 s, so its slide from 1200
    // to 650 fits in that half second.
    EXPECT_TRUE(near(one("v4_butter_plate.png").position, S(1200, 222)));
    until(t0, 3.5 + kTol);
    EXPECT_TRUE(near(one("v4_butter_plate.png").position, S(650, 222)));
    EXPECT_TRUE(near(one("v4_panel_knife.png").position, S(658, 179)));
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z != 10) << f.z;
}

// ---- the knife ------------------------------------------------------------------------------------

TEST_F(R4V1Test, KnifeSnapsOntoTheButterThenCutsSevenPieces) {
    enter();
    reachStage(R4V1::kKnife);
    driver.down(spotOf(R4V1::kPickKnifePanel));
    // The finger is still down here. Reaching the side target is enough to drop the knife into
    // place, and the checks on its state and position come before the release.
    driver.move(sideTarget().worldCenter);
    EXPECT_EQ(step()->toolState(R4V1::kKnifeTool), Engine::kDropped);
    EXPECT_TRUE(near(knife().position, S(749, 292)));
    driver.up(sideTarget().worldCenter);
    EXPECT_EQ(step()->stage(), R4V1::kCutting);
    waitForHint(0.2);
    // The hint for cutting stands on the side target's place, (677, 269).
    EXPECT_TRUE(near(hands()[0].position, S(677, 269), 0.05f));

    // Both tables are in design units and read with n - 1: cut holds where the knife is 0.5 s into
    // cut n, rest where it returns to. The resting height is 7 less than listed, so after the
    // first cut the knife is at (750, 279).
    const eng::Vec2 rest[] = {{750, 286}, {749, 276}, {753, 268}, {757, 254}, {748, 254}, {748, 254}, {748, 254}};
    const eng::Vec2 cut[] = {{700, 263}, {699, 256}, {692, 249}, {695, 240}, {704, 226}, {709, 217}, {688, 223}};
    for (int n = 1; n <= R4V1::kCuts; ++n) {
        // Adds the number of the cut to any failure inside the loop.
        SCOPED_TRACE(n);
        const double t0 = driver.time();
        std::size_t from = mark();
        driver.tap(knife().worldCenter);
        EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
        EXPECT_FALSE(hintShown());
        // The tool counts as done while the knife moves, which is how a second tap is kept out. It
        // is back to dropped at 0.7 s, ready for the next cut.
        EXPECT_EQ(step()->toolState(R4V1::kKnifeTool), Engine::kDone);
        EXPECT_FALSE(all("v4_use_knife2.png").empty());
        // A tap while the knife cuts is ignored.
        driver.tick(5);
        from = mark();
        driver.tap(knife().worldCenter);
        EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
        until(t0, 0.5);
        EXPECT_TRUE(near(knife().position, S(cut[n - 1].x, cut[n - 1].y), 0.05f));
        until(t0, 0.7 + kTol);
        // cutNumber names the next cut and cutCount the finished ones: after the third cut they
        // are 4 and 3.
        EXPECT_EQ(step()->cutNumber(), n + 1);
        EXPECT_EQ(step()->cutCount(), n);
        const auto pieces = all("v4_butter_cut.png");
        ASSERT_EQ(pieces.size(), 7u);
        // Pieces show one by one in the order of the list: after cut 3, those with index 0, 1 and
        // 2 are visible and the other four are hidden.
        for (int k = 0; k < 7; ++k) EXPECT_EQ(pieces[k].visible, k < n) << "piece " << k + 1;
        // The seventh cut has no return to a resting place and no further picture of the block, so
        // these checks stop at the sixth.
        if (n < R4V1::kCuts) {
            EXPECT_TRUE(near(knife().position, S(rest[n - 1].x, rest[n - 1].y - 7), 0.05f));
            EXPECT_EQ(step()->toolState(R4V1::kKnifeTool), Engine::kDropped);
            EXPECT_FALSE(all(step::name("v4_butter_in_plate%d.png", n)).empty());
        }
    }
    // After the seventh: the block is gone, the knife leaves, stage 6 0.5 s later.
    EXPECT_EQ(step()->toolState(R4V1::kKnifeTool), Engine::kDone);
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(all(step::name("v4_butter_in_plate%d.png", k)).empty());
    // The knife is on its way out and still has a place on screen, but a tap on it must start
    // nothing.
    const std::size_t from = mark();
    driver.tap(knife().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    driver.advance(0.5);
    // The knife leaves sideways at its last height, 254 - 7 = 247. Its x of 1200 is compared as it
    // stands, without S().
    EXPECT_TRUE(near(knife().position, eng::Vec2(1200, S(748, 254 - 7).y), 0.05f));
    EXPECT_EQ(step()->stage(), R4V1::kButter);
}

TEST_F(R4V1Test, TheButterIsTippedInFromItsPlate) {
    enter();
    reachStage(R4V1::kButter);
    const double t0 = driver.time();
    playOnce(R4V1::kButter);
    // The plate is over the bowl and tilted by 0.8 s, and the butter in the bowl grows only from
    // 1.8 s to 2.0 s.
    until(t0, 0.8 + kTol);
    EXPECT_TRUE(near(one("v4_butter_plate.png").position, S(450, 450), 0.05f));
    EXPECT_FLOAT_EQ(one("v4_butter_plate.png").rotation, -35);
    until(t0, 1.8 - kTol);
    EXPECT_FLOAT_EQ(one("v4_butter_in_bowl.png").scaleX, 0);
    until(t0, 2.0 + kTol);
    EXPECT_FLOAT_EQ(one("v4_butter_in_bowl.png").scaleX, 1);
    // The cut pieces on the plate must be gone once the butter in the bowl is full size, or it
    // would be seen twice.
    for (const NodeInfo& p : all("v4_butter_cut.png")) EXPECT_FALSE(p.visible);
    until(t0, 2.6 + kTol);
    EXPECT_FLOAT_EQ(one("v4_butter_plate.png").rotation, 0);
    // The plate straightens and leaves to the right at its pouring height of 450, not at the 222
    // it came in on.
    EXPECT_TRUE(near(one("v4_butter_plate.png").position, S(1200, 450), 0.05f));
    until(t0, 3.1 + kTol);
    // The cardamom bowl, which waited at x -110, is in place half a second after the plate has
    // left.
    EXPECT_TRUE(near(one("v4_cardamom_bowl.png").position, S(110, 235)));
}

// ---- the spoonfuls ----------------------------------------------------------------------------------

struct SpoonfulCase {
    const char* name;
    int stage;
    int go;
    const char* spoon;
    eng::Vec2 pouredFrom;  // design units
    const char* fills;     // what grows in the bowl or the filter
    // Counted from the start of that go, not from the start of the stage.
    double filledAt;       // after the go
};

// Makes GoogleTest print the case's name in its messages in place of the raw bytes of the struct.
void PrintTo(const SpoonfulCase& c, std::ostream* os) { *os << c.name; }

class R4V1Spoonful : public R4V1Test, public ::testing::WithParamInterface<SpoonfulCase> {};

TEST_P(R4V1Spoonful, PoursAtItsOwnPlace) {
    const SpoonfulCase& c = GetParam();
    enter();
    reachStage(c.stage);
    // Plays the goes that come before the tested one: none for go 1, two for go 3. The hint coming
    // back is taken as the sign that the spoon can be picked again.
    for (int g = 1; g < c.go; ++g) {
        playOnce(c.stage);
        waitForHint();
    }
    const double t0 = driver.time();
    playOnce(c.stage);
    until(t0, 0.3 + kTol);
    EXPECT_TRUE(near(one(c.spoon).position, S(c.pouredFrom.x, c.pouredFrom.y), 0.05f));
    until(t0, c.filledAt + kTol);
    EXPECT_FLOAT_EQ(one(c.fills).scaleX, 1);
    // Back at its rest 1 s and 0.5 s later.
    until(t0, 1.8 + kTol);
    // Cardamom and cornstarch spoons rest at the same place; the flour spoon has its own.
    const eng::Vec2 rest = c.stage == R4V1::kFlour ? S(20, 383) : S(31, 400);
    EXPECT_TRUE(near(one(c.spoon).position, rest, 0.05f));
}

// The second and third goes move the pouring place, so the heaps land apart: flour goes from x 303
// to 361 to 235. Flour is full at 1.3 s, the other two at 1.0 s.
INSTANTIATE_TEST_SUITE_P(
    Goes, R4V1Spoonful,
    ::testing::Values(
        SpoonfulCase{"Cardamom", R4V1::kCardamom, 1, "v4_spoon_used.png", {306, 500}, "v4_cardamom_in_bowl.png", 1.0},
        SpoonfulCase{"FirstCornstarch", R4V1::kCornstarch, 1, "v4_conscrach_spoon.png", {306, 500},
                     "v4_conscratch1_in_bowl.png", 1.0},
        SpoonfulCase{"SecondCornstarch", R4V1::kCornstarch, 2, "v4_conscrach_spoon.png", {270, 500},
                     "v4_conscratch2_in_bowl.png", 1.0},
        SpoonfulCase{"FirstFlour", R4V1::kFlour, 1, "v4_spoon_flour.png", {303, 564}, "v4_filter_flour1.png", 1.3},
        SpoonfulCase{"SecondFlour", R4V1::kFlour, 2, "v4_spoon_flour.png", {361, 550}, "v4_filter_flour2.png", 1.3},
        SpoonfulCase{"ThirdFlour", R4V1::kFlour, 3, "v4_spoon_flour.png", {235, 545}, "v4_filter_flour3.png", 1.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(R4V1Test, TheCornstarchInTheSpoonSlidesOutAndComesBack) {
    enter();
    reachStage(R4V1::kCornstarch);
    driver.down(spotOf(R4V1::kPickCornstarchSpoon));
    EXPECT_TRUE(one("v4_spoon_conscratch.png").visible);
    // Read at the pick, before anything slides, so that the return can be compared with it at the
    // end.
    const eng::Vec2 centre = one("v4_spoon_conscratch.png").position;
    const double t0 = driver.time();
    driver.move(bowlTarget().worldCenter);
    driver.up(bowlTarget().worldCenter);
    until(t0, 0.8);
    // In the spoon's own 300 x 90 units: the picture's middle is (150, 45), so the cornstarch
    // slides 15 to the right and 45 down, to the lower edge.
    EXPECT_TRUE(near(one("v4_spoon_conscratch.png").position, eng::Vec2(165, 0), 0.05f));
    driver.tick();
    EXPECT_FALSE(one("v4_spoon_conscratch.png").visible);
    // It returns to its starting place while hidden, so the next pick can show it in the spoon
    // again.
    until(t0, 0.9 + kTol);
    EXPECT_TRUE(near(one("v4_spoon_conscratch.png").position, centre, 0.05f));
}

TEST_F(R4V1Test, AFlourSpoonLetGoCountsNothingAndTheNextSpoonfulFillsTheNextFlour) {
    enter();
    reachStage(R4V1::kFlour);
    playOnce(R4V1::kFlour);
    waitForHint();
    EXPECT_EQ(step()->flourCount(), 1);
    driver.down(spotOf(R4V1::kPickFlourSpoon));
    // This point is away from the target, so letting go here drops nothing.
    driver.move(eng::Vec2(600, 629));
    driver.up(eng::Vec2(600, 629));
    waitForHint();
    EXPECT_EQ(step()->flourCount(), 1);
    EXPECT_EQ(step()->stage(), R4V1::kFlour);
    const double t0 = driver.time();
    playOnce(R4V1::kFlour);
    // The count rises with the drop itself, well before the flour in the filter has grown.
    EXPECT_EQ(step()->flourCount(), 2);
    until(t0, 1.3 + kTol);
    // The flour picture follows the count and not the number of picks: three picks were made, yet
    // the second flour grows and the third stays at 0.
    EXPECT_FLOAT_EQ(one("v4_filter_flour2.png").scaleX, 1);
    EXPECT_FLOAT_EQ(one("v4_filter_flour3.png").scaleX, 0);
}

TEST_F(R4V1Test, TheFlourInTheSpoonFadesInAtThePickAndOutAsItPours) {
    enter();
    reachStage(R4V1::kFlour);
    playOnce(R4V1::kFlour);
    until(driver.time(), 1.3 + kTol);
    // Emptying the spoon is a fade to opacity 0, so the next pick has to bring the opacity back up
    // as well as show the node.
    EXPECT_EQ(one("v4_flour_in_spoon.png").opacity, 0);
    waitForHint();
    driver.down(spotOf(R4V1::kPickFlourSpoon));
    EXPECT_TRUE(one("v4_flour_in_spoon.png").visible);
    driver.advance(0.1 + kTol);
    EXPECT_EQ(one("v4_flour_in_spoon.png").opacity, 255);
    // Ends the touch, so the test does not finish with a finger still down.
    driver.up(spotOf(R4V1::kPickFlourSpoon));
}

TEST_F(R4V1Test, ThePowderSoundOfASpoonfulIsStoppedByItsOwnId) {
    enter();
    reachStage(R4V1::kFlour);
    const std::size_t from = mark();
    const double t0 = driver.time();
    playOnce(R4V1::kFlour);
    until(t0, 1.3 + kTol);
    const auto powder = plays("PowderSound.mp3", from);
    ASSERT_EQ(powder.size(), 1u);
    // This list holds every stop since the driver began recording, so only the last one is
    // compared.
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().soundId, powder[0].soundId);
    EXPECT_NEAR(stops.back().time - t0, 1.3, kTol);
    // -1 means that no powder sound is playing, so the id of a finished sound is not kept.
    EXPECT_EQ(step()->powderSoundId(), -1);
}

// ---- the essence drops ----------------------------------------------------------------------------

TEST_F(R4V1Test, TwoEssenceDropsFallAndAreRemoved) {
    enter();
    reachStage(R4V1::kFlavour);
    const double t0 = driver.time();
    playOnce(R4V1::kFlavour);
    // The bottle changes its picture while in use, so it is found under another name here and
    // under its first name again at the end.
    EXPECT_FALSE(all("com_panel_fav_9_1.png").empty());
    until(t0, 0.5);
    // The drop is looked up by position next, so it has to be the only one of its kind.
    ASSERT_EQ(all("com_fav_2_drop.png").size(), 1u);
    NodeInfo drop = one("com_fav_2_drop.png");
    EXPECT_EQ(drop.z, 10);
    // Made 110 units below the dropper at (334, 450); it falls 30 units in 0.5 s.
    EXPECT_NEAR(drop.position.x, S(334, 0).x, 0.05f);
    // 30 units in 0.5 s is 60 a second, or 1 unit in a sixtieth of a second. The tolerance of 1.1
    // lets the drop have fallen for about one such tick from its start at 340.
    EXPECT_NEAR(drop.position.y, S(0, 450 - 110).y, 1.1f);
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(all("com_fav_2_drop.png").empty());
    // The two spots in the bowl appear one after the other: the first drop brings
    // com_fav_drop_2_1.png, while com_fav_drop_2.png stays at opacity 0 until the second has
    // fallen.
    until(t0, 1.5 + kTol);
    EXPECT_EQ(one("com_fav_drop_2_1.png").opacity, 255);
    EXPECT_EQ(one("com_fav_drop_2.png").opacity, 0);
    until(t0, 2.0 + kTol);
    EXPECT_EQ(all("com_fav_2_drop.png").size(), 1u);
    until(t0, 3.0 + kTol);
    EXPECT_TRUE(all("com_fav_2_drop.png").empty());
    EXPECT_EQ(one("com_fav_drop_2.png").opacity, 255);
    EXPECT_FALSE(one("com_fav_2_metre_5.png").visible);
    EXPECT_FALSE(all("com_panel_fav_9.png").empty());
    until(t0, 3.8 + kTol);
    // The bottle leaves to the left, past the x of -300 from which it came in.
    EXPECT_LT(one("com_panel_fav_9.png").position.x, -300);
}

// ---- the filter ------------------------------------------------------------------------------------

TEST_F(R4V1Test, TheFilterShakesSixFlourPicturesIntoTheBowlThenLeaves) {
    enter();
    reachStage(R4V1::kFilter);
    const double t0 = driver.time();
    playOnce(R4V1::kFilter);
    // A single tap is enough: the stage moves on at once, and that is why the second tap below
    // finds nothing to pick.
    EXPECT_EQ(step()->stage(), R4V1::kShaking);
    EXPECT_TRUE(one("v4_flour_particles.png").visible);
    // A second tap does nothing.
    driver.tick(3);
    std::size_t from = mark();
    driver.tap(spotOf(R4V1::kPickFilter));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    // One picture is added every 0.8 s, the first at 0.8 s and the sixth at 4.8 s. The count is
    // read on both sides of each moment, so an early or a late picture fails.
    for (int k = 1; k <= 6; ++k) {
        until(t0, 0.8 * k - kTol);
        EXPECT_EQ(step()->flourPictureCount(), k - 1);
        until(t0, 0.8 * k + kTol);
        EXPECT_EQ(step()->flourPictureCount(), k);
        EXPECT_FALSE(all(step::name("v4_flour_in_bowl%d.png", k)).empty());
    }
    until(t0, 5.0 - kTol);
    EXPECT_TRUE(near(one("v4_filter.png").position, S(393, 385), 0.05f));
    // Read just before the 5.0 s mark, so the flour in the filter only has to be almost gone, not
    // at a scale of exactly 0.
    for (int k = 1; k <= 3; ++k) EXPECT_LT(one(step::name("v4_filter_flour%d.png", k)).scaleX, 0.02f);
    until(t0, 5.5 + kTol);
    EXPECT_TRUE(near(one("v4_filter.png").position, eng::Vec2(S(-300, 0).x, S(0, 385).y), 0.05f));
    EXPECT_FALSE(one("v4_flour_particles.png").visible);
    until(t0, 6.0 + kTol);
    // The blender waited at x -500. Its stage is open once it has arrived.
    EXPECT_TRUE(near(blender().position, S(104, 442)));
    EXPECT_EQ(step()->stage(), R4V1::kBlender);
}

// ---- the blender --------------------------------------------------------------------------------------

TEST_F(R4V1Test, TheBlenderJumpsOntoTheBowlAndTheGaugeComesIn) {
    enter();
    reachStage(R4V1::kBlender);
    const double t0 = driver.time();
    playOnce(R4V1::kBlender);
    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(blender().position, S(399, 512), 0.05f));
    // The side target that served the knife at (677, 269) has moved here to take the tap on the
    // blender's button.
    EXPECT_TRUE(near(sideTarget().position, S(402, 465)));
    // The raised front is shown again, this time so that the bowl's edge covers the blender.
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z == 10) << f.z;
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, S(384, 750), 0.05f));
    // The button's hint pulses at (428, 440); the tap counts in the side
    // target's box at (402, 465) only.
    EXPECT_TRUE(near(hands()[0].position, S(428, 440), 0.05f));
    const NodeInfo side = sideTarget();
    // Five units over the top edge of the target's box: close to the button, but outside the area
    // that counts.
    const eng::Vec2 above(side.worldCenter.x, side.worldBox.getMaxY() + 5);
    std::size_t from = mark();
    driver.tap(above);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(step()->stage(), R4V1::kButton);
    from = mark();
    driver.tap(side.worldCenter);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(step()->stage(), R4V1::kRunning);
}

TEST_F(R4V1Test, TheBlenderRunsSixSecondsThenTheStepLeadsToTheConeStep) {
    enter();
    reachStage(R4V1::kButton);
    // Kept before the tap, because the button's move is checked as an offset of 65 units down from
    // here, in its parent's own units.
    const eng::Vec2 button = one("com_blender_button.png").position;
    const std::size_t from = mark();
    const double t0 = driver.time();
    playOnce(R4V1::kButton);
    EXPECT_FALSE(hintShown());
    until(t0, 0.3 + kTol);
    EXPECT_TRUE(near(one("com_blender_button.png").position, button + eng::Vec2(0, -65), 0.05f));
    const auto loops = plays("blender_snd.mp3", from);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].loop);
    EXPECT_NEAR(loops[0].time - t0, 0.3, kTol);
    // The step has to keep this id, since the same loop is stopped by it at 6.5 s.
    EXPECT_EQ(step()->blenderSoundId(), loops[0].soundId);
    for (const char* gone : {"com_egg_in_bowl_1.png", "com_egg_in_bowl_2.png", "com_fav_drop_2.png",
                             "com_fav_drop_2_1.png"})
        EXPECT_FALSE(one(gone).visible) << gone;
    // Nothing takes a touch while it runs.
    const std::size_t taps = mark();
    // Tries each pick in turn, from 0 up to kPickCount - 1. One accepted tap would leave its sound
    // after the mark.
    for (int p = 0; p < R4V1::kPickCount; ++p) driver.tap(spotOf(static_cast<R4V1::PickNo>(p)));
    EXPECT_TRUE(plays("Tap Button.mp3", taps).empty());

    // The blender goes round the bowl three times, 2 s a round.
    until(t0, 0.3 + 0.4);
    EXPECT_TRUE(near(blender().position, S(490, 523), 0.05f));
    // The same place one round later, which shows that a round takes 2.0 s.
    until(t0, 0.3 + 2.0 + 0.4);
    EXPECT_TRUE(near(blender().position, S(490, 523), 0.05f));
    // The bowl's picture keeps changing during the run, so either of the two may be showing now;
    // one of them must be.
    EXPECT_FALSE(all("v3_main_bowl_mixture4.png").empty() && all("v3_main_bowl_mixture5.png").empty());
    until(t0, 0.3 + 3.0 + kTol / 4);
    // Half of the 6 s run, so half full. The bar gains about 16.7 a second, so the tolerance of 1
    // stands for about 0.06 s.
    EXPECT_NEAR(*one("com_prgrs_frnt.png").percent, 50, 1.0);
    until(t0, 6.3 + kTol);
    EXPECT_FLOAT_EQ(*one("com_prgrs_frnt.png").percent, 100);
    // The star must not start to grow until the bar is full.
    EXPECT_EQ(one("com_prgrs_star.png").scaleX, 0);
    until(t0, 6.5 + kTol);
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().soundId, loops[0].soundId);
    EXPECT_NEAR(stops.back().time - t0, 6.5, kTol);
    // By the end of the run the bowl shows the finished mixture, and the blender has changed to
    // another picture.
    EXPECT_FALSE(all("v4_bowl_mixture_anim5.png").empty());
    EXPECT_FALSE(all("com_blender_used.png").empty());
    until(t0, 6.9 + kTol);
    EXPECT_FLOAT_EQ(one("com_prgrs_star.png").scaleX, 1);
    until(t0, 7.5);
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, S(1300, 750), 0.05f));
    // The blender has been lifted 100 units above the height at which it landed, and from here it
    // leaves sideways.
    EXPECT_TRUE(near(blender().position, S(383, 612), 0.05f));

    // The finish at 8 s: route 9 at once, the cheer 1 s later, the cone
    // step 2 s later.
    until(t0, 8.0 - kTol);
    EXPECT_NE(LEVEL_NO, 9);
    until(t0, 8.0 + kTol);
    // 500 units to the right of where it was lifted, at the same height.
    EXPECT_TRUE(near(blender().position, S(883, 612), 0.05f));
    EXPECT_EQ(LEVEL_NO, 9);
    // Taken after the finish, so the two sounds expected below are the cheer's alone.
    const std::size_t cheerFrom = mark();
    until(t0, 9.0 + kTol);
    const auto cheer = soundsFrom(cheerFrom);
    ASSERT_EQ(cheer.size(), 2u);
    // Either of two voices may be played, so both are accepted; the particle sound must come
    // second.
    EXPECT_TRUE(cheer[0] == "vac_snd_12.mp3" || cheer[0] == "vac_snd_4.mp3") << cheer[0];
    EXPECT_EQ(cheer[1], "ParticleSound2.mp3");
    const NodeInfo burst = one("FullScreenPar_3.plist");
    EXPECT_EQ(burst.z, 50);
    EXPECT_TRUE(near(burst.position, S(384, 512)));
    // The route is already 9, but the scene has to stay until the cheer has had its second.
    EXPECT_EQ(driver.sceneName(), "R4V1");
    until(t0, 10.0 + kTol);
    const auto replaced = driver.recorder().ofKind(EventKind::SceneReplace);
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(replaced.back().name, "R4V2");
    EXPECT_NEAR(replaced.back().time - t0, 10.0, kTol);
    EXPECT_EQ(LEVEL_NO, 9);
    // Only the route moves on to the next step; the level is still 4.
    EXPECT_EQ(LEVEL, 4);
}

}  // namespace
