// R3V2's set-up and its first four stages played through the driver: the
// main bowl into the machine, the switch on and off with the churn, and the
// two-phase spoonful into small bowl 1 that opens the information popup.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ProgressTimer.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r3v2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R3V2Test;

// ---- set-up -------------------------------------------------------------------------------

TEST_F(R3V2Test, SetUpShowsTheBannerHidesTheRectangleAndLeavesTheLevelRecordAlone) {
    // Given a known value before enter() runs, so the later check that it is still 3 shows that
    // set-up did not write over it.
    WHICHLEVEL_NO = 3;
    enter();
    ASSERT_NE(step(), nullptr);
    const std::vector<std::string> calls = javaFrom();
    // The size is asserted, not merely expected, because calls[0] and calls[1] are read next and a
    // shorter list would be indexed out of range.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "bannerAdTop");
    EXPECT_EQ(calls[1], "rectangleBannerHide");
    EXPECT_EQ(WHICHLEVEL_NO, 3);
    EXPECT_EQ(LEVEL, 3);
    EXPECT_FLOAT_EQ(step()->getScaleY(), 0.85f);
    EXPECT_FLOAT_EQ(one("v3_bg.png").scaleY, 1.3f);
    const NodeInfo table = one("v3_front_table.png");
    EXPECT_FLOAT_EQ(table.scaleY, 1.18f);
    EXPECT_TRUE(near(table.position, design(384, 200)));
}

