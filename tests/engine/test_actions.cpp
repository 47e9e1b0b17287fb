// Action kinds, easings and composition: values along the way and at the end,
// and how time is handed from one step to the next.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "tests/engine/test_actions_fixture.h"

using namespace eng;
using action_test::ActionsFixture;
using action_test::kDt;

namespace {

using Values = std::vector<float>;

// Selects the node a table row runs on. Flip rows need a Sprite and percentage rows a
// ProgressTimer, because their lambdas static_cast the node to that type without a check.
enum class Kind { Plain, Sprite, Progress };

// Plain breaks out of the switch and shares the final return, so a value that matches no case also
// yields a bare Node. The result is not attached to anything; callers pass it to add() before
// running actions on it.
Node* makeNode(Kind k) {
    switch (k) {
        case Kind::Sprite: return Sprite::create();
        case Kind::Progress: return ProgressTimer::create(Sprite::create());
        case Kind::Plain: break;
    }
    return Node::create();
}

Values position(Node* n) { return {n->getPositionX(), n->getPositionY()}; }
Values scale(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
Values rotation(Node* n) { return {n->getRotation()}; }
Values opacity(Node* n) { return {static_cast<float>(n->getOpacity())}; }
// A node that is no ProgressTimer reads as -1, a value outside the 0 to 100 range seen in the
// other rows. The row that runs ProgressTo on a plain node expects -1 at both points, which shows
// that the cast failed quietly and the action still ran its time.
Values percentage(Node* n) {
    auto* p = dynamic_cast<ProgressTimer*>(n);
    return {p ? p->getPercentage() : -1.0f};
}

// A one-second interval action: what it reads at its midpoint (tick 30) and
// at its end (tick 60, exact).
struct IntervalCase {
    const char* name;
    Kind kind;
    // Runs once the node is in the scene and before the action starts, so what it sets is the
    // start value of the action.
    std::function<void(Node*)> prepare;
    // A factory rather than a ready action: the table is static and outlives a single test, while
    // the action is created at the moment it is run.
    std::function<Action*()> make;
    std::function<Values(Node*)> read;
    // Compared within 1e-3, since the midpoint comes out of summed float ticks.
    Values mid;
    // Compared with exact float equality, so an action must write its target itself at the end and
    // not the sum of its steps.
    Values end;
};

// Expected values follow from start plus eased distance. JumpBy with two jumps is back on the
// ground at half time, so y stays 5. JumpTo gets 50 from the straight line plus 10 of height, 60.
// BezierBy lists its end point first and then the two control points: at t = 0.5, x is 3/8 * 100 +
// 1/8 * 100 = 50 and y is 3/8 * 200 = 75, which from (10, 10) gives (60, 85).
const std::vector<IntervalCase>& intervalCases() {
    // Clamping applies to the value shown, not to the target: from 40 towards 150 the midpoint is
    // 95, on the way to the unclamped 150, and the end reads 100. From -100 to 50 the midpoint
    // would be -25 and reads 0. Rotations are not wrapped: 170 to -170 takes the 20 degrees
    // forward and ends at 190.
    static const std::vector<IntervalCase> cases = {
        {"MoveBy", Kind::Plain, [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveBy::create(1, {100, 50}); }, position, {60, 45}, {110, 70}},
        {"MoveTo exact end", Kind::Plain, [](Node* n) { n->setPosition(0.1f, 0.2f); },
         [] { return MoveTo::create(1, {0.3f, 0.7f}); }, position, {0.2f, 0.45f}, {0.3f, 0.7f}},
        {"JumpBy lands between jumps", Kind::Plain, [](Node* n) { n->setPosition(5, 5); },
         [] { return JumpBy::create(1, {100, 0}, 40, 2); }, position, {55, 5}, {105, 5}},
        {"JumpTo top of its jump", Kind::Plain, [](Node*) {},
         [] { return JumpTo::create(1, {200, 100}, 10, 1); }, position, {100, 60}, {200, 100}},
        {"BezierBy", Kind::Plain, [](Node* n) { n->setPosition(10, 10); },
         [] { return BezierBy::create(1, BezierConfig{{100, 0}, {0, 100}, {100, 100}}); }, position, {60, 85},
         {110, 10}},
        {"BezierTo absolute points", Kind::Plain, [](Node* n) { n->setPosition(10, 10); },
         [] { return BezierTo::create(1, BezierConfig{{110.3f, 10}, {10, 110}, {110.3f, 110}}); }, position,
         {60.15f, 85}, {110.3f, 10}},
        {"ScaleTo per axis, negative", Kind::Plain, [](Node*) {},
         [] { return ScaleTo::create(1, 2, -1); }, scale, {1.5f, 0}, {2, -1}},
        {"ScaleTo uniform", Kind::Plain, [](Node* n) { n->setScale(0.5f); },
         [] { return ScaleTo::create(1, 1.3f); }, scale, {0.9f, 0.9f}, {1.3f, 1.3f}},
        {"ScaleBy multiplies the start", Kind::Plain, [](Node* n) { n->setScale(2, -2); },
         [] { return ScaleBy::create(1, 3, 0.5f); }, scale, {4, -1.5f}, {6, -1}},
        {"RotateTo", Kind::Plain, [](Node*) {},
         [] { return RotateTo::create(1, 90); }, rotation, {45}, {90}},
        {"RotateTo negative", Kind::Plain, [](Node*) {},
         [] { return RotateTo::create(1, -10); }, rotation, {-5}, {-10}},
        {"RotateTo the short way past 0", Kind::Plain, [](Node*) {},
         [] { return RotateTo::create(1, 350); }, rotation, {-5}, {-10}},
        {"RotateTo the short way past 180", Kind::Plain, [](Node* n) { n->setRotation(170); },
         [] { return RotateTo::create(1, -170); }, rotation, {180}, {190}},
        {"RotateBy whole turns", Kind::Plain, [](Node* n) { n->setRotation(10); },
         [] { return RotateBy::create(1, 720); }, rotation, {370}, {730}},
        {"RotateBy counter-clockwise", Kind::Plain, [](Node*) {},
         [] { return RotateBy::create(1, -30); }, rotation, {-15}, {-30}},
        {"FadeTo", Kind::Plain, [](Node*) {},
         [] { return FadeTo::create(1, 100); }, opacity, {177}, {100}},
        {"FadeIn from the current opacity", Kind::Plain, [](Node* n) { n->setOpacity(0); },
         [] { return FadeIn::create(1); }, opacity, {127}, {255}},
        {"FadeOut", Kind::Plain, [](Node*) {},
         [] { return FadeOut::create(1); }, opacity, {127}, {0}},
        {"ProgressFromTo", Kind::Progress, [](Node*) {},
         [] { return ProgressFromTo::create(1, 20, 80); }, percentage, {50}, {80}},
        {"ProgressTo from the current value, clamped", Kind::Progress,
         [](Node* n) { static_cast<ProgressTimer*>(n)->setPercentage(40); },
         [] { return ProgressTo::create(1, 150); }, percentage, {95}, {100}},
        {"ProgressFromTo clamped below", Kind::Progress, [](Node*) {},
         [] { return ProgressFromTo::create(1, -100, 50); }, percentage, {0}, {50}},
        {"DelayTime changes nothing", Kind::Plain, [](Node* n) { n->setPosition(3, 4); },
         [] { return DelayTime::create(1); }, position, {3, 4}, {3, 4}},
        {"ProgressTo on a plain node is ignored", Kind::Plain, [](Node*) {},
         [] { return ProgressTo::create(1, 50); }, percentage, {-1}, {-1}},
    };
    return cases;
}

}  // namespace

class ActionKinds : public ActionsFixture {};

// Walks each row through ticks 30, 59, 60 and 65. Tick 59 catches an action that ends too soon,
// tick 60 one that ends late or misses its target, and tick 65 one that still writes after it has
// finished.
TEST_F(ActionKinds, IntervalMidpointsAndExactEnds) {
    for (const IntervalCase& c : intervalCases()) {
        SCOPED_TRACE(c.name);
        Node* n = add(makeNode(c.kind));
        c.prepare(n);
        n->runAction(c.make());
        tick(30);
        const Values mid = c.read(n);
        // Stops here on a size mismatch, because the loop below indexes c.mid by the size of mid.
        ASSERT_EQ(mid.size(), c.mid.size());
        for (std::size_t i = 0; i < mid.size(); ++i) EXPECT_NEAR(mid[i], c.mid[i], 1e-3) << "value " << i;
        tick(29);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "finished early";
        tick(1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "not finished after its duration";
        EXPECT_EQ(c.read(n), c.end);
        tick(5);
        EXPECT_EQ(c.read(n), c.end) << "changed after the end";
        n->removeFromParent();
    }
}

// Two jumps share one second, so each takes 30 ticks: the peaks fall on ticks 15 and 45, the
// landings on 30 and 60. With a zero delta, y is the jump height alone.
TEST_F(ActionKinds, JumpRisesToItsHeightEveryJump) {
    Node* n = addNode({0, 0});
    n->runAction(JumpBy::create(1, {0, 0}, 40, 2));
    const std::vector<std::pair<int, float>> heights = {{15, 40}, {30, 0}, {45, 40}, {60, 0}};
    int at = 0;
    for (auto [tickNo, y] : heights) {
        // The table holds absolute ticks, so the test advances by the difference to the previous
        // row. Rows must therefore stay in ascending order.
        tick(tickNo - at);
        at = tickNo;
        EXPECT_NEAR(n->getPositionY(), y, 1e-3) << "tick " << tickNo;
    }
}

// Opacity is an integer: each step truncates, the last sets the target.
TEST_F(ActionKinds, FadeStepsTruncate) {
    // The truncation is on the resulting opacity, not on the distance covered. From 100 to 0 at
    // tick 2 the value is 100 - 3.33 = 96.67 and reads 96; truncating the distance to 3 would give
    // 97.
    struct Case {
        int from, to;
        int tickNo;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, 100, 1, 1},    // 1.67
        {0, 100, 2, 3},    // 3.33
        {0, 100, 10, 16},  // 16.67
        {0, 100, 59, 98},  // 98.33
        {100, 0, 2, 96},   // 96.67
        {100, 0, 59, 1},   // 1.67
        {255, 0, 1, 250},  // 250.75
        {0, 100, 60, 100},
        {100, 0, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " at tick " << c.tickNo);
        Node* n = addNode();
        // Must come before runAction and the first tick, as the fade takes its start from the
        // node's current opacity.
        n->setOpacity(c.from);
        n->runAction(FadeTo::create(1, c.to));
        tick(c.tickNo);
        EXPECT_EQ(n->getOpacity(), c.expected);
        n->removeFromParent();
    }
}

// Checks each action twice, straight after runAction and after one tick, so that starting an
// action has no side effect on the node until the next update.
TEST_F(ActionKinds, InstantActionsActAtTheNextUpdate) {
    struct Case {
        const char* name;
        Kind kind;
        std::function<Action*()> make;
        // True once the effect is visible on the node. It must be false for a freshly made node,
        // or the check before the tick fails.
        std::function<bool(Node*)> acted;
    };
    const std::vector<Case> cases = {
        {"Place", Kind::Plain, [] { return Place::create({7, 8}); },
         [](Node* n) { return n->getPosition() == Vec2(7, 8); }},
        {"Hide", Kind::Plain, [] { return Hide::create(); }, [](Node* n) { return !n->isVisible(); }},
        {"FlipX", Kind::Sprite, [] { return FlipX::create(true); },
         [](Node* n) { return static_cast<Sprite*>(n)->isFlippedX(); }},
        {"FlipY", Kind::Sprite, [] { return FlipY::create(true); },
         [](Node* n) { return static_cast<Sprite*>(n)->isFlippedY(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = add(makeNode(c.kind));
        n->runAction(c.make());
        EXPECT_FALSE(c.acted(n)) << "acted inside runAction";
        tick();
        EXPECT_TRUE(c.acted(n));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

// The node starts in the opposite state of both steps. Instant actions use up no time, so the
// sequence passes through the two of them in a single tick.
TEST_F(ActionKinds, ShowAndFlipBack) {
    auto* s = add(Sprite::create());
    s->setVisible(false);
    s->setFlippedX(true);
    s->runAction(Sequence::create(Show::create(), FlipX::create(false)));
    tick();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->isFlippedX());
}

// Place comes last to show that the ignored flips still count as finished; if one of them stalled
// the sequence, the position would stay at (1, 2).
TEST_F(ActionKinds, FlipOnANodeThatIsNoSpriteIsIgnored) {
    Node* n = addNode({1, 2});
    n->runAction(Sequence::create(FlipX::create(true), FlipY::create(true), Place::create({3, 4})));
    tick();
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
}

TEST_F(ActionKinds, RemoveSelfDetachesTheTarget) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with clean-up" : "without clean-up");
        Node* n = addNode();
        // The test's own reference keeps the node alive after RemoveSelf has taken it out of the
        // scene; the checks on its parent and its actions read it after that.
        n->retain();
        // Lasts 10 s, far beyond the six ticks run here, so whether it is still counted depends on
        // the clean-up flag alone.
        n->runAction(MoveBy::create(10, {100, 0}));
        n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(cleanup)));
        // The 0.1 s delay ends on tick 6, so after five ticks the node must still be in the scene.
        tick(5);
        EXPECT_EQ(n->getParent(), scene_);
        tick(1);
        EXPECT_EQ(n->getParent(), nullptr);
        // Clean-up stops the node's other actions; without it they stay.
        EXPECT_EQ(n->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        n->release();
        tick();
    }
}

// Three ticks are run although one is enough for the call, so a closure that was called again on a
// later update would show up as a higher count.
TEST_F(ActionKinds, CallFuncRunsItsClosureOnce) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    tick(3);
    EXPECT_EQ(calls, 1);
}

// At 0.1 s a frame lasts 6 ticks: a.png until tick 5, b.png from 6 to 11, c.png from 12. The
// animation is over on tick 18, and the row at tick 40 checks that the last frame stays
// afterwards.
TEST_F(ActionKinds, AnimateShowsEachFrameForItsDelayAndKeepsTheLast) {
    auto* s = add(Sprite::create());
    s->runAction(Animate::create(Animation::create({"a.png", "b.png", "c.png"}, 0.1f)));
    EXPECT_EQ(s->getImageFile(), "");
    const std::vector<std::pair<int, std::string>> frames = {
        {1, "a.png"}, {5, "a.png"}, {6, "b.png"}, {11, "b.png"}, {12, "c.png"}, {18, "c.png"}, {40, "c.png"}};
    int at = 0;
    for (const auto& [tickNo, file] : frames) {
        tick(tickNo - at);
        at = tickNo;
        EXPECT_EQ(s->getImageFile(), file) << "tick " << tickNo;
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

// Runs a finite and an endless animation side by side. Two frames twice take 24 ticks, so looped
// is back at a.png on tick 12 and rests on b.png from 24. Three frames take 18 ticks, so forever
// is back at x.png on 18 and again on 36.
TEST_F(ActionKinds, AnimateLoopsAndRepeatsForever) {
    auto* looped = add(Sprite::create());
    looped->runAction(Animate::create(Animation::create({"a.png", "b.png"}, 0.1f, 2)));
    auto* forever = add(Sprite::create());
    forever->runAction(RepeatForever::create(Animate::create(Animation::create({"x.png", "y.png", "z.png"}, 0.1f))));
    struct Row {
        int tickNo;
        const char* looped;
        const char* forever;
    };
    const std::vector<Row> rows = {{1, "a.png", "x.png"},  {6, "b.png", "y.png"},  {12, "a.png", "z.png"},
                                   {18, "b.png", "x.png"}, {24, "b.png", "y.png"}, {36, "b.png", "x.png"}};
    int at = 0;
    for (const Row& r : rows) {
        tick(r.tickNo - at);
        at = r.tickNo;
        EXPECT_EQ(looped->getImageFile(), r.looped) << "tick " << r.tickNo;
        EXPECT_EQ(forever->getImageFile(), r.forever) << "tick " << r.tickNo;
    }
}

// There is no image to change, yet the action must still use up its 0.1 s and leave the node. It
// is due on tick 6, and 7 are run.
TEST_F(ActionKinds, AnimateOnANodeThatIsNoSpriteRunsOutQuietly) {
    Node* n = addNode();
    n->runAction(Animate::create(Animation::create({"a.png"}, 0.1f)));
    tick(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// ---- time -----------------------------------------------------------------

class ActionTime : public ActionsFixture {};

// The end tick is the duration times 60, rounded up: 0.26 s is 15.6 ticks and ends on 16, 0.01 s
// is 0.6 and ends on 1. A zero duration still waits for the first update. The call that follows
// the delay marks the tick, as it runs in the same update.
TEST_F(ActionTime, IntervalEndsOnTheTickItsTimeIsReached) {
    struct Case {
        float duration;
        int endTick;
    };
    // 1/60 s ticks: summed, a duration is reached within 1e-6 of its value.
    const std::vector<Case> cases = {{0.5f, 30}, {1.0f, 60}, {0.1f, 6}, {0.25f, 15}, {0.26f, 16},
                                     {0.01f, 1}, {2.0f, 120}, {0.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s");
        Node* n = addNode();
        // Stays -1 if the call never happens, so a missing call cannot pass for one made on a
        // valid tick.
        int calledAt = -1;
        // The tick counter runs on from row to row, so the end is measured relative to this start.
        const int startedAt = ticks_;
        n->runAction(Sequence::create(DelayTime::create(c.duration), CallFunc::create([&] { calledAt = ticks_; })));
        // Two ticks beyond the expected end let a late call be reported with the tick it came on.
        tick(c.endTick + 2);
        EXPECT_EQ(calledAt - startedAt, c.endTick);
        n->removeFromParent();
    }
}

TEST_F(ActionTime, MoveThenCallCallsOnTheTickTheMoveEnds) {
    Node* n = addNode();
    int calledAt = -1;
    Vec2 seen;
    n->runAction(Sequence::create(MoveBy::create(0.5f, {30, 0}), CallFunc::create([&] {
                                      calledAt = ticks_;
                                      // Read inside the callback, so this proves the order within
                                      // the tick: the move has already written its exact end
                                      // position when the next step runs.
                                      seen = n->getPosition();
                                  })));
    tick(40);
    EXPECT_EQ(calledAt, 30);
    EXPECT_EQ(seen, Vec2(30, 0));
}

// Each 0.1 s delay takes 6 ticks, so ten of them end on tick 60. If a hand-over cost a tick or
// dropped the leftover time, the error would add up over the ten steps; running to tick 70 leaves
// room to see that.
TEST_F(ActionTime, TenShortDelaysEndOnTheSameTickAsTheirSum) {
    Node* n = addNode();
    std::vector<Action*> steps;
    for (int i = 0; i < 10; ++i) steps.push_back(DelayTime::create(0.1f));
    int calledAt = -1;
    steps.push_back(CallFunc::create([&] { calledAt = ticks_; }));
    n->runAction(Sequence::createWithVector(steps));
    tick(70);
    EXPECT_EQ(calledAt, 60);
}

TEST_F(ActionTime, LeftoverCarriesIntoTheNextStep) {
    Node* n = addNode();
    // The delay ends 0.00667 s into the first tick; the move gets the rest.
    n->runAction(Sequence::create(DelayTime::create(0.01f), MoveBy::create(1, {60, 0})));
    tick();
    // The move covers 60 units per second, and the tick has 0.01667 - 0.01 = 0.00667 s left for
    // it, which puts x at about 0.4. If the leftover were dropped, x would be 0 here.
    EXPECT_NEAR(n->getPositionX(), 60 * (kDt - 0.01f), 1e-3);
    // Makes 60 ticks in all, 1.0 s, which is still short of the 1.01 s the sequence needs.
    tick(59);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    tick(1);  // 61 ticks = 1.0167 s >= 1.01 s
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPositionX(), 60);
}

// Even a sequence with no duration at all does nothing before the update; its two steps then run
// in that one tick.
TEST_F(ActionTime, ZeroDelayAndCallRunAtTheFirstUpdateNotInsideRunAction) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++calls; })));
    EXPECT_EQ(calls, 0);
    tick();
    EXPECT_EQ(calls, 1);
}

