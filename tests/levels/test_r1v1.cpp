// R1V1 played through the driver: the intro popup and the flavour choice,
// the eleven mixing stages in order, each by the tap or drag a player makes
// at the Part's places, with the sounds, particles, praise and hints they
// bring; drags released off target sliding back; the blender run and the
// end of the step with its cheer and route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/ProgressTimer.h"
#include "engine/Ui.h"
#include "host/driver/Query.h"
#include "tests/levels/test_r1v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R1V1Test;
using steptest::TimedSound;

// The extra 1e-6 keeps rounding from failing a difference of exactly two frames. The tests use
// this both ways: until(t, x - kTol) shows that something has not happened yet, until(t, x + kTol)
// that it has, so an event is pinned to about x.
constexpr double kTol = 2.0 / 60 + 1e-6;  // two frames

// ---- the intro popup and the flavour list --------------------------------------------------

TEST_F(R1V1Test, IntroPopupOpensThenItsCloseBringsTheListIn) {
    // The list starts far off to the right at x 10000 and disabled, and the popup starts at scale
    // 0. The later checks watch both change, so these starting values have to hold first.
    enter(1);
    const NodeInfo list0 = describe(flavourList());
    EXPECT_TRUE(near(list0.position, eng::Vec2(10000, 444)));
    EXPECT_FALSE(listEnabled());
    EXPECT_FLOAT_EQ(one("common_popup1.png").scaleX, 0);

    // The entry sound comes when the popup starts to grow, at 1.0 s, and the popup has its full
    // scale at 1.5 s. The close button is still at scale 0 then, which is why the tap that follows
    // must be silent.
    until(entered, 1.0 + kTol);
    ASSERT_EQ(plays("entry_sfx.mp3").size(), 1u);
    EXPECT_NEAR(plays("entry_sfx.mp3")[0].time - entered, 1.0, kTol);
    until(entered, 1.5 + kTol);
    EXPECT_FLOAT_EQ(one("common_popup1.png").scaleX, 1);
    EXPECT_FLOAT_EQ(one("common_popup_close.png").scaleX, 0);
    // The close button is not there yet: a tap at its place does nothing.
    driver.tap(closeButton());
    EXPECT_TRUE(plays("exit_sfx.mp3").empty());
    until(entered, 3.0 + kTol);
    EXPECT_NEAR(one("common_popup_close.png").scaleX, 1, 0.05);  // in, and pulsing

    // mark() gives an index into the recorder's events. Passing it to plays() counts just what
    // came after it, so the popup's opening sounds don't disturb the counts below.
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(closeButton());
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    driver.tick();
    // The count runs from the mark, so this is the tap's own sound plus one more that comes a
    // frame later.
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);  // the popup's own exit sound
    // The closed state is read from the opacity of the list's first button, so code that fades
    // this button would also change what this check sees.
    EXPECT_EQ(describe(step()->flavourList().button(1)).opacity, R1V1::kIntroClosed);
    // A second close tap does nothing.
    driver.tap(closeButton());
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);

    // All times from here on count from the close tap. The entry sound at 1.0 s starts the list's
    // slide, and the list is at x 0 half a second later.
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(describe(flavourList()).position, eng::Vec2(0, 444)));
    ASSERT_EQ(plays("entry_sfx.mp3", from).size(), 1u);
    EXPECT_NEAR(plays("entry_sfx.mp3", from)[0].time - t0, 1.0, kTol);
    // While the list scrolls right and back by itself it takes no taps.
    driver.tap(flavourButton(1));
    // A tap that was accepted would have written the button's number, 1, here. The value from
    // before the tap is still in place.
    EXPECT_EQ(flavor_no, 3);
    // It reaches its right end 1 s after it arrived, and turns back.
    float rightmost = 0;
    double rightAt = 0;
    // Scrolling right moves the inner container left, so the right end is its smallest x. The
    // strict comparison keeps the first frame that reached it, which gives the time of arrival
    // even if the list rests there.
    while (driver.time() < t0 + 2.9) {
        driver.tick();
        const float x = flavourList()->getInnerContainerPosition().x;
        if (x < rightmost) {
            rightmost = x;
            rightAt = driver.time() - t0;
        }
    }
    // 768 - 1785 is -1017. The list arrives 1.5 s after the tap and scrolls for 1 s, hence the 2.5
    // s below.
    EXPECT_NEAR(rightmost, 768 - 1785, 1.0f);
    EXPECT_NEAR(rightAt, 2.5, kTol);
    // Checked on both sides of 3.0 s: the list takes taps from the moment its scroll back to 0 has
    // ended, and not two frames earlier.
    until(t0, 3.0 - kTol);
    EXPECT_FALSE(listEnabled());
    until(t0, 3.0 + kTol);
    EXPECT_NEAR(flavourList()->getInnerContainerPosition().x, 0, 1.0f);
    EXPECT_TRUE(listEnabled());
    EXPECT_FLOAT_EQ(one("common_popup1.png").scaleX, 0);
}