// Where set-up puts the nodes of every later stage (design units, or the
// parent's own units for children).
struct NodeCase {
    // Printed by PrintTo() when a row fails. It takes no part in the test's name, which is built
    // from the row's index.
    const char* what;
    // Finds the node from the step at run time. The rows are built before a fixture has entered
    // the level, so they cannot hold the node pointers themselves.
    std::function<eng::Node*(R3V2*)> node;
    eng::Vec2 position;
    bool child;  // unscaled, in its parent
    int z;
    int opacity;
    bool visible;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// NodeCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.what; }
class R3V2SetUpNodes : public R3V2Test, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(R3V2SetUpNodes, StandWhereTheyWait) {
    const NodeCase& c = GetParam();
    enter();
    eng::Node* n = c.node(step());
    ASSERT_NE(n, nullptr);
    // A child's position is compared as written, while the others go through design() first. The
    // popup's {384, 550} is converted, for example, but its close button's {305, 85} is not.
    const eng::Vec2 p = c.child ? c.position : design(c.position.x, c.position.y);
    // The actual position is streamed out because near() yields just true or false, which would
    // not tell how far off the node is.
    EXPECT_TRUE(near(n->getPosition(), p)) << n->getPosition().x << ", " << n->getPosition().y;
    EXPECT_EQ(n->getLocalZOrder(), c.z);
    // Opacity and visibility are checked separately because nodes wait in different ways. The drop
    // mark is visible at opacity 0, while the rim copy has opacity 255 but is not visible.
    EXPECT_EQ(n->getOpacity(), c.opacity);
    EXPECT_EQ(n->isVisible(), c.visible);
}

// Tests are named by row index, from Node0 for the popup to Node29 for the gauge, as the
// descriptions contain spaces, which gtest names may not. Inserting a row in the middle renumbers
// those after it, so add new rows at the end if a test filter depends on the names.
INSTANTIATE_TEST_SUITE_P(
    Nodes, R3V2SetUpNodes,
    ::testing::Values(
        NodeCase{"popup", [](R3V2* s) -> eng::Node* { return s->popup(); }, {384, 550}, false, 10, 255, true},
        NodeCase{"popup close", [](R3V2* s) -> eng::Node* { return s->popupClose(); }, {305, 85}, true, 0, 255, true},
        NodeCase{"main bowl", [](R3V2* s) -> eng::Node* { return s->mainBowl(); }, {-198, 262}, false, 0, 255, true},
        NodeCase{"main bowl mixture", [](R3V2* s) -> eng::Node* { return s->mainBowlMixture(); }, {267, 164}, true, 0,
                 255, true},
        NodeCase{"machine", [](R3V2* s) -> eng::Node* { return s->machine(); }, {1200, 307}, false, 2, 255, true},
        NodeCase{"machine mixture", [](R3V2* s) -> eng::Node* { return s->machineMixture(); }, {166, 212}, true, 0, 255,
                 true},
        NodeCase{"small bowl 2", [](R3V2* s) -> eng::Node* { return s->smallBowl(2); }, {-200, 307}, false, 0, 255, true},
        NodeCase{"small bowl 3 scoop", [](R3V2* s) -> eng::Node* { return s->smallBowlScoop(3); }, {150, 247}, true, 10,
                 255, false},
        NodeCase{"drop mark 1 of bowl 1", [](R3V2* s) -> eng::Node* { return s->dropMark(1, 1); }, {132, 97}, true, 0, 0,
                 true},
        NodeCase{"rim copy", [](R3V2* s) -> eng::Node* { return s->rimCopy(); }, {186, 307}, false, 15, 255, false},
        NodeCase{"tray bowl 3", [](R3V2* s) -> eng::Node* { return s->trayBowl(3); }, {-200, 307}, false, 0, 254, true},
        NodeCase{"tray bowl 1 inner", [](R3V2* s) -> eng::Node* { return s->trayBowlInner(1); }, {50, 72}, true, 10, 255,
                 true},
        NodeCase{"spoon", [](R3V2* s) -> eng::Node* { return s->spoon(); }, {1100, 560}, false, 2, 255, true},
        NodeCase{"spoon scoop", [](R3V2* s) -> eng::Node* { return s->spoonScoop(); }, {104, 33}, true, 0, 255, false},
        NodeCase{"mixing spoon", [](R3V2* s) -> eng::Node* { return s->mixingSpoon(); }, {-237, 195}, false, 0, 255,
                 true},
        NodeCase{"flavour panel 2", [](R3V2* s) -> eng::Node* { return s->flavourPanel(2); }, {168, 257}, false, 0, 250,
                 true},
        NodeCase{"dropper 3", [](R3V2* s) -> eng::Node* { return s->dropper(3); }, {-200, 307}, false, 0, 255, true},
        NodeCase{"tray 1", [](R3V2* s) -> eng::Node* { return s->tray(1); }, {-127, 238}, false, 0, 255, true},
        NodeCase{"tray 3", [](R3V2* s) -> eng::Node* { return s->tray(3); }, {-127, 309}, false, 0, 255, true},
        NodeCase{"tray 2 scratch", [](R3V2* s) -> eng::Node* { return s->trayScratch(2); }, {127, 99}, true, 10, 0, true},
        NodeCase{"tray copy 1", [](R3V2* s) -> eng::Node* { return s->trayCopy(1); }, {-200, 307}, false, 11, 255, false},
        NodeCase{"fridge", [](R3V2* s) -> eng::Node* { return s->fridge(); }, {1200, 391}, false, 0, 255, true},
        NodeCase{"fridge switch", [](R3V2* s) -> eng::Node* { return s->fridgeSwitch(); }, {219, 353}, true, 0, 255,
                 true},
        NodeCase{"timer dial", [](R3V2* s) -> eng::Node* { return s->timerDial(); }, {230, 145}, true, 0, 255, true},
        NodeCase{"plate 2", [](R3V2* s) -> eng::Node* { return s->plate(2); }, {304, 304}, true, 10, 255, false},
        NodeCase{"target", [](R3V2* s) -> eng::Node* { return s->target(); }, {550, 488}, false, -100, 255, true},
        NodeCase{"cup root", [](R3V2* s) -> eng::Node* { return s->cupRoot(); }, {10000000, 10000000}, true, 0, 255,
                 true},
        NodeCase{"scoop panel", [](R3V2* s) -> eng::Node* { return s->scoopPanel(); }, {1100, 208}, false, 0, 255, true},
        NodeCase{"scoop", [](R3V2* s) -> eng::Node* { return s->scoop(); }, {1100, 208}, false, 11, 255, true},
        NodeCase{"gauge", [](R3V2* s) -> eng::Node* { return s->gauge().back; }, {1300, 750}, false, 0, 255, true}),
    [](const ::testing::TestParamInfo<NodeCase>& info) { return "Node" + std::to_string(info.index); });

TEST_F(R3V2Test, SetUpScalesAndAnchorsItsTools) {
    enter();
    R3V2* s = step();
    // These nodes count as visible at full opacity in the table of waiting positions, so their
    // zero scale is what keeps them from being seen until a later stage grows them.
    EXPECT_FLOAT_EQ(s->popup()->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->popupClose()->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->machineMixture()->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->smallBowlMixture(1)->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->spoon()->getRotation(), -60);
    EXPECT_FLOAT_EQ(s->smallBowlScoop(1)->getRotation(), -60);
    EXPECT_TRUE(near(s->spoon()->getAnchorPoint(), eng::Vec2(0.8f, 0.5f)));
    EXPECT_TRUE(near(s->mixingSpoon()->getAnchorPoint(), eng::Vec2(0.8f, 0.5f)));
    EXPECT_TRUE(near(s->dropper(1)->getAnchorPoint(), eng::Vec2(0.5f, 0.8f)));
    EXPECT_TRUE(near(s->scoop()->getAnchorPoint(), eng::Vec2(0.75f, 0.6f)));
    EXPECT_FLOAT_EQ(s->target()->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(s->target()->getScaleY(), 1.5f);
    // The gauge starts empty with its star at scale 0. The churn takes these to 100 and 1, and
    // stopping the machine brings them back to 0.
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 0);
    // The popup's other two pictures stay at scale 0 for good.
    EXPECT_FLOAT_EQ(one("common_popup_drop.png").scaleX, 0);
    EXPECT_FLOAT_EQ(one("common_popup_splash.png").scaleX, 0);
}

TEST_F(R3V2Test, TheCarouselTurnsSlowly) {
    enter();
    // Returns the lowest frame number whose picture is found on a node, or 0 if none of the four
    // is there, so a missing carousel cannot pass for frame 1.
    auto carouselFrame = [this] {
        for (int f = 1; f <= 4; ++f)
            if (!driver.findByImage(step::name("v3_marry_anim%d.png", f)).empty()) return f;
        return 0;
    };
    driver.tick();
    const int first = carouselFrame();
    ASSERT_EQ(first, 1);
    // Reading just before and just after 0.4 s pins the frame change between the two. A carousel
    // that turned too early would fail the first check, one that turned too late the second.
    until(entered, 0.4 - kSlack);
    EXPECT_EQ(carouselFrame(), 1);
    until(entered, 0.4 + kSlack);
    EXPECT_EQ(carouselFrame(), 2);
}

TEST_F(R3V2Test, BowlAndMachineSlideInAndTheFirstHintShowsAtOneSecond) {
    enter();
    R3V2* s = step();
    // The sound is absent just before 0.5 s and has played twice just after it, so both plays fall
    // within that narrow window.
    until(entered, 0.5 - kSlack);
    EXPECT_TRUE(plays("entry_sfx.mp3").empty());
    until(entered, 0.5 + kSlack);
    EXPECT_EQ(plays("entry_sfx.mp3").size(), 2u);
    until(entered, 1.0 + kSlack);
    EXPECT_TRUE(near(s->mainBowl()->getPosition(), design(198, 262)));
    EXPECT_TRUE(near(s->machine()->getPosition(), design(550, 307)));
    EXPECT_EQ(s->stage(), R3V2::kBowlStage);
    // Both slides have ended by now but the hint is not up yet. It follows at about 1.1 s after
    // entering, which is the time checked below.
    EXPECT_FALSE(hintShown());
    waitForHint();
    EXPECT_NEAR(driver.time() - entered, 1.1, kSlack);
    // A drag hint from the bowl to the target.
    driver.advance(0.8);
    EXPECT_TRUE(near(hand().position, s->target()->getPosition(), 0.5f));
}

// ---- stage 1 ----------------------------------------------------------------------------------

TEST_F(R3V2Test, TheMainBowlPoursIntoTheMachineAndLeaves) {
    enter();
    waitForHint();
    R3V2* s = step();
    // Passed to plays() and praise() so that sounds from before the pour, such as the two entry
    // sounds of set-up, stay out of the counts.
    const std::size_t from = mark();
    playStage(R3V2::kBowlStage);
    // The times below are offsets from this moment, when playStage() has returned and the bowl is
    // already dropped.
    const double t0 = driver.time();
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(s->toolState(s->mainBowlTool()), R3V2::Engine::kDropped);
    // The target moves to the switch's place at the drop itself, although the stage does not
    // change until 4.21 s later.
    EXPECT_TRUE(near(s->target()->getPosition(), design(555, 235)));
    EXPECT_FALSE(hintShown());
    // The bowl is raised from z 0 to 11 while it pours and goes back to 0 at the reset.
    EXPECT_EQ(s->mainBowl()->getLocalZOrder(), 11);

    until(t0, 1.0 + kSlack);
    EXPECT_TRUE(near(s->mainBowl()->getPosition(), design(350, 587)));
    EXPECT_FLOAT_EQ(s->mainBowl()->getRotation(), 45);
    EXPECT_EQ(plays("PowderSoundPowderSound.mp3", from).size(), 1u);
    // The bowl arrives at 1.0 s and its mixture has run to the sixth picture 0.8 s later, at 1.8
    // s.
    until(t0, 1.0 + 0.8 + kSlack);
    EXPECT_EQ(describe(s->mainBowlMixture()).currentImage, "v3_mainbowl_mixture6.png");
    until(t0, 2.5 + kSlack);
    EXPECT_FLOAT_EQ(s->machineMixture()->getScaleX(), 1);
    EXPECT_FALSE(s->mainBowlMixture()->isVisible());
    // Read at 3.2 s, when the bowl is home and upright but 0.01 s before the reset at 3.21 s sends
    // it off again. A later reading could catch it already leaving.
    until(t0, 2.7 + 0.5);
    EXPECT_FLOAT_EQ(s->mainBowl()->getRotation(), 0);
    EXPECT_TRUE(near(s->mainBowl()->getPosition(), design(198, 262)));

    // reset 0.51 s after the slide home began: praise, particle at the
    // machine, the bowl leaves; stage 2 1 s later.
    until(t0, 2.7 + 0.51 + kSlack);
    EXPECT_EQ(s->toolState(s->mainBowlTool()), R3V2::Engine::kDone);
    EXPECT_EQ(s->mainBowl()->getLocalZOrder(), 0);
    EXPECT_EQ(praise(from).size(), 1u);
    EXPECT_EQ(plays("ParticleSound2.mp3", from).size(), 1u);
    // Asserted because particles()[0] is read next and must exist.
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_TRUE(near(particles()[0].position, s->machine()->getPosition()));
    EXPECT_EQ(particles()[0].z, 20);
    // At 3.71 s the bowl is already off to the left, yet the stage still stands at the bowl. It
    // advances at 4.21 s, so the bowl's departure does not by itself start the switch stage.
    until(t0, 2.7 + 0.51 + 0.5 + kSlack);
    EXPECT_TRUE(near(s->mainBowl()->getPosition(), design(-200, 262)));
    EXPECT_EQ(s->stage(), R3V2::kBowlStage);
    until(t0, 2.7 + 0.51 + 1.0 + kSlack);
    EXPECT_EQ(s->stage(), R3V2::kSwitchOnStage);
    waitForHint(0.2);
    driver.advance(0.35);
    EXPECT_TRUE(near(hand().position, design(567, 217)));
}

TEST_F(R3V2Test, TheMainBowlReleasedShortSlidesBackAndItsHintReturns) {
    enter();
    waitForHint();
    R3V2* s = step();
    driver.down(centre(s->mainBowl()));
    // Design point (380, 150) is well away from the target, which waits at (550, 488), so letting
    // go here counts as a release and not as a pour.
    driver.move(world(design(380, 150)));
    const double t0 = driver.time();
    driver.up(world(design(380, 150)));
    EXPECT_EQ(s->toolState(s->mainBowlTool()), R3V2::Engine::kReleased);
    // The slide home takes 0.5 s and the tool turns idle at 0.51 s. In the gap the bowl is already
    // in place but the hint has not returned.
    until(t0, 0.5);
    EXPECT_TRUE(near(s->mainBowl()->getPosition(), design(198, 262)));
    EXPECT_FALSE(hintShown());
    until(t0, 0.51 + kSlack);
    EXPECT_EQ(s->toolState(s->mainBowlTool()), R3V2::Engine::kIdle);
    EXPECT_EQ(s->mainBowl()->getLocalZOrder(), 0);
    EXPECT_EQ(s->stage(), R3V2::kBowlStage);
    waitForHint(0.2);
    // And the bowl can be poured from there.
    playStage(R3V2::kBowlStage);
    EXPECT_EQ(s->toolState(s->mainBowlTool()), R3V2::Engine::kDropped);
}

// ---- stages 2 and 3 -------------------------------------------------------------------------

TEST_F(R3V2Test, TheSwitchChurnsForThreeAndAHalfSecondsThenStopsTheMachineByItsId) {
    enter();
    waitForHint();
    playStage(R3V2::kBowlStage);
    R3V2* s = step();
    // The stage is awaited before the hint, as it changes some 4.2 s after the drop and the switch
    // must not be tapped earlier.
    waitFor([s] { return s->stage() == R3V2::kSwitchOnStage; });
    waitForHint();

    // Not const, as it is marked again before the switch-off so that the sounds and stops of each
    // half are counted apart.
    std::size_t from = mark();
    playStage(R3V2::kSwitchOnStage);
    const double t0 = driver.time();
    EXPECT_EQ(s->switchCount(), R3V2::kSwitchChurning);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    const auto loops = plays("machine.mp3", from);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].loop);
    // The step has to keep the id of the looping sound it started, since the switch-off stops the
    // machine through it.
    EXPECT_EQ(s->machineSoundId(), loops[0].soundId);
    EXPECT_EQ(describe(s->machineSwitch()).currentImage, "common_icecream_machine_on.png");
    // Set-up put the mixture at (166, 212). Switching on shifts it to (169, 190) within its
    // parent, 3 in x and 22 in y.
    EXPECT_TRUE(near(s->machineMixture()->getPosition(), eng::Vec2(169, 190)));
    EXPECT_FALSE(hintShown());

    // A second tap during the churn does nothing.
    driver.advance(1.0);
    const std::size_t during = mark();
    driver.tap(targetCentre());
    EXPECT_EQ(s->switchCount(), R3V2::kSwitchChurning);
    EXPECT_TRUE(plays("Tap Button.mp3", during).empty());
    EXPECT_TRUE(stops(during).empty());

    // Still measured from t0, not from the second tap, so the gauge's arrival is looked at after
    // the 1.0 s already spent. It shows where the gauge has settled rather than the moment it got
    // there.
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(384, 750)));
    until(t0, 3.5 - kSlack);
    EXPECT_EQ(s->stage(), R3V2::kSwitchOnStage);
    until(t0, 3.5 + kSlack);
    EXPECT_EQ(s->stage(), R3V2::kSwitchOffStage);
    waitForHint(0.2);
    // rfind() from position 0 tests for a prefix, so any frame of the churn passes here. After the
    // switch-off the picture is fixed and is checked exactly.
    EXPECT_EQ(describe(s->machineMixture()).currentImage.rfind("v3_machine_mixture", 0), 0u);
    // The gauge is full at 4.0 s, half a second after the stage has turned to switching off. The
    // stage change therefore does not wait for the gauge.
    until(t0, 4.0 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 100);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 1);

    from = mark();
    playStage(R3V2::kSwitchOffStage);
    const double t1 = driver.time();
    EXPECT_EQ(s->switchCount(), R3V2::kSwitchStopped);
    // Comparing the whole list shows that exactly one sound was stopped and that it was the
    // machine's loop, so a call that stopped other sounds as well would fail.
    EXPECT_EQ(stops(from), std::vector<int>{loops[0].soundId});
    // -1 marks that no machine sound is running.
    EXPECT_EQ(s->machineSoundId(), -1);
    EXPECT_EQ(describe(s->machineMixture()).currentImage, "v3_machine_mixture6.png");
    EXPECT_EQ(describe(s->machineSwitch()).currentImage, "common_icecream_machine_off.png");
    // The target now stands at the machine for the spoon's dip, no longer at the switch.
    EXPECT_TRUE(near(s->target()->getPosition(), design(560, 434)));
    until(t1, 0.5 + kSlack);
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    EXPECT_EQ(plays("entry_sfx.mp3", from).size(), 1u);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    // The gauge has left the screen by now and is emptied along with its star, back to the values
    // set-up gave them.
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 0);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
    EXPECT_TRUE(near(s->smallBowl(1)->getPosition(), design(186, 307)));
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(673, 560)));
    EXPECT_EQ(s->stage(), R3V2::kSpoonStage);
    waitForHint(0.2);
    driver.advance(0.8);
    EXPECT_TRUE(near(hand().position, s->smallBowl(1)->getPosition(), 0.5f));
    // The switch takes no further tap.
    const std::size_t after = mark();
    // The target belongs to the spoon stage by now, so a plain tap on it must make no sound.
    driver.tap(targetCentre());
    EXPECT_TRUE(plays("Tap Button.mp3", after).empty());
}

