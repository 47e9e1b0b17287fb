// R1V2's fridge played through the driver: the first popup, the tray into
// the fridge, the timer with its sound stopped by its own id, the frozen tray
// out, the fridge leaving; then the second popup, or, in level 4's detour,
// the fade back to level 4's second step.
#include <gtest/gtest.h>

#include "engine/ProgressTimer.h"
#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R1V2Test;

// A child of the fridge (at (507, 391), scale 1, a 100 x 100 image) in the
// fridge's parent, the layer.
eng::Vec2 inLayer(float x, float y) { return step::scaled(507, 391) + eng::Vec2(x - 50, y - 50); }

// Two clocks are used here: from cuts off sounds played before this stage, and t0 anchors the
// times. Each until() names a moment counted from t0, so the small overshoots of earlier waits
// don't add up.
TEST_F(R1V2Test, ClosingTheFirstPopupBringsTheFridgeIn) {
    enter();
    reachStage(R1V2::kFirstPopupStage);
    R1V2* s = step();
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V2::kFirstPopupStage);
    driver.tick();
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    EXPECT_EQ(s->popupClose()->getOpacity(), R1V2::kCloseUsed);
    EXPECT_TRUE(s->stages().done(R1V2::kFirstPopupStage));
    until(t0, 0.5 + kSlack);
    // The popup must have shrunk to nothing by 0.5 s, and the fridge must stand at its place by
    // 1.0 s. The hand follows at 2.1 s, well after the fridge has arrived.
    EXPECT_FLOAT_EQ(s->firstPopup()->getScaleX(), 0);
    until(t0, 1.0 + kSlack);
    EXPECT_TRUE(near(s->fridge()->getPosition(), design(507, 391)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 2.1, kSlack);
    EXPECT_TRUE(near(hand().position, design(680, 380)));
}