TEST_F(R1V1Test, FreeFlavourStartsTheMixing) {
    enter(1);
    openFlavourList();
    const std::size_t from = mark();
    const double t0 = driver.time();
    // The button's place is read before the tap because the list slides away afterwards. The burst
    // must appear where the button was at the tap.
    const eng::Vec2 button = describe(step()->flavourList().button(2)).world;
    driver.tap(flavourButton(2));
    EXPECT_EQ(flavor_no, 2);
    ASSERT_FALSE(all("ToolFin_5.plist").empty());
    EXPECT_TRUE(near(one("ToolFin_5.plist").position, button, 0.05f));
    // Choosing a flavour switches the list off at once, while it is still on screen. That is what
    // keeps the second tap below from replacing flavour 2 with 1.
    EXPECT_FALSE(listEnabled());
    // A second flavour does nothing.
    driver.tap(flavourButton(1));
    EXPECT_EQ(flavor_no, 2);

    // Each sound starts a half-second slide: the list leaves from 1.0 to 1.5 s, and the bowl and
    // the milk panel come in from 2.0 to 2.5 s.
    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(describe(flavourList()).position, eng::Vec2(-820, 444)));
    until(t0, 2.5 + kTol);
    EXPECT_TRUE(near(one("common_main_bowl_bck.png").position, eng::Vec2(384, 262)));
    EXPECT_TRUE(near(one("com_panel_milk_2.png").position, eng::Vec2(650, 312)));
    const auto s = soundsFrom(from);
    // The whole list is compared, in order, so this also shows that the ignored second tap made no
    // sound of its own.
    EXPECT_EQ(s, (std::vector<std::string>{"ParticleSound2.mp3", "exit_sfx.mp3", "entry_sfx.mp3"}));
    EXPECT_NEAR(plays("exit_sfx.mp3", from)[0].time - t0, 1.0, kTol);
    EXPECT_NEAR(plays("entry_sfx.mp3", from)[0].time - t0, 2.0, kTol);
    // The flavour's own images.
    EXPECT_FALSE(all("com_fav_drop_2_1.png").empty());
    EXPECT_FALSE(all("com_fav_drop_2.png").empty());
    EXPECT_FALSE(all("com_panel_fav_2.png").empty());
    EXPECT_FALSE(all("com_fav_2_metre_1.png").empty());

    // The first hint: a tap hint on the milk's lid, 1 s after the bowl set
    // off, and the hand 0.5 s after that.
    until(t0, 3.5 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 3.5 + kTol);
    ASSERT_TRUE(hintShown());
    EXPECT_TRUE(near(hands()[0].position, eng::Vec2(680, 430), 0.05f));
}

// The stages take touches from their hint on, not from the moment their tools are on screen. The
// same lid tap is tried with the list up, while the bowl comes in and after the hint, so the last
// try proves that the place itself was right.
TEST_F(R1V1Test, NothingReactsBeforeTheFirstHint) {
    enter(1);
    openFlavourList();
    const std::size_t from = mark();
    driver.tap(lidTarget().worldCenter);
    driver.tap(flavourButton(1));
    driver.advance(1.0);
    driver.tap(lidTarget().worldCenter);  // the bowl is coming in; still nothing
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_FALSE(step()->stages().done(R1V1::kOpenMilk));
    waitForHint();
    driver.tap(lidTarget().worldCenter);
    // The count still starts at the mark set before the two early taps, so one sound in all means
    // that those gave none.
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(step()->stages().done(R1V1::kOpenMilk));
    EXPECT_TRUE(hands().empty());
}

// ---- the stages, one by one -----------------------------------------------------------------

struct StageCase {
    const char* name;
    // The index of the stage under test. The test relies on these indices following the order of
    // play, as it expects the current stage to become this value plus 1.
    int stage;
    // Times count from just before the stage is played. The entry "praise" is not a file name; the
    // praise sounds recorded elsewhere in these tests have names that begin with vac_snd_.
    std::vector<TimedSound> sounds;  // every sound until the next hint shows
    double nextHint;                 // when show_indication runs
    bool nextHintIsTap;
    eng::Vec2 nextHintFrom;  // tap point, or where the drag hint starts (layer space)
    double praiseAt;         // < 0: no particle and praise
};

class R1V1Stages : public R1V1Test, public ::testing::WithParamInterface<StageCase> {};

// Each row first plays through all the stages before its own, so a failure in an early stage also
// shows up in the rows after it. The ASSERT on the current stage tells that case from a fault in
// the row's own timing.
TEST_P(R1V1Stages, PlayAsThePartSays) {
    const StageCase& c = GetParam();
    enter(1);
    reachStage(c.stage);
    ASSERT_EQ(step()->stages().current(), c.stage);
    const std::size_t from = mark();
    const double t0 = driver.time();
    // The stage counts as done as soon as the tap or drop is made, while its animation has yet to
    // run. The next stage is current from then on, but takes touches only once its hint is there.
    // The blender's start, tested further down, is the exception.
    playStage(c.stage);
    EXPECT_TRUE(hands().empty());  // the hint goes at the tap or pick
    EXPECT_TRUE(step()->stages().done(c.stage));
    EXPECT_EQ(step()->stages().current(), c.stage + 1);

    // Several bursts may be alive at once, so each one is looked at and it is enough that one sits
    // at the bowl with z 0. The extra frame gives the burst time to be added.
    if (c.praiseAt >= 0) {
        until(t0, c.praiseAt + 1.0 / 60);
        bool atBowl = false;
        for (const NodeInfo& p : all("ToolFin_5.plist"))
            atBowl = atBowl || (near(p.position, eng::Vec2(384, 262)) && p.z == 0);
        EXPECT_TRUE(atBowl) << "no burst at the bowl";
    }
    // The next hint; a drag hint runs to the bowl.
    expectHint(t0, c.nextHint, c.nextHintIsTap, c.nextHintFrom, eng::Vec2(384, 262));

    // Every sound, at its time.
    expectSounds(from, t0, c.nextHint + 0.5, c.sounds, kTol);
}