// A step reads its start value when its turn comes, not when the sequence is started. The fade
// goes from 200 to 0 and at tick 45 is halfway, at 100. Had it taken the opacity at runAction,
// 255, it would read about 127. The tolerance of 1 allows for truncation.
TEST_F(ActionTime, SequenceStartsEachChildWhenReached) {
    Node* n = addNode();
    n->runAction(Sequence::create(DelayTime::create(0.5f), FadeTo::create(0.5f, 0)));
    tick(10);
    n->setOpacity(200);  // before the fade starts: its start value
    tick(35);            // 0.25 s into the fade
    EXPECT_NEAR(n->getOpacity(), 100, 1);
}

// At tick 30 the fade is finished while the move is at half its way. The spawn must stay alive for
// the longer child until tick 60, without disturbing the finished one.
TEST_F(ActionTime, SpawnRunsChildrenTogetherAndEndsWithTheLongest) {
    Node* n = addNode();
    n->runAction(Spawn::create(MoveBy::create(1, {60, 0}), FadeOut::create(0.5f)));
    tick(30);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    tick(29);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    tick();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPositionX(), 60);
}

// The delays leave 0.01167 s and 0.00667 s of the first tick. The spawn is over when its longest
// child is, so the move may get just the smaller rest: x is about 0.4, where the larger one would
// give 0.7.
TEST_F(ActionTime, SpawnHandsOnTheSmallestLeftover) {
    Node* n = addNode();
    n->runAction(Sequence::create(Spawn::create(DelayTime::create(0.005f), DelayTime::create(0.01f)),
                                  MoveBy::create(1, {60, 0})));
    tick();
    EXPECT_NEAR(n->getPositionX(), 60 * (kDt - 0.01f), 1e-3);
}

