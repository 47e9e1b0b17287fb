// R1V2's first five stages played through the driver: the bowl poured into
// the machine, the churning with its looping sound, five spoonfuls into the
// tray and the rubbing that fills the gauge; tools released off target.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/ProgressTimer.h"
#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R1V2Test;

TEST_F(R1V2Test, TheBowlPoursIntoTheMachineAndLeaves) {
    enter();
    reachStage(R1V2::kBowlStage);
    R1V2* s = step();
    const std::size_t from = mark();
    const double t0 = driver.time();
    playStage(R1V2::kBowlStage);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(s->stages().done(R1V2::kBowlStage));
    EXPECT_FALSE(hintShown());

    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(383, 665)));
    until(t0, 1.0 + kSlack);
    EXPECT_FLOAT_EQ(s->bowlBack()->getRotation(), 55);
    const auto drop = lastPlay("cream drop.mp3", from);
    ASSERT_TRUE(drop.has_value());
    EXPECT_NEAR(drop->time - t0, 1.0, kSlack);
    // The batter pours out frame by frame, then hides.
    until(t0, 1.3);
    EXPECT_EQ(s->batter()->getImageFile(), "com_fav_3_in_3.png");
    until(t0, 2.0 + kSlack);
    EXPECT_FALSE(s->batter()->isVisible());
    EXPECT_EQ(s->batter()->getImageFile(), "com_fav_3_in_6.png");
    // The machine fills: its cream grows from 0.3 s after the pour, for 1 s.
    until(t0, 2.3 + kSlack);
    EXPECT_FLOAT_EQ(s->machineCream()->getScaleX(), 1);
    until(t0, 3.0 + kSlack);
    EXPECT_FLOAT_EQ(s->bowlBack()->getRotation(), 0);
    until(t0, 3.5 + kSlack);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(383 - 600, 665)));
    const auto out = lastPlay("exit_sfx.mp3", from);
    ASSERT_TRUE(out.has_value());
    EXPECT_NEAR(out->time - t0, 3.0, kSlack);
    // The finish: praise at volume 1, the particle on the machine.
    const auto p = praise(from);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].volume, 1.0f);
    EXPECT_NEAR(p[0].time - t0, 3.5, kSlack);
    EXPECT_EQ(plays("ParticleSound2.mp3", from).size(), 1u);
    const auto parts = particles();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(near(parts[0].position, design(563, 313)));
    EXPECT_FLOAT_EQ(parts[0].scaleX, SCALE_RATIO_X);

    // 1 s later the gauge slides in and the switch's tap hint shows.
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 4.6, kSlack);
    EXPECT_TRUE(near(hand().position, design(610, 220)));
    const auto in = lastPlay("entry_sfx.mp3", from);
    ASSERT_TRUE(in.has_value());
    EXPECT_NEAR(in->time - t0, 4.5, kSlack);
    driver.advance(0.5);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(384, 750)));
}

TEST_F(R1V2Test, ABowlReleasedOffTheMachineSlidesBack) {
    enter();
    reachStage(R1V2::kBowlStage);
    R1V2* s = step();
    const std::size_t from = mark();
    const eng::Vec2 away = world(design(380, 150));
    driver.down(centre(s->bowlBack()));
    driver.move(away);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(380, 150)));
    const double t0 = driver.time();
    driver.up(away);
    driver.tick();
    // A second touch during the slide-back is ignored.
    driver.tap(centre(s->bowlBack()));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->bowlBack()->getPosition(), design(200, 289)));
    EXPECT_FALSE(hintShown());
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.6, kSlack);
    EXPECT_FALSE(s->stages().done(R1V2::kBowlStage));
    // The next drag takes it from where it lies.
    playStage(R1V2::kBowlStage);
    EXPECT_TRUE(s->stages().done(R1V2::kBowlStage));
}

