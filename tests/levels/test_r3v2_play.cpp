// R3V2 played end to end through the driver, and its stages 5 to 15 as a
// player meets them: the flavour panels and droppers, stirring with its
// loop, the bowl taps, the pours into the overlapping trays; a tool
// released off target sliding home and re-armed by reset.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ProgressTimer.h"
#include "tests/levels/test_r3v2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R3V2Test;
using Engine = R3V2::Engine;

// Stage 0 makes playUntil play on until LEVEL_NO holds the next route and no hint, popup or list
// is waiting. R3V2 is still the running layer then, which is why its counters can be read before
// the scene change is awaited.
TEST_F(R3V2Test, PlaysThroughToTheDecorationStep) {
    enter();
    playUntil(0, {3, 1, 2}, 2);
    R3V2* s = step();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LEVEL_NO, 13);
    EXPECT_EQ(s->scoopsDone(), 3);
    EXPECT_EQ(RM_CUP_NO, 2);
    // The picks are stored from index 1 in the order they were tapped, not sorted: tapping 3, 1, 2
    // has to leave 3 at index 1, 1 at index 2 and 2 at index 3.
    EXPECT_EQ((std::vector<int>{SELECTED_FLAVOUR[1], SELECTED_FLAVOUR[2], SELECTED_FLAVOUR[3]}),
              (std::vector<int>{3, 1, 2}));
    const double t0 = driver.time();
    until(t0, 2.1);
    EXPECT_EQ(driver.sceneName(), "R3V3");
}

TEST_F(R3V2Test, TheStagesComeInTheirOrder) {
    enter();
    // Bowl 1 with its flavour list, bowls 2 and 3, the pours, the fridge,
    // the cup list and three scoops.
    const std::vector<int> order{1,  2,  3,  4,  5,  6,  7,  8,  9,  4,  10, 11, 8,  9,  4,  12, 11, 8,  9,  13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 28, 29, 28, 29};
    // Neighbouring entries differ, so each call has to play the stage before it to get on. Stages
    // 4, 8 and 9 come back once per bowl, and the pair 28, 29 once per scoop, three times each.
    for (int k : order) {
        playUntil(k);
        ASSERT_EQ(step()->stage(), k);
    }
    // The last 29 has only been reached, not played, so the third ball is still to be dropped here
    // before the route changes.
    playUntil(0);
    EXPECT_EQ(LEVEL_NO, 13);
}

// ---- stages 5 to 7 -----------------------------------------------------------------------------

