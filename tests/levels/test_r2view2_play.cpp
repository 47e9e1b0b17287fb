// R2View2 played through the driver: the seven stages in order, each by the
// tap or drag a player makes where the nodes stand, with their sounds,
// particles and the hint of the next stage at the time AllTouchSet runs; the
// instruction popup and the cone list between stages 2 and 3; drags released
// off the target coming back and re-arming; the end of the step with route
// 12, the cheer and the decoration step.
#include <gtest/gtest.h>

#include "tests/levels/test_r2view2_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R2View2Test;

// A burst of the stage particle at a layer point.
bool burstAt(const std::vector<NodeInfo>& bursts, eng::Vec2 p) {
    for (const NodeInfo& b : bursts)
        if (std::abs(b.position.x - p.x) < 0.05f && std::abs(b.position.y - p.y) < 0.05f) return true;
    return false;
}

class R2View2Play : public R2View2Test {
protected:
    // The first play of `file` since `from`, in seconds after `t0`.
    double playedAt(const std::string& file, std::size_t from, double t0) const {
        const auto p = plays(file, from);
        return p.empty() ? -1 : p[0].time - t0;
    }
    // Stop events since `from` for sound id `id`.
    std::vector<Event> stopsOf(int id, std::size_t from) const {
        std::vector<Event> out;
        for (std::size_t i = from; i < driver.recorder().events().size(); ++i) {
            const Event& e = driver.recorder().events()[i];
            if (e.kind == EventKind::SoundStop && e.soundId == id) out.push_back(e);
        }
        return out;
    }
    // The hint of an armed stage: shown `after` seconds after t0, not before,
    // a tap hint at `at`, or a drag hint from `at` to `to` (the hand moves
    // in 0.8 s, so at its first frame it may have gone one frame's way).
    void expectHint(double t0, double after, eng::Vec2 at, std::optional<eng::Vec2> to = std::nullopt) {
        until(t0, after - kTol);
        EXPECT_FALSE(hintShown()) << "hint before " << after << " s";
        for (int i = 0; i < 4 && !hintShown(); ++i) driver.tick();
        ASSERT_TRUE(hintShown()) << "no hint at " << after << " s";
        EXPECT_NEAR(driver.time() - t0, after, kTol);
        ASSERT_EQ(hands().size(), 1u);
        float slack = 0.05f;
        if (to) slack += (*to - at).length() * static_cast<float>(2 * driver.dt() / 0.8);
        EXPECT_TRUE(near(hands()[0].position, at, slack)) << hands()[0].position.x << "," << hands()[0].position.y;
        if (to) {
            driver.advance(0.8);
            EXPECT_TRUE(near(hands()[0].position, *to, 0.05f))
                << hands()[0].position.x << "," << hands()[0].position.y;
        }
    }
};

// ---- stages 0 to 2 ------------------------------------------------------------------------------

TEST_F(R2View2Play, Stage0TheTopFliesAsideAndTheBowlIsArmed) {
    enter();
    reachMachineStage(R2View2::kTopOff);
    const std::size_t from = mark();
    const double t0 = driver.time();
    tapTop();
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_TRUE(hands().empty());
    EXPECT_TRUE(step()->busy());
    EXPECT_EQ(machineTop().opacity, R2View2::kIdle);
    EXPECT_FALSE(machineCap().visible);
    driver.tick();
    EXPECT_TRUE(machineTop().visible);
    // A second tap while it flies does nothing.
    tapTop();
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(near(machineTop().position, design(200, 475)));
    EXPECT_EQ(step()->stageNumber(), R2View2::kPourBase);
    EXPECT_EQ(mixBowl().opacity, R2View2::kArmed);
}

TEST_F(R2View2Play, Stage1HintRunsFromTheBowlToTheDropTarget) {
    enter();
    reachMachineStage(R2View2::kTopOff);
    const double t0 = driver.time();
    tapTop();
    expectHint(t0, 1.0, design(200, 285), design(570, 690));
}