TEST_F(R1V2Test, TheMachineChurnsWithItsLoopUntilSwitchedOff) {
    enter();
    reachStage(R1V2::kMachineOnStage);
    R1V2* s = step();
    std::size_t from = mark();
    double t0 = driver.time();
    playStage(R1V2::kMachineOnStage);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(s->machineSwitch()->getImageFile(), "common_icecream_machine_on.png");
    until(t0, 0.1 + kSlack);
    const auto loop = lastPlay("machine.mp3", from);
    ASSERT_TRUE(loop.has_value());
    EXPECT_TRUE(loop->loop);
    EXPECT_FLOAT_EQ(loop->volume, 1.0f);
    EXPECT_EQ(s->loopSoundId(), loop->soundId);
    // The cream turns through its five churning images, again and again.
    until(t0, 1.25);
    const std::string a = s->machineCream()->getImageFile();
    until(t0, 1.45);
    EXPECT_NE(s->machineCream()->getImageFile(), a);
    EXPECT_EQ(s->machineCream()->getImageFile().rfind("com_fav_3_mix_", 0), 0u);
    until(t0, 4.1 - kSlack);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
    until(t0, 4.6 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 1);
    until(t0, 5.1 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 100);
    // Taps while it churns do nothing.
    driver.tap(centre(s->hitB()));
    EXPECT_FALSE(s->stages().done(R1V2::kMachineOffStage));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 6.2, kSlack);
    EXPECT_TRUE(near(hand().position, design(560, 220)));
    EXPECT_TRUE(stops(from).empty());

    from = mark();
    t0 = driver.time();
    playStage(R1V2::kMachineOffStage);
    EXPECT_EQ(stops(from), std::vector<int>{loop->soundId});
    EXPECT_EQ(praise(from).size(), 1u);
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_TRUE(near(particles()[0].position, design(563, 313)));
    EXPECT_EQ(s->machineCream()->getImageFile(), "com_fav_3_mix_6.png");
    EXPECT_EQ(s->machineSwitch()->getImageFile(), "common_icecream_machine_off.png");
    driver.advance(0.5);
    EXPECT_EQ(s->machineCream()->getImageFile(), "com_fav_3_mix_6.png");
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    until(t0, 1.5 + kSlack);
    EXPECT_TRUE(near(s->tray()->getPosition(), design(127, 237)));
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(685, 580)));
    EXPECT_EQ(plays("entry_sfx.mp3", from).size(), 2u);
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 2.1, kSlack);
    EXPECT_TRUE(near(hand().position, design(590, 467), 10.0f));
}

TEST_F(R1V2Test, FiveSpoonfulsFillEveryMoundAndShrinkTheMachinesCream) {
    enter();
    reachStage(R1V2::kSpoonStage);
    R1V2* s = step();
    const float left[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    double lastDrop = 0;
    for (int c = 1; c <= R1V2::kMoundCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(s->stages().current(), R1V2::kSpoonStage);
        EXPECT_EQ(s->spoonCounter(), c);
        const std::size_t from = mark();
        driver.down(centre(s->spoon()));
        EXPECT_FLOAT_EQ(s->machineCream()->getScaleX(), left[c - 1]);
        EXPECT_TRUE(s->spoonful()->isVisible());
        EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
        // The first empty mound under the spoon's tip takes the spoonful.
        const eng::Vec2 p = world(s->mound(c)->getPosition() + design(100, 120));
        driver.move(p);
        EXPECT_EQ(s->moundIndex(), c);
        EXPECT_EQ(s->spoonCounter(), c + 1);
        const double t0 = driver.time();
        lastDrop = t0;
        driver.up(p);
        until(t0, 1.2 - kSlack);
        EXPECT_FALSE(s->mound(c)->isVisible());
        until(t0, 1.2 + kSlack);
        EXPECT_TRUE(s->mound(c)->isVisible());
        const auto drop = lastPlay("drop.mp3", from);
        ASSERT_TRUE(drop.has_value());
        EXPECT_NEAR(drop->time - t0, 1.2, kSlack);
        until(t0, 2.0 + kSlack);
        EXPECT_FALSE(s->spoonful()->isVisible());
        EXPECT_FLOAT_EQ(s->spoon()->getRotation(), -50);
        if (c < R1V2::kMoundCount) {
            EXPECT_TRUE(near(s->spoon()->getPosition(), design(685, 580)));
            waitForHint();
            EXPECT_NEAR(driver.time() - t0, 3.1, kSlack);
        }
    }
    // After the fifth: the spoon leaves, the gauge comes back empty, and the
    // rubbing's hint shows.
    waitForHint();
    EXPECT_NEAR(driver.time() - lastDrop, 2.0 + 1.5 + 0.1, kSlack);
    EXPECT_EQ(s->stages().current(), R1V2::kRubStage);
    EXPECT_TRUE(near(hand().position, design(127, 230), 4.0f));
    driver.advance(1.0);
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(985, 580)));
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(384, 750)));
    EXPECT_FLOAT_EQ(s->gauge().bar->getPercentage(), 0);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 0);
}