TEST_F(R3V2Test, ThePanelsMoveUpOneByOneAndPanelOnesDropperGivesFourDrops) {
    enter();
    // With picks 1, 2, 3 the panel number and the flavour number agree, so the file names checked
    // below for panel 1 carry flavour 1.
    playUntil(R3V2::kPanel2Stage, {4 - 3, 6 - 4, 8 - 5});  // flavours 1, 2, 3
    R3V2* s = step();
    // Panel 3 first does nothing: panel 2's tap is armed.
    std::size_t from = mark();
    driver.tap(centre(s->flavourPanel(3)));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    driver.tap(centre(s->flavourPanel(2)));
    EXPECT_TRUE(near(s->flavourPanel(2)->getPosition(), design(280, 550)));
    // The panel's opacity doubles as its state: the test compares it with named constants rather
    // than with a visual value. Changing a panel's opacity for looks alone would therefore change
    // which input it takes.
    EXPECT_EQ(s->flavourPanel(2)->getOpacity(), R3V2::kPanelUp);
    EXPECT_EQ(s->stage(), R3V2::kPanel3Stage);
    driver.tap(centre(s->flavourPanel(3)));
    EXPECT_TRUE(near(s->flavourPanel(3)->getPosition(), design(580, 550)));
    // Panel 1 gets its dropper state once panels 2 and 3 are both up, so its dropper comes after
    // those two taps.
    EXPECT_EQ(s->flavourPanel(1)->getOpacity(), R3V2::kPanelDropper);
    EXPECT_EQ(s->stage(), R3V2::kDropperStage);
    waitForHint();

    // The dropper out of panel 1, onto the small bowl.
    from = mark();
    // The press lands on the panel, but the tool taken is the dropper: the panel switches to its
    // opened picture and the dropper to its filled one at the press, before any move.
    driver.down(centre(s->flavourPanel(1)));
    EXPECT_EQ(s->toolState(s->dropperTool()), Engine::kHeld);
    EXPECT_EQ(describe(s->flavourPanel(1)).currentImage, "com_panel_fav_1_1.png");
    EXPECT_EQ(describe(s->dropper(1)).currentImage, "com_fav_1_metre_1.png");
    driver.move(targetCentre());
    // Taken just before the release, so every time below counts from the drop on the bowl and not
    // from the press.
    const double t0 = driver.time();
    driver.up(targetCentre());
    EXPECT_EQ(s->toolState(s->dropperTool()), Engine::kDropped);
    const std::array<eng::Vec2, 4> points{{{242, 489}, {218, 488}, {186, 495}, {145, 498}}};
    // The marks do not appear in index order: the first drop, at points[0], brings up mark 4, the
    // second mark 1, then 3 and 2. Both arrays are read with the same n and must stay in step.
    const std::array<int, 4> marks{{4, 1, 3, 2}};
    for (int n = 0; n < 4; ++n) {
        // The drops start at 0.5, 2.0, 3.5 and 5.0 s. Each has its drop sprite on screen at the
        // start, gone 0.5 s later, and its mark fully opaque 1.0 s after the start, so one drop
        // ends before the next begins.
        const double drop = 0.5 + 1.5 * n;
        until(t0, drop + kSlack);
        EXPECT_TRUE(near(s->dropper(1)->getPosition(), design(points[n].x, points[n].y))) << n;
        EXPECT_EQ(s->dropCount(), n + 1);
        EXPECT_EQ(all("com_fav_1_drop.png").size(), 1u) << n;
        until(t0, drop + 0.5 + kSlack);
        EXPECT_TRUE(all("com_fav_1_drop.png").empty()) << n;
        // The recorder position was taken before the press, so the count runs on over the loop: 1,
        // 2, 3, 4.
        EXPECT_EQ(plays("drop.mp3", from).size(), static_cast<std::size_t>(n + 1));
        until(t0, drop + 1.0 + kSlack);
        EXPECT_EQ(s->dropMark(1, marks[n])->getOpacity(), 255) << n;
    }
    EXPECT_EQ(describe(s->dropper(1)).currentImage, "com_fav_metre.png");
    // It slides to (66, 310) in 0.5 s; reset 0.51 s after the slide began:
    // the dropper put away, the panel closed and leaving, the mixing
    // spoon in, then stage 8.
    until(t0, 6.51 + kSlack);
    EXPECT_EQ(s->toolState(s->dropperTool()), Engine::kDone);
    EXPECT_TRUE(near(s->dropper(1)->getPosition(), design(10000, 10000)));
    EXPECT_EQ(describe(s->flavourPanel(1)).currentImage, "com_panel_fav_1.png");
    EXPECT_TRUE(near(s->target()->getPosition(), design(184, 346)));
    // The last mark is done at 5.0 + 1.0 = 6.0 s, the reset follows at 6.0 + 0.51 = 6.51 s, and
    // the panel's exit and the spoon's entry take 0.5 s more, which gives 7.01 s.
    until(t0, 7.01 + kSlack);
    EXPECT_NEAR(s->flavourPanel(1)->getPositionX(), design(-200, 0).x, 0.01);
    EXPECT_TRUE(near(s->mixingSpoon()->getPosition(), design(237, 195)));
    EXPECT_EQ(s->stage(), R3V2::kStirStage);
}

// ---- stage 8 ----------------------------------------------------------------------------------------

