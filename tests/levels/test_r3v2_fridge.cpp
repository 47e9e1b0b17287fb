// R3V2's stages 16 to 29 and its finish as a player meets them: the fridge
// with its door, the trays stored 3, 2, 1, the switch, the dial and the
// timer, the plates taken out, the cup list and the cup's placement, the
// scrapes and the balls, and the route to level 3's decoration step.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ProgressTimer.h"
#include "engine/Settings.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r3v2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R3V2Test;
using Engine = R3V2::Engine;

TEST_F(R3V2Test, TheSecondPopupBringsTheFridgeIn) {
    enter();
    // This stops with the third pour still to be played. Playing it brings up the second popup, so
    // the wait after it is for the close button and not for a hint.
    playUntil(R3V2::kPour3Stage);
    R3V2* s = step();
    playStage(R3V2::kPour3Stage);
    waitForClose();
    EXPECT_EQ(describe(s->popup()).currentImage, "common_popup2.png");
    const std::size_t from = mark();
    driver.tap(centre(s->popupClose()));
    const double t0 = driver.time();
    // The target takes its place at the tap itself, well before the fridge has slid in at 0.8 s.
    EXPECT_TRUE(near(s->target()->getPosition(), design(644, 393)));
    driver.tick();
    // As with the first popup, one sound belongs to the tap and one to the start of the shrinking,
    // which needs a frame to run.
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    until(t0, 0.8 + kSlack);
    EXPECT_NEAR(s->fridge()->getPositionX(), design(507, 0).x, 0.01);
    EXPECT_EQ(s->stage(), R3V2::kFridgeOpenStage);
    waitForHint(0.2);
    EXPECT_TRUE(near(hand().position, design(663, 378)));
}

// Storing follows the stage and not the finger: whichever tray is touched, the one that is due is
// carried. The test touches tray 1 each time and expects 3, then 2, then 1.
TEST_F(R3V2Test, TheTraysGoInThreeTwoOneWhicheverIsTouched) {
    enter();
    playUntil(R3V2::kFridgeOpenStage);
    R3V2* s = step();
    std::size_t from = mark();
    driver.tap(targetCentre());
    EXPECT_EQ(s->fridgeDoor(), R3V2::kDoorOpen);
    EXPECT_EQ(plays("fridgeclose.mp3", from).size(), 1u);
    // The door has its own sound. The usual tap sound marks the start of a drag in these tests, so
    // it must be absent here.
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(describe(s->fridge()).currentImage, "com_fridge_open.png");
    // The switch and the dial are hidden while the door is open and come back when it closes.
    EXPECT_FALSE(s->fridgeSwitch()->isVisible());
    EXPECT_FALSE(s->timerDial()->isVisible());
    EXPECT_TRUE(near(s->target()->getPosition(), design(540, 526)));
    EXPECT_EQ(s->stage(), R3V2::kTray3Stage);

    // The places are listed in storing order, so the first belongs to tray 3 and the last to tray
    // 1. The target moves to the next one after each tray.
    const std::array<eng::Vec2, 3> shelves{{{540, 526}, {543, 434}, {540, 329}}};
    for (int n = 0; n < 3; ++n) {
        waitForHint(0.6);
        // The rounds n = 0, 1, 2 give trays 3, 2, 1, while the stage numbers count upwards from
        // kTray3Stage.
        const int k = 3 - n;
        ASSERT_EQ(s->stage(), R3V2::kTray3Stage + n);
        EXPECT_TRUE(near(s->target()->getPosition(), design(shelves[n].x, shelves[n].y)));
        // Touch tray 1 (still out): the stage's tray comes.
        from = mark();
        driver.down(centre(s->tray(1)));
        EXPECT_EQ(s->trayIndex(), k);
        // What the finger carries is a copy; the tray itself is hidden as soon as the drag starts.
        EXPECT_TRUE(s->trayCopy(k)->isVisible());
        EXPECT_FALSE(s->tray(k)->isVisible());
        driver.move(targetCentre());
        driver.up(targetCentre());
        EXPECT_EQ(s->traysStored(), n + 1);
        EXPECT_EQ(plays("put.mp3", from).size(), 1u);
        // The opacity is a stored mark here and not a look, as the tray is invisible. The plate
        // inside the fridge stands in for it from now on.
        EXPECT_EQ(s->tray(k)->getOpacity(), R3V2::kTrayStored);
        EXPECT_FALSE(s->tray(k)->isVisible());
        EXPECT_TRUE(s->plate(k)->isVisible());
        // The copy is moved far off the screen after the drop instead of being removed.
        EXPECT_TRUE(near(s->trayCopy(k)->getPosition(), eng::Vec2(100000, 100000)));
        if (n < 2) {
            // Put away: half a second in which nothing reacts.
            EXPECT_EQ(s->stage(), Engine::kStoring);
            // A fresh mark, so that the sounds of the drop just made do not count as a reaction to
            // the touch that follows. After the third tray there is no such pause, and the stage
            // goes straight on to closing the door.
            const std::size_t during = mark();
            driver.down(centre(s->tray(1)));
            driver.up(centre(s->tray(1)));
            EXPECT_TRUE(plays("Tap Button.mp3", during).empty());
            driver.advance(0.5 + kSlack);
        }
    }
    EXPECT_EQ(s->stage(), R3V2::kFridgeCloseStage);
    EXPECT_TRUE(near(s->target()->getPosition(), design(273, 362)));
}

