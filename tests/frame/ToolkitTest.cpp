// The toolkit: sprite factories, node centre, press and attention pulses,
// hint hands and their removal.
#include <gtest/gtest.h>

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "tests/frame/FrameTestSupport.h"
#include "toolkit/GeneratorClass.h"

namespace {

using frametest::FrameTest;

// Calls the helpers of Gen on a plain running layer and reads the results off the nodes: scale,
// position, z order, running actions. The fixture gives the three ratios different values, so a
// helper that picks the wrong one is caught; the pulse fixture sets them back to 1 and adds a
// button. Time moves only through advance(), so an animation is checked by stepping to a known
// moment of its cycle. The long tests use ticks of several seconds to reach the end of repeat
// counts that last simulated hours or days.
class FrameToolkit : public FrameTest {
protected:
    // The ratios are set after the base set-up, which puts them to 1.
    void SetUp() override {
        FrameTest::SetUp();
        SCALE_RATIO_X = 1.5f;
        SCALE_RATIO_Y = 2.0f;
        SCALE_RATIO = 1.75f;
        layer = runBaseLayer();
    }
    eng::Layer* layer = nullptr;
};

// The scale expected for a mode: 2 takes the two axis ratios, 1 the uniform ratio for both axes,
// and the other values tried leave the sprite at 1.
struct ModeCase {
    int mode;
    float sx, sy;
};

class FrameToolkitModes : public FrameToolkit, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FrameToolkitModes, EveryFactoryScalesByItsMode) {
    const ModeCase c = GetParam();
    const eng::Vec2 p(10, 20);
    // One call for each form of the factory that takes a mode, so the forms cannot drift apart. A
    // literal and a std::string pick different overloads.
    eng::Sprite* made[] = {
        Gen.GetSprite(layer, c.mode, p),
        Gen.GetSprite(layer, c.mode, p, 3),
        Gen.GetSprite(layer, c.mode, "a.png", p),
        Gen.GetSprite(layer, c.mode, "a.png", p, 3),
        Gen.GetSprite(layer, c.mode, "a.png", p, 3, 128),
        Gen.GetSprite(layer, c.mode, std::string("a.png"), p),
    };
    for (eng::Sprite* s : made) {
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(s->getScaleY(), c.sy);
        EXPECT_EQ(s->getPosition(), p);
        EXPECT_EQ(s->getParent(), layer);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameToolkitModes,
                         ::testing::Values(ModeCase{2, 1.5f, 2.0f}, ModeCase{1, 1.75f, 1.75f}, ModeCase{0, 1, 1},
                                           ModeCase{3, 1, 1}, ModeCase{-1, 1, 1}));

TEST_F(FrameToolkit, FactoriesSetImageZAndOpacity) {
    eng::Sprite* plain = Gen.GetSprite(layer, 2, "Indication.png", eng::Vec2(1, 2));
    EXPECT_EQ(plain->getImageFile(), "Indication.png");
    EXPECT_EQ(plain->getLocalZOrder(), 0);
    EXPECT_EQ(plain->getOpacity(), 255);

    // The optional argument after the position is the z order; a negative one is passed on
    // unchanged.
    eng::Sprite* behind = Gen.GetSprite(layer, 0, "CloseNormal.png", eng::Vec2(1, 2), -100);
    EXPECT_EQ(behind->getLocalZOrder(), -100);

    // Opacity follows the z order, and 0 must be kept as a real value rather than taken for "not
    // given".
    eng::Sprite* faded = Gen.GetSprite(layer, 1, "x.png", eng::Vec2(1, 2), 10, 0);
    EXPECT_EQ(faded->getLocalZOrder(), 10);
    EXPECT_EQ(faded->getOpacity(), 0);

    eng::Sprite* slot = Gen.GetSprite(layer, 1, eng::Vec2(5, 6), 2);
    EXPECT_EQ(slot->getImageFile(), "");
    EXPECT_EQ(slot->getLocalZOrder(), 2);
}

TEST_F(FrameToolkit, CarrierIsAnEmptyUnscaledChildAtTheOrigin) {
    // The form without a mode ignores the ratios: both scales stay 1 although the fixture set 1.5
    // and 2.
    eng::Sprite* carrier = Gen.GetSprite(layer);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->getParent(), layer);
    EXPECT_EQ(carrier->getImageFile(), "");
    EXPECT_EQ(carrier->getPosition(), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(carrier->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(carrier->getScaleY(), 1.0f);
    EXPECT_EQ(carrier->getLocalZOrder(), 0);
}

TEST_F(FrameToolkit, NullParentOrNodeIsHarmless) {
    EXPECT_EQ(Gen.GetSprite(nullptr), nullptr);
    EXPECT_EQ(Gen.GetSprite(nullptr, 2, "a.png", eng::Vec2(1, 1)), nullptr);
    // A missing image name still yields a sprite, one without an image; only a missing parent
    // yields null.
    EXPECT_EQ(Gen.GetSprite(layer, 2, static_cast<const char*>(nullptr), eng::Vec2(1, 1))->getImageFile(), "");
    EXPECT_EQ(Gen.SetMoveInstruction(nullptr, {}, {}, 0), nullptr);
    EXPECT_EQ(Gen.SetScaleInstruction(nullptr, {}, 0), nullptr);
    // These calls return nothing to check; the test passes if they come back without a crash.
    Gen.ClearInstruction(nullptr);
    Gen.PressButton(nullptr, 1);
    Gen.PressButtonC(nullptr, 1);
    Gen.PressButton(nullptr, 1, 1);
    EXPECT_EQ(Gen.GetCenter(nullptr), eng::Vec2(0, 0));
}

// Half of 200 x 90 is (100, 45). Position, scale and anchor are all set to unusual values to show
// that they play no part.
TEST_F(FrameToolkit, CenterIsHalfTheContentSizeWhateverThePlacement) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(eng::Size(200, 90));
    n->setPosition(500, 500);
    n->setScale(3);
    n->setAnchorPoint(eng::Vec2(0, 1));
    EXPECT_EQ(Gen.GetCenter(n), eng::Vec2(100, 45));
}

// Gen is a node itself, but the helpers add their sprites to the parent they are given and never
// to Gen.
TEST_F(FrameToolkit, GenIsNeverPartOfAScene) {
    EXPECT_EQ(Gen.getParent(), nullptr);
    EXPECT_FALSE(Gen.isRunning());
}

// ---- pulses ------------------------------------------------------------------

class FrameToolkitPulse : public FrameToolkit {
protected:
    // Overrides the ratios of the base fixture, so that the expected scales can be read straight
    // from the argument s.
    void SetUp() override {
        FrameToolkit::SetUp();
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1.0f;
        node = Gen.GetSprite(layer, 0, "btn.png", eng::Vec2(100, 100));
    }
    eng::Sprite* node = nullptr;
};

TEST_F(FrameToolkitPulse, PressPulsesToTheRatioTimesSPlusATenthAndBack) {
    // Starts away from the resting scale: the pulse must end at 1.0, the value asked for, and not
    // return to 0.3.
    node->setScale(0.3f);
    // Left running, this move would have shifted the button by 20 units after 0.4 s; the press has
    // to stop it.
    node->runAction(eng::MoveBy::create(2.0f, eng::Vec2(100, 0)));
    Gen.PressButton(node, 1.0f);
    advance(0.2);
    // The first 0.2 s grow the button to (1.0 + 0.1) times the ratio 1, and the next 0.2 s bring
    // it back.
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    advance(0.2);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-6);
    EXPECT_NEAR(node->getScaleY(), 1.0f, 1e-6);
    EXPECT_EQ(node->getPosition(), eng::Vec2(100, 100));  // the running move was stopped
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(FrameToolkitPulse, PressUsesTheUniformRatioAndASecondPressRestarts) {
    SCALE_RATIO = 2.0f;
    Gen.PressButton(node, 0.5f);
    advance(0.1);
    // Pressed halfway through growing. The pulse starts over, so the peak comes a full 0.2 s after
    // this call.
    Gen.PressButton(node, 0.5f);
    advance(0.2);
    // The peak is 2.0 * (0.5 + 0.1) = 1.2 and the rest value 2.0 * 0.5 = 1.0.
    EXPECT_NEAR(node->getScaleX(), 2.0f * 0.6f, 1e-4);  // (s + 0.1) times the ratio
    advance(0.2);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(FrameToolkitPulse, PressWithoutRatioIgnoresTheRatio) {
    SCALE_RATIO = 2.0f;
    node->runAction(eng::MoveBy::create(2.0f, eng::Vec2(100, 0)));
    Gen.PressButtonC(node, 1.0f);
    advance(0.2);
    // With the ratio at 2 the peak is still 1.0 + 0.1; had the ratio been applied it would be 2.2.
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    advance(0.2);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-6);
    EXPECT_EQ(node->getPosition(), eng::Vec2(100, 100));
}

// The form with a third argument takes a delay and repeats. One cycle is 0.2 s of pause, 0.2 s
// growing and 0.2 s shrinking, 0.6 s in all.
TEST_F(FrameToolkitPulse, AttentionPulseWaitsLeavesOtherActionsAndRepeats) {
    node->runAction(eng::MoveBy::create(4.0f, eng::Vec2(400, 0)));
    Gen.PressButton(node, 1.0f, 2.0f);
    advance(2.2);  // the delay, then the 0.2 s pause before each pulse
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-6);
    // Unlike a press, this pulse leaves other actions alone: after 2.2 s of its 4 s the move has
    // reached 320.
    EXPECT_NEAR(node->getPositionX(), 100 + 400 * 2.2 / 4.0, 0.5);  // the move goes on
    advance(0.2);
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    advance(0.2);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4);
    advance(0.4);  // pause, then grow again
    EXPECT_NEAR(node->getScaleX(), 1.1f, 1e-4);
    advance(20.0);
    // The move ended after 4 s, so 23 s into the test what still runs is the pulse.
    EXPECT_GE(node->getNumberOfRunningActions(), 1u);  // still pulsing
}