TEST_F(R3V2Test, StirringCountsMovesInsideWithItsLoopAndChangesTheMixture) {
    enter();
    // Bowl 1 takes the first pick, flavour 5, hence the 5 in the mixture file names below; the
    // digit after it is the mixing state.
    playUntil(R3V2::kStirStage, {5, 2, 7});
    R3V2* s = step();
    std::size_t from = mark();
    driver.down(centre(s->mixingSpoon()));
    EXPECT_FLOAT_EQ(s->mixingSpoon()->getRotation(), -60);
    // Outside the bowl: nothing counts, nothing plays.
    driver.move(world(design(600, 700)));
    EXPECT_EQ(s->rubCount(), 0);
    EXPECT_TRUE(plays("sauceapply.mp3", from).empty());
    // The finger stays down from the press on, as stirMoves only moves it. The counts run 19, 20,
    // 50, 99, 100, stopping one short of the first and last thresholds so that a change of one
    // move in either is noticed.
    stirMoves(19);
    EXPECT_EQ(s->rubCount(), 19);
    const auto loops = plays("sauceapply.mp3", from);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].loop);
    EXPECT_EQ(s->stirSoundId(), loops[0].soundId);
    EXPECT_TRUE(s->rimCopy()->isVisible());
    // While the loop sounds, the front sprite's opacity holds the flag for it; 255 means that no
    // loop is running. It has to go back to 255 on every way out: leaving the bowl, finishing, or
    // letting go.
    EXPECT_EQ(s->front()->getOpacity(), R3V2::kStirSoundFlag);
    // Out and back: the count stays, the loop stops by its id and starts again.
    driver.move(world(design(600, 700)));
    EXPECT_EQ(stops(from), std::vector<int>{loops[0].soundId});
    EXPECT_EQ(s->front()->getOpacity(), 255);
    EXPECT_FALSE(s->rimCopy()->isVisible());
    EXPECT_EQ(s->rubCount(), 19);
    stirMoves(1);
    EXPECT_EQ(s->rubCount(), 20);
    EXPECT_EQ(plays("sauceapply.mp3", from).size(), 2u);
    EXPECT_EQ(describe(s->smallBowlMixture(1)).currentImage, "v3_flav_mixing5_1.png");
    // The drop marks begin to fade at the twentieth move and need 1.0 s. The finger rests
    // meanwhile, and resting adds nothing to the count: the sums below still come to exactly 100.
    driver.advance(1.0 + kSlack);
    for (int m = 1; m <= 4; ++m) EXPECT_EQ(s->dropMark(1, m)->getOpacity(), 0) << m;
    stirMoves(30);
    EXPECT_EQ(describe(s->smallBowlMixture(1)).currentImage, "v3_flav_mixing5_2.png");
    // The id is kept now because the step sets its own to -1 when the stir finishes, and the stop
    // has to be matched to this second loop.
    const int second = s->stirSoundId();
    stirMoves(49);
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kHeld);
    from = mark();
    stirMoves(1);
    // The clock starts at the hundredth move, not at a release: the spoon leaves the finger by
    // itself and goes home while the finger is still down.
    const double t0 = driver.time();
    EXPECT_EQ(s->rubCount(), 100);
    EXPECT_EQ(describe(s->smallBowlMixture(1)).currentImage, "v3_flav_mixing5_4.png");
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kDropped);
    EXPECT_EQ(stops(from), std::vector<int>{second});
    EXPECT_EQ(s->stirSoundId(), -1);
    EXPECT_EQ(s->front()->getOpacity(), 255);
    EXPECT_FALSE(s->rimCopy()->isVisible());
    EXPECT_FLOAT_EQ(s->mixingSpoon()->getRotation(), 0);
    // Further moves do nothing.
    stirMoves(3);
    EXPECT_EQ(s->rubCount(), 100);
    driver.up(world(design(300, 300)));
    until(t0, 0.5);
    EXPECT_TRUE(near(s->mixingSpoon()->getPosition(), design(237, 195)));
    until(t0, 0.51 + kSlack);
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kDone);
    bool atBowl = false;
    // Other bursts of the same effect may be alive at this moment, so one of them lying at the
    // bowl is enough.
    for (const NodeInfo& p : particles()) atBowl = atBowl || near(p.position, s->smallBowl(1)->getPosition());
    EXPECT_TRUE(atBowl);
    until(t0, 1.01 + kSlack);
    EXPECT_TRUE(near(s->mixingSpoon()->getPosition(), design(-237, 195)));
    EXPECT_EQ(s->stage(), R3V2::kBowlTapStage);
    EXPECT_EQ(s->bowlArmed(1), R3V2::kBowlArmed);
}