// Each fridge tap tests its stage: a tap on a device out of its stage does
// nothing (the switch or the dial tapped at stage 16 does not skip the trays).
struct FridgeTapCase {
    const char* what;
    // The stage reached before the tap, at which the device touched must not react.
    int stage;
    // The device is looked up by a function because the step's nodes do not exist yet when the
    // cases are listed.
    std::function<eng::Node*(R3V2*)> touched;
};
// Lets GoogleTest name the case by its text in messages.
void PrintTo(const FridgeTapCase& c, std::ostream* os) { *os << c.what; }
class R3V2FridgeTaps : public R3V2Test, public ::testing::WithParamInterface<FridgeTapCase> {};

TEST_P(R3V2FridgeTaps, OutOfTheirStageDoNothing) {
    const FridgeTapCase& c = GetParam();
    enter();
    playUntil(c.stage);
    R3V2* s = step();
    // The door's state and the switch's place differ from stage to stage, so they are noted before
    // the tap and compared afterwards rather than written as fixed values.
    const int door = s->fridgeDoor();
    const eng::Vec2 switchAt = s->fridgeSwitch()->getPosition();
    const std::size_t from = mark();
    driver.tap(centre(c.touched(s)));
    // Long enough for a tap that did count to show: the switch would have slid within 0.2 s and
    // the stage moved on after 0.5 s.
    driver.advance(0.6);
    EXPECT_EQ(s->stage(), c.stage);
    EXPECT_EQ(s->fridgeDoor(), door);
    EXPECT_EQ(s->fridgeSwitchCount(), 0);
    EXPECT_TRUE(near(s->fridgeSwitch()->getPosition(), switchAt));
    // A dial that took the tap would be at 254, the mark it uses for having been started.
    EXPECT_EQ(s->timerDial()->getOpacity(), 255);
    EXPECT_TRUE(plays("Owan_snd.mp3", from).empty());
    // A tap that counts on the switch takes the hint away, so a hint still showing is one more
    // sign that nothing reacted.
    EXPECT_TRUE(hintShown());
}

// The switch works only at stage 21 and the dial only after the switch, so the cases cover both at
// 16 and the dial at 21. The switch at 21 is missing because there it does work.
INSTANTIATE_TEST_SUITE_P(
    Taps, R3V2FridgeTaps,
    ::testing::Values(
        FridgeTapCase{"switch at 16", R3V2::kFridgeOpenStage, [](R3V2* s) -> eng::Node* { return s->fridgeSwitch(); }},
        FridgeTapCase{"dial at 16", R3V2::kFridgeOpenStage, [](R3V2* s) -> eng::Node* { return s->timerDial(); }},
        FridgeTapCase{"dial at 21", R3V2::kFridgeSwitchStage, [](R3V2* s) -> eng::Node* { return s->timerDial(); }}),
    [](const ::testing::TestParamInfo<FridgeTapCase>& info) { return "Case" + std::to_string(info.index); });