TEST_F(R1V2Test, ASpoonfulIsNeverDroppedOnAFilledMound) {
    enter();
    reachStage(R1V2::kSpoonStage);
    R1V2* s = step();
    playStage(R1V2::kSpoonStage);  // fills mound 1
    waitForHint();
    ASSERT_TRUE(s->mound(1)->isVisible());
    const std::size_t from = mark();
    driver.down(centre(s->spoon()));
    EXPECT_FLOAT_EQ(s->machineCream()->getScaleX(), 0.8f);
    // The tip over mound 1 alone (filled): the spoon just follows the finger.
    const eng::Vec2 p = world(s->mound(1)->getPosition() + design(100, 120) - design(64, 65));
    driver.move(p);
    EXPECT_FALSE(s->stages().done(R1V2::kSpoonStage));
    EXPECT_EQ(s->spoonCounter(), 2);
    const double t0 = driver.time();
    driver.up(p);
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(s->spoon()->getPosition(), design(685, 580)));
    waitForHint();
    EXPECT_NEAR(driver.time() - t0, 0.6, kSlack);
    EXPECT_TRUE(plays("drop.mp3", from).empty());
    // Picked again: the cream keeps the scale of this spoonful.
    driver.down(centre(s->spoon()));
    EXPECT_FLOAT_EQ(s->machineCream()->getScaleX(), 0.8f);
    driver.move(world(s->mound(2)->getPosition() + design(100, 120)));
    EXPECT_EQ(s->moundIndex(), 2);
    driver.up(centre(s->spoon()));
}

TEST_F(R1V2Test, RubbingCountsMovesInsideTheLastMoundAndFillsTheGauge) {
    enter();
    reachStage(R1V2::kRubStage);
    R1V2* s = step();
    eng::Sprite* m5 = s->mound(R1V2::kMoundCount);
    std::size_t from = mark();
    driver.down(centre(m5));
    // The pick: no sound, nothing moves, the hint goes.
    EXPECT_TRUE(soundsFrom(from).empty());
    EXPECT_FALSE(hintShown());
    rubMoves(10);
    EXPECT_EQ(s->rubCounter(), 10);
    const auto loop = lastPlay("PowderSound.mp3", from);
    ASSERT_TRUE(loop.has_value());
    EXPECT_TRUE(loop->loop);
    EXPECT_EQ(plays("PowderSound.mp3", from).size(), 1u);
    EXPECT_NEAR(s->gauge().bar->getPercentage(), 4.0f, 1e-4f);
    for (int k = 1; k <= R1V2::kMoundCount; ++k) EXPECT_EQ(s->mound(k)->getOpacity(), 245) << k;
    EXPECT_EQ(s->fullTray()->getOpacity(), 10);
    // Moves outside the mound count nothing and leave the sound on.
    driver.move(world(m5->getPosition() + design(300, 300)));
    driver.move(world(m5->getPosition() + design(310, 300)));
    EXPECT_EQ(s->rubCounter(), 10);
    EXPECT_TRUE(stops(from).empty());
    // Lifting the finger stops the sound by its id; the hint returns at once.
    const double t0 = driver.time();
    driver.up(world(m5->getPosition() + design(310, 300)));
    driver.tick();
    EXPECT_EQ(stops(from), std::vector<int>{loop->soundId});
    EXPECT_FALSE(s->rubSoundOn());
    waitForHint();
    EXPECT_LT(driver.time() - t0, 0.1 + kSlack + 2.0 / 60);
    EXPECT_EQ(s->rubCounter(), 10);

    // The next rub goes on from the count reached, with a new loop.
    from = mark();
    driver.down(centre(m5));
    rubMoves(240);
    EXPECT_EQ(s->rubCounter(), 250);
    EXPECT_NEAR(s->gauge().bar->getPercentage(), 100.0f, 1e-3f);
    const auto loop2 = lastPlay("PowderSound.mp3", from);
    ASSERT_TRUE(loop2.has_value());
    EXPECT_NE(loop2->soundId, loop->soundId);
    EXPECT_FALSE(s->stages().done(R1V2::kRubStage));
    rubMoves(4);
    EXPECT_FALSE(s->stages().done(R1V2::kRubStage));
    const double t1 = driver.time();
    rubMoves(1);
    // The 255th move: mounds gone, the full tray shown, sound stopped by its id.
    EXPECT_TRUE(s->stages().done(R1V2::kRubStage));
    EXPECT_EQ(s->rubCounter(), 255);
    for (int k = 1; k <= R1V2::kMoundCount; ++k) EXPECT_EQ(s->mound(k)->getOpacity(), 0) << k;
    EXPECT_EQ(s->fullTray()->getOpacity(), 255);
    EXPECT_EQ(stops(from), std::vector<int>{loop2->soundId});
    EXPECT_EQ(praise(from).size(), 1u);
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_TRUE(near(particles()[0].position, design(127, 237)));
    // Further moves count nothing more.
    rubMoves(3);
    EXPECT_EQ(s->rubCounter(), 255);
    driver.up(centre(m5));
    until(t1, 0.4 + kSlack);
    EXPECT_FLOAT_EQ(s->gauge().star->getScaleX(), 1);
    until(t1, 1.5 + kSlack);
    EXPECT_TRUE(near(s->machineBack()->getPosition(), design(1100, 313)));
    until(t1, 2.0 + kSlack);
    EXPECT_TRUE(near(s->gauge().back->getPosition(), design(1300, 750)));
    // The first popup: up 3.0..3.5 s, its close button from 4.5 s; taps
    // are taken again from then, with no hint.
    until(t1, 3.5 + kSlack);
    EXPECT_FLOAT_EQ(s->firstPopup()->getScaleX(), 1);
    EXPECT_EQ(s->firstPopup()->getImageFile(), "common_popup2.png");
    EXPECT_TRUE(s->stages().busy());
    until(t1, 4.5 + kSlack);
    EXPECT_FALSE(s->stages().busy());
    until(t1, 5.0);
    EXPECT_NEAR(s->popupClose()->getScaleX(), 1, 0.02f);
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(s->stages().current(), R1V2::kFirstPopupStage);
    // The close button keeps pulsing.
    driver.advance(0.3);
    EXPECT_GT(s->popupClose()->getScaleX(), 1.1f);
}