// Letting go outside the bowl ends the hold but not the progress: the 30 moves made so far stay
// counted, so the stage needs 70 more and not a fresh 100.
TEST_F(R3V2Test, AStirReleasedMidwaySlidesHomeKeepsItsCountAndStopsItsLoop) {
    enter();
    playUntil(R3V2::kStirStage);
    R3V2* s = step();
    const std::size_t from = mark();
    // The finger is left down so that the test itself can release it at a point off the target;
    // stir would otherwise lift it inside the bowl.
    stir(30, false);
    ASSERT_EQ(s->rubCount(), 30);
    const int id = s->stirSoundId();
    const double t0 = driver.time();
    driver.up(world(design(500, 700)));
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kReleased);
    EXPECT_EQ(stops(from), std::vector<int>{id});
    EXPECT_FLOAT_EQ(s->mixingSpoon()->getRotation(), 0);
    EXPECT_FALSE(s->rimCopy()->isVisible());
    EXPECT_EQ(s->front()->getOpacity(), 255);
    until(t0, 0.5);
    EXPECT_TRUE(near(s->mixingSpoon()->getPosition(), design(237, 195)));
    until(t0, 0.51 + kSlack);
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kIdle);
    waitForHint(0.2);
    // 70 more moves finish it.
    stir(70);
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kDropped);
}

// ---- stage 9 and the next bowl ------------------------------------------------------------------------

TEST_F(R3V2Test, ASmallBowlTakesItsTapOnlyOnceArmedAndTheNextBowlFollows) {
    enter();
    playUntil(R3V2::kStirStage);
    R3V2* s = step();
    std::size_t from = mark();
    driver.tap(centre(s->smallBowl(1)));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(s->bowlArmed(1), 0);
    playUntil(R3V2::kBowlTapStage);
    from = mark();
    driver.tap(centre(s->smallBowl(1)));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(s->bowlArmed(1), R3V2::kBowlTapped);
    // The tap swaps two nodes: the small bowl is parked far outside the view, at an unscaled
    // position, and the tray bowl of the same number stands in its place on the tray row.
    EXPECT_TRUE(near(s->smallBowl(1)->getPosition(), eng::Vec2(100000, 100000)));
    EXPECT_TRUE(near(s->trayBowl(1)->getPosition(), design(135, 510)));
    // set_flavour: bowl 2, the spoon again.
    EXPECT_EQ(s->currentBowl(), 2);
    // The spoon, the stirring tool and the counters are shared by the three bowls, so they must
    // start from zero and idle for each. A count of 100 or 4 left over from bowl 1 would carry
    // into bowl 2.
    EXPECT_EQ(s->spoonLoaded(), 0);
    EXPECT_EQ(s->rubCount(), 0);
    EXPECT_EQ(s->dropCount(), 0);
    EXPECT_EQ(s->toolState(s->spoonTool()), Engine::kIdle);
    EXPECT_EQ(s->toolState(s->mixingSpoonTool()), Engine::kIdle);
    EXPECT_TRUE(near(s->target()->getPosition(), design(560, 434)));
    EXPECT_TRUE(near(s->spoonScoop()->getPosition(), eng::Vec2(104, 33)));
    const double t0 = driver.time();
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->smallBowl(2)->getPosition(), design(186, 307)));
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(638, 560)));
    EXPECT_EQ(s->stage(), R3V2::kSpoonStage);
}

// Panels 2 and 3 wait at 253 after stages 5 and 6; the spoonful of bowl 2
// (3) arms panel 2 (3) for its tap down, so that stage 10 (12) is reached.
struct PanelDownCase {
    // Also the number of the panel that belongs to the bowl.
    int bowl;
    int stage;
};
class R3V2PanelDown : public R3V2Test, public ::testing::WithParamInterface<PanelDownCase> {};