// The last stage, starting the blender, has no row because no hint follows it. A drag hint starts
// at the next tool: OpenMilk's {650, 312} is also the place the milk slides back to in the
// slide-back table. The lambda turns each row's name into the test's suffix, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Mixing, R1V1Stages,
    ::testing::Values(
        StageCase{"OpenMilk", R1V1::kOpenMilk, {{0, "Tap Button.mp3"}}, 1.0, false, {650, 312}, -1},
        StageCase{"PourMilk",
                  R1V1::kPourMilk,
                  {{0, "Tap Button.mp3"}, {1.0, "milkpoursound.mp3"}, {5.0, "entry_sfx.mp3"},
                   {5.0, "ParticleSound2.mp3"}, {5.0, "praise"}},
                  6.0, true, {94, 321}, 5.0},
        StageCase{"OpenWhisk", R1V1::kOpenWhisk, {{0, "Tap Button.mp3"}, {0.5, "Story_open.mp3"}}, 1.5, false,
                  {113, 312}, -1},
        StageCase{"Whisk",
                  R1V1::kWhisk,
                  {{0, "Tap Button.mp3"}, {1.0, "whip_cream_drop.mp3"}, {3.5, "ParticleSound2.mp3"},
                   {3.5, "praise"}, {3.5, "entry_sfx.mp3"}, {4.0, "entry_sfx.mp3"}},
                  5.0, false, {636, 219}, 3.5},
        StageCase{"FirstEgg",
                  R1V1::kFirstEgg,
                  {{0, "Tap Button.mp3"}, {0.7, "EggSound.mp3"}, {2.4, "drop.mp3"}, {2.8, "ParticleSound2.mp3"},
                   {2.8, "praise"}},
                  3.1, false, {687, 250}, 2.8},
        StageCase{"SecondEgg",
                  R1V1::kSecondEgg,
                  {{0, "Tap Button.mp3"}, {0.7, "EggSound.mp3"}, {2.4, "drop.mp3"}, {2.8, "ParticleSound2.mp3"},
                   {2.8, "praise"}, {2.8, "entry_sfx.mp3"}},
                  4.3, false, {126, 299}, 2.8},
        StageCase{"Flavour",
                  R1V1::kFlavour,
                  {{0, "Tap Button.mp3"}, {1.0, "drop.mp3"}, {2.5, "drop.mp3"}, {3.0, "ParticleSound2.mp3"},
                   {3.0, "praise"}, {3.3, "exit_sfx.mp3"}, {4.0, "entry_sfx.mp3"}},
                  5.0, false, {663, 299}, 3.0},
        StageCase{"Salt",
                  R1V1::kSalt,
                  {{0, "Tap Button.mp3"}, {0.8, "SaltSound.mp3"}, {2.7, "ParticleSound2.mp3"}, {2.7, "praise"},
                   {2.9, "exit_sfx.mp3"}, {3.7, "entry_sfx.mp3"}},
                  4.7, false, {105, 248}, 2.7},
        StageCase{"Sugar",
                  R1V1::kSugar,
                  {{0, "Tap Button.mp3"}, {0.7, "PowderSound.mp3"}, {3.0, "ParticleSound2.mp3"}, {3.0, "praise"},
                   {4.0, "entry_sfx.mp3"}},
                  5.0, false, {104, 442}, 3.0},
        StageCase{"BlenderIn",
                  R1V1::kBlenderIn,
                  {{0, "Tap Button.mp3"}, {0.5, "drop.mp3"}, {0.5, "entry_sfx.mp3"}},
                  1.5, true, {418, 439}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The pour plays once without looping and is cut off by id, 3 s after it began: started at 1.0 s,
// stopped at 4.0 s. Stopping by id leaves other sounds running, so the id of the stop has to match
// that of the play.
TEST_F(R1V1Test, MilkPourSoundIsStoppedByItsOwnId) {
    enter(1);
    reachStage(R1V1::kPourMilk);
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V1::kPourMilk);
    until(t0, 4.0 + kTol);
    const auto pour = plays("milkpoursound.mp3", from);
    ASSERT_EQ(pour.size(), 1u);
    EXPECT_FALSE(pour[0].loop);
    // The recorder holds the stops of the whole run, earlier stages included, so the newest one is
    // taken. The check is made right after 4.0 s, before a later stop could take its place.
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().soundId, pour[0].soundId);
    EXPECT_NEAR(stops.back().time - t0, 4.0, kTol);
}

TEST_F(R1V1Test, PraiseIsHeardWithSoundOff) {
    enter(1);
    reachStage(R1V1::kPourMilk);
    // Sound is switched off after the earlier stages, just before the pour, so the events from the
    // mark on were all made with MUSIC at 0.
    MUSIC = 0;
    const std::size_t from = mark();
    playStage(R1V1::kPourMilk);
    driver.advance(5.0 + kTol);
    const auto& events = driver.recorder().events();
    // Sounds are still played when MUSIC is 0, but at volume 0, so they appear in the record and
    // their volume can be checked. The praise keeps volume 1. rfind with position 0 tests whether
    // the name starts with vac_snd_.
    for (std::size_t i = from; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.kind != EventKind::SoundPlay) continue;
        const bool praise = e.name.rfind("vac_snd_", 0) == 0;
        EXPECT_FLOAT_EQ(e.volume, praise ? 1.0f : 0.0f) << e.name;
    }
    // Shows that the run got as far as the burst at 5.0 s, where the praise is due too, so the
    // loop above had the sounds of that moment to look at.
    EXPECT_FALSE(plays("ParticleSound2.mp3", from).empty());
}

