// Timers: order, intervals, delays, repeats, one-shots, scheduling and
// unscheduling from callbacks, pausing, and callbacks that free their node.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "test_core_support.h"

using namespace eng;
using coretest::CoreTest;

namespace {
// Drives the engine with ticks of one sixtieth of a second and checks at which tick timers fire.
// The fixture spends tick 1 on starting a scene and then adds a node whose member callbacks append
// entries such as a@4 to a log the fixture owns. Tick 2 is therefore the first one that a timer
// set at the start of a test can count, and a timer of three ticks fires at 4. The scene and the
// node are raw pointers kept alive by the engine, so a test that resets the director must build
// both again.
constexpr float kDt = 1.0f / 60;

// A node with member callbacks that log which one fired and at which tick.
class Clock : public Node {
public:
    static Clock* create(std::vector<std::string>* log) {
        Clock* c = createAutoreleased<Clock>();
        c->log_ = log;
        return c;
    }
    void a(float) { note("a"); }
    void b(float) { note("b"); }
    void c(float) { note("c"); }
    void update(float dt) override {
        note("u");
        lastDt = dt;
    }
    int ticks = 0;
    float lastDt = 0;

private:
    void note(const char* what) {
        // The frame total still holds only finished ticks while timers run, so the current tick is
        // that total plus one: with one frame done, a call logs a@2.
        if (log_) log_->push_back(std::string(what) + "@" +
                                  std::to_string(Director::getInstance()->getTotalFrames() + 1));
    }
    // Borrowed from the fixture, not owned; null turns logging off.
    std::vector<std::string>* log_ = nullptr;
};
}  // namespace

class CoreScheduler : public CoreTest {
protected:
    // The base setup comes first because it resets the director, which would undo a scene started
    // before it.
    void SetUp() override {
        CoreTest::SetUp();
        scene = Scene::create();
        runNow(scene);  // tick 1
        clock = Clock::create(&log);
        scene->addChild(clock);
    }
    // Runs ticks until the total frame count reaches `frame`.
    void tickTo(unsigned long long frame) {
        while (Director::getInstance()->getTotalFrames() < frame) tick();
    }
    Scene* scene = nullptr;
    Clock* clock = nullptr;
    std::vector<std::string> log;
};

// Zero delay still means waiting for a tick. The one-shot counts as scheduled until it has run and
// is gone afterwards, so the three further ticks add nothing.
TEST_F(CoreScheduler, OneShotWithoutDelayRunsAtTheNextUpdateNeverSynchronously) {
    clock->scheduleOnce(&Clock::a, 0);
    int closure = 0;
    clock->scheduleOnce([&](float) { ++closure; }, 0, "k");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(closure, 0);
    EXPECT_TRUE(clock->isScheduled(&Clock::a));
    tick();  // tick 2
    EXPECT_EQ(log, (std::vector<std::string>{"a@2"}));
    EXPECT_EQ(closure, 1);
    EXPECT_FALSE(clock->isScheduled(&Clock::a));
    tick(3);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(closure, 1);
}

// All three count ticks 2 and 3. The order is that of the calls, not of the names or of repeating
// against one-shot timers.
TEST_F(CoreScheduler, TimersDueInTheSameTickFireInSchedulingOrder) {
    clock->schedule(&Clock::c, 2 * kDt);
    clock->scheduleOnce(&Clock::a, 2 * kDt);
    clock->schedule(&Clock::b, 2 * kDt);
    tickTo(3);
    EXPECT_EQ(log, (std::vector<std::string>{"c@3", "a@3", "b@3"}));
}

// The repeat field counts the calls after the first, so 2 gives three calls. A nonzero delay
// replaces the first interval instead of adding to it: interval 2 and delay 5 first fire at tick
// 6, then at 8 and 10.
struct RepeatCase {
    float interval;
    unsigned repeat;
    float delay;
    std::vector<std::string> expected;  // within ticks 2..13
};