// The order is fixed: the door closes, the gauge comes in, the switch is tapped, and only then
// does the dial take a tap and run for 3 s. Each part starts its own clock at its tap, so the
// times below are counted from the latest tap.
TEST_F(R3V2Test, TheFridgeClosesThenTheSwitchAndTheDialRunTheTimer) {
    enter();
    playUntil(R3V2::kFridgeCloseStage);
    R3V2* s = step();
    std::size_t from = mark();
    driver.tap(targetCentre());
    double t0 = driver.time();
    EXPECT_EQ(s->fridgeDoor(), R3V2::kDoorClosed);
    EXPECT_EQ(describe(s->fridge()).currentImage, "com_fridge_close.png");
    EXPECT_TRUE(s->fridgeSwitch()->isVisible());
    // The plates stand inside the fridge, so closing the door has to hide them again.
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(s->plate(k)->isVisible());
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(384, 750)));
    EXPECT_EQ(s->stage(), R3V2::kFridgeSwitchStage);
    waitForHint(0.2);
    EXPECT_TRUE(near(hand().position, design(490, 512)));

    const eng::Vec2 switchAt = s->fridgeSwitch()->getPosition();
    from = mark();
    driver.tap(centre(s->fridgeSwitch()));
    t0 = driver.time();
    EXPECT_EQ(s->fridgeSwitchCount(), 1);
    EXPECT_FALSE(hintShown());
    until(t0, 0.2 + kSlack);
    // The switch slides 30 to the right within 0.2 s, but the dial's stage does not begin until
    // 0.5 s.
    EXPECT_TRUE(near(s->fridgeSwitch()->getPosition(), switchAt + eng::Vec2(30, 0)));
    until(t0, 0.5 + kSlack);
    EXPECT_EQ(s->stage(), R3V2::kDialStage);
    waitForHint(0.2);

    from = mark();
    driver.tap(centre(s->timerDial()));
    t0 = driver.time();
    // One step below full opacity cannot be noticed on screen. It serves as the mark that the dial
    // has been started, and with it a second tap is turned away.
    EXPECT_EQ(s->timerDial()->getOpacity(), 254);
    const auto loops = plays("Owan_snd.mp3", from);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].loop);
    // The step has to keep the id of this looping sound, as the loop does not end by itself and
    // must be stopped by id when the timer is done.
    EXPECT_EQ(s->timerSoundId(), loops[0].soundId);
    // A second tap on the dial does nothing.
    driver.tap(centre(s->timerDial()));
    EXPECT_EQ(plays("Owan_snd.mp3", from).size(), 1u);
    until(t0, 3.0 - kSlack);
    // The stage holds until the run is complete; just after 3 s it must have changed.
    EXPECT_EQ(s->stage(), R3V2::kDialStage);
    until(t0, 3.0 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 100);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 1);
    // One full turn over the 3 s run.
    EXPECT_NEAR(s->timerDial()->getRotation(), -360, 0.01);
    EXPECT_EQ(describe(s->timerLight()).currentImage, "com_timer_green.png");
    // Exactly one sound is stopped, and it is the loop started by the dial.
    EXPECT_EQ(stops(from), std::vector<int>{loops[0].soundId});
    EXPECT_EQ(plays("done_fridge.mp3", from).size(), 1u);
    // The target goes back to the place where it was for the first opening of the door.
    EXPECT_TRUE(near(s->target()->getPosition(), design(644, 393)));
    EXPECT_EQ(s->stage(), R3V2::kFridgeReopenStage);
    until(t0, 4.0 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    until(t0, 5.0 + kSlack);
    // The bar and the star are emptied only after the gauge has left at 4.0 s, so the player does
    // not see them drop back.
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 0);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
}