TEST_F(R1V1Test, TheLastStageShowsTheRaisedBowlFront) {
    enter(1);
    reachStage(R1V1::kPourMilk);
    // Off again after a pour...
    auto fronts = all("common_main_bowl_frnt.png");
    // Two nodes carry the same front image and differ in z: the raised one has z 10. At each check
    // below exactly one of them is visible, so code that shows one must hide the other.
    ASSERT_EQ(fronts.size(), 2u);
    for (const NodeInfo& f : fronts) EXPECT_EQ(f.visible, f.z != 10) << "z " << f.z;
    playStage(R1V1::kPourMilk);
    driver.advance(1.0 + kTol);
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z == 10);
    waitForHint();
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z != 10);
    // ...and on for the blender button's hint.
    for (int k = R1V1::kOpenWhisk; k < R1V1::kStartBlender; ++k) {
        // Each stage has to wait for its hint before it can be played. The loop ends after the
        // blender is put in, with the hint for its button showing, and that is the moment checked
        // below.
        playStage(k);
        waitForHint();
    }
    for (const NodeInfo& f : all("common_main_bowl_frnt.png")) EXPECT_EQ(f.visible, f.z == 10);
}

// ---- only the current stage reacts ----------------------------------------------------------

TEST_F(R1V1Test, OnlyTheCurrentEggCanBePicked) {
    // Both eggs are on screen at this stage. The second one must stay where it is, make no sound
    // and leave the hint for the first one up, or the eggs could be used out of order.
    enter(1);
    reachStage(R1V1::kFirstEgg);
    const std::size_t from = mark();
    driver.tap(one("com_egg_2.png").worldCenter);
    driver.advance(0.1);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_TRUE(hintShown());
    EXPECT_FALSE(step()->stages().picked(R1V1::kSecondEgg));
}