// The longer child ends on tick 30, and the call must come in that same tick. A spawn that
// reported its end one update later would move it to 31.
TEST_F(ActionTime, SpawnInsideSequenceNeedsNoExtraTick) {
    Node* n = addNode();
    int calledAt = -1;
    n->runAction(Sequence::create(Spawn::create(DelayTime::create(0.5f), MoveBy::create(0.25f, {1, 0})),
                                  CallFunc::create([&] { calledAt = ticks_; })));
    tick(35);
    EXPECT_EQ(calledAt, 30);
}

// ---- repeats --------------------------------------------------------------

class ActionRepeat : public ActionsFixture {};

TEST_F(ActionRepeat, RepeatRunsTheInnerActionNTimes) {
    Node* n = addNode();
    int calls = 0;
    auto* r = Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })), 3);
    // The test reads r long after the repeat has ended on tick 18. This reference keeps it valid
    // until then, and the release at the end balances it.
    r->retain();
    n->runAction(r);
    // One round takes 6 ticks, so calls come on 6, 12 and 18. The rows at 5 and 17 catch an early
    // call, the one at 60 a fourth round.
    const std::vector<std::pair<int, int>> counts = {{5, 0}, {6, 1}, {12, 2}, {17, 2}, {18, 3}, {60, 3}};
    int at = 0;
    for (auto [tickNo, expected] : counts) {
        tick(tickNo - at);
        at = tickNo;
        EXPECT_EQ(calls, expected) << "tick " << tickNo;
    }
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->getCompleted(), 3u);
    r->release();
}

