// The action manager: order, queries, pausing, when new actions get their
// first step, and callbacks that tear down what is running (run these under
// the sanitizer build too).
#include <functional>
#include <string>
#include <vector>

#include "engine/Sprite.h"
#include "tests/engine/test_actions_fixture.h"

using namespace eng;
using action_test::ActionsFixture;

namespace {

// Drives the action manager through real director frames of 1/60 s and checks what nodes,
// callbacks and counters show afterwards. A test adds nodes to the fixture's scene, starts actions
// with runAction and calls tick, which steps the actions and drains the autorelease pool. A delay
// of 0.05 s therefore ends on tick 3 and one of 0.1 s on tick 6, and the tick counts below rest on
// that. The manager is one shared instance, so many tests end by checking that it is empty. Probe
// writes to a Counters owned by the test, which shows whether starts and stops stay paired.
struct Counters {
    int starts = 0;
    int stops = 0;
    int updates = 0;
};

// An interval action that counts what is done to it and can act on update.
class Probe : public ActionInterval {
public:
    using Hook = std::function<void(Probe*, float)>;
    static Probe* create(float d, Counters* c, Hook hook = {}) { return createAutoreleased<Probe>(d, c, std::move(hook)); }
    bool init(float d, Counters* c, Hook hook) {
        counters_ = c;
        hook_ = std::move(hook);
        return initDuration(d);
    }
    // Counts runs, not objects: a probe that is run a second time adds a second start.
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        ++counters_->starts;
    }
    void stop() override { ++counters_->stops; }
    // The count goes up before the hook is called, because the hook may stop this action or start
    // it again. The progress t is exactly 1 on the last update of a run, which is what the hooks
    // below compare with. Without a hook the probe only counts.
    void update(float t) override {
        ++counters_->updates;
        if (hook_) hook_(this, t);
    }

private:
    // Not owned. The Counters is a local of the test, so it has to outlive the run of the probe,
    // including its stop.
    Counters* counters_ = nullptr;
    Hook hook_;
};

}  // namespace

class ActionManagerTest : public ActionsFixture {};

// The calls alternate between two nodes so that the result tells start order from grouping by
// node: going through b first and then a would give "1324", and following the order of the
// children would give "2413".
TEST_F(ActionManagerTest, ActionsRunInTheOrderTheyWereStarted) {
    Node* a = addNode();
    Node* b = addNode();
    std::string order;
    auto mark = [&order](char c) { return CallFunc::create([&order, c] { order += c; }); };
    b->runAction(mark('1'));
    a->runAction(mark('2'));
    b->runAction(mark('3'));
    a->runAction(mark('4'));
    tick();
    EXPECT_EQ(order, "1234");
}

TEST_F(ActionManagerTest, ActionStartedBetweenTicksGetsTheWholeNextTick) {
    Node* n = addNode();
    // 60 units in 1 s is one unit a tick, so x reads directly as the number of ticks the action
    // has received. A first tick spent only on starting the action would leave x at 0.
    n->runAction(MoveBy::create(1, {60, 0}));
    tick();
    EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
}

TEST_F(ActionManagerTest, ActionStartedDuringTheUpdateStepsFromTheNextTick) {
    Node* starter = addNode();
    Node* other = addNode();
    Node* self = addNode();
    starter->runAction(CallFunc::create([&] {
        // `other` has no action yet while `self` already has one, so both ways of joining the
        // manager in the middle of an update are covered.
        other->runAction(MoveBy::create(1, {60, 0}));
        self->runAction(CallFunc::create([self] { self->setVisible(false); }));
    }));
    // `self` is later in the list than the starter but still waits a tick.
    self->runAction(DelayTime::create(5));
    // The starter's callback runs in this tick. Both new actions are in the manager by its end,
    // but neither has been stepped.
    tick();
    EXPECT_EQ(other->getPositionX(), 0);
    EXPECT_TRUE(self->isVisible());
    tick();
    EXPECT_NEAR(other->getPositionX(), 1, 1e-4);
    EXPECT_FALSE(self->isVisible());
}