TEST_F(R2View2Play, Stage1TheBasePoursIntoTheMachine) {
    enter();
    reachMachineStage(R2View2::kPourBase);
    const std::size_t from = mark();
    driver.down(mixBowl().worldCenter);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_TRUE(hands().empty());
    // The bowl follows the finger; no drop while the boxes stay apart.
    const eng::Vec2 aside(300, 300);
    driver.move(aside);
    EXPECT_TRUE(near(mixBowl().world, aside, 0.05f));
    EXPECT_EQ(mixBowl().opacity, R2View2::kArmed);
    // The drop comes as soon as the boxes meet, the finger still moving.
    const double t0 = driver.time();
    driver.move(dropTarget().worldCenter);
    EXPECT_EQ(mixBowl().opacity, R2View2::kIdle);
    driver.up(dropTarget().worldCenter);

    until(t0, 0.5 + kTol);
    EXPECT_TRUE(near(mixBowl().position, design(370, 825)));
    EXPECT_FLOAT_EQ(mixBowl().rotation, 50);
    EXPECT_FALSE(mixBowl().visible);
    EXPECT_TRUE(pourBowl().visible);
    EXPECT_FALSE(one("com_fav_3_in_7.png").visible);  // the bowl comes back empty
    EXPECT_NEAR(playedAt("stir the batter.mp3", from, t0), 0.5, kTol);
    const int stir = plays("stir the batter.mp3", from)[0].soundId;
    EXPECT_EQ(step()->loopSoundId(), stir);
    // The pour frames, 0.25 s each.
    until(t0, 1.3 + kTol);
    EXPECT_EQ(pourBowl().visible, true);
    EXPECT_FALSE(all("com_fav_3_in_4.png").empty());

    until(t0, 2.0 + kTol);
    EXPECT_FALSE(pourBowl().visible);
    EXPECT_EQ(stopsOf(stir, from).size(), 1u);
    EXPECT_NEAR(stopsOf(stir, from)[0].time - t0, 2.0, kTol);
    EXPECT_NEAR(playedAt("ParticleSound2.mp3", from, t0), 2.0, kTol);
    EXPECT_TRUE(burstAt(all("ToolFin_5.plist"), design(565, 415)));
    // No praise clip in this step.
    for (const std::string& s : soundsFrom(from)) EXPECT_NE(s.rfind("vac_snd_", 0), 0u) << s;

    until(t0, 2.5);
    EXPECT_TRUE(mixBowl().visible);
    EXPECT_TRUE(near(mixBowl().position, design(200, 285), 3));
    EXPECT_FLOAT_EQ(mixBowl().rotation, 0);
    EXPECT_NEAR(playedAt("exit_sfx.mp3", from, t0), 2.5, kTol);
    // Stage 2 at 3.0 s: a tap hint at the top where it lies aside.
    expectHint(t0, 3.0, design(200, 475));
    EXPECT_TRUE(near(mixBowl().position, design(-300, 285)));
    EXPECT_EQ(machineTop().opacity, R2View2::kArmedAgain);
}

TEST_F(R2View2Play, Stage2TheTopGoesBackTheMachineLeavesThePopupOpens) {
    enter();
    reachMachineStage(R2View2::kTopBack);
    const std::size_t from = mark();
    const double t0 = driver.time();
    tapTop();
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_EQ(machineTop().opacity, R2View2::kIdle);
    until(t0, 1.0 + kTol);
    EXPECT_TRUE(near(machineTop().position, design(580, 680)));
    EXPECT_FALSE(machineTop().visible);
    EXPECT_TRUE(machineCap().visible);
    EXPECT_NEAR(playedAt("exit_sfx.mp3", from, t0), 1.0, kTol);
    until(t0, 2.0 + kTol);
    EXPECT_TRUE(near(machineBody().position, design(565, -500)));
    EXPECT_TRUE(near(machineFront().position, design(565, -500)));
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);  // one for the pair
    EXPECT_NEAR(playedAt("entry_sfx.mp3", from, t0), 2.0, kTol);
    until(t0, 2.5 + kTol);
    EXPECT_FLOAT_EQ(popup().scaleX, 1);
    EXPECT_FLOAT_EQ(popupClose().scaleX, 0);
    // The close button is not there yet.
    driver.tap(popupClose().worldCenter);
    EXPECT_EQ(popup().opacity, R2View2::kPopupOpen);
    until(t0, 4.0 + kTol);
    EXPECT_NEAR(popupClose().scaleX, 1, 0.05);
    // No stage is armed: the popup and the cone list come next.
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(step()->busy());
    EXPECT_EQ(step()->stageNumber(), R2View2::kTopBack);
}