TEST_F(FrameToolkitPulse, AttentionPulseStopsAfter99999Pulses) {
    Gen.PressButton(node, 1.0f, 3.0f);
    // 3 s of delay and 99999 cycles of 0.6 s make 60002.4 s. The two steps below stop about a
    // minute before and a minute after that moment.
    const double all = 3.0 + 99999 * 0.6;
    advance(all - 60, 6.0f);
    EXPECT_GE(node->getNumberOfRunningActions(), 1u);
    advance(120, 6.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4);  // at rest after its last pulse
}

// ---- hint hands ------------------------------------------------------------------

TEST_F(FrameToolkit, DragHintParksForItsDelayThenRunsFromStartToEnd) {
    // The cycle is 0.8 s of movement and 0.3 s of waiting at the end point, after a single delay
    // of 1.5 s.
    const eng::Vec2 from(100, 200), to(300, 400);
    eng::Sprite* hand = Gen.SetMoveInstruction(layer, from, to, 1.5f);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getImageFile(), "Indication.png");
    EXPECT_EQ(hand->getTag(), 101);
    EXPECT_EQ(hand->getLocalZOrder(), 100);
    EXPECT_EQ(hand->getAnchorPoint(), eng::Vec2(0.2f, 0.9f));
    EXPECT_FLOAT_EQ(hand->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(hand->getScaleY(), 2.0f);
    // The hand is a child of the layer from the start, so during the delay it is hidden by its
    // position, far outside the visible area.
    EXPECT_EQ(hand->getPosition(), eng::Vec2(485645, 9585));

    advance(1.45);
    EXPECT_EQ(hand->getPosition(), eng::Vec2(485645, 9585));  // nothing seen before the delay
    advance(0.1);
    // 1.55 s have passed, 0.05 s of them in the move: 100 + 200 * 0.05 / 0.8 = 112.5.
    EXPECT_NEAR(hand->getPositionX(), from.x + (to.x - from.x) * 0.05 / 0.8, 1.0);
    advance(0.75);  // 0.8 s into the cycle: at the end point
    EXPECT_NEAR(hand->getPositionX(), to.x, 0.5);
    EXPECT_NEAR(hand->getPositionY(), to.y, 0.5);
    advance(0.3);  // waited 0.3 s: back at the start for the next cycle
    // The tolerance is wider here because one tick into the new cycle already moves the hand by
    // about 4.2 units.
    EXPECT_NEAR(hand->getPositionX(), from.x, 5.0);
    EXPECT_NEAR(hand->getPositionY(), from.y, 5.0);
    advance(1.1 * 10);
    EXPECT_GE(hand->getNumberOfRunningActions(), 1u);
}

