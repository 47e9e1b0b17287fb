// The armed-stage dispatcher that R2View2 (and level 4's waffle machine)
// runs its stages on: the re-arm after a delay, a stage number with no stage
// doing nothing, the hint read when AllTouchSet runs, and what an accepted
// tap or pick does first.
#include <gtest/gtest.h>

#include "engine/Sprite.h"
#include "levels/common/ArmedStageDispatcher.h"
#include "tests/levels/test_step_frame_support.h"

namespace {

using step::ArmedStageDispatcher;
using steptest::NodeInfo;

// A layer that keeps a dispatcher, as a scene does, with two stages: 0
// arms a tap on `tool`, 1 moves `target` and arms a drag from `tool` to it.
class ArmedLayer : public eng::Layer {
public:
    static ArmedLayer* create() { return eng::createAutoreleased<ArmedLayer>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        tool = eng::Sprite::create("tool.png");
        target = eng::Sprite::create("target.png");
        addChild(tool);
        addChild(target);
        tool->setPosition(eng::Vec2(100, 100));
        target->setPosition(eng::Vec2(500, 500));
        stages.setLayer(this);
        stages.bind(this);
        stages.setStage(0, {[this] { ++armed[0]; },
                            [this] { return ArmedStageDispatcher::Hint::tap(tool->getPosition()); }});
        stages.setStage(1, {[this] {
                                ++armed[1];
                                target->setPosition(eng::Vec2(300, 200));
                            },
                            [this] {
                                return ArmedStageDispatcher::Hint::drag(tool->getPosition(), target->getPosition());
                            }});
        return true;
    }
    void AllTouchSet(float) { stages.AllTouchSet(); }
    ArmedLayer() = default;

    ArmedStageDispatcher stages;
    eng::Sprite* tool = nullptr;
    eng::Sprite* target = nullptr;
    int armed[2] = {0, 0};
};

class ArmedDispatcher : public steptest::StepSceneTest {
protected:
    void SetUp() override {
        StepSceneTest::SetUp();
        layer = ArmedLayer::create();
        ASSERT_NE(layer, nullptr);
        driver.runningScene()->addChild(layer);
        driver.recorder().clear();
    }
    std::vector<NodeInfo> layerHands() const {
        std::vector<NodeInfo> out;
        for (const NodeInfo& h : hands())
            if (h.node && h.node->getParent() == layer) out.push_back(h);
        return out;
    }
    ArmedLayer* layer = nullptr;
};

TEST_F(ArmedDispatcher, ReArmSetsTheNumberAndArmsAfterTheDelay) {
    layer->stages.setBusy(true);
    layer->stages.rearm(1, 0.5f);
    EXPECT_EQ(layer->stages.stage(), 1);
    driver.advance(0.5 - 2.0 / 60);
    EXPECT_EQ(layer->armed[1], 0);
    EXPECT_TRUE(layer->stages.busy());
    driver.advance(2.0 / 60 + 1e-6);
    EXPECT_EQ(layer->armed[1], 1);
    EXPECT_FALSE(layer->stages.busy());
    EXPECT_EQ(layer->armed[0], 0);
}

TEST_F(ArmedDispatcher, ANumberWithoutAStageDoesNothingBusyFlagIncluded) {
    for (int number : {2, -1, 99}) {
        layer->stages.setBusy(true);
        layer->stages.rearm(number, 0);
        driver.tick();
        driver.tick();
        EXPECT_TRUE(layer->stages.busy()) << number;
        EXPECT_TRUE(layerHands().empty()) << number;
    }
    EXPECT_EQ(layer->armed[0] + layer->armed[1], 0);
}

TEST_F(ArmedDispatcher, TheHintIsReadWhenAllTouchSetRunsAfterTheArmStep) {
    layer->stages.rearm(1, 1.0f);
    // The tool moves before the re-arm fires: the hint starts where it is then.
    layer->tool->setPosition(eng::Vec2(150, 120));
    driver.advance(1.0 + 1e-6);
    driver.tick();
    const auto h = layerHands();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].position.x, 150, 8);
    EXPECT_NEAR(h[0].position.y, 120, 8);
    driver.advance(0.8);
    // ... and runs to the target where the arm step moved it.
    EXPECT_NEAR(layerHands()[0].position.x, 300, 0.05);
    EXPECT_NEAR(layerHands()[0].position.y, 200, 0.05);
}

TEST_F(ArmedDispatcher, OneHandAtATimeEvenWhenTwoReArmsFire) {
    layer->stages.rearm(0, 0.1f);
    layer->stages.rearm(0, 0.2f);
    driver.advance(0.3);
    EXPECT_EQ(layer->armed[0], 2);
    EXPECT_EQ(layerHands().size(), 1u);
}

TEST_F(ArmedDispatcher, TakePlaysTheTapSoundRemovesTheHandAndSetsBusy) {
    layer->stages.rearm(0, 0);
    driver.tick();
    driver.tick();
    ASSERT_EQ(layerHands().size(), 1u);
    EXPECT_FALSE(layer->stages.busy());
    const std::size_t from = mark();
    layer->stages.take();
    EXPECT_TRUE(layerHands().empty());
    EXPECT_TRUE(layer->stages.busy());
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    // A scene may give a stage its own sound, or none.
    layer->stages.take("");
    EXPECT_EQ(soundsFrom(from).size(), 1u);
}

}  // namespace