TEST_P(R3V2PanelDown, TheSpoonfulArmsThePanelAndItsTapBringsItDown) {
    const PanelDownCase& c = GetParam();
    enter();
    playUntil(c.stage);
    R3V2* s = step();
    ASSERT_EQ(s->currentBowl(), c.bowl);
    eng::Sprite* panel = s->flavourPanel(c.bowl);
    EXPECT_EQ(panel->getOpacity(), R3V2::kPanelTapDown);
    // The hint hand needs a moment to arrive; here it points at the panel itself and not at the
    // target node.
    driver.advance(0.3);
    EXPECT_TRUE(near(hand().position, panel->getPosition()));
    driver.tap(centre(panel));
    // The tap sets the dropper state at once, though the panel still has 0.5 s to travel. The
    // state alone therefore does not mean that the dropper can be taken, which the second tap
    // below checks by its silence.
    EXPECT_EQ(panel->getOpacity(), R3V2::kPanelDropper);
    EXPECT_EQ(s->toolState(s->dropperTool()), Engine::kIdle);
    // While it moves down, its dropper cannot be taken.
    driver.tick();
    const std::size_t from = mark();
    driver.tap(centre(panel));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(s->stage(), c.stage);
    driver.advance(0.5);
    EXPECT_TRUE(near(panel->getPosition(), design(75, 257)));
    EXPECT_EQ(s->stage(), R3V2::kNextDropperStage);
    playUntil(R3V2::kStirStage);
    EXPECT_EQ(s->dropCount(), 4);
    EXPECT_EQ(s->dropMark(c.bowl, 4)->getOpacity(), 255);
}

// Bowl 1 has no case, since its panel never goes up: it already holds its dropper state when
// panels 2 and 3 have moved.
INSTANTIATE_TEST_SUITE_P(Bowls, R3V2PanelDown,
                         ::testing::Values(PanelDownCase{2, R3V2::kPanel2BackStage},
                                           PanelDownCase{3, R3V2::kPanel3BackStage}));

// ---- stages 13 to 15 ------------------------------------------------------------------------------------

TEST_F(R3V2Test, TheTrayBowlsPourOneByOneIntoTheOverlappingTrays) {
    enter();
    playUntil(R3V2::kPour1Stage, {6, 7, 8});
    R3V2* s = step();
    EXPECT_TRUE(near(s->tray(1)->getPosition(), design(127, 238)));
    EXPECT_NEAR(s->machine()->getPositionX(), design(1200, 0).x, 0.01);
    EXPECT_EQ(s->trayBowl(1)->getOpacity(), R3V2::kTrayBowlArmed);
    // Bowls 2 and 3 are not armed yet.
    std::size_t from = mark();
    driver.tap(centre(s->trayBowl(2)));
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());

    for (int k = 1; k <= 3; ++k) {
        if (k > 1) playUntil(R3V2::kPour1Stage + k - 1);
        ASSERT_EQ(s->stage(), R3V2::kPour1Stage + k - 1);
        from = mark();
        driver.down(centre(s->trayBowl(k)));
        EXPECT_EQ(s->trayBowlIndex(), k);
        // All three bowls are dropped at tray 1, since the trays overlap; which tray gets filled
        // follows from the bowl's number and not from the drop point.
        driver.move(world(s->tray(1)->getPosition()));
        const double t0 = driver.time();
        driver.up(world(s->tray(1)->getPosition()));
        EXPECT_EQ(s->toolState(s->trayBowlTool()), Engine::kDropped);
        EXPECT_EQ(s->trayBowl(k)->getOpacity(), R3V2::kTrayBowlWaiting);
        const std::array<eng::Vec2, 3> pourAt{{{247, 322}, {247, 375}, {247, 413}}};
        until(t0, 1.0 + kSlack);
        EXPECT_TRUE(near(s->trayBowl(k)->getPosition(), design(pourAt[k - 1].x, pourAt[k - 1].y)));
        EXPECT_FLOAT_EQ(s->trayBowl(k)->getRotation(), -55);
        EXPECT_EQ(plays("PowderSound.mp3", from).size(), 1u);
        until(t0, 1.0 + 0.8 + kSlack);
        EXPECT_FALSE(s->trayBowlInner(k)->isVisible());
        // The picks are 6, 7, 8, so tray k shows flavour 5 + k: the third pour ends on
        // v3_tray_anim8_4.png.
        EXPECT_EQ(describe(s->tray(k)).currentImage, step::name("v3_tray_anim%d_4.png", 5 + k));
        until(t0, 2.2 + 0.5);
        // The bowls stand 260 apart, at x 135, 395 and 655, and each returns to its own place
        // before the reset at 2.71 s counts the pour.
        EXPECT_TRUE(near(s->trayBowl(k)->getPosition(), design(135 + 260 * (k - 1), 510)));
        until(t0, 2.2 + 0.51 + kSlack);
        EXPECT_EQ(s->pourCount(), k);
        // One tool serves the three bowls in turn: it goes idle after pours 1 and 2 to be used
        // again, and is done only after the third.
        EXPECT_EQ(s->toolState(s->trayBowlTool()), k < 3 ? Engine::kIdle : Engine::kDone);
    }
    // After the third: the bowls leave one by one, then popup 2.
    const double t1 = driver.time();
    until(t1, 0.5 + 0.5);
    EXPECT_NEAR(s->trayBowl(1)->getPositionX(), design(-200, 0).x, 0.01);
    until(t1, 1.6);
    EXPECT_NEAR(s->trayBowl(2)->getPositionX(), design(-200, 0).x, 0.01);
    until(t1, 2.0 + kSlack);
    EXPECT_NEAR(s->trayBowl(3)->getPositionX(), design(-200, 0).x, 0.01);
    EXPECT_EQ(s->popupType(), R3V2::kPopupFridge);
    EXPECT_EQ(describe(s->popup()).currentImage, "common_popup2.png");
}