// Stages 6 to 12 run in one go, each starting from what the one before left behind, so an early
// failure can upset the later checks. Both from and t0 are taken again where a stage needs its own
// sounds or times.
TEST_F(R1V2Test, TheTrayGoesIntoTheFridgeAndTheTimerRuns) {
    enter();
    reachStage(R1V2::kFridgeOpenStage);
    R1V2* s = step();

    // 6: the fridge opens.
    std::size_t from = mark();
    double t0 = driver.time();
    playStage(R1V2::kFridgeOpenStage);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"fridgeclose.mp3"});
    EXPECT_EQ(s->fridge()->getImageFile(), "com_fridge_open.png");
    // The four timer parts are hidden while the door is open and shown again once it closes in
    // stage 8, so they are checked as one group both times.
    for (eng::Sprite* part : {s->knob(), s->timerBody(), s->timerLight(), s->timerDial()}) EXPECT_FALSE(part->isVisible());
    // D is checked before waitForHint(), so it has to move to its next place as part of the stage
    // itself and not when the hand appears.
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(507, 391)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 1.1, kSlack);
    EXPECT_TRUE(near(hand().position, design(127, 237), 8.0f));

    // 7: the tray in.
    from = mark();
    t0 = driver.time();
    playStage(R1V2::kTrayInStage);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    until(t0, 0.5 + kSlack);
    // The free tray must end where the fridge's own child is drawn. inLayer(308, 199) gives the
    // scaled fridge position plus (258, 149), which is the child's place less half of the 100 x
    // 100 image. The next checks then see the free tray hidden and the child shown in its stead.
    EXPECT_TRUE(near(s->tray()->getPosition(), world(inLayer(308, 199))));
    EXPECT_FALSE(s->tray()->isVisible());
    EXPECT_TRUE(s->trayInFridge()->isVisible());
    EXPECT_EQ(s->trayInFridge()->getImageFile(), "com_plate_in_fridge_before_3.png");
    EXPECT_EQ(plays("put.mp3", from).size(), 1u);
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(257, 334)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 2.1, kSlack);
    EXPECT_TRUE(near(hand().position, design(290, 300)));

    // 8: closed, the timer shown; D on the knob.
    from = mark();
    playStage(R1V2::kFridgeCloseStage);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"fridgeclose.mp3"});
    EXPECT_EQ(s->fridge()->getImageFile(), "com_fridge_close.png");
    for (eng::Sprite* part : {s->knob(), s->timerBody(), s->timerLight(), s->timerDial()}) EXPECT_TRUE(part->isVisible());
    EXPECT_FALSE(s->trayInFridge()->isVisible());
    // The knob lies at (219, 353) inside the fridge, so D is expected at the scaled fridge
    // position plus (169, 303).
    EXPECT_TRUE(near(s->hitD()->getPosition(), world(inLayer(219, 353))));
    waitForHint();
    EXPECT_TRUE(near(hand().position, design(530, 500)));

    // 9: the knob arms the timer; the gauge comes in empty.
    from = mark();
    t0 = driver.time();
    playStage(R1V2::kTimerArmStage);
    driver.tick();
    EXPECT_EQ(soundsFrom(from), (std::vector<std::string>{"Other button.mp3", "entry_sfx.mp3"}));
    EXPECT_EQ(s->timerLight()->getImageFile(), "com_timer_green.png");
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 0);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
    EXPECT_TRUE(near(s->hitD()->getPosition(), world(inLayer(230, 145))));
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(384, 750)));
    // This position is in the fridge's own space, so neither design() nor world() is applied.
    // Arming moves the knob 30 to the right, from 219 to 249, and stage 10 expects D at that
    // shifted place.
    EXPECT_TRUE(near(s->knob()->getPosition(), eng::Vec2(219 + 30, 353)));
    waitForHint();
    EXPECT_TRUE(near(hand().position, design(510, 300)));

    // 10: the dial runs the timer for 3 s; its sound is stopped by its id.
    from = mark();
    t0 = driver.time();
    playStage(R1V2::kTimerRunStage);
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);
    const auto timer = lastPlay("Owan_snd.mp3", from);
    // An optional without a value must not be read, so the test ends here if the sound never
    // played.
    ASSERT_TRUE(timer.has_value());
    EXPECT_FALSE(timer->loop);
    EXPECT_EQ(s->timerSoundId(), timer->soundId);
    EXPECT_TRUE(near(s->hitD()->getPosition(), world(inLayer(219 + 30, 353))));
    // Taps while the timer runs do nothing.
    until(t0, 1.0);
    driver.tap(hitDCentre());
    // The count still starts before the stage was played, so the single play is the one that
    // started the timer; a tap that got through would make it two.
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);
    until(t0, 3.0 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 100);
    // The gauge and the dial finish together: after 3 s the bar is full and the dial has made one
    // whole turn, with the negative sign giving its direction.
    EXPECT_FLOAT_EQ(s->timerDial()->getRotation(), -360);
    until(t0, 3.5 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 1);
    // The sound must outlast the 3 s run. Nothing has been stopped at 3.5 s, and by 4.0 s the list
    // holds exactly one id, the one the play returned, so stopping another sound or stopping twice
    // would fail.
    EXPECT_TRUE(stops(from).empty());
    until(t0, 4.0 + kSlack);
    EXPECT_EQ(stops(from), std::vector<int>{timer->soundId});
    const auto done = lastPlay("done_fridge.mp3", from);
    ASSERT_TRUE(done.has_value());
    EXPECT_NEAR(done->time - t0, 4.0, kSlack);
    EXPECT_EQ(praise(from).size(), 1u);
    // The size is asserted first because the next check reads element 0.
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_TRUE(near(particles()[0].position, design(507, 391)));
    until(t0, 4.5 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    waitForHint();
    // The gauge is out at 4.5 s and the hand shows 0.1 s later.
    EXPECT_NEAR(driver.time() - t0, 4.6, kSlack);
    EXPECT_TRUE(near(hand().position, design(530, 500)));

    // 11: the knob switches it off.
    from = mark();
    playStage(R1V2::kTimerOffStage);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Other button.mp3"});
    EXPECT_EQ(s->timerLight()->getImageFile(), "com_timer_red.png");
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(639, 401)));
    // The knob needs a moment to slide back from 249 to 219, so its position is read only after
    // this wait.
    driver.advance(0.35);
    EXPECT_TRUE(near(s->knob()->getPosition(), eng::Vec2(219, 353)));
    waitForHint();
    EXPECT_TRUE(near(hand().position, design(680, 380)));

    // 12: open again: the frozen tray inside.
    from = mark();
    playStage(R1V2::kFridgeReopenStage);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"fridgeclose.mp3"});
    EXPECT_EQ(s->fridge()->getImageFile(), "com_fridge_open.png");
    EXPECT_TRUE(s->trayInFridge()->isVisible());
    // The same child now carries the "after" image; when the tray went in, it showed the "before"
    // one.
    EXPECT_EQ(s->trayInFridge()->getImageFile(), "com_plate_in_fridge_after_3.png");
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(507, 391)));
    waitForHint();
    EXPECT_TRUE(near(hand().position, design(573, 297), 10.0f));
}