TEST_F(FrameToolkit, TapHintPulsesAtItsPointByTheRatios) {
    // The cycle is 0.3 s growing, 0.3 s shrinking and 0.2 s of rest, after a delay of 1 s.
    const eng::Vec2 at(250, 350);
    eng::Sprite* hand = Gen.SetScaleInstruction(layer, at, 1.0f);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getTag(), 101);
    EXPECT_EQ(hand->getLocalZOrder(), 100);
    EXPECT_EQ(hand->getAnchorPoint(), eng::Vec2(0.4f, 0.9f));
    advance(0.95);
    EXPECT_EQ(hand->getPosition(), eng::Vec2(485645, 9585));
    advance(0.35);  // 0.3 s into the cycle
    EXPECT_EQ(hand->getPosition(), at);
    // The peak is a tenth above the ratio on each axis: 1.65 across and 2.2 up.
    EXPECT_NEAR(hand->getScaleX(), 1.1f * 1.5f, 0.02);
    EXPECT_NEAR(hand->getScaleY(), 1.1f * 2.0f, 0.02);
    advance(0.3);
    // 0.6 s into the cycle the hand is back at the plain ratios, before its rest.
    EXPECT_NEAR(hand->getScaleX(), 1.5f, 0.02);
    EXPECT_NEAR(hand->getScaleY(), 2.0f, 0.02);
}