// Each round takes the position at its own start as its base: 5, 15, 25, 35, and the end at 45 on
// tick 120. The end is compared exactly, while at tick 30 a small tolerance allows for leftover
// time already spent on the second round.
TEST_F(ActionRepeat, RepeatedMovesAddUpFromWhereEachRepetitionStarts) {
    Node* n = addNode({5, 0});
    n->runAction(Repeat::create(MoveBy::create(0.5f, {10, 0}), 4));
    tick(30);
    EXPECT_NEAR(n->getPositionX(), 15, 1e-4);  // the next repetition has begun
    tick(90);
    EXPECT_EQ(n->getPositionX(), 45);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// A tick is longer than a round, so one update may have to run several. Tick 1 has room for one
// round of 0.01 s and keeps 0.00667 s; with tick 2 that makes 0.0233 s, enough for two more, 3 in
// all. The last two entries are both 10 because the repeat count is reached on tick 6.
TEST_F(ActionRepeat, LeftoverCarriesFromOneRepetitionToTheNext) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.01f), CallFunc::create([&] { ++calls; })), 10));
    // Calls by the end of each tick: floor(tick / 60 / 0.01).
    const std::vector<int> expected = {1, 3, 5, 6, 8, 10, 10};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        tick();
        EXPECT_EQ(calls, expected[i]) << "tick " << i + 1;
    }
}