TEST_F(R1V1Test, BlenderButtonWorksOnlyInTheLastStageAndOnce) {
    enter(1);
    reachStage(R1V1::kBlenderIn);
    std::size_t from = mark();
    // The button is tapped one stage too early, while the blender itself still has to be dragged
    // in.
    driver.tap(blenderTarget().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    playStage(R1V1::kBlenderIn);
    waitForHint();
    from = mark();
    playStage(R1V1::kStartBlender);
    driver.advance(0.5);
    // A second tap half a second into the run. The count below stays at 1, so the run isn't
    // started twice and one looping sound is all there is to stop at its end.
    driver.tap(blenderTarget().worldCenter);
    driver.advance(0.5);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    ASSERT_EQ(plays("blender_snd.mp3", from).size(), 1u);
    EXPECT_TRUE(plays("blender_snd.mp3", from)[0].loop);
    // Unlike the other stages, this one is not done at the tap: a second into the run it is still
    // open.
    EXPECT_FALSE(step()->stages().done(R1V1::kStartBlender));
}

// ---- slide-back -------------------------------------------------------------------------------

struct SlideCase {
    const char* name;
    int stage;
    const char* held;   // the image of what the finger holds
    eng::Vec2 home;     // where it slides back to (layer space)
    bool toolItself;    // the tool is held itself (nothing hides)
    const char* tool;   // the tool's image once back ("" when it is the held node)
};

class R1V1SlideBack : public R1V1Test, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(R1V1SlideBack, AToolReleasedOffTheBowlSlidesBackAndTheHintReturns) {
    const SlideCase& c = GetParam();
    enter(1);
    reachStage(c.stage);
    const eng::Vec2 from = toolOf(c.stage);
    // 150 above the pick point is off the bowl for every tool in the table. The sound comes at the
    // pick, before any move, so it is heard even when the drop then fails.
    const eng::Vec2 off(from.x, from.y + 150);
    const std::size_t at = mark();
    driver.down(from);
    EXPECT_EQ(plays("Tap Button.mp3", at).size(), 1u);
    driver.move(off);
    driver.up(off);
    // The slide-back starts at the release, so its 0.5 s and the hint's return at 1.0 s count from
    // here.
    const double t0 = driver.time();
    EXPECT_FALSE(step()->stages().done(c.stage));

    // While it slides back another touch is ignored.
    driver.advance(0.2);
    // The touch lands on the tool's own place 0.2 s into the slide. If it were taken, the tool
    // would be picked up again with its move still running, and a second tap sound would be
    // recorded.
    driver.down(from);
    driver.up(from);
    EXPECT_EQ(plays("Tap Button.mp3", at).size(), 1u);

    until(t0, 0.5 + kTol);
    const NodeInfo held = one(c.held);
    EXPECT_TRUE(near(held.position, c.home, 0.05f)) << held.position.x << "," << held.position.y;
    // For most tools the finger drags a separate image, which slides home and hides while the
    // panel's image shows again. The blender is dragged itself, so there is nothing to swap.
    if (!c.toolItself) {
        EXPECT_FALSE(held.visible);
        if (*c.tool) {
            until(t0, 0.5 + 0.5 / 60 + kTol);
            EXPECT_TRUE(one(c.tool).visible);
        }
    }
    EXPECT_FALSE(step()->stages().picked(c.stage));
    // The hint comes back: touchEnable 0.5 s after the slide-back began,
    // then the hint's own 0.5 s.
    until(t0, 1.0 - kTol);
    EXPECT_FALSE(hintShown());
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(hintShown());
    // And the stage can be played again.
    playStage(c.stage);
    EXPECT_TRUE(step()->stages().done(c.stage));
}

// The stages that are dragged each have a row; opening the milk, opening the whisk and starting
// the blender are taps and have none. Both eggs use the same held image, com_egg_use_1.png, but
// return to different homes, so the home must follow the stage and not the image.
INSTANTIATE_TEST_SUITE_P(
    Tools, R1V1SlideBack,
    ::testing::Values(SlideCase{"Milk", R1V1::kPourMilk, "com_milk_anim_1.png", {650, 312}, false, "com_panel_milk_2.png"},
                      SlideCase{"Whisk", R1V1::kWhisk, "com_whip_use_1.png", {113, 312}, false, "com_panel_whip_4.png"},
                      SlideCase{"FirstEgg", R1V1::kFirstEgg, "com_egg_use_1.png", {636, 219}, false, "com_egg_1.png"},
                      SlideCase{"SecondEgg", R1V1::kSecondEgg, "com_egg_use_1.png", {687, 250}, false, "com_egg_2.png"},
                      SlideCase{"Flavour", R1V1::kFlavour, "com_fav_1_metre_1.png", {113, 329}, false, "com_panel_fav_1.png"},
                      SlideCase{"Salt", R1V1::kSalt, "com_salt_2.png", {663, 299}, false, "com_salt_1.png"},
                      SlideCase{"Sugar", R1V1::kSugar, "com_sugar_use_ani_1.png", {105, 248}, false, "com_sugar_panel_1.png"},
                      SlideCase{"Blender", R1V1::kBlenderIn, "com_blender_used_1.png", {104, 442}, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The panel swaps its image while the bottle is held, which is why the check looks for the image
// name rather than for visibility. Letting go without moving counts as a miss as well and starts
// the same 0.5 s slide.
TEST_F(R1V1Test, FlavourPanelShowsItsBottleAgainAfterASlideBack) {
    enter(1);
    reachStage(R1V1::kFlavour);
    const eng::Vec2 from = toolOf(R1V1::kFlavour);
    driver.down(from);
    EXPECT_FALSE(all("com_panel_fav_1_1.png").empty());  // the panel without its bottle
    EXPECT_TRUE(one("com_panel_fav_1_1.png").visible);
    driver.up(from);
    driver.advance(0.5 - kTol);
    EXPECT_FALSE(all("com_panel_fav_1_1.png").empty());
    // Two frames before the end of the slide the empty panel is still up; this step of 2 * kTol
    // crosses the end, and the swap back must have happened by two frames after it.
    driver.advance(2 * kTol);
    EXPECT_TRUE(all("com_panel_fav_1_1.png").empty());
    EXPECT_FALSE(all("com_panel_fav_1.png").empty());
}

// ---- the blender and the end of the step ---------------------------------------------------------

TEST_F(R1V1Test, BlenderRunsSixSecondsThenTheStepEndsOnRouteSix) {
    enter(1);
    // Flavour 3 is chosen here instead of the default, so the mixture's last frame,
    // com_fav_3_ani_in_bowl_10.png, proves that the chosen flavour reaches the blender's
    // animation.
    reachStage(R1V1::kStartBlender, 3);
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V1::kStartBlender);
    EXPECT_TRUE(hands().empty());
    const NodeInfo bar0 = one("com_prgrs_frnt.png");
    // percent is empty for nodes that aren't progress bars, so it is asserted before it is read.
    ASSERT_TRUE(bar0.percent.has_value());
    EXPECT_FLOAT_EQ(*bar0.percent, 0);
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, eng::Vec2(384, 750)));

    until(t0, 0.3 + kTol);
    ASSERT_EQ(plays("blender_snd.mp3", from).size(), 1u);
    const Event blender = plays("blender_snd.mp3", from)[0];
    EXPECT_TRUE(blender.loop);
    EXPECT_NEAR(blender.time - t0, 0.3, kTol);
    EXPECT_FALSE(one("com_milk_in_bowl_11.png").visible);  // the fillings give way to the mixture
    // The bar fills linearly over the 6 s.
    until(t0, 3.3);
    // The bar starts with the blender at 0.3 s, so at 3.3 s it has run 3 of its 6 s: 50 percent.
    // One frame is worth about 0.28 percent, well inside the tolerance of 1.
    EXPECT_NEAR(*one("com_prgrs_frnt.png").percent, 50, 1.0);
    until(t0, 6.3 + kTol);
    EXPECT_FLOAT_EQ(*one("com_prgrs_frnt.png").percent, 100);
    // The sound loops, so it would go on until stopped. The stop comes 0.2 s after the bar is full
    // and must carry the id of the play found above.
    until(t0, 6.5 + kTol);
    const auto stops = driver.recorder().ofKind(EventKind::SoundStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().soundId, blender.soundId);
    EXPECT_NEAR(stops.back().time - t0, 6.5, kTol);
    EXPECT_FALSE(all("com_fav_3_ani_in_bowl_10.png").empty());
    EXPECT_FALSE(all("com_blender_used.png").empty());
    until(t0, 6.9 + kTol);
    EXPECT_FLOAT_EQ(one("com_prgrs_star.png").scaleX, 1);
    until(t0, 7.5 + kTol);
    EXPECT_TRUE(near(one("com_prgrs_bck.png").position, eng::Vec2(1300, 750)));

    // The blender has left: the step is done.
    until(t0, 8.0 - kTol);
    EXPECT_EQ(LEVEL_NO, 1);
    until(t0, 8.0 + kTol);
    EXPECT_EQ(LEVEL_NO, 6);
    // The planned end rather than the measured one, which may lie up to two frames away. The cheer
    // at 1.0 s and the change of scene at 2.0 s are counted from it.
    const double done = t0 + 8.0;
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    // Nothing reacts any more.
    const std::size_t afterEnd = mark();
    driver.tap(blenderTarget().worldCenter);
    EXPECT_TRUE(soundsFrom(afterEnd).empty());

    until(done, 1.0 + kTol);
    bool cheered = false;
    // Either of two cheers may be played, so both names are accepted. The whole record is
    // searched, and the time check keeps praise from earlier stages from counting.
    for (const Event& e : driver.recorder().events())
        if (e.kind == EventKind::SoundPlay && (e.name == "vac_snd_12.mp3" || e.name == "vac_snd_4.mp3") &&
            std::abs(e.time - done - 1.0) <= kTol)
            cheered = true;
    EXPECT_TRUE(cheered);
    ASSERT_FALSE(all("FullScreenPar_3.plist").empty());
    const NodeInfo burst = one("FullScreenPar_3.plist");
    EXPECT_TRUE(near(burst.position, eng::Vec2(384, 512)));
    EXPECT_EQ(burst.z, 50);

    until(done, 2.0 - kTol);
    EXPECT_EQ(driver.sceneName(), "R1V1");
    until(done, 2.0 + kTol);
    EXPECT_EQ(driver.sceneName(), "R1V2");
    EXPECT_EQ(LEVEL, 1);
}

struct EndCase {
    const char* name;
    int route;
    // Written to SET_FOURTH_VIEW_PART before the scene is entered, so that it is in place at
    // set-up.
    int fourthViewPart;
    int next;
    const char* scene;
    int level;
};

class R1V1Ends : public R1V1Test, public ::testing::WithParamInterface<EndCase> {};

// The next LEVEL_NO has to come from the route the step was entered with: 1 leads to 6 and 2 leads
// to 7. The back key overwrites LEVEL_NO with 17 on the way, so a step that read the global at its
// end would pick the wrong route.
TEST_P(R1V1Ends, LeadToTheRouteRecordedAtSetUp) {
    const EndCase& c = GetParam();
    SET_FOURTH_VIEW_PART = c.fourthViewPart;
    enter(c.route);
    reachStage(R1V1::kStartBlender);
    // A back key answered with No before the end writes 17 meanwhile.
    driver.back();
    driver.advance(0.5);
    driver.tap(one("blur_no.png").worldCenter);
    driver.tick();
    // The value stays at 17 after No, which makes sure that the end of the step really starts from
    // the overwritten global.
    ASSERT_EQ(LEVEL_NO, 17);
    playStage(R1V1::kStartBlender);
    driver.advance(8.0 + kTol);
    EXPECT_EQ(LEVEL_NO, c.next);
    driver.advance(2.0);
    EXPECT_EQ(driver.sceneName(), c.scene);
    EXPECT_EQ(LEVEL, c.level);
}

// Park differs from Street in the fourth view part alone, 2 instead of 1, and expects the same
// ending: at this step that setting must not change the route.
INSTANTIATE_TEST_SUITE_P(Routes, R1V1Ends,
                         ::testing::Values(EndCase{"Street", 1, 1, 6, "R1V2", 1}, EndCase{"Beach", 2, 1, 7, "R2View2", 2},
                                           EndCase{"Park", 1, 2, 6, "R1V2", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(R1V1Test, BackKeyAnsweredNoAfterTheEndStillLeadsOn) {
    enter(1);
    reachStage(R1V1::kStartBlender);
    playStage(R1V1::kStartBlender);
    driver.advance(8.0 + kTol);
    ASSERT_EQ(LEVEL_NO, 6);
    // The popup opens 0.5 s into the 2 s wait before the scene change. The time it is up doesn't
    // count, so 1.5 s remain after No, although 2.5 s or more have passed on the driver's clock.
    // LEVEL_NO must be 6 again on arrival, not the 17 of the back key.
    driver.advance(0.5);
    driver.back();
    EXPECT_EQ(LEVEL_NO, 17);
    driver.advance(0.5);
    driver.tap(one("blur_no.png").worldCenter);
    driver.tick();
    ASSERT_EQ(driver.sceneName(), "R1V1");
    driver.advance(1.5);  // 2 s of the scene's own time since the end
    EXPECT_EQ(driver.sceneName(), "R1V2");
    EXPECT_EQ(LEVEL_NO, 6);
}

TEST_F(R1V1Test, ExitPopupYesDuringTheStepLeavesForTheLevelSelect) {
    enter(1);
    reachStage(R1V1::kOpenWhisk);
    driver.back();
    driver.advance(0.5);
    driver.tap(one("blur_yes.png").worldCenter);
    driver.advance(1.0);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
}

// The whole step is played with dragStage in place of playStage, on route 2, so a drop must not
// depend on how the finger got to the bowl.
TEST_F(R1V1Test, TheDragOfAFingerDropsAsAQuickOneDoes) {
    enter(2);
    startMixing(1);
    for (int k = 0; k < R1V1::kStageCount; ++k) {
        dragStage(k);
        EXPECT_TRUE(k == R1V1::kStartBlender || step()->stages().done(k)) << "stage " << k;
        if (k < R1V1::kStartBlender) waitForHint();
    }
    // 8 s for the blender run and 2 s until the scene changes, with 0.1 s to spare.
    driver.advance(10.1);
    EXPECT_EQ(driver.sceneName(), "R2View2");
}

// ---- what each drop does to the tool and the bowl ------------------------------------------

// A look at one node at a time after the drop: the node shows one of
// `images` (a frame animation may be running on it), and each of the given
// properties holds. NaN / -1 leave a property unchecked.
struct Probe {
    double at;                        // seconds after the drop (or the tap)
    std::vector<std::string> images;  // the node shows one of these
    eng::Vec2 pos{NAN, NAN};          // in its parent's space
    float rotation = NAN;
    int visible = -1;                 // 0 hidden, 1 shown
    float scale = NAN;                // uniform scale
    int opacity = -1;
    // -1000 means that any z will do. A real z is needed where several nodes show the same image,
    // as the two bowl fronts do.
    int z = -1000;                    // pick the node of this z among those that match
    float tolerance = 0.05f;
};

struct DropCase {
    const char* name;
    int stage;
    std::vector<Probe> probes;  // in time order
};

// googletest finds this by the argument's type, so it must stay in the namespace of DropCase.
// Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> frameNames(const char* pattern, int first, int last) {
    return step::names(pattern, first, last);
}

class R1V1Drops : public R1V1Test, public ::testing::WithParamInterface<DropCase> {
protected:
    // Searches the whole running scene, hidden nodes included, as several probes check that a node
    // is hidden. A node matches if it shows one of the probe's images and has its z, where one is
    // given.
    std::vector<NodeInfo> showing(const Probe& p) const {
        std::vector<NodeInfo> out;
        for (const NodeInfo& n : eng::host::allNodes(driver.runningScene()))
            if (std::find(p.images.begin(), p.images.end(), n.image) != p.images.end() && (p.z == -1000 || n.z == p.z))
                out.push_back(n);
        return out;
    }
};

TEST_P(R1V1Drops, MoveTheToolAndFillTheBowlAsThePartSays) {
    const DropCase& c = GetParam();
    enter(1);
    reachStage(c.stage);
    playStage(c.stage);
    // Read once the stage has been played, so the probes count from the drop or tap.
    const double t0 = driver.time();
    double last = 0;
    for (const Probe& p : c.probes) {
        // The clock can't go back. A probe earlier than the one before it would be checked at the
        // wrong moment, so the row fails instead.
        ASSERT_GE(p.at, last) << "probes out of time order";
        last = p.at;
        until(t0, p.at);
        const std::string what = p.images.front() + " at +" + std::to_string(p.at);
        const auto nodes = showing(p);
        // Exactly one match is required, since with two the checks could look at the wrong node.
        // If a new node shares an image, give the probe a z.
        ASSERT_EQ(nodes.size(), 1u) << what;
        const NodeInfo& n = nodes[0];
        // Testing x alone is enough, because placed() sets x and y together.
        if (!std::isnan(p.pos.x)) {
            EXPECT_TRUE(near(n.position, p.pos, p.tolerance)) << what << ": " << n.position.x << "," << n.position.y;
        }
        if (!std::isnan(p.rotation)) {
            EXPECT_NEAR(n.rotation, p.rotation, 0.05f) << what;
        }
        if (p.visible >= 0) {
            EXPECT_EQ(n.visible, p.visible == 1) << what;
        }
        if (!std::isnan(p.scale)) {
            EXPECT_NEAR(n.scaleX, p.scale, 1e-4) << what;
            EXPECT_NEAR(n.scaleY, p.scale, 1e-4) << what;
        }
        if (p.opacity >= 0) {
            EXPECT_EQ(n.opacity, p.opacity) << what;
        }
    }
}

Probe at(double t, std::vector<std::string> images) {
    Probe p;
    p.at = t;
    p.images = std::move(images);
    return p;
}
// Rotation and visibility are written as well, even when left at their defaults. So placed() has
// to be the inner call: around shown(p, true) it would set visible back to -1 and drop that check
// without a word.
Probe placed(Probe p, float x, float y, float rotation = NAN, int visible = -1) {
    p.pos = eng::Vec2(x, y);
    p.rotation = rotation;
    p.visible = visible;
    return p;
}
Probe shown(Probe p, bool v) {
    p.visible = v ? 1 : 0;
    return p;
}
Probe scaledTo(Probe p, float s) {
    p.scale = s;
    return p;
}
Probe faded(Probe p, int opacity) {
    p.opacity = opacity;
    return p;
}
Probe ofZ(Probe p, int z) {
    p.z = z;
    return p;
}
// For probes taken just as a tool arrives, such as the egg at 0.7 s and the salt at 0.8 s, where
// one frame more or less shifts the position. It widens the position check alone; rotation keeps
// its 0.05.
Probe loose(Probe p, float tolerance) {
    p.tolerance = tolerance;
    return p;
}

// Added to a step's end time so that its last frame has run, or taken off to look just before it,
// as at 2.4 s for the first egg, where the egg in the bowl must still have scale 0.
constexpr double kAfter = 2.0 / 60;  // just after a step has ended

// Where the frame shown can't be told in advance, a probe lists the whole range. Many tools leave
// by 500 units: the milk goes from 559 to 1059, the whisk from 234 to -266, the salt panel from
// 663 to 1163. The flavour's drop is caught halfway through its fall, 15 of 30 units, hence 450 -
// 110 - 15 = 325. If a duration changes in the step, the times here and in the table of sounds
// have to change together.
const std::vector<DropCase> kDrops = {
    {"PourMilk",
     R1V1::kPourMilk,
     {
         // Over the bowl, tilted, pouring for 3 s.
         placed(at(2.5, frameNames("com_milk_anim_%d.png", 1, 14)), 559, 475, -95, 1),
         shown(at(2.5, frameNames("com_milk_eff_%d.png", 1, 12)), true),
         // Milk in the bowl, run through its frames.
         scaledTo(at(3.3 + kAfter, {"com_milk_in_bowl_11.png"}), 1),
         shown(at(3.3 + kAfter, {"com_milk_eff_12.png"}), false),
         // Upright again, 500 to the right, hidden.
         placed(at(5.0 + kAfter, {"com_milk_anim_14.png"}), 1059, 475, 0, 0),
         placed(at(5.5 + kAfter, {"com_panel_whip_1.png"}), 113, 312),
     }},
    {"Whisk",
     R1V1::kWhisk,
     {
         placed(at(2.0, frameNames("com_whip_use_%d.png", 1, 6)), 234, 470, 80, 1),
         shown(at(2.0, frameNames("com_whip_use_in_%d.png", 1, 4)), true),
         scaledTo(at(2.2 + kAfter, {"com_whip_in_bowl_4.png"}), 1),
         shown(at(2.4 + kAfter, {"com_whip_use_in_4.png"}), false),
         placed(at(3.5 + kAfter, {"com_whip_use_6.png"}), -266, 470, 0, 0),
         placed(at(4.0 + kAfter, {"com_egg_1.png"}), 636, 219),
         placed(at(4.5 + kAfter, {"com_egg_2.png"}), 687, 250),
     }},
    {"FirstEgg",
     R1V1::kFirstEgg,
     {
         loose(placed(at(0.7, {"com_egg_use_2.png"}), 560, 450, NAN, 1), 1),
         scaledTo(at(2.4 - kAfter, {"com_egg_in_bowl_1.png"}), 0),
         placed(at(2.4 + kAfter, {"com_egg_use_5.png"}), 376, 400, NAN, 0),
         scaledTo(at(2.6 + kAfter, {"com_egg_in_bowl_1.png"}), 1),
         shown(at(2.8 - kAfter, {"com_egg_2_shall_1_1.png"}), false),
         placed(at(2.8 + kAfter, {"com_egg_2_shall_1_1.png"}), 604, 276, NAN, 1),
     }},
    {"SecondEgg",
     R1V1::kSecondEgg,
     {
         placed(at(2.4 + kAfter, {"com_egg_use_5.png"}), 376, 400, NAN, 0),
         scaledTo(at(2.6 + kAfter, {"com_egg_in_bowl_2.png"}), 1),
         placed(at(2.8 + kAfter, {"com_egg_1_shall_1_1.png"}), 576, 206, NAN, 1),
         placed(at(3.3 + kAfter, {"com_panel_fav_1.png"}), 126, 299),
     }},
    {"Flavour",
     R1V1::kFlavour,
     {
         // The first drop falls from 110 below the bottle, 30 in 0.5 s.
         placed(ofZ(at(0.75, {"com_fav_1_drop.png"}), 10), 334, 450 - 110 - 15),
         faded(at(1.5 + kAfter, {"com_fav_drop_1_1.png"}), 255),
         placed(at(2.25, frameNames("com_fav_1_metre_%d.png", 1, 5)), 288, 450),
         placed(ofZ(at(2.25, {"com_fav_1_drop.png"}), 10), 288, 450 - 110 - 15),
         faded(at(2.4, {"com_fav_drop_1.png"}), 0),
         faded(at(3.0 + kAfter, {"com_fav_drop_1.png"}), 255),
         placed(at(3.0 + kAfter, {"com_fav_1_metre_5.png"}), 113, 329, NAN, 0),
         placed(at(3.8 + kAfter, {"com_panel_fav_1.png"}), -374, 299),
         placed(at(3.8 + kAfter, {"com_egg_2_shall_1_1.png"}), 1104, 276),
         placed(at(3.8 + kAfter, {"com_egg_1_shall_1_1.png"}), 1076, 206),
         placed(at(4.5 + kAfter, {"com_salt_1.png"}), 663, 299),
     }},
    {"Salt",
     R1V1::kSalt,
     {
         loose(placed(at(0.8, {"com_salt_2.png"}), 519, 534, -150, 1), 1),
         placed(at(1.0, {"salt_par.plist"}), 103, 220, 150),
         faded(at(1.8 + kAfter, {"com_bowl_in_salt.png"}), 255),
         placed(at(2.7 + kAfter, {"com_salt_2.png"}), 663, 299, 0, 0),
         placed(at(3.4 + kAfter, {"com_salt_1.png"}), 1163, 299, NAN, 1),
         placed(at(4.2 + kAfter, {"com_sugar_panel_1.png"}), 105, 248),
     }},
    {"Sugar",
     R1V1::kSugar,
     {
         placed(at(1.5, frameNames("com_sugar_use_ani_%d.png", 1, 4)), 239, 453, 60, 1),
         shown(at(1.5, frameNames("com_sugar_eff_%d.png", 1, 3)), true),
         shown(at(1.7 + kAfter, {"com_sugar_eff_3.png"}), false),
         scaledTo(at(1.8 + kAfter, {"com_sugar_in_bowl_3.png"}), 1),
         placed(at(3.0 + kAfter, {"com_sugar_use_ani_4.png"}), -261, 453, 0, 1),
         placed(at(4.5 + kAfter, {"com_blender_used_1.png"}), 104, 442),
     }},
    {"BlenderIn",
     R1V1::kBlenderIn,
     {
         placed(at(0.5 + kAfter, {"com_blender_used_1.png"}), 399, 512),
         placed(ofZ(at(0.5 + kAfter, {"common_main_bowl_frnt.png"}), 10), 384, 262, NAN, 1),
         placed(at(1.0 + kAfter, {"com_prgrs_bck.png"}), 384, 750),
     }},
    {"StartBlender",
     R1V1::kStartBlender,
     {
         // Back at the bowl after three rounds of the path, then up and away.
         placed(at(6.6, {"com_blender_used.png"}), 383, 512),
         placed(at(8.0 + kAfter, {"com_blender_used.png"}), 883, 612),
     }},
};

// Opening the milk and opening the whisk have no row here; the other nine stages each have one,
// the blender's start included.
INSTANTIATE_TEST_SUITE_P(Stages, R1V1Drops, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