// ---- slide home ---------------------------------------------------------------------------------------

// A tool released off target slides home in 0.5 s; reset 0.51 s after the
// release makes it idle again and shows its stage's hint.
struct SlideHomeCase {
    const char* what;
    int stage;
    // The node pressed and the node that follows the finger can differ: the dropper and the scoop
    // come out of their panels, and a tray stays put while its copy is dragged. These are
    // functions of the step because the scene exists only once the test has entered it.
    std::function<eng::Node*(R3V2*)> touched;
    std::function<eng::Node*(R3V2*)> dragged;
    std::function<Engine::ToolId(R3V2*)> tool;
    std::function<eng::Vec2(R3V2*)> home;  // the dragged node's position once home
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of SlideHomeCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const SlideHomeCase& c, std::ostream* os) { *os << c.what; }
class R3V2SlideHome : public R3V2Test, public ::testing::WithParamInterface<SlideHomeCase> {};

TEST_P(R3V2SlideHome, ReArmsTheSameStage) {
    const SlideHomeCase& c = GetParam();
    enter();
    playUntil(c.stage);
    R3V2* s = step();
    driver.down(centre(c.touched(s)));
    ASSERT_EQ(s->toolState(c.tool(s)), Engine::kHeld);
    const eng::Vec2 away = world(design(700, 950));
    driver.move(away);
    const double t0 = driver.time();
    driver.up(away);
    EXPECT_EQ(s->toolState(c.tool(s)), Engine::kReleased);
    EXPECT_FALSE(hintShown());
    // No slack here on purpose: the position has to be read before the reset at 0.51 s, which
    // moves the dropper away from (66, 310) to its parking place.
    until(t0, 0.5);
    EXPECT_TRUE(near(c.dragged(s)->getPosition(), c.home(s))) << c.dragged(s)->getPosition().x << ", "
                                                              << c.dragged(s)->getPosition().y;
    until(t0, 0.51 + kSlack);
    EXPECT_EQ(s->toolState(c.tool(s)), Engine::kIdle);
    EXPECT_EQ(s->stage(), c.stage);
    waitForHint(0.2);
    // And the stage is played from there.
    const int loaded = s->scoopLoaded();
    // A single playStage, not playUntil, shows that one ordinary move is enough after the reset.
    playStage(c.stage);
    EXPECT_NE(s->toolState(c.tool(s)), Engine::kIdle);
    (void)loaded;
}