// With no duration nothing holds a round back, so a finite repeat works through its whole count in
// the first update. An endless one behaves differently and is limited to one round per update.
TEST_F(ActionRepeat, RepeatOfZeroDurationRunsAllRepetitionsInOneStep) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 5));
    EXPECT_EQ(calls, 0);
    tick();
    EXPECT_EQ(calls, 5);
    tick(3);
    EXPECT_EQ(calls, 5);
}

// The second call shows that an empty repeat counts as finished at once and lets the sequence go
// on.
TEST_F(ActionRepeat, RepeatZeroTimesDoesNothing) {
    Node* n = addNode();
    int calls = 0;
    int after = 0;
    n->runAction(Sequence::create(Repeat::create(CallFunc::create([&] { ++calls; }), 0),
                                  CallFunc::create([&] { ++after; })));
    tick(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(after, 1);
}

// A round that uses no time never consumes the tick, so without a limit of one round per update
// the loop would not return. The rows reach zero duration in different ways, among them a delay of
// 1e-9 s, which is not zero but lies below the tolerance for reaching a duration.
TEST_F(ActionRepeat, RepeatForeverOfZeroDurationRunsOncePerTick) {
    struct Case {
        const char* name;
        // Takes a pointer to the counter because the table is built before the counter of each row
        // exists.
        std::function<Action*(int*)> make;
    };
    const std::vector<Case> cases = {
        {"call", [](int* c) { return CallFunc::create([c] { ++*c; }); }},
        {"zero delay then call",
         [](int* c) { return Sequence::create(DelayTime::create(0), CallFunc::create([c] { ++*c; })); }},
        {"zero-length move then call",
         [](int* c) { return Sequence::create(MoveBy::create(0, {1, 0}), CallFunc::create([c] { ++*c; })); }},
        {"delay shorter than the tolerance then call",
         [](int* c) { return Sequence::create(DelayTime::create(1e-9f), CallFunc::create([c] { ++*c; })); }},
        {"empty spawn then call",
         [](int* c) { return Sequence::create(Spawn::createWithVector({}), CallFunc::create([c] { ++*c; })); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        int calls = 0;
        n->runAction(RepeatForever::create(c.make(&calls)));
        tick(5);
        EXPECT_EQ(calls, 5);
        // The action never ends by itself and its closure points at the local calls, so the node
        // has to go before calls leaves scope. The tick after it runs while calls is still valid.
        n->removeFromParent();
        tick();
    }
}

// Checks for drift: the calls stay exactly 30 ticks apart over six rounds, and the action is still
// running at the end.
TEST_F(ActionRepeat, RepeatForeverKeepsItsRhythm) {
    Node* n = addNode();
    std::vector<int> calledAt;
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { calledAt.push_back(ticks_); }))));
    tick(200);
    EXPECT_EQ(calledAt, (std::vector<int>{30, 60, 90, 120, 150, 180}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

// The inner repeat fires its 3 calls at once, then the delay holds the round for 6 ticks. Blocks
// start on ticks 1, 6, 12 and 18, which gives 4 * 3 = 12 calls in total.
TEST_F(ActionRepeat, NestedRepeatsCount) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(
        Sequence::create(Repeat::create(CallFunc::create([&] { ++calls; }), 3), DelayTime::create(0.1f)), 4));
    tick(6);
    EXPECT_EQ(calls, 6);  // the second block started at the end of the first delay
    tick(60);
    EXPECT_EQ(calls, 12);
}