// A missed drop must leave the stage as it was: the tray is still visible, it lies at its start,
// and the same stage is current. The hand returns at 0.6 s, which is 0.1 s after the slide ends.
TEST_F(R1V2Test, ATrayReleasedOffTheFridgeSlidesBackToTheTable) {
    enter();
    reachStage(R1V2::kTrayInStage);
    R1V2* s = step();
    driver.down(centre(s->tray()));
    const eng::Vec2 away = world(design(300, 120));
    driver.move(away);
    const double t0 = driver.time();
    driver.up(away);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->tray()->getPosition(), design(127, 237)));
    EXPECT_TRUE(s->tray()->isVisible());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.6, kSlack);
    EXPECT_EQ(s->stages().current(), R1V2::kTrayInStage);
}

// Two attempts are made in one run, first a miss and then a good drop, which also shows that the
// stage can be picked again after a miss.
TEST_F(R1V2Test, TheFrozenTrayComesOutOntoTheTable) {
    enter();
    reachStage(R1V2::kTrayOutStage);
    R1V2* s = step();
    std::size_t from = mark();
    driver.down(centre(s->trayInFridge()));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    // Picking swaps the nodes at once: the fridge's child disappears and the free tray takes its
    // place under the finger. A miss has to undo this swap, but only when the slide back is over.
    EXPECT_FALSE(s->trayInFridge()->isVisible());
    EXPECT_TRUE(s->tray()->isVisible());
    EXPECT_EQ(s->tray()->getImageFile(), "ready_in_steel_plate_3.png");
    EXPECT_FALSE(s->fullTray()->isVisible());
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(142, 254)));
    // Released off the table: back into the fridge.
    const eng::Vec2 away = world(design(600, 150));
    driver.move(away);
    double t0 = driver.time();
    driver.up(away);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->tray()->getPosition(), world(inLayer(308, 199))));
    EXPECT_FALSE(s->tray()->isVisible());
    EXPECT_TRUE(s->trayInFridge()->isVisible());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.6, kSlack);

    // A fresh mark and a fresh t0 keep the missed attempt out of the counts and times below.
    from = mark();
    t0 = driver.time();
    playStage(R1V2::kTrayOutStage);
    EXPECT_TRUE(s->stages().done(R1V2::kTrayOutStage));
    EXPECT_EQ(plays("put.mp3", from).size(), 1u);
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(257, 334)));
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->tray()->getPosition(), design(127, 237)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 1.1, kSlack);
    EXPECT_TRUE(near(hand().position, design(290, 300)));
}

