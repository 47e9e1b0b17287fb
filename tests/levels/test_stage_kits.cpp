// The stage kits of levels/common on a bare layer: hit areas and the finger
// probe, the hint kit, the action shorthands.
#include <gtest/gtest.h>

#include "engine/Sprite.h"
#include "levels/common/Actions.h"
#include "levels/common/Hint.h"
#include "levels/common/HitArea.h"
#include "tests/levels/test_step_frame_support.h"

namespace {

using steptest::NodeInfo;

// Each test gets a fresh, empty layer inside the running scene, so the kits are exercised without
// a level step around them.
class StageKits : public steptest::StepSceneTest {
protected:
    void SetUp() override {
        StepSceneTest::SetUp();
        layer = eng::Layer::create();
        ASSERT_NE(layer, nullptr);
        driver.runningScene()->addChild(layer);
        // Cleared last, so that events recorded while the scene and layer were set up are not
        // mixed with those of the test.
        driver.recorder().clear();
    }
    // Keeps only hands whose direct parent is the test's layer. The result is a snapshot, so tests
    // call it again after advancing the driver.
    std::vector<NodeInfo> layerHands() const {
        std::vector<NodeInfo> out;
        for (const NodeInfo& h : hands())
            if (h.node && h.node->getParent() == layer) out.push_back(h);
        return out;
    }
    eng::Layer* layer = nullptr;
};

TEST_F(StageKits, AHitAreaIsAnInvisibleSpriteBehindTheBackdropOrATransparentOverlay) {
    eng::Sprite* behind = step::hitArea(layer, eng::Vec2(100, 200), eng::Vec2(2, 3));
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->getLocalZOrder(), step::kHitAreaBehindZ);
    EXPECT_FLOAT_EQ(behind->getScaleX(), 2);
    EXPECT_FLOAT_EQ(behind->getScaleY(), 3);
    EXPECT_TRUE(step::boxContains(behind, eng::Vec2(100, 200)));

    eng::Sprite* over = step::overlayHitArea(layer, eng::Vec2(300, 300), 1.5f, 200, true);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getLocalZOrder(), 200);
    EXPECT_EQ(over->getOpacity(), 0);
    EXPECT_FALSE(over->isVisible());
    // Hidden and transparent, it still hits.
    EXPECT_TRUE(step::boxContains(over, eng::Vec2(300, 300)));
    // At scale 0 it hits nothing, its own centre included.
    over->setScale(0);
    EXPECT_FALSE(step::boxContains(over, eng::Vec2(300, 300)));
}

TEST_F(StageKits, TheProbeFollowsTheFingerAtItsOffsetAndMeetsByBoxes) {
    step::Probe probe;
    probe.build(layer, eng::Vec2(1, 1));
    ASSERT_NE(probe.sprite(), nullptr);
    eng::Sprite* target = step::hitArea(layer, eng::Vec2(400, 400), 1.0f);
    const eng::Vec2 offset(-100, -120);
    // The probe lands on finger plus offset: (500 - 100, 520 - 120) = (400, 400), the target's
    // centre.
    probe.follow(eng::Vec2(500, 520), offset);
    EXPECT_FLOAT_EQ(probe.sprite()->getPositionX(), 400);
    EXPECT_FLOAT_EQ(probe.sprite()->getPositionY(), 400);
    EXPECT_TRUE(probe.meets(target));
    // The finger itself over the target is not what counts.
    probe.follow(eng::Vec2(400, 400), offset);
    // With the finger on the target, the probe is at (300, 280), and its box must not reach the
    // target's.
    EXPECT_FALSE(probe.meets(target));
    EXPECT_FALSE(probe.meets(nullptr));
    // A probe that was never built has no sprite, yet following and meeting must still be
    // harmless.
    step::Probe unbuilt;
    unbuilt.follow(eng::Vec2(1, 1), offset);
    EXPECT_FALSE(unbuilt.meets(target));
}

TEST_F(StageKits, AHintShowsItsHandAfterTheDelayAndNoneShowsNothing) {
    step::showHint(layer, step::Hint::none(), 0);
    driver.tick();
    EXPECT_TRUE(layerHands().empty());
    step::showHint(nullptr, step::Hint::tap(eng::Vec2(10, 10)), 0);

    step::showHint(layer, step::Hint::tap(eng::Vec2(250, 300)), 0.5f);
    ASSERT_EQ(layerHands().size(), 1u);
    // The hand exists from the call on but waits far off screen. Stopping two frames short of 0.5
    // s and then running three leaves a frame of slack on either side of the delay.
    driver.advance(0.5 - 2 * kFrame);
    EXPECT_GT(layerHands()[0].position.x, 10000);  // still parked
    driver.advance(3 * kFrame);
    EXPECT_NEAR(layerHands()[0].position.x, 250, 0.01);
    EXPECT_NEAR(layerHands()[0].position.y, 300, 0.01);
    step::clearHint(layer);
    EXPECT_TRUE(layerHands().empty());
    step::clearHint(layer);  // none left: nothing happens

    step::showHint(layer, step::Hint::drag(eng::Vec2(100, 100), eng::Vec2(300, 100)), 0);
    driver.tick();
    driver.tick();
    ASSERT_EQ(layerHands().size(), 1u);
    driver.advance(0.8);
    EXPECT_NEAR(layerHands()[0].position.x, 300, 0.05);
}

TEST_F(StageKits, TheShorthandsScaleDesignPointsOnlyThroughAtAndAcceptNull) {
    using namespace step::act;
    // The ratios are globals shared with other tests, so they are saved here and put back below.
    // The checks in between are EXPECTs, because a failing ASSERT would return before the restore.
    const float sx = SCALE_RATIO_X, sy = SCALE_RATIO_Y;
    SCALE_RATIO_X = 2;
    SCALE_RATIO_Y = 0.5f;
    EXPECT_EQ(at(100, 100), eng::Vec2(200, 50));
    EXPECT_EQ(at(eng::Vec2(-10, 8)), eng::Vec2(-20, 4));
    eng::Sprite* s = eng::Sprite::create("tool.png");
    layer->addChild(s);
    // moveTo takes its point as it is, so the sprite reaches (100, 100); at(10, 10) becomes (20,
    // 5), which ends the run at (120, 105). Had moveTo scaled its point too, the end would be
    // (220, 55).
    run(s, seq(moveTo(0.5f, eng::Vec2(100, 100)), moveBy(0.5f, at(10, 10))));
    driver.advance(1.0 + 1e-6);
    EXPECT_NEAR(s->getPositionX(), 120, 1e-3);
    EXPECT_NEAR(s->getPositionY(), 105, 1e-3);
    SCALE_RATIO_X = sx;
    SCALE_RATIO_Y = sy;

    run(nullptr, wait(1));
    show(nullptr, true);
    place(nullptr, eng::Vec2(1, 1));
    texture(nullptr, "x.png");
    setOpacityOf(nullptr, 3);
    // -1 lies outside the opacity range, so a missing node can't be confused with a fully
    // transparent one.
    EXPECT_EQ(opacityOf(nullptr), -1);
    EXPECT_EQ(positionOf(nullptr), eng::Vec2::ZERO);
    setOpacityOf(s, 251);
    EXPECT_EQ(opacityOf(s), 251);
}

}  // namespace