TEST_F(CoreScheduler, RepeatingTimersFollowIntervalDelayAndRepeatCount) {
    const RepeatCase cases[] = {
        {3 * kDt, kRepeatForever, 0, {"a@4", "a@7", "a@10", "a@13"}},
        {0, kRepeatForever, 0, {"a@2", "a@3", "a@4", "a@5", "a@6", "a@7", "a@8", "a@9", "a@10", "a@11", "a@12", "a@13"}},
        {0, 2, 0, {"a@2", "a@3", "a@4"}},              // two extra calls after the first
        {4 * kDt, 1, 0, {"a@5", "a@9"}},
        {2 * kDt, 2, 5 * kDt, {"a@6", "a@8", "a@10"}},  // first after the delay
        {5 * kDt, 0, 0, {"a@6"}},                       // no extra call
    };
    for (const auto& c : cases) {
        // The reset restarts the frame count as well, which is why every case can give its ticks
        // from 2 to 13.
        Director::getInstance()->reset();
        scene = Scene::create();
        runNow(scene);
        clock = Clock::create(&log);
        scene->addChild(clock);
        log.clear();
        clock->schedule(&Clock::a, c.interval, c.repeat, c.delay);
        tickTo(13);
        EXPECT_EQ(log, c.expected) << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
    }
}

// Sixty additions of a rounded 1/60 need not give exactly 1.0, so a bare comparison could fire a
// tick early or late. The second call at tick 120 shows that the error does not shift later calls
// either.
TEST_F(CoreScheduler, OneSecondIntervalFiresAtTheSixtiethTickDespiteRounding) {
    int calls = 0;
    clock->schedule([&](float) { ++calls; }, "s", 1.0f);
    tick(59);
    EXPECT_EQ(calls, 0);
    tick();
    EXPECT_EQ(calls, 1);
    tick(59);
    EXPECT_EQ(calls, 1);
    tick();
    EXPECT_EQ(calls, 2);
}

TEST_F(CoreScheduler, TimerScheduledDuringTheUpdatePhaseStartsCountingNextTick) {
    clock->scheduleOnce([&](float) {
        clock->scheduleOnce(&Clock::b, 0);       // next tick, not this one
        clock->schedule(&Clock::c, 2 * kDt, 0);  // two ticks from the next
    }, 0, "starter");
    tick();  // tick 2: the starter runs
    EXPECT_TRUE(log.empty());
    tickTo(5);
    EXPECT_EQ(log, (std::vector<std::string>{"b@3", "c@4"}));
}