// ---- stage 4 -------------------------------------------------------------------------------

class R3V2Spoon : public R3V2Test {
protected:
    // Plays the bowl, switch-on and switch-off stages in order. After each it waits until the
    // stage has moved past k and the new hint is showing, because playing the next stage while the
    // last one is still winding down would be out of turn.
    void reachSpoon() {
        enter();
        waitForHint();
        for (int k = R3V2::kBowlStage; k < R3V2::kSpoonStage; ++k) {
            playStage(k);
            waitFor([this, k] { return step()->stage() > k && hintShown(); });
        }
    }
};

TEST_F(R3V2Spoon, DipsIntoTheMachineThenEmptiesIntoSmallBowlOne) {
    reachSpoon();
    R3V2* s = step();
    // Read from the node rather than written as a number, since the dip is checked as a loss of
    // 0.1 from whatever scale the churn left.
    const float creamBefore = s->machineMixture()->getScaleX();
    std::size_t from = mark();
    driver.down(centre(s->spoon()));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    // Moving onto the target is enough to load the spoon; no release is needed, and the tool stays
    // held.
    driver.move(targetCentre());
    // The first hit only loads.
    EXPECT_EQ(s->spoonLoaded(), 1);
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kHeld);
    EXPECT_TRUE(s->spoonScoop()->isVisible());
    // The first hit moves the target from the machine to small bowl 1, so the next targetCentre()
    // gives a different point.
    EXPECT_TRUE(near(s->target()->getPosition(), design(184, 378)));
    EXPECT_EQ(s->spoon()->getLocalZOrder(), 11);
    driver.advance(0.2 + kSlack);
    EXPECT_NEAR(s->machineMixture()->getScaleX(), creamBefore - 0.1f, 1e-4);

    // The same call as before now leads to the small bowl. This second hit drops the spoon during
    // the move, so t0 is read before up().
    driver.move(targetCentre());
    const double t0 = driver.time();
    driver.up(targetCentre());
    EXPECT_EQ(s->spoonLoaded(), 2);
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kDropped);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(256, 524)));
    EXPECT_EQ(plays("spoon_scop.mp3", from).size(), 1u);
    // The scoop changes hands in steps: it leaves the spoon at 0.6 s, the bowl's own scoop has
    // come down to (133, 143) and vanished by 1.0 s, and the bowl's mixture is at full size by 2.0
    // s.
    until(t0, 0.5 + 0.1 + kSlack);
    EXPECT_FALSE(s->spoonScoop()->isVisible());
    until(t0, 0.5 + 0.5 + kSlack);
    EXPECT_FALSE(s->smallBowlScoop(1)->isVisible());
    EXPECT_TRUE(near(s->smallBowlScoop(1)->getPosition(), eng::Vec2(133, 143)));
    until(t0, 2.0 + kSlack);
    EXPECT_FLOAT_EQ(s->smallBowlMixture(1)->getScaleX(), 1);
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    // reset 1.01 s after the spoon began to leave: the information popup of type 1.
    until(t0, 3.01 - kSlack);
    // The spoon starts to leave at 2.0 s and the reset comes 1.01 s later, at 3.01 s. Checking on
    // both sides of it shows that the tool is not done early.
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kDropped);
    until(t0, 3.01 + kSlack);
    EXPECT_NEAR(s->spoon()->getPositionX(), design(1200, 0).x, 0.01);
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kDone);
    EXPECT_EQ(s->spoon()->getLocalZOrder(), 2);
    EXPECT_EQ(s->popupType(), R3V2::kPopupFlavours);
    // Marked afresh so that the one entry sound counted below is the popup's own.
    from = mark();
    until(t0, 3.01 + 0.5 + kSlack);
    EXPECT_EQ(plays("entry_sfx.mp3", from).size(), 1u);
    until(t0, 3.01 + 1.0 + kSlack);
    EXPECT_FLOAT_EQ(s->popup()->getScaleX(), 1);
    // The popup is fully open at 4.01 s while its close button is still at scale 0, so it cannot
    // be closed yet. The button is up by 5.51 s, where a scale above 1 passes too.
    EXPECT_FLOAT_EQ(s->popupClose()->getScaleX(), 0);
    until(t0, 3.01 + 2.5 + kSlack);
    EXPECT_GE(s->popupClose()->getScaleX(), 1.0f);
}