TEST_F(ActionManagerTest, TagsAndCounts) {
    Node* n = addNode();
    Node* other = addNode();
    // Returns the action so that tagging can be nested inside the runAction call.
    auto tagged = [](Action* a, int tag) {
        a->setTag(tag);
        return a;
    };
    Action* one = n->runAction(tagged(MoveBy::create(1, {60, 0}), 1));
    // Two actions on n share tag 2, and tag 1 is used on both nodes. A lookup has to keep to its
    // target and, among equal tags, return the action started first.
    Action* firstTwo = n->runAction(tagged(RotateBy::create(1, 60), 2));
    n->runAction(tagged(ScaleTo::create(1, 2), 2));
    other->runAction(tagged(DelayTime::create(1), 1));
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(ActionManager::instance().size(), 4u);
    EXPECT_EQ(n->getActionByTag(1), one);
    EXPECT_EQ(n->getActionByTag(2), firstTwo);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(ActionManager::instance().getActionByTag(1, nullptr), nullptr);

    // This takes out the RotateBy; the ScaleTo, which has the same tag, stays and is what the next
    // lookups find.
    n->stopActionByTag(2);  // the first with that tag only
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_NE(n->getActionByTag(2), nullptr);
    EXPECT_NE(n->getActionByTag(2), firstTwo);
    // Half of the 1 s durations: the scale is halfway from 1 to 2 and the move has covered 30 of
    // its 60 units, while the rotation was removed before its first step.
    tick(30);
    EXPECT_EQ(n->getRotation(), 0) << "a removed action went on";
    EXPECT_NEAR(n->getScaleX(), 1.5f, 1e-3);
    n->stopAction(n->getActionByTag(1));
    // The second half second ends the ScaleTo and the other node's delay by themselves. The move
    // was stopped at 30 and must stay there.
    tick(30);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
}

TEST_F(ActionManagerTest, NullActionsAndTargetsAreIgnored) {
    Node* n = addNode();
    ActionManager::instance().addAction(nullptr, n);
    ActionManager::instance().addAction(DelayTime::create(1), nullptr);
    ActionManager::instance().removeAction(nullptr);
    ActionManager::instance().removeAllActionsFromTarget(nullptr);
    ActionManager::instance().removeActionByTag(1, nullptr);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
    EXPECT_EQ(ActionManager::instance().getNumberOfRunningActionsInTarget(nullptr), 0u);
    // An update after the ignored calls has to run through as well, with nothing left behind by
    // the null action or the null target.
    tick();
}

// Each case spends 30 ticks, half a second, on a new node. Probes of 1 s therefore cannot finish
// by themselves, and their one stop has to come from the way the case ends them.
TEST_F(ActionManagerTest, StopIsCalledOnceHoweverTheActionEnds) {
    struct Case {
        const char* name;
        // Runs the probe on the node and ends it somehow within 30 ticks.
        std::function<void(Node*, Counters*)> run;
        int runs = 1;  // each run starts and stops once
    };
    const std::vector<Case> cases = {
        {"finishes", [this](Node* n, Counters* c) {
             n->runAction(Probe::create(0.2f, c));
             tick(30);
         }},
        {"stopped between ticks", [this](Node* n, Counters* c) {
             Action* p = n->runAction(Probe::create(1, c));
             tick(3);
             n->stopAction(p);
             tick(27);
         }},
        {"stops its own target while updating", [this](Node* n, Counters* c) {
             n->runAction(Probe::create(1, c, [](Probe* p, float) { p->getTarget()->stopAllActions(); }));
             tick(30);
         }},
        {"stops its target on its last update, inside a sequence", [this](Node* n, Counters* c) {
             // Two paths could stop the probe here: the sequence moving on from its finished part,
             // and the stopAllActions made inside that same update. Only one stop may be counted.
             // The 1 s delay would still be running after 30 ticks, so an empty manager also shows
             // that the sequence did not go on.
             n->runAction(Sequence::create(Probe::create(0.1f, c,
                                                         [](Probe* p, float t) {
                                                             if (t == 1.0f) p->getTarget()->stopAllActions();
                                                         }),
                                           DelayTime::create(1)));
             tick(30);
         }},
        {"restarts itself on its last update", [this](Node* n, Counters* c) {
             Probe* p = Probe::create(0.1f, c, [n](Probe* self, float t) {
                 // The tag marks which run this is. The first run ends with tag 0, sets it to 1
                 // and starts the same object again; the second ends with tag 1 and leaves it at
                 // that. Two runs of 6 ticks fit easily into the 30.
                 if (t == 1.0f && self->getTag() == 0) {
                     self->setTag(1);
                     n->runAction(self);
                 }
             });
             p->setTag(0);
             n->runAction(p);
             tick(30);
         },
         2},
        {"inside a sequence that is stopped", [this](Node* n, Counters* c) {
             n->runAction(Sequence::create(DelayTime::create(0.05f), Probe::create(1, c)));
             // The delay is over after 3 ticks, so by tick 5 the probe has started. Stopping
             // earlier would leave both counts at 0 and the case would fail on starts.
             tick(5);
             n->stopAllActions();
             tick(25);
         }},
        {"inside a spawn inside a repeat that is cleared", [this](Node* n, Counters* c) {
             // The manager holds only the Repeat, so the stop has to travel through the Repeat and
             // the Spawn to reach the probe.
             n->runAction(Repeat::create(Spawn::create(Probe::create(1, c), DelayTime::create(1)), 1));
             tick(5);
             ActionManager::instance().clear();
             tick(25);
         }},
        {"eased, target removed with clean-up", [this](Node* n, Counters* c) {
             n->runAction(EaseIn::create(Probe::create(1, c), 2));
             tick(5);
             n->removeFromParentAndCleanup(true);
             tick(25);
         }},
        {"its node is freed", [this](Node* n, Counters* c) {
             n->runAction(Probe::create(1, c));
             tick(5);
             // n is a dangling pointer after this line; the case must not touch it again. Freeing
             // the node has to stop its action even though no clean-up was asked for.
             n->removeFromParentAndCleanup(false);  // the scene held the only reference
             tick(25);
         }},
    };
    // The counters are new for each case, but the manager is shared, so an action left over from
    // one case would also show in the size check of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counters counters;
        c.run(addNode(), &counters);
        EXPECT_EQ(counters.starts, c.runs);
        EXPECT_EQ(counters.stops, c.runs);
        EXPECT_EQ(ActionManager::instance().size(), 0u);
        scene_->removeAllChildren();
    }
}