TEST_F(R2View2Play, ClosingThePopupBringsTheConeListThatScrollsRightAndBack) {
    enter();
    reachMachineStage(R2View2::kTopBack);
    tapTop();
    until(driver.time(), kCloseReady);
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(popupClose().worldCenter);
    EXPECT_EQ(popup().opacity, R2View2::kPopupClosed);
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 1u);
    driver.tick();
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    // It closes once.
    driver.tap(popupClose().worldCenter);
    EXPECT_EQ(plays("exit_sfx.mp3", from).size(), 2u);
    until(t0, 0.5 + kTol);
    EXPECT_FLOAT_EQ(popup().scaleX, 0);

    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(describe(coneList()).position, design(0, 460)));
    EXPECT_NEAR(playedAt("entry_sfx.mp3", from, t0), 1.0, kTol);
    EXPECT_TRUE(listEnabled());
    // It reaches its right end at 2.5 s and turns back at once.
    float rightmost = 0;
    double rightAt = 0;
    while (driver.time() < t0 + 3.0) {
        driver.tick();
        const float x = coneList()->getInnerContainerPosition().x;
        if (x < rightmost) {
            rightmost = x;
            rightAt = driver.time() - t0;
        }
    }
    EXPECT_NEAR(rightmost, 768 - 1785, 1.0f);
    EXPECT_NEAR(rightAt, 2.5, kTol);
    until(t0, 3.5 + kTol);
    EXPECT_NEAR(coneList()->getInnerContainerPosition().x, 0, 1.0f);
}

// ---- the cone choice -----------------------------------------------------------------------------

TEST_F(R2View2Play, AnUnlockedConeIsChosenAndComesInBesideTheMachine) {
    enter();
    reachMachineStage(R2View2::kTopBack);
    tapTop();
    closePopupAndWaitForList();
    const std::size_t from = mark();
    const double t0 = driver.time();
    const NodeInfo button = coneButton(2);
    driver.tap(button.worldCenter);
    EXPECT_EQ(R2CONE_NO, 2);
    EXPECT_FALSE(listEnabled());
    // The cone's images, and the burst on the tapped button.
    EXPECT_FALSE(all("R2V2ConeS_2.png").empty());
    EXPECT_FALSE(all("R2UC2B.png").empty());
    EXPECT_FALSE(all("R2UC2F.png").empty());
    ASSERT_FALSE(all("R2UC2_Use0_3.png").empty());
    EXPECT_FLOAT_EQ(*coneFill(2).percent, 30);
    EXPECT_EQ(cone(2).tag, 2);
    // The burst stands at the button's world position taken as a layer
    // point (the layer's 0.85 vertical scale is not undone).
    EXPECT_TRUE(burstAt(all("ToolFin_5.plist"), button.world));
    EXPECT_FALSE(burstAt(all("ToolFin_5.plist"), step::positionIn(button.node, step())));
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"ParticleSound2.mp3"});
    // A second cone is not taken.
    driver.tap(coneButton(1).worldCenter);
    EXPECT_EQ(R2CONE_NO, 2);

    until(t0, 1.5 + kTol);
    EXPECT_TRUE(near(describe(coneList()).position, design(-820, 460)));
    EXPECT_NEAR(playedAt("exit_sfx.mp3", from, t0), 1.0, kTol);
    until(t0, 2.8 + kTol);
    EXPECT_TRUE(near(machineBody().position, design(565, 415)));
    EXPECT_TRUE(near(machineFront().position, design(565, 415)));
    until(t0, 3.5 + kTol);
    EXPECT_TRUE(near(cone(2).position, design(145, 525)));
    EXPECT_TRUE(near(coneFront(2).position, design(145, 525)));
    // Entry sounds: the machine at 2.0 s, the cone and its front at 2.7 s.
    const auto entries = plays("entry_sfx.mp3", from);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_NEAR(entries[0].time - t0, 2.0, kTol);
    EXPECT_NEAR(entries[1].time - t0, 2.7, kTol);
    EXPECT_NEAR(entries[2].time - t0, 2.7, kTol);
    EXPECT_EQ(step()->stageNumber(), R2View2::kConeToNozzle);
}