TEST_F(R3V2Test, ThePlatesComeOutOneTwoThreeAndTheFridgeLeaves) {
    enter();
    // Flavours 4, 5 and 6 differ from the tray numbers, so a picture chosen by tray instead of by
    // flavour would be caught. Tray k holds flavour 3 + k: tray 1 shows 4 and tray 3 shows 6.
    playUntil(R3V2::kFridgeReopenStage, {4, 5, 6});
    R3V2* s = step();
    driver.tap(targetCentre());
    EXPECT_EQ(s->fridgeDoor(), R3V2::kDoorOpen);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(s->plate(k)->isVisible());
        EXPECT_EQ(describe(s->plate(k)).currentImage, step::name("com_plate_in_fridge_after_%d.png", 3 + k));
        EXPECT_EQ(describe(s->tray(k)).currentImage, step::name("v3_ready_tray%d.png", 3 + k));
    }
    // The same three places as for storing, in reverse, because the plates come out 1, 2, 3 while
    // the trays went in 3, 2, 1.
    const std::array<eng::Vec2, 3> targets{{{540, 329}, {543, 434}, {540, 526}}};
    for (int k = 1; k <= 3; ++k) {
        waitFor([s, k] { return s->stage() == R3V2::kPlate1Stage + k - 1; });
        waitForHint(0.3);
        EXPECT_EQ(s->trayIndex(), k);
        EXPECT_TRUE(near(s->target()->getPosition(), design(targets[k - 1].x, targets[k - 1].y)));
        // Only the plate the tray index names can be taken.
        if (k < 3) {
            // Pressing the next plate must not even start a drag, which the tap sound would give
            // away. The last round has no next plate to try.
            const std::size_t other = mark();
            driver.down(centre(s->plate(k + 1)));
            driver.up(centre(s->plate(k + 1)));
            EXPECT_TRUE(plays("Tap Button.mp3", other).empty());
        }
        const std::size_t from = mark();
        driver.down(centre(s->plate(k)));
        // Each plate is dropped at the place of tray 1, whatever its own number is.
        driver.move(world(s->tray(1)->getPosition()));
        // These orders hold during the drag, so they are read before the finger is lifted.
        EXPECT_EQ(s->plate(k)->getLocalZOrder(), 11);
        EXPECT_EQ(s->fridge()->getLocalZOrder(), 12);
        driver.up(world(s->tray(1)->getPosition()));
        EXPECT_EQ(s->platesOut(), k);
        EXPECT_EQ(plays("put.mp3", from).size(), 1u);
        EXPECT_FALSE(s->plate(k)->isVisible());
        // The opacity marks the plate as taken out, and the ready tray appears in its stead.
        EXPECT_EQ(s->plate(k)->getOpacity(), R3V2::kPlateOut);
        EXPECT_TRUE(s->tray(k)->isVisible());
    }
    EXPECT_EQ(s->stage(), R3V2::kFridgeLastCloseStage);
    // The last closing has a target of its own, a little off the (273, 362) of the first closing.
    EXPECT_TRUE(near(s->target()->getPosition(), design(268, 354)));
    waitForHint(0.2);
    EXPECT_TRUE(near(hand().position, design(285, 334)));
    driver.tap(targetCentre());
    const double t0 = driver.time();
    // This state differs from kDoorClosed, after which the gauge came in and the switch stage
    // began. Here the fridge leaves instead and the cup popup follows.
    EXPECT_EQ(s->fridgeDoor(), R3V2::kDoorClosedForGood);
    until(t0, 1.5 + kSlack);
    EXPECT_NEAR(s->fridge()->getPositionX(), design(1200, 0).x, 0.01);
    until(t0, 2.0 + kSlack);
    EXPECT_EQ(s->popupType(), R3V2::kPopupCups);
    EXPECT_EQ(describe(s->popup()).currentImage, "common_popup3.png");
    // The close button grows anew.
    EXPECT_FLOAT_EQ(s->popupClose()->getScaleX(), 0);
    // An earlier popup had left the button used. Without this reset the third popup could not be
    // closed.
    EXPECT_EQ(s->popupClose()->getOpacity(), R3V2::kCloseReady);
}