// ---- moves stack ------------------------------------------------------------

class ActionStacking : public ActionsFixture {};

// Parallel moves each contribute their own change instead of overwriting the position. With
// different lengths, tick 30 has 50 from the long move and 100 from the finished short one, 150.
// In the Bezier row y is 3/8 * 40 + 1/8 * 40 = 20 at half time.
TEST_F(ActionStacking, MovesOnOneNodeAddUp) {
    struct Case {
        const char* name;
        // The actions are started in list order on the same node, without a tick in between, so
        // they run in step.
        std::function<std::vector<Action*>()> make;
        Vec2 mid;  // at tick 30
        Vec2 end;  // at tick 60
    };
    const std::vector<Case> cases = {
        {"two MoveBy", [] { return std::vector<Action*>{MoveBy::create(1, {100, 0}), MoveBy::create(1, {0, 50})}; },
         {50, 25}, {100, 50}},
        {"MoveBy of different lengths",
         [] { return std::vector<Action*>{MoveBy::create(1, {100, 0}), MoveBy::create(0.5f, {100, 0})}; },
         {150, 0}, {200, 0}},
        {"MoveBy and JumpBy",
         [] { return std::vector<Action*>{MoveBy::create(1, {100, 0}), JumpBy::create(1, {0, 0}, 20, 1)}; },
         {50, 20}, {100, 0}},
        {"MoveBy and BezierBy",
         [] {
             return std::vector<Action*>{MoveBy::create(1, {100, 0}),
                                         BezierBy::create(1, BezierConfig{{0, 40}, {0, 0}, {0, 40}})};
         },
         {50, 20}, {100, 40}},
        {"MoveTo keeps a parallel MoveBy",
         [] { return std::vector<Action*>{MoveTo::create(1, {100, 0}), MoveBy::create(1, {0, 60})}; },
         {50, 30}, {100, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        for (Action* a : c.make()) n->runAction(a);
        tick(30);
        EXPECT_NEAR(n->getPositionX(), c.mid.x, 1e-3);
        EXPECT_NEAR(n->getPositionY(), c.mid.y, 1e-3);
        tick(30);
        // Looser than an exact match, because the position here is the sum of what several actions
        // add.
        EXPECT_NEAR(n->getPositionX(), c.end.x, 1e-4);
        EXPECT_NEAR(n->getPositionY(), c.end.y, 1e-4);
        n->removeFromParent();
    }
}

// A position set from outside halfway must survive to the end, also for the actions with an
// absolute target: MoveTo (100, 0) then ends at (110, 30). An action that wrote its own position
// on each update would wipe out the change.
TEST_F(ActionStacking, PositionSetDuringAMoveIsKeptAsAnOffset) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        Vec2 end;  // without the offset
    };
    const std::vector<Case> cases = {
        {"MoveTo", [] { return MoveTo::create(1, {100, 0}); }, {100, 0}},
        {"MoveBy", [] { return MoveBy::create(1, {100, 0}); }, {100, 0}},
        {"JumpTo", [] { return JumpTo::create(1, {100, 0}, 30, 3); }, {100, 0}},
        {"BezierTo", [] { return BezierTo::create(1, BezierConfig{{100, 0}, {0, 50}, {100, 50}}); }, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->runAction(c.make());
        tick(30);
        n->setPosition(n->getPosition() + Vec2(10, 30));
        tick(30);
        EXPECT_NEAR(n->getPositionX(), c.end.x + 10, 1e-4);
        EXPECT_NEAR(n->getPositionY(), c.end.y + 30, 1e-4);
        n->removeFromParent();
    }
}

// ---- easings --------------------------------------------------------------

class ActionEasing : public ActionsFixture {};

namespace {
struct EaseCase {
    const char* name;
    // Puts the easing around any interval action, so one table serves both the test of the bare
    // curve and the test of a real move.
    std::function<ActionEase*(ActionInterval*)> wrap;
    std::vector<std::pair<float, float>> curve;  // (t, eased t)
};

// EaseIn raises t to the rate, 0.1 to 0.01 for rate 2; EaseOut takes the root, 0.81 to 0.9.
// EaseInOut does half of each: at 0.25 it is 0.5 squared, halved, 0.125. The out curves mirror the
// in curves, as the back rows show: 0.8 out is 1 minus 0.2 in, 1 + 0.0464506.
const std::vector<EaseCase>& easeCases() {
    static const std::vector<EaseCase> cases = {
        {"EaseIn 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, {{0.5f, 0.25f}, {0.1f, 0.01f}}},
        {"EaseIn 3", [](ActionInterval* a) { return EaseIn::create(a, 3); }, {{0.5f, 0.125f}}},
        {"EaseOut 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, {{0.25f, 0.5f}, {0.81f, 0.9f}}},
        {"EaseInOut 2", [](ActionInterval* a) { return EaseInOut::create(a, 2); },
         {{0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}}},
        // Back easings overshoot: below 0 early (in), above 1 late (out).
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); },
         {{0.5f, -0.0876975f}, {0.2f, -0.0464506f}}},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); },
         {{0.5f, 1.0876975f}, {0.8f, 1.0464506f}}},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); },
         {{0.25f, -0.0996818f}, {0.5f, 0.5f}, {0.75f, 1.0996818f}}},
    };
    return cases;
}
}  // namespace