TEST_F(ActionManagerTest, PausedTargetFreezesAndResumesWithTheTimeLeft) {
    Node* n = addNode();
    n->runAction(MoveBy::create(1, {60, 0}));
    tick(30);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    n->pause();
    // With the 30 ticks before it this makes 75, more than the 60 the move needs, so a pause that
    // let time pass would show as a finished move.
    tick(45);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    n->resume();
    // 30 ticks before the pause and 29 after it make 59, one short of the end. The last tick lands
    // on exactly 60, which is why that check needs no tolerance.
    tick(29);
    EXPECT_NEAR(n->getPositionX(), 59, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    tick();
    EXPECT_EQ(n->getPositionX(), 60);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, NodeOutsideTheRunningSceneWaits) {
    Node* n = Node::create();
    // No parent holds the node yet, and the pool is drained by the ticks below. This reference
    // keeps it alive until the scene takes it, and the release at the end gives it back.
    n->retain();
    int calls = 0;
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })));
    // Over three times the 6 ticks of the delay. None of them may count: after addChild the
    // callback still needs the full 6.
    tick(20);
    EXPECT_EQ(calls, 0);
    scene_->addChild(n);
    tick(5);
    EXPECT_EQ(calls, 0);
    tick();
    EXPECT_EQ(calls, 1);
    n->release();
}

TEST_F(ActionManagerTest, RunningAnActionOnAnotherTargetMovesItThere) {
    Node* a = addNode();
    Node* b = addNode();
    Action* move = a->runAction(MoveBy::create(1, {60, 0}));
    tick(30);
    // The action object has one target at a time. Running it on b takes it away from a and starts
    // it afresh, so b gets all 60 units rather than the 30 that were left.
    b->runAction(move);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    tick(60);
    EXPECT_NEAR(a->getPositionX(), 30, 1e-3);
    EXPECT_EQ(b->getPositionX(), 60);
}

TEST_F(ActionManagerTest, ClearDropsTheManagersReferences) {
    Node* n = addNode();
    Action* a = DelayTime::create(10);
    a->retain();
    n->runAction(a);
    tick();  // the pool lets go of its reference
    // One reference is the test's and the other the manager's. Without the tick before it, the
    // pool's would still be counted too.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    ActionManager::instance().clear();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    a->release();
}

// ---- callbacks that tear things down ---------------------------------------

class ActionTeardown : public ActionsFixture {};