// ---- the cup ----------------------------------------------------------------------------------------------

class R3V2Cups : public R3V2Test {
protected:
    void reachCups() {
        enter();
        // The flavours 1, 4 and 7 are relied on by the tests below: tray 1 holds 1, tray 2 holds 4
        // and tray 3 holds 7.
        playUntil(R3V2::kFridgeLastCloseStage, {1, 4, 7});
        playStage(R3V2::kFridgeLastCloseStage);
        waitForClose();
        driver.tap(centre(step()->popupClose()));
        waitForList(cupList());
    }
    void waitForCard() {
        waitFor([this] { return step()->videoOffer().accepting(); }, 5, "offer card");
    }
};

TEST_F(R3V2Cups, EveryCupTapWritesTheCupAndALockedOneOpensTheOffer) {
    reachCups();
    R3V2* s = step();
    // Cup 5 is locked even so: unlike the flavours, the cups do not depend on LockManage.
    ASSERT_FALSE(LockManage);
    tapCup(5);
    // The cup number is written before the lock is looked at, so after a refusal it still names a
    // cup that was not picked.
    EXPECT_EQ(RM_CUP_NO, 5);
    // One offer serves both lists; its owner tells whether the answer is for a cup or a flavour.
    EXPECT_EQ(s->offerOwner(), R3V2::kOfferCup);
    EXPECT_TRUE(s->videoOffer().isOpen());
    EXPECT_FALSE(cupList()->isEnabled());
    waitForCard();
    driver.tap(centre(s->videoOffer().noButton()));
    driver.advance(0.7 + kSlack);
    EXPECT_TRUE(s->locks().isLocked(s->cupList().lockIndex(5)));
    EXPECT_TRUE(cupList()->isEnabled());
    // Yes on cup 6 unlocks it for the run; the reward stores nothing.
    tapCup(6);
    EXPECT_EQ(RM_CUP_NO, 6);
    waitForCard();
    const std::size_t from = mark();
    driver.tap(centre(s->videoOffer().yesButton()));
    driver.advance(0.7 + kSlack);
    EXPECT_TRUE(Cup_Btn_Check[6]);
    EXPECT_FALSE(s->locks().isLocked(s->cupList().lockIndex(6)));
    EXPECT_TRUE(cupList()->isEnabled());
    ASSERT_TRUE(driver.javaEvent("earned"));
    driver.tick();
    // The whole recording is searched and not just the part after the mark, so a key stored at any
    // earlier point would fail too. A cup has no stored key: its unlock lasts for the run.
    for (const auto& e : driver.recorder().events())
        EXPECT_NE(e.kind, steptest::EventKind::StoreInt) << e.name;
    // Although nothing is stored, the reward still ends the registration and brings the icon ad
    // back, as it does for a flavour.
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    const std::vector<std::string> calls = javaFrom(from);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "showIconAd");
    // Cup 6 is now picked.
    tapCup(6);
    EXPECT_EQ(RM_CUP_NO, 6);
    EXPECT_FALSE(cupList()->isEnabled());
    EXPECT_FALSE(s->videoOffer().isOpen());
}