TEST_F(R2View2Play, Stage3ArmsWithTheTargetAtTheNozzleAndAHintToTheMachine) {
    enter();
    reachMachineStage(R2View2::kTopBack);
    tapTop();
    closePopupAndWaitForList();
    const double t0 = driver.time();
    driver.tap(coneButton(3).worldCenter);
    expectHint(t0, kConeArmed, design(150, 540), design(565, 415));
    EXPECT_TRUE(near(dropTarget().position, design(585, 365)));
    EXPECT_EQ(cone(3).opacity, R2View2::kArmed);
    EXPECT_FALSE(step()->busy());
}

// ---- stages 3 to 6 --------------------------------------------------------------------------------

TEST_F(R2View2Play, Stage3TheConeGoesUnderTheNozzle) {
    enter();
    reachConeStage(R2View2::kConeToNozzle, 1);
    const std::size_t from = mark();
    driver.down(cone(1).worldCenter);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_TRUE(hands().empty());
    EXPECT_EQ(cone(1).z, 10);
    EXPECT_EQ(coneFront(1).z, 10);
    EXPECT_FALSE(coneBack(1).visible);
    const double t0 = driver.time();
    driver.move(dropTarget().worldCenter);
    EXPECT_EQ(cone(1).opacity, R2View2::kIdle);
    driver.up(dropTarget().worldCenter);
    until(t0, 0.5 + kTol);
    for (const NodeInfo& n : {cone(1), coneFront(1)}) {
        EXPECT_TRUE(near(n.position, design(570, 365)));
        EXPECT_FLOAT_EQ(n.scaleX, 0.4f);
        EXPECT_FLOAT_EQ(n.scaleY, 0.4f);
    }
    EXPECT_TRUE(coneBack(1).visible);
    EXPECT_EQ(cone(1).z, 1);
    EXPECT_EQ(coneFront(1).z, 4);
    EXPECT_TRUE(burstAt(all("ToolFin_5.plist"), design(565, 415)));
    EXPECT_NEAR(playedAt("ParticleSound2.mp3", from, t0), 0.5, kTol);
    // Stage 4 at 0.5 s: the target at the handle, a tap hint there.
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(near(dropTarget().position, design(700, 505)));
    EXPECT_TRUE(near(hands()[0].position, design(700, 505), 0.05f));
    EXPECT_EQ(handle().opacity, R2View2::kArmed);
}