// The end of a touch never reaches a scene the exit popup covers: a rub in
// progress when the back key is pressed must not leave its loop playing
// once the popup's No resumes the scene.
TEST_F(R1V2Test, TheRubbingLoopDoesNotOutliveTheExitPopup) {
    enter();
    reachStage(R1V2::kRubStage);
    R1V2* s = step();
    const std::size_t from = mark();
    driver.down(centre(s->mound(R1V2::kMoundCount)));
    rubMoves(20);
    const auto loop = lastPlay("PowderSound.mp3", from);
    ASSERT_TRUE(loop.has_value());
    driver.back();
    driver.tick();
    ASSERT_EQ(driver.sceneName(), "Ad_Popup");
    driver.up(centre(s->mound(R1V2::kMoundCount)));  // reaches no one
    driver.advance(0.5);
    const auto no = driver.firstByImage("blur_no.png");
    ASSERT_TRUE(no.has_value());
    driver.tap(no->worldCenter);
    driver.tick();
    ASSERT_EQ(driver.sceneName(), "R1V2");
    driver.advance(0.5);
    EXPECT_NE(eng::AudioEngine::getState(loop->soundId), eng::AudioEngine::State::PLAYING);
    EXPECT_FALSE(s->rubSoundOn());
    // The rub goes on from the count reached, with the next touch.
    EXPECT_EQ(s->rubCounter(), 20);
    driver.down(centre(s->mound(R1V2::kMoundCount)));
    rubMoves(5);
    EXPECT_EQ(s->rubCounter(), 25);
    EXPECT_EQ(plays("PowderSound.mp3", from).size(), 2u);
    driver.up(centre(s->mound(R1V2::kMoundCount)));
    driver.tick();
    const auto second = lastPlay("PowderSound.mp3", from);
    EXPECT_NE(eng::AudioEngine::getState(second->soundId), eng::AudioEngine::State::PLAYING);
}

}  // namespace