TEST_F(R3V2Spoon, ReleasedAfterTheDipItStaysLoadedAndOnlyNeedsTheSmallBowl) {
    reachSpoon();
    R3V2* s = step();
    driver.down(centre(s->spoon()));
    driver.move(targetCentre());
    ASSERT_EQ(s->spoonLoaded(), 1);
    const double t0 = driver.time();
    // Let go away from the target after the dip: the spoon slides home as an unloaded one would,
    // but its load of 1 and the moved target remain.
    driver.up(world(design(600, 150)));
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kReleased);
    until(t0, 0.5);
    // Its later home is x 638.
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(638, 560)));
    until(t0, 0.51 + kSlack);
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kIdle);
    EXPECT_EQ(s->spoonLoaded(), 1);
    EXPECT_EQ(s->spoon()->getLocalZOrder(), 2);
    EXPECT_EQ(s->stage(), R3V2::kSpoonStage);
    waitForHint(0.2);
    driver.down(centre(s->spoon()));
    // One move finishes the job, taking the load from 1 to 2, because the target already stands at
    // the small bowl. The state is checked without a release, as reaching the target is what drops
    // the spoon.
    driver.move(targetCentre());
    EXPECT_EQ(s->toolState(s->spoonTool()), R3V2::Engine::kDropped);
    EXPECT_EQ(s->spoonLoaded(), 2);
}