TEST_F(R2View2Play, Stage4PullingTheHandleFillsTheConeFor5sWithItsLoopingSound) {
    enter();
    reachConeStage(R2View2::kPullHandle, 1);
    const std::size_t from = mark();
    const double t0 = driver.time();
    tapHandle();
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_TRUE(hands().empty());
    const NodeInfo h = handle();
    EXPECT_EQ(h.opacity, R2View2::kIdle);
    auto* handleSprite = dynamic_cast<eng::Sprite*>(h.node);
    ASSERT_NE(handleSprite, nullptr);
    EXPECT_TRUE(handleSprite->isFlippedY());
    EXPECT_TRUE(near(handleSprite->getAnchorPoint(), eng::Vec2(0.55f, 0.7f)));
    // A second pull during the fill does nothing.
    driver.tick();
    tapHandle();
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);

    // The swirl frames take turns: 1 at 0, 2 at 1.1, 3 at 2.2, 4 at 3.3 s.
    struct Swirl {
        double at;
        int shown;
    };
    for (const Swirl s : {Swirl{0.3, 1}, Swirl{1.4, 2}, Swirl{2.5, 3}, Swirl{3.6, 4}}) {
        until(t0, s.at);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(swirl(k).opacity, k == s.shown ? 255 : 0) << s.at << " s, frame " << k;
        // The cone fills from 30 to 100 percent over the 5 s.
        EXPECT_NEAR(*coneFill(1).percent, 30 + 70 * (driver.time() - t0) / 5, 0.5) << s.at << " s";
    }

    // The fill sound loops from 0.1 s and is stopped by its own id at 5 s.
    const auto fill = plays("sauceapply.mp3", from);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_TRUE(fill[0].loop);
    EXPECT_NEAR(fill[0].time - t0, 0.1, kTol);
    EXPECT_EQ(step()->loopSoundId(), fill[0].soundId);
    until(t0, 4.6 + kTol);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(swirl(k).opacity, 0) << k;
    until(t0, 5.0 - kTol);
    EXPECT_TRUE(stopsOf(fill[0].soundId, from).empty());
    EXPECT_FALSE(hintShown());
    until(t0, 5.0 + kTol);
    ASSERT_EQ(stopsOf(fill[0].soundId, from).size(), 1u);
    EXPECT_NEAR(stopsOf(fill[0].soundId, from)[0].time - t0, 5.0, kTol);
    EXPECT_FLOAT_EQ(*coneFill(1).percent, 100);
    // Stage 5 at 5 s: the same tap hint, the handle armed for its release.
    ASSERT_TRUE(hintShown());
    EXPECT_TRUE(near(hands()[0].position, design(700, 505), 0.05f));
    EXPECT_EQ(handle().opacity, R2View2::kArmedAgain);
}

TEST_F(R2View2Play, Stage5ReleasingTheHandleArmsTheConeBack) {
    enter();
    reachConeStage(R2View2::kReleaseHandle, 1);
    const std::size_t from = mark();
    const double t0 = driver.time();
    tapHandle();
    auto* handleSprite = dynamic_cast<eng::Sprite*>(handle().node);
    ASSERT_NE(handleSprite, nullptr);
    EXPECT_FALSE(handleSprite->isFlippedY());
    EXPECT_TRUE(near(handleSprite->getAnchorPoint(), eng::Vec2(0.5f, 0.1f)));
    EXPECT_EQ(handle().opacity, R2View2::kIdle);
    EXPECT_EQ(soundsFrom(from), (std::vector<std::string>{"Tap Button.mp3", "ParticleSound2.mp3"}));
    EXPECT_TRUE(burstAt(all("ToolFin_5.plist"), design(565, 415)));
    // Stage 6 at 0.5 s: a drag hint from the cone under the nozzle to the
    // table target.
    expectHint(t0, 0.5, design(570, 365), design(135, 315));
    EXPECT_EQ(cone(1).opacity, R2View2::kArmedAgain);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(swirl(k).visible) << k;
}