TEST_F(ActionEasing, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        // The delay is there because an easing needs an action to hold. No node runs it; the test
        // calls ease() directly.
        ActionEase* e = c.wrap(DelayTime::create(1));
        ASSERT_NE(e, nullptr);
        // Both ends are exact and not just near, since eased actions rely on them to start without
        // a jump and to hit their target.
        EXPECT_EQ(e->ease(0), 0.0f);
        EXPECT_EQ(e->ease(1), 1.0f);
        for (auto [t, v] : c.curve) EXPECT_NEAR(e->ease(t), v, 1e-5) << "t = " << t;
    }
}

TEST_F(ActionEasing, EasedMovesFollowTheCurveAndEndExactly) {
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        Node* n = addNode({-512, 305});
        ActionEase* e = c.wrap(MoveTo::create(0.5f, {372.3f, 305.7f}));
        // Keeps the easing valid for the ease() call below and beyond the end of the action,
        // independent of the node.
        e->retain();
        n->runAction(e);
        tick(15);  // halfway
        const float expected = -512 + (372.3f + 512) * e->ease(0.5f);
        EXPECT_NEAR(n->getPositionX(), expected, 0.05);
        tick(15);
        EXPECT_EQ(n->getPosition(), Vec2(372.3f, 305.7f));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        e->release();
        n->removeFromParent();
    }
}