TEST_F(R3V2Cups, AnUnlockedCupIsPlacedAndTheScoopPanelComesIn) {
    reachCups();
    R3V2* s = step();
    const std::size_t from = mark();
    tapCup(2);
    const double t0 = driver.time();
    // Cup 2 is open from the start, so one tap both writes the number and places the cup, with no
    // offer between.
    EXPECT_EQ(RM_CUP_NO, 2);
    EXPECT_EQ(praise(from).size(), 1u);
    EXPECT_TRUE(near(s->cupRoot()->getPosition(), design(432, 414)));
    EXPECT_EQ(describe(s->cupRoot()).currentImage, "v3_use_cup_2.png");
    EXPECT_EQ(describe(s->cupFront()).currentImage, "v3_use_cup_2_front.png");
    EXPECT_EQ(describe(s->cupShadow()).currentImage, "v3_use_cup_2_shadow.png");
    // The front gets a high order and the shadow a negative one, so that the balls can lie between
    // them.
    EXPECT_EQ(s->cupFront()->getLocalZOrder(), 5);
    EXPECT_EQ(s->cupShadow()->getLocalZOrder(), -1);
    // Position p takes the flavour of pick 4 - p (flavours 1, 4, 7 picked).
    EXPECT_EQ(describe(s->cupBall(1)).currentImage, "v3_use_cream2_pos1_7.png");
    // This agrees with the scraping order: the first ball comes from tray 3, which holds the third
    // pick, and so position 1 has flavour 7 and position 3 has flavour 1.
    EXPECT_EQ(describe(s->cupBall(2)).currentImage, "v3_use_cream2_pos2_4.png");
    EXPECT_EQ(describe(s->cupBall(3)).currentImage, "v3_use_cream2_pos3_1.png");
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(s->cupBall(k)->isVisible());
        // All three balls share one place and stay hidden until the flying ball of their round has
        // landed.
        EXPECT_TRUE(near(s->cupBall(k)->getPosition(), eng::Vec2(154, 238)));
    }
    EXPECT_FALSE(cupList()->isEnabled());
    until(t0, 1.5 + kSlack);
    // The changes come one after the other: the list is out at 1.5 s, the target is at the trays
    // at 2.0 s, and the scoop panel is in at 2.5 s, when the scraping stage begins.
    EXPECT_NEAR(cupList()->getPositionX(), design(-820, 0).x, 0.01);
    until(t0, 2.0 + kSlack);
    EXPECT_TRUE(near(s->target()->getPosition(), design(127, 317)));
    until(t0, 2.5 + kSlack);
    EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(605, 208)));
    EXPECT_EQ(s->stage(), R3V2::kScrapeStage);
}

// The drop table as data: points scaled into the layer, paths in the cup's
// own space.
struct DropCase {
    int cup;
    // One entry for each ball in the order of dropping, so entry 0 is for the ball from tray 3.
    std::array<eng::Vec2, 3> points;
    std::array<eng::Vec2, 3> from, to;
};
class R3V2DropTable : public R3V2Cups, public ::testing::WithParamInterface<DropCase> {};

TEST_P(R3V2DropTable, FillsTheDropPointsAndBallPaths) {
    const DropCase& c = GetParam();
    reachCups();
    R3V2* s = step();
    tapCup(c.cup);
    // Cups 5, 6 and 8 are locked and need a yes and then a second tap; cup 1 is placed by the
    // first tap.
    if (s->videoOffer().isOpen()) {
        waitForCard();
        driver.tap(centre(s->videoOffer().yesButton()));
        driver.advance(0.7 + kSlack);
        tapCup(c.cup);
    }
    // The table depends on the cup, so there is no use in comparing it when another cup is in
    // place.
    ASSERT_EQ(RM_CUP_NO, c.cup);
    for (int k = 1; k <= 3; ++k) {
        // The drop point is where the scoop goes in the layer and is scaled with the screen. The
        // path belongs to the ball inside the cup, so it is compared unscaled.
        EXPECT_TRUE(near(s->dropPoint(k), design(c.points[k - 1].x, c.points[k - 1].y))) << k;
        EXPECT_TRUE(near(s->ballPathStart(k), c.from[k - 1])) << k;
        EXPECT_TRUE(near(s->ballPathEnd(k), c.to[k - 1])) << k;
    }
}