TEST_F(R2View2Play, Stage6TheConeGoesBackAndTheStepEndsWithRoute12) {
    enter();
    reachConeStage(R2View2::kConeBack, 3);
    const std::size_t from = mark();
    driver.down(cone(3).worldCenter);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_EQ(cone(3).z, 10);
    const double t0 = driver.time();
    driver.move(dropTarget().worldCenter);
    driver.up(dropTarget().worldCenter);
    EXPECT_EQ(cone(3).opacity, R2View2::kIdle);
    until(t0, 0.5 + kTol);
    for (const NodeInfo& n : {cone(3), coneFront(3)}) {
        EXPECT_TRUE(near(n.position, design(150, 540)));
        EXPECT_FLOAT_EQ(n.scaleX, 1);
        EXPECT_EQ(n.z, 5);
    }
    EXPECT_TRUE(coneBack(3).visible);
    until(t0, 1.5 + kTol);
    EXPECT_NEAR(playedAt("exit_sfx.mp3", from, t0), 0.7, kTol);
    EXPECT_TRUE(near(machineBody().position, design(565, -500)));
    EXPECT_TRUE(near(machineFront().position, design(565, -500)));
    until(t0, 2.0 - kTol);
    EXPECT_NE(LEVEL_NO, 12);
    until(t0, 2.0 + kTol);
    EXPECT_TRUE(near(cone(3).position, design(385, 540)));
    EXPECT_TRUE(near(coneFront(3).position, design(385, 540)));
    EXPECT_EQ(LEVEL_NO, 12);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(step()->busy());

    // The cheer at 3 s, the decoration step at 4 s.
    until(t0, 3.0 + kTol);
    bool cheered = false;
    for (const std::string& s : soundsFrom(from)) cheered = cheered || s == "vac_snd_12.mp3" || s == "vac_snd_4.mp3";
    EXPECT_TRUE(cheered);
    EXPECT_FALSE(all("FullScreenPar_3.plist").empty());
    EXPECT_EQ(driver.sceneName(), "R2View2");
    until(t0, 4.0 + kTol);
    EXPECT_EQ(driver.sceneName(), "R2View3");
}

// ---- every cone, by its own table --------------------------------------------------------------

struct ConeCase {
    int cone;
    eng::Vec2 tableSpot, nozzleSpot;  // design units
};

class R2View2Cones : public R2View2Play, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(R2View2Cones, WaitsAtItsTableSpotFillsAtItsNozzleSpotAndEndsInTheMiddle) {
    const ConeCase& c = GetParam();
    enter();
    reachConeStage(R2View2::kConeToNozzle, c.cone);
    ASSERT_EQ(R2CONE_NO, c.cone);
    EXPECT_TRUE(near(cone(c.cone).position, design(c.tableSpot.x, c.tableSpot.y)));
    EXPECT_EQ(cone(c.cone).tag, c.cone);
    dragCone(c.cone);
    waitForHint();
    EXPECT_TRUE(near(cone(c.cone).position, design(c.nozzleSpot.x, c.nozzleSpot.y)));
    EXPECT_TRUE(near(coneFront(c.cone).position, design(c.nozzleSpot.x, c.nozzleSpot.y)));
    tapHandle();
    waitForHint();
    tapHandle();
    waitForHint();
    const double t0 = driver.time();
    dragCone(c.cone);
    until(t0, 2.0 + kTol);
    EXPECT_TRUE(near(cone(c.cone).position, design(385, c.tableSpot.y)));
    EXPECT_TRUE(near(coneFront(c.cone).position, design(385, c.tableSpot.y)));
    EXPECT_EQ(LEVEL_NO, 12);
    EXPECT_FLOAT_EQ(*coneFill(c.cone).percent, 100);
}

INSTANTIATE_TEST_SUITE_P(Table, R2View2Cones,
                         ::testing::Values(ConeCase{1, {140, 490}, {570, 365}}, ConeCase{2, {145, 525}, {575, 345}},
                                           ConeCase{3, {150, 540}, {570, 355}}, ConeCase{4, {145, 485}, {570, 330}},
                                           ConeCase{5, {150, 535}, {565, 350}}, ConeCase{6, {140, 520}, {565, 345}},
                                           ConeCase{7, {150, 505}, {570, 340}}, ConeCase{8, {150, 530}, {565, 350}}),
                         [](const ::testing::TestParamInfo<ConeCase>& info) {
                             return "Cone" + std::to_string(info.param.cone);
                         });

// ---- drags that miss --------------------------------------------------------------------------------