TEST_F(CoreScheduler, TimerScheduledBeforeTheUpdateCountsThatTick) {
    // As from input dispatch, between ticks: the next tick is its first update.
    clock->schedule(&Clock::a, 2 * kDt, 0);
    tickTo(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a@3"}));
}

// Both killers are scheduled ahead of their victims and so run first, in tick 2, when the victims
// are already due. One victim is a repeating member, the other a closure known by its key.
TEST_F(CoreScheduler, UnschedulingATimerDueLaterInTheSameTickStopsIt) {
    clock->scheduleOnce([&](float) { clock->unschedule(&Clock::b); }, kDt, "killer");
    clock->schedule(&Clock::b, kDt);
    clock->scheduleOnce([&](float) { clock->unschedule("later"); }, kDt, "killer2");
    int later = 0;
    clock->scheduleOnce([&](float) { ++later; }, kDt, "later");
    tick(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(later, 0);
}

// The timer is removed while its own closure is still running.
TEST_F(CoreScheduler, ATimerUnschedulingItselfDoesNotFireAgain) {
    int calls = 0;
    clock->schedule([&](float) {
        ++calls;
        clock->unschedule("self");
    }, "self", 0);
    tick(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Scheduler::instance().timerCount(clock), 0u);
}

// One-shots of one member do not replace each other: delays of 2, 5 and 2 ticks give calls at 3, 6
// and 3.
TEST_F(CoreScheduler, PendingOneShotsOfTheSameMemberAreIndependent) {
    clock->scheduleOnce(&Clock::a, 2 * kDt);
    clock->scheduleOnce(&Clock::a, 5 * kDt);
    clock->scheduleOnce(&Clock::a, 2 * kDt);
    EXPECT_EQ(Scheduler::instance().timerCount(clock), 3u);
    tickTo(8);
    EXPECT_EQ(log, (std::vector<std::string>{"a@3", "a@3", "a@6"}));
}

// A second schedule of a repeating member reuses its timer, so only the two-tick interval counts.
TEST_F(CoreScheduler, ReschedulingARepeatingMemberOnlyUpdatesItsInterval) {
    clock->schedule(&Clock::a, 10 * kDt);
    clock->schedule(&Clock::a, 2 * kDt);
    EXPECT_EQ(Scheduler::instance().timerCount(clock), 1u);
    tickTo(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a@3", "a@5", "a@7"}));
}

TEST_F(CoreScheduler, UnscheduleAllStopsEveryKindOfTimer) {
    clock->schedule(&Clock::a, 0);
    clock->scheduleOnce(&Clock::b, 0);
    clock->scheduleUpdate();
    clock->unscheduleAllCallbacks();
    tick(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(CoreScheduler, UpdateRunsEveryTickWithTheFrameTime) {
    clock->scheduleUpdate();
    clock->scheduleUpdate();  // once is enough
    tick(2);
    EXPECT_EQ(log, (std::vector<std::string>{"u@2", "u@3"}));
    EXPECT_FLOAT_EQ(clock->lastDt, kDt);
    clock->unscheduleUpdate();
    tick();
    EXPECT_EQ(log.size(), 2u);
}

// Ticks 4 to 13 pass while paused and add nothing; had they counted, the call would have been due
// at tick 5.
TEST_F(CoreScheduler, PausedTargetKeepsItsRemainingTime) {
    clock->scheduleOnce(&Clock::a, 4 * kDt);
    tick(2);  // ticks 2, 3: two of four counted
    clock->pause();
    tick(10);
    EXPECT_TRUE(log.empty());
    clock->resume();
    tick();  // tick 14
    EXPECT_TRUE(log.empty());
    tick();  // tick 15: four counted
    EXPECT_EQ(log, (std::vector<std::string>{"a@15"}));
}

TEST_F(CoreScheduler, TimerOfANodeNotYetInTheSceneWaitsForItToEnter) {
    Clock* outside = Clock::create(&log);
    // Nothing else owns the node yet, and the pool lets go of it during the ticks below.
    outside->retain();
    outside->scheduleOnce(&Clock::b, kDt);
    tick(3);
    EXPECT_TRUE(log.empty());
    // Ticks 2 to 4 did not count for the timer, so its single tick of delay is tick 5, the first
    // with the node in the scene.
    scene->addChild(outside);
    outside->release();
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"b@5"}));
}

TEST_F(CoreScheduler, CallbackThatRemovesItsOwnNodeIsSafe) {
    // Taken before the node exists, so coming back to this number proves that the node was
    // destroyed.
    std::size_t live = Ref::liveCount();
    Node* n = Node::create();
    scene->addChild(n);
    tick();  // the pool lets go: the scene is the only owner
    int after = 0;
    n->scheduleOnce([n](float) { n->removeFromParent(); }, 0, "bye");
    clock->scheduleOnce([&](float) { ++after; }, 0, "after");
    tick();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the clock
    EXPECT_EQ(Ref::liveCount(), live);
}

// The clearing timer runs first, so the second one is dropped although it is due in the same tick.
TEST_F(CoreScheduler, CallbackThatClearsTheSchedulerStopsTheRest) {
    clock->scheduleOnce([](float) { Scheduler::instance().clear(); }, 0, "clear");
    clock->scheduleOnce(&Clock::a, 0);
    tick(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Scheduler::instance().size(), 0u);
}