// The two scoop cases drag the same node with different tools, one for scraping and one for the
// loaded scoop. The plate's home is in plain layer units, the others are scaled or read from the
// scene. Cases are named by index because test names allow no spaces, which some labels contain.
INSTANTIATE_TEST_SUITE_P(
    Tools, R3V2SlideHome,
    ::testing::Values(
        SlideHomeCase{"dropper", R3V2::kDropperStage, [](R3V2* s) -> eng::Node* { return s->flavourPanel(1); },
                      [](R3V2* s) -> eng::Node* { return s->dropper(1); }, [](R3V2* s) { return s->dropperTool(); },
                      [](R3V2*) { return step::scaled(66, 310); }},
        SlideHomeCase{"mixing spoon", R3V2::kStirStage, [](R3V2* s) -> eng::Node* { return s->mixingSpoon(); },
                      [](R3V2* s) -> eng::Node* { return s->mixingSpoon(); },
                      [](R3V2* s) { return s->mixingSpoonTool(); }, [](R3V2*) { return step::scaled(237, 195); }},
        SlideHomeCase{"tray bowl", R3V2::kPour2Stage, [](R3V2* s) -> eng::Node* { return s->trayBowl(2); },
                      [](R3V2* s) -> eng::Node* { return s->trayBowl(2); },
                      [](R3V2* s) { return s->trayBowlTool(); }, [](R3V2*) { return step::scaled(395, 510); }},
        SlideHomeCase{"tray", R3V2::kTray2Stage, [](R3V2* s) -> eng::Node* { return s->tray(2); },
                      [](R3V2* s) -> eng::Node* { return s->trayCopy(2); }, [](R3V2* s) { return s->trayTool(); },
                      [](R3V2* s) { return s->tray(2)->getPosition(); }},
        SlideHomeCase{"plate", R3V2::kPlate1Stage, [](R3V2* s) -> eng::Node* { return s->plate(1); },
                      [](R3V2* s) -> eng::Node* { return s->plate(1); }, [](R3V2* s) { return s->plateTool(); },
                      [](R3V2*) { return eng::Vec2(308, 199); }},
        SlideHomeCase{"scoop", R3V2::kScrapeStage, [](R3V2* s) -> eng::Node* { return s->scoopPanel(); },
                      [](R3V2* s) -> eng::Node* { return s->scoop(); }, [](R3V2* s) { return s->scoopTool(); },
                      [](R3V2*) { return step::scaled(682, 264); }},
        SlideHomeCase{"loaded scoop", R3V2::kBallStage, [](R3V2* s) -> eng::Node* { return s->scoop(); },
                      [](R3V2* s) -> eng::Node* { return s->scoop(); }, [](R3V2* s) { return s->loadedScoopTool(); },
                      [](R3V2*) { return step::scaled(296, 282); }}),
    [](const ::testing::TestParamInfo<SlideHomeCase>& info) { return "Tool" + std::to_string(info.index); });

// Unlike the other tools, the dropper does not stay where it slid to: the reset hides it and
// closes the panel, so the next try begins with a press on the panel again.
TEST_F(R3V2Test, AReleasedDropperIsPutAwayAndItsPanelClosedAtTheReset) {
    enter();
    playUntil(R3V2::kDropperStage);
    R3V2* s = step();
    driver.down(centre(s->flavourPanel(1)));
    driver.up(world(design(700, 950)));
    driver.advance(0.51 + kSlack);
    EXPECT_TRUE(near(s->dropper(1)->getPosition(), design(10000, 10000)));
    EXPECT_EQ(describe(s->flavourPanel(1)).currentImage, "com_panel_fav_1.png");
    waitForHint(0.2);
    driver.advance(0.8);
    EXPECT_TRUE(near(hand().position, s->target()->getPosition(), 0.5f));
}

}  // namespace