// The callback runs on tick 3 of 10 and acts on the node whose sequence is being stepped at that
// moment. The bystander's 10 s move is still running then, so the manager has another action after
// the one being torn down.
TEST_F(ActionTeardown, CallbacksThatStopOrRemoveTheirOwnTarget) {
    struct Case {
        const char* name;
        std::size_t childrenAfter;  // of the scene, which held the node and a bystander
        bool restRuns;              // the rest of the sequence still runs in that step
        std::function<void(Node*, Action**)> act;
    };
    const std::vector<Case> cases = {
        {"stop all actions", 2, false, [](Node* n, Action**) { n->stopAllActions(); }},
        {"stop this action", 2, false, [](Node* n, Action** self) { n->stopAction(*self); }},
        {"stop by tag", 2, false, [](Node* n, Action**) { n->stopActionByTag(42); }},
        {"clean up", 2, false, [](Node* n, Action**) { n->cleanup(); }},
        {"clear the manager", 2, false, [](Node*, Action**) { ActionManager::instance().clear(); }},
        {"remove with clean-up", 1, false, [](Node* n, Action**) { n->removeFromParentAndCleanup(true); }},
        {"remove every child of the scene", 0, false,
         [](Node* n, Action**) { n->getParent()->removeAllChildren(); }},
        // Without clean-up nothing stops the sequence: it finishes its step,
        // then the node, which nothing holds any more, is freed.
        {"remove without clean-up", 1, true, [](Node* n, Action**) { n->removeFromParentAndCleanup(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        Node* bystander = addNode();
        bystander->runAction(MoveBy::create(10, {10, 0}));
        bool rest = false;
        Action* self = nullptr;
        // `self` is captured by reference because it is assigned only once Sequence::create has
        // returned; a copy taken here would be null. The tag 42 is what the "stop by tag" case
        // looks for.
        self = Sequence::create(DelayTime::create(0.05f), CallFunc::create([&c, n, &self] { c.act(n, &self); }),
                                CallFunc::create([&rest] { rest = true; }), DelayTime::create(1));
        self->setTag(42);
        n->runAction(self);
        tick(10);
        EXPECT_EQ(rest, c.restRuns);
        EXPECT_EQ(scene_->getChildrenCount(), c.childrenAfter);
        // Only with both children left is n still alive. In the other cases it has been freed and
        // may not be read.
        if (c.childrenAfter == 2) {
            EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        }
        scene_->removeAllChildren();
        tick();
        EXPECT_EQ(ActionManager::instance().size(), 0u);
    }
}

TEST_F(ActionTeardown, RemoveSelfEndsTheSequenceWithCleanup) {
    Node* n = addNode();
    bool after = false;
    // Both parts are instant and would run in the same step, so the second is skipped only if the
    // sequence notices at once that it has been stopped.
    n->runAction(Sequence::create(RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    tick(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
}

TEST_F(ActionTeardown, StoppingInsideASpawnOrARepeatStopsEveryPart) {
    Node* n = addNode();
    // The move is a sibling in the same step as the callback. If it were stepped even once after
    // the stop, x would no longer be 0.
    n->runAction(Spawn::create(CallFunc::create([n] { n->stopAllActions(); }), MoveBy::create(1, {60, 0})));
    Node* m = addNode();
    int calls = 0;
    // One round takes 6 ticks, so 60 ticks would give about ten calls. The stop on the second call
    // must end the endless repeat itself and not just the current round.
    m->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([m, &calls] {
                                                             if (++calls == 2) m->stopAllActions();
                                                         }))));
    tick(60);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionTeardown, CallbackFreesOtherNodesWithActions) {
    Node* earlier = addNode();
    Node* killer = addNode();
    Node* later = addNode();
    int laterCalls = 0;
    earlier->runAction(MoveBy::create(10, {100, 0}));
    killer->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                           // This node's action comes before the running one in
                                           // the manager and has already been stepped in this
                                           // tick; the next line removes a node whose action is
                                           // still to come. The first is cleaned up, the second is
                                           // simply freed.
                                           earlier->removeFromParentAndCleanup(true);
                                           later->removeFromParentAndCleanup(false);
                                       })));
    later->runAction(RepeatForever::create(CallFunc::create([&] { ++laterCalls; })));
    tick(3);  // the callback runs before `later`'s action in this tick
    // `later` is called once in each of ticks 1 and 2. In tick 3 its node is freed before its
    // turn, so a third call would mean that a freed node's action had run.
    EXPECT_EQ(laterCalls, 2);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    tick(5);
    EXPECT_EQ(laterCalls, 2);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
}