// Nothing reacts out of turn: each row touches a tool or the target while
// an earlier stage waits.
enum class Touched { Target, Spoon, MainBowl };
// One row names the stage to reach and what to touch there. The stage must be one whose turn does
// not belong to the thing touched.
struct OutOfTurnCase {
    const char* what;
    int stage;  // the stage reached
    Touched touched;
};
void PrintTo(const OutOfTurnCase& c, std::ostream* os) { *os << c.what; }
class R3V2OutOfTurn : public R3V2Test, public ::testing::WithParamInterface<OutOfTurnCase> {};

TEST_P(R3V2OutOfTurn, DoesNothing) {
    const OutOfTurnCase& c = GetParam();
    enter();
    waitForHint();
    // Runs no stage at all for a row that waits at the bowl stage, where enter() and the first
    // hint are enough.
    for (int k = R3V2::kBowlStage; k < c.stage; ++k) {
        playStage(k);
        waitFor([this, k] { return step()->stage() > k && hintShown(); });
    }
    R3V2* s = step();
    // Taken after the earlier stages, whose own tap sounds would otherwise break the check that
    // none was played.
    const std::size_t from = mark();
    switch (c.touched) {
        case Touched::Target: driver.tap(targetCentre()); break;
        case Touched::Spoon: quickDrag(centre(s->spoon()), targetCentre()); break;
        // By the switch stage the bowl has slid off to x -200, so the drag starts from where it
        // stands there.
        case Touched::MainBowl: quickDrag(centre(s->mainBowl()), targetCentre()); break;
    }
    driver.advance(0.1);
    EXPECT_EQ(s->stage(), c.stage);
    // The expected count follows from the stage: off up to the switch-on stage, churning in the
    // switch-off stage, where the machine still runs. A row for a later stage would need
    // kSwitchStopped added here.
    EXPECT_EQ(s->switchCount(), c.stage <= R3V2::kSwitchOnStage ? R3V2::kSwitchOff : R3V2::kSwitchChurning);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    // The hint goes away when a tool is picked up in turn, so its presence shows that the touch
    // was not taken as a start.
    EXPECT_TRUE(hintShown());
}

INSTANTIATE_TEST_SUITE_P(Rows, R3V2OutOfTurn,
                         ::testing::Values(OutOfTurnCase{"the switch before the bowl", R3V2::kBowlStage, Touched::Target},
                                           OutOfTurnCase{"the spoon before the switch", R3V2::kSwitchOnStage,
                                                         Touched::Spoon},
                                           OutOfTurnCase{"the main bowl once it has poured", R3V2::kSwitchOnStage,
                                                         Touched::MainBowl},
                                           OutOfTurnCase{"the spoon during the churn", R3V2::kSwitchOffStage,
                                                         Touched::Spoon}),
                         [](const ::testing::TestParamInfo<OutOfTurnCase>& info) {
                             // Named by index for the same reason as the set-up nodes: the
                             // descriptions have spaces in them.
                             return "Row" + std::to_string(info.index);
                         });

}  // namespace