// For cups 1, 5 and 6 all balls are dropped from one point and differ in their paths, while cup 8
// has a separate point for each ball. The tests are named by cup number, so a cup may appear here
// just once.
INSTANTIATE_TEST_SUITE_P(
    Cups, R3V2DropTable,
    ::testing::Values(DropCase{1,
                               {{{616, 603}, {616, 603}, {616, 603}}},
                               {{{132, 337}, {132, 337}, {132, 337}}},
                               {{{132, 234}, {132, 208}, {132, 286}}}},
                      DropCase{5,
                               {{{617, 694}, {617, 694}, {617, 694}}},
                               {{{139, 411}, {139, 411}, {143, 348}}},
                               {{{136, 288}, {104, 320}, {171, 331}}}},
                      DropCase{6,
                               {{{625, 640}, {625, 640}, {625, 640}}},
                               {{{131, 390}, {131, 390}, {131, 390}}},
                               {{{135, 301}, {135, 301}, {137, 336}}}},
                      DropCase{8,
                               {{{623, 609}, {548, 585}, {709, 581}}},
                               {{{257, 358}, {182, 314}, {342, 317}}},
                               {{{261, 170}, {183, 246}, {336, 236}}}}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return "Cup" + std::to_string(info.param.cup); });

// ---- stages 28 and 29 -------------------------------------------------------------------------------------

TEST_F(R3V2Cups, TheScoopScrapesTraysThreeTwoOneAndDropsTheirBallsIntoTheCup) {
    // Each round has two halves: the scoop is dragged from its panel to the trays and fills, then
    // the full scoop is dragged to the cup and drops its ball. The state of the scoop decides
    // which of the two drags is open.
    reachCups();
    R3V2* s = step();
    tapCup(1);
    playUntil(R3V2::kScrapeStage);
    // The scoop cannot be taken to the cup before its first scrape.
    EXPECT_EQ(s->toolState(s->loadedScoopTool()), Engine::kLocked);

    // These are the path ends of cup 1 in the drop table.
    const std::array<eng::Vec2, 3> ends{{{132, 234}, {132, 208}, {132, 286}}};
    for (int n = 0; n < 3; ++n) {
        // From the second round on, this waits until the ball has landed and the tray has made way
        // for the next scrape.
        playUntil(R3V2::kScrapeStage);
        const int source = 3 - n;
        std::size_t from = mark();
        driver.down(centre(s->scoopPanel()));
        // The scoop's picture on the panel goes off the screen while the tool itself is in use.
        EXPECT_TRUE(near(s->scoopPanel()->getPosition(), design(10000, 10000)));
        driver.move(targetCentre());
        // The clock starts at the move and not at the release, as reaching the target is what sets
        // off the scrape.
        double t0 = driver.time();
        driver.up(targetCentre());
        EXPECT_EQ(s->scoopLoaded(), R3V2::kScoopFull);
        EXPECT_EQ(s->sourceTray(), source);
        EXPECT_EQ(plays("rub cream.mp3", from).size(), 1u);
        // The scoop and its front are turned over together for the scrape and are back by 1.2 s.
        EXPECT_TRUE(s->scoop()->isFlippedY());
        EXPECT_TRUE(s->scoopFront()->isFlippedY());
        until(t0, 1.2 + kSlack);
        EXPECT_EQ(s->trayScratch(source)->getOpacity(), 255);
        // The cream has the flavour of the tray scraped. With picks 1, 4 and 7, round 0 scrapes
        // tray 3 and shows 7, round 1 shows 4 and round 2 shows 1.
        EXPECT_EQ(describe(s->scoopCream()).currentImage, step::name("com_fav_%d_scoop_in_5.png", n == 0 ? 7 : n == 1 ? 4 : 1));
        EXPECT_FALSE(s->scoop()->isFlippedY());
        // A mark in the opacity again: the scoop is full and may be dragged to the cup. The drop
        // sets it back to 255.
        EXPECT_EQ(s->scoop()->getOpacity(), R3V2::kScoopToCup);
        EXPECT_TRUE(near(s->target()->getPosition(), design(446, 515)));
        EXPECT_EQ(s->stage(), R3V2::kBallStage);
        // It cannot scrape again while loaded: over the trays nothing happens.
        waitForHint(0.2);

        from = mark();
        driver.down(centre(s->scoop()));
        driver.move(targetCentre());
        t0 = driver.time();
        driver.up(targetCentre());
        // The scoop counts as emptied at the drop itself, before the ball is seen to leave it, so
        // it cannot be dropped twice.
        EXPECT_EQ(s->scoopLoaded(), R3V2::kScoopEmptied);
        EXPECT_EQ(s->ballIndex(), n + 1);
        EXPECT_EQ(s->scoop()->getOpacity(), 255);
        until(t0, 0.2 + kSlack);
        // The player lets go over the target, and the scoop then slides to the ball's own drop
        // point within 0.2 s.
        EXPECT_TRUE(near(s->scoop()->getPosition(), s->dropPoint(n + 1)));
        until(t0, 0.7 + kSlack);
        EXPECT_EQ(describe(s->scoop()).currentImage, "com_scoop_use_2.png");
        EXPECT_EQ(plays("spoon_scop.mp3", from).size(), 1u);
        // The count goes up when the ball leaves the scoop at 0.7 s, not when it lands at 1.4 s.
        EXPECT_EQ(s->scoopsDone(), n + 1);
        EXPECT_EQ(describe(s->flyingBall()).currentImage, step::name("v3_extra_scoop%d.png", n == 0 ? 7 : n == 1 ? 4 : 1));
        EXPECT_TRUE(near(s->target()->getPosition(), design(127, 317)));
        until(t0, 1.0 + kSlack);
        EXPECT_EQ(describe(s->scoop()).currentImage, "com_scoop_use_1.png");
        until(t0, 1.4 + kSlack);
        EXPECT_TRUE(near(s->flyingBall()->getPosition(), ends[n]));
        // When the flying ball reaches its end, the cup's own ball at that position is shown,
        // which frees the flying one for the next round.
        EXPECT_TRUE(s->cupBall(n + 1)->isVisible());
        until(t0, 1.9 + kSlack);
        // The scraped tray moves out to the left after the landing, and the next one takes its
        // turn.
        EXPECT_NEAR(s->tray(source)->getPositionX(), design(-200, 0).x, 0.01);
        EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    }
}