// Coarse ticks for the very long runs below: the engine carries the time
// left over from one repetition into the next, so a tick of several cycles
// plays them all.
constexpr float kLongTick = 11.0f;

// A hint keeps going through five blocks of 99999 cycles each, then stops
// where its last cycle left it: not after one block, not forever.
TEST_F(FrameToolkit, DragHintRunsFiveBlocksOfItsCycleThenStops) {
    const eng::Vec2 from(100, 200), to(300, 400);
    eng::Sprite* hand = Gen.SetMoveInstruction(layer, from, to, 2.0f);
    const double cycle = 0.8 + 0.3;
    // 2 + 99999 * 1.1 = 110000.9 s for one block, and 549996.5 s for five.
    const double oneBlock = 2.0 + 99999 * cycle;
    const double allBlocks = 2.0 + 5 * 99999 * cycle;

    // advance() rounds to whole ticks, here up to 5.5 s off, so the checkpoints keep about 100 s
    // away from the ends of the blocks.
    advance(oneBlock + 100, kLongTick);  // into the second block
    EXPECT_GE(hand->getNumberOfRunningActions(), 1u);
    advance(allBlocks - 100 - (oneBlock + 100), kLongTick);  // the fifth block is nearly over
    EXPECT_GE(hand->getNumberOfRunningActions(), 1u);
    advance(200, kLongTick);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(hand->getParent(), layer);  // it stays, still, at the end of its move
    // The last cycle ends with the wait, so the hand rests at the end point and not at the start.
    EXPECT_NEAR(hand->getPositionX(), to.x, 1e-3);
    EXPECT_NEAR(hand->getPositionY(), to.y, 1e-3);
}

TEST_F(FrameToolkit, TapHintRunsFiveBlocksOfItsCycleThenStops) {
    const eng::Vec2 at(250, 350);
    eng::Sprite* hand = Gen.SetScaleInstruction(layer, at, 0.5f);
    const double cycle = 0.3 + 0.3 + 0.2;
    // 0.5 + 99999 * 0.8 = 79999.7 s for one block, and 399996.5 s for five. A tick of 11 s is
    // 13.75 of these cycles, so ticks and cycles do not line up.
    const double oneBlock = 0.5 + 99999 * cycle;
    const double allBlocks = 0.5 + 5 * 99999 * cycle;

    advance(oneBlock + 100, kLongTick);
    EXPECT_GE(hand->getNumberOfRunningActions(), 1u);
    advance(allBlocks - 100 - (oneBlock + 100), kLongTick);
    EXPECT_GE(hand->getNumberOfRunningActions(), 1u);
    advance(200, kLongTick);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(hand->getPosition(), at);
    // At rest the scale equals the ratios, 1.5 and 2.0, with nothing left over from the pulse.
    EXPECT_NEAR(hand->getScaleX(), 1.5f, 1e-4);
    EXPECT_NEAR(hand->getScaleY(), 2.0f, 1e-4);
}

TEST_F(FrameToolkit, EachClearRemovesOneHandAndStopsIt) {
    eng::Sprite* first = Gen.SetMoveInstruction(layer, {0, 0}, {10, 10}, 0);
    eng::Sprite* second = Gen.SetScaleInstruction(layer, {5, 5}, 0);
    eng::Node* other = Gen.GetSprite(layer, 0, "keep.png", eng::Vec2(1, 1));
    // Removal from the layer drops the layer's hold on a hand; these retains keep both alive for
    // the checks that follow, and the releases at the end balance them.
    first->retain();
    second->retain();
    // Lets the animations start, so that the check for stopped actions means something.
    advance(0.1);

    Gen.ClearInstruction(layer);
    EXPECT_EQ(first->getParent(), nullptr);  // the first hand only
    EXPECT_EQ(second->getParent(), layer);
    // The removed hand must not go on being animated, while the one still on the layer keeps
    // moving.
    EXPECT_EQ(first->getNumberOfRunningActions(), 0u);
    EXPECT_GE(second->getNumberOfRunningActions(), 1u);

    Gen.ClearInstruction(layer);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
    Gen.ClearInstruction(layer);  // none left: nothing happens
    // A sprite that is not a hint hand survives all three calls.
    EXPECT_EQ(other->getParent(), layer);
    first->release();
    second->release();
}

}  // namespace