TEST_F(ActionTeardown, CallbackStartsNewActionsOnItsOwnTarget) {
    Node* n = addNode();
    n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([n] {
                                      // The stop ends the old sequence, so Place must not run, but
                                      // it must not affect the move started after it. The position
                                      // is still (0, 0) at tick 3 and then gains one unit a tick
                                      // up to 60.
                                      n->stopAllActions();
                                      n->runAction(MoveBy::create(1, {60, 0}));
                                  }),
                                  Place::create({-100, -100})));
    tick(3);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    tick();
    EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
    tick(59);
    EXPECT_EQ(n->getPosition(), Vec2(60, 0));
}

TEST_F(ActionTeardown, CallbackClearsEverythingThenStartsAgain) {
    Node* n = addNode();
    Node* other = addNode();
    n->runAction(CallFunc::create([n] {
        // Clears the action that is running this very callback, and the other node's move before
        // its turn comes. The rotation is added after the clear and must survive it.
        ActionManager::instance().clear();
        n->runAction(RotateBy::create(1, 60));
    }));
    other->runAction(MoveBy::create(1, {60, 0}));  // after the callback: never steps
    tick();
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    tick(60);
    EXPECT_EQ(n->getRotation(), 60);
    EXPECT_EQ(other->getPositionX(), 0);
}

TEST_F(ActionTeardown, CallbackRestartsItsOwnSequence) {
    Node* n = addNode();
    std::vector<int> calledAt;
    Action* seq = nullptr;
    // `seq` is captured by reference since it is still null while the sequence is being built. The
    // extra reference taken below keeps the pointer valid between the runs.
    seq = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&, n] {
                               // ticks_ goes up before the frame is run, so the first frame reads
                               // as 1. If a restart were stepped in the same tick, the calls would
                               // come at 6, 11 and 16.
                               calledAt.push_back(ticks_);
                               if (calledAt.size() < 3) n->runAction(seq);
                           }));
    seq->retain();
    n->runAction(seq);
    tick(40);
    // A restart made during the update takes its first step in the next tick.
    EXPECT_EQ(calledAt, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    seq->release();
}

TEST_F(ActionTeardown, CallbackReplacesTheScene) {
    Node* n = addNode();
    Node* other = addNode();
    other->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    bool after = false;
    n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([] {
                                      Director::getInstance()->replaceScene(Scene::create());
                                  }),
                                  DelayTime::create(0.05f), CallFunc::create([&] { after = true; })));
    // The second delay would be over 3 ticks after the callback, so the old scene has to go before
    // then. scene_, n and other must not be used after this.
    tick(20);
    // The old scene and its nodes are gone, and with them their actions.
    EXPECT_FALSE(after);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(ActionTeardown, ManyCallbacksTearingDownAtOnce) {
    // Every node's callback removes the next node and starts an action on
    // the one after it: everything is torn down and rebuilt inside one update.
    std::vector<Node*> nodes;
    for (int i = 0; i < 20; ++i) nodes.push_back(addNode());
    int calls = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node* self = nodes[i];
        self->setTag(static_cast<int>(i));
        // The neighbours are looked up by tag at each call, not through `nodes`, whose pointers
        // may already be freed. In the first tick node 0 removes 1 and starts an action on 2; node
        // 2 then removes 3 and starts one on 4, and so on.
        self->runAction(RepeatForever::create(CallFunc::create([this, self, &calls] {
            ++calls;
            Node* next = scene_->getChildByTag(self->getTag() + 1);
            if (next) next->removeFromParentAndCleanup(true);
            Node* after = scene_->getChildByTag(self->getTag() + 2);
            if (after) after->runAction(Sequence::create(DelayTime::create(0), RemoveSelf::create()));
        })));
    }
    tick(10);
    // The exact numbers are left open. What counts is that callbacks ran, that nodes went away and
    // that the manager ends up empty.
    EXPECT_GT(calls, 0);
    EXPECT_LT(scene_->getChildrenCount(), nodes.size());
    scene_->removeAllChildren();
    tick();
    EXPECT_EQ(ActionManager::instance().size(), 0u);
}