TEST_F(R3V2Cups, TheThirdBallFinishesTheStepCheeringAtOneSecondAndRoutingAtTwo) {
    reachCups();
    tapCup(3 - 2);
    playUntil(R3V2::kBallStage);
    R3V2* s = step();
    // Each round drops a ball and then plays the next scrape, so the loop ends with the third
    // scoopful ready and two balls in the cup.
    for (int n = 0; n < 2; ++n) {
        playStage(R3V2::kBallStage);
        playUntil(R3V2::kBallStage);
    }
    ASSERT_EQ(s->scoopsDone(), 2);
    playStage(R3V2::kBallStage);
    // reset 0.51 s after the scoop began its 0.7 s slide, 1.4 s after the drop.
    waitFor([] { return LEVEL_NO == 13; }, 3, "route 13");
    const double t0 = driver.time();
    const std::size_t from = mark();
    EXPECT_TRUE(near(s->scoop()->getPosition(), design(10000, 10000)));
    // The scoop is put away while its slide is still under way. With no action left running, the
    // slide cannot bring it back on screen.
    EXPECT_EQ(s->scoop()->getNumberOfRunningActions(), 0u);
    until(t0, 0.5 + kSlack);
    EXPECT_NEAR(s->scoopPanel()->getPositionX(), design(1200, 0).x, 0.01);
    until(t0, 1.0 - kSlack);
    EXPECT_TRUE(plays("ParticleSound2.mp3", from).empty());
    until(t0, 1.0 + kSlack);
    // One of the two cheers is played and the test does not know which, so their counts are added.
    const auto cheers = plays("vac_snd_12.mp3", from).size() + plays("vac_snd_4.mp3", from).size();
    EXPECT_EQ(cheers, 1u);
    EXPECT_EQ(plays("ParticleSound2.mp3", from).size(), 1u);
    EXPECT_EQ(all("FullScreenPar_3.plist").size(), 1u);
    until(t0, 2.0 - kSlack);
    // LEVEL_NO has been 13 for nearly 2 s by now, yet the old scene must still be running so that
    // the cheer and the particles can be seen.
    EXPECT_EQ(driver.sceneName(), "R3V2");
    until(t0, 2.0 + kSlack);
    EXPECT_EQ(driver.sceneName(), "R3V3");
}

}  // namespace