// The expected order is door closed at once, exit sound at 1.0 s, fridge gone by 1.5 s, popup
// image changed at 2.0 s, entry sound at 3.0 s, popup at full size by 3.5 s and the stage free by
// 4.5 s.
TEST_F(R1V2Test, TheFridgeLeavesAndTheSecondPopupOpens) {
    enter();
    reachStage(R1V2::kFridgeLeaveStage);
    R1V2* s = step();
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V2::kFridgeLeaveStage);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"fridgeclose.mp3"});
    EXPECT_EQ(s->fridge()->getImageFile(), "com_fridge_close.png");
    for (eng::Sprite* part : {s->knob(), s->timerBody(), s->timerLight(), s->timerDial()}) EXPECT_TRUE(part->isVisible());
    EXPECT_TRUE(near(s->hitD()->getPosition(), design(142, 254)));
    until(t0, 1.5 + kSlack);
    EXPECT_TRUE(near(s->fridge()->getPosition(), design(1200, 391)));
    const auto out = lastPlay("exit_sfx.mp3", from);
    ASSERT_TRUE(out.has_value());
    EXPECT_NEAR(out->time - t0, 1.0, kSlack);
    // The change of image is caught from both sides: just before 2.0 s the old one must still be
    // there, and just after it the new one.
    until(t0, 2.0 - kSlack);
    EXPECT_EQ(s->firstPopup()->getImageFile(), "common_popup2.png");
    until(t0, 2.0 + kSlack);
    EXPECT_EQ(s->firstPopup()->getImageFile(), "common_popup3.png");
    until(t0, 3.5 + kSlack);
    EXPECT_FLOAT_EQ(s->firstPopup()->getScaleX(), 1);
    const auto in = lastPlay("entry_sfx.mp3", from);
    ASSERT_TRUE(in.has_value());
    EXPECT_NEAR(in->time - t0, 3.0, kSlack);
    // A popup at full size isn't ready yet; the stages stay busy for about another second.
    EXPECT_TRUE(s->stages().busy());
    until(t0, 4.5 + kSlack);
    EXPECT_FALSE(s->stages().busy());
    // The close button reacts although its opacity is 254 since the first popup.
    waitForClose();
    EXPECT_EQ(s->popupClose()->getOpacity(), R1V2::kCloseUsed);
    EXPECT_FALSE(hintShown());
    playStage(R1V2::kSecondPopupStage);
    EXPECT_TRUE(s->stages().done(R1V2::kSecondPopupStage));
    EXPECT_EQ(driver.sceneName(), "R1V2");
}

// ---- level 4's detour ----------------------------------------------------------------------

TEST_F(R1V2Test, InLevelFoursDetourTheFridgeLeadsBackToLevelFour) {
    // These are set before enter() so that the scene starts in the detour. The flavour shows in
    // the image names: 5 here gives the tray image ending in _5.
    SET_FOURTH_VIEW_PART = 2;
    flavor_no = 5;
    R1CUP_NO = 4;
    enter();
    ASSERT_FALSE(all("v3_front_table.png").empty());
    reachStage(R1V2::kFridgeLeaveStage);
    R1V2* s = step();
    EXPECT_EQ(s->trayInFridge()->getImageFile(), "com_plate_in_fridge_after_5.png");
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V2::kFridgeLeaveStage);
    until(t0, 2.0 - kSlack);
    EXPECT_EQ(driver.sceneName(), "R1V2");
    until(t0, 2.0 + kSlack);
    // A direct 1 s fade to a new R4V2 scene, not through the router.
    const auto& ev = driver.recorder().events();
    const Event* replace = nullptr;
    // The mark is an index into the recorded events, so the scan skips any scene change made on
    // the way in. There is no break, so the last replacement found is the one checked.
    for (std::size_t i = from; i < ev.size(); ++i)
        if (ev[i].kind == EventKind::SceneReplace) replace = &ev[i];
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->name, "R4V2");
    EXPECT_FLOAT_EQ(replace->fade, 1.0f);
    EXPECT_NEAR(replace->time - t0, 2.0, kSlack);
    // This outlasts the 1 s fade and brings the clock to about 3.5 s, past the 3.0 s at which the
    // usual road plays the popup's entry sound. Finding none of it therefore means something.
    driver.advance(1.5);
    EXPECT_EQ(driver.sceneName(), "R4V2");
    // No second popup, no cup: nothing of the cup list's road happened.
    EXPECT_TRUE(plays("entry_sfx.mp3", from).empty());
    EXPECT_EQ(R1CUP_NO, 4);
    EXPECT_EQ(LEVEL_NO, 6);
    EXPECT_EQ(LEVEL, 1);
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 2);
    EXPECT_EQ(flavor_no, 5);
}

}  // namespace