TEST_F(R2View2Play, ABowlReleasedOffTheTargetReturnsAndIsArmedAgain) {
    enter();
    reachMachineStage(R2View2::kPourBase);
    driver.down(mixBowl().worldCenter);
    driver.move(eng::Vec2(300, 250));
    const double t0 = driver.time();
    driver.up(eng::Vec2(300, 250));
    // A touch during the return is ignored.
    driver.tick();
    const std::size_t from = mark();
    driver.down(mixBowl().worldCenter);
    driver.up(mixBowl().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    expectHint(t0, 0.7, design(200, 285), design(570, 690));
    EXPECT_TRUE(near(mixBowl().position, design(200, 285)));
    // And it pours on the next try.
    pourBowlIn();
    EXPECT_EQ(mixBowl().opacity, R2View2::kIdle);
}

TEST_F(R2View2Play, ATapOnTheBowlWithoutAMoveReturnsIt) {
    enter();
    reachMachineStage(R2View2::kPourBase);
    const double t0 = driver.time();
    driver.tap(mixBowl().worldCenter);
    EXPECT_EQ(mixBowl().opacity, R2View2::kArmed);  // never dropped
    expectHint(t0, 0.7, design(200, 285), design(570, 690));
}

TEST_F(R2View2Play, AConeMissingTheNozzleReturnsToItsTableSpot) {
    enter();
    reachConeStage(R2View2::kConeToNozzle, 2);
    driver.down(cone(2).worldCenter);
    driver.move(eng::Vec2(300, 600));
    const double t0 = driver.time();
    driver.up(eng::Vec2(300, 600));
    until(t0, 0.7 + kTol);
    EXPECT_TRUE(near(cone(2).position, design(145, 525)));
    EXPECT_TRUE(near(coneFront(2).position, design(145, 525)));
    EXPECT_TRUE(coneBack(2).visible);
    EXPECT_EQ(cone(2).z, 10);  // kept until the next drop
    EXPECT_EQ(step()->stageNumber(), R2View2::kConeToNozzle);
    EXPECT_TRUE(hintShown());
    dragCone(2);
    EXPECT_EQ(cone(2).opacity, R2View2::kIdle);
}

TEST_F(R2View2Play, AConeMissingTheTableReturnsUnderTheNozzle) {
    enter();
    reachConeStage(R2View2::kConeBack, 1);
    driver.down(cone(1).worldCenter);
    driver.move(eng::Vec2(450, 700));
    const double t0 = driver.time();
    driver.up(eng::Vec2(450, 700));
    until(t0, 0.7 - 3 * kFrame);
    EXPECT_FALSE(coneBack(1).visible);
    expectHint(t0, 0.7, design(570, 365), design(135, 315));
    EXPECT_TRUE(near(cone(1).position, design(570, 365)));
    EXPECT_TRUE(near(coneFront(1).position, design(570, 365)));
    EXPECT_FLOAT_EQ(cone(1).scaleX, 0.4f);
    EXPECT_TRUE(coneBack(1).visible);
    // Re-armed: the cone goes back behind the swirl; its front keeps the z
    // of the held cone until the drop.
    EXPECT_EQ(cone(1).z, 1);
    EXPECT_EQ(coneFront(1).z, 10);
    EXPECT_EQ(cone(1).opacity, R2View2::kArmedAgain);
    dragCone(1);
    EXPECT_EQ(cone(1).opacity, R2View2::kIdle);
}

// ---- the top bar and the back key ---------------------------------------------------------------

TEST_F(R2View2Play, BackKeyWritesRoute17AndPushesTheExitPopupYetTheStepStillLeadsTo12) {
    enter();
    reachConeStage(R2View2::kConeBack, 1);
    driver.back();
    EXPECT_EQ(LEVEL_NO, 17);
    driver.tick();
    EXPECT_EQ(pushes(), std::vector<std::string>{"Ad_Popup"});
    driver.back();  // the popup's back key pops it
    driver.advance(0.5);
    ASSERT_EQ(driver.sceneName(), "R2View2");
    const double t0 = driver.time();
    dragCone(1);
    until(t0, 4.0 + kTol);
    EXPECT_EQ(driver.sceneName(), "R2View3");
}

}  // namespace