// The three actions change different properties, so they can share a node and a duration of 18
// ticks. Two of the curves overshoot on the way, and the values must still settle exactly on their
// targets.
TEST_F(ActionEasing, EasedFadeAndScaleEndExactly) {
    Node* n = addNode();
    n->runAction(EaseBackOut::create(FadeTo::create(0.3f, 17)));
    n->runAction(EaseInOut::create(ScaleTo::create(0.3f, 0.7f, -1.1f), 3));
    n->runAction(EaseBackInOut::create(RotateTo::create(0.3f, 33.3f)));
    tick(18);
    EXPECT_EQ(n->getOpacity(), 17);
    EXPECT_EQ(n->getScaleX(), 0.7f);
    EXPECT_EQ(n->getScaleY(), -1.1f);
    EXPECT_EQ(n->getRotation(), 33.3f);
}

// An easing is itself an interval action, so it can be wrapped again. The exact end holds because
// the outer curve passes exactly 1 to the inner one, which passes 1 on to the move.
TEST_F(ActionEasing, EaseOfEaseEndsExactly) {
    Node* n = addNode();
    n->runAction(EaseIn::create(EaseBackOut::create(MoveBy::create(0.2f, {0.1f, 0.3f})), 2.5f));
    tick(12);
    EXPECT_EQ(n->getPosition(), Vec2(0.1f, 0.3f));
}

// As an exponent or a divisor such a rate could produce infinity or NaN. The check halfway matters
// because NaN in a position would stay: whatever is added to it gives NaN again.
TEST_F(ActionEasing, NonsenseRatesDoNotBreakTheEnd) {
    for (float rate : {0.0f, -2.0f, NAN}) {
        SCOPED_TRACE(rate);
        Node* n = addNode();
        n->runAction(EaseOut::create(MoveBy::create(0.5f, {10, 0}), rate));
        n->runAction(EaseInOut::create(ScaleTo::create(0.5f, 2), rate));
        tick(15);
        EXPECT_TRUE(std::isfinite(n->getPositionX()));
        EXPECT_TRUE(std::isfinite(n->getScaleX()));
        tick(15);
        EXPECT_EQ(n->getPositionX(), 10);
        EXPECT_EQ(n->getScaleX(), 2);
        n->removeFromParent();
    }
}

// ---- ownership --------------------------------------------------------------

TEST(ActionOwnership, CompositesFreeWhatTheyHoldWhenFreed) {
    // Clears what earlier tests may have left in the director and the pool; objects freed later
    // than this would lower the live count and distort the comparison with before.
    Director::getInstance()->reset();
    AutoreleasePool::instance().drain();
    const std::size_t before = Ref::liveCount();
    {
        // Nests composites and wrappers of several kinds, so that freeing the outer sequence has
        // to pass down through each of them. Nothing is run, so the endless repeat in the middle
        // never blocks the delay behind it.
        auto* seq = Sequence::create(
            Spawn::create(MoveBy::create(1, {1, 1}), EaseBackIn::create(FadeIn::create(1))),
            Repeat::create(Animate::create(Animation::create({"a.png"}, 0.1f)), 3),
            RepeatForever::create(CallFunc::create([] {})), DelayTime::create(1));
        ASSERT_NE(seq, nullptr);
        EXPECT_GT(Ref::liveCount(), before);
    }
    // The test holds no reference of its own, so draining the pool drops the last hold on the
    // sequence. A child that its parent retained and did not release would keep the count above
    // before.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Ref::liveCount(), before);
}

// A wrapper without its inner part has nothing to run and yields nullptr, which callers have to
// check for. A sequence is more lenient: its duration of 1 + 2 = 3 s shows that the steps on both
// sides of the gap were kept.
TEST(ActionOwnership, CreateRejectsMissingParts) {
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // A sequence leaves out the missing step and runs the others.
    Sequence* s = Sequence::create(DelayTime::create(1), static_cast<Action*>(nullptr), DelayTime::create(2));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getDuration(), 3.0f);
    // Frees the sequence and its delays now, so they do not linger in the pool into the next test.
    AutoreleasePool::instance().drain();
}
