// Robustness of the engine core: singletons that outlive static destruction,
// re-entrant frames, odd frame times, timers whose interval is shorter than a
// tick, and teardown paths that call back into the engine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Queue.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "test_core_support.h"

using namespace eng;
using coretest::CoreTest;

namespace {
constexpr float kDt = 1.0f / 60;

// Holds a small scene graph from a namespace-scope object. Such an object is
// constructed before main, so at exit it is destroyed after every function
// static constructed later: the engine's singletons must still work then.
struct ExitHolder {
    Node* held = nullptr;
    ~ExitHolder() {
        if (!held) return;
        // Everything a node's destruction reaches, and a little more.
        held->release();
        Node* n = Node::create();
        n->scheduleOnce([](float) {}, 1, "late");
        n->runAction(MoveBy::create(1, Vec2(1, 1)));
        auto* l = EventListenerTouchOneByOne::create();
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, n);
        postToEngineThread([] {});
        AudioEngine::stop(AudioEngine::play2d("exit.mp3"));
        UserDefault::getInstance()->getIntegerForKey("exit", 0);
        Director::getInstance()->getVisibleSize();
        AutoreleasePool::instance().drain();
    }
};
ExitHolder g_exitHolder;

}  // namespace

using CoreRobustness = CoreTest;

TEST_F(CoreRobustness, EngineSingletonsOutliveStaticDestructionAtExit) {
    // In a child process: a node with an action, a timer, a listener and a
    // sprite child, held only by a static object when the process exits. The sanitizer build turns any use of a destroyed singleton into
    // a failed exit.
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        UserDefault::resetForTests("");
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(kDt);
        Node* n = Node::create();
        n->addChild(Sprite::create("exit-sprite.png"));
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        n->schedule([](float) {}, "spin", 0);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, n);
        n->retain();
        g_exitHolder.held = n;  // its only owner once the pool drains
        Director::getInstance()->mainLoop(kDt);
        std::exit(0);  // statics are destroyed, then g_exitHolder
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CoreRobustness, ATickFromInsideATickDoesNothing) {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    runNow(scene);
    Node* n = Node::create();
    scene->addChild(n);
    int outer = 0;
    double timeInside = -1;
    n->scheduleOnce([&](float) {
        ++outer;
        d->replaceScene(Scene::create());
        d->mainLoop(kDt);  // ignored: no second scene change, no drain, no time
        timeInside = d->getTotalTime();
        EXPECT_EQ(d->getRunningScene(), scene);
    }, 0, "nested");
    unsigned long long frames = d->getTotalFrames();
    double before = d->getTotalTime();
    tick();
    EXPECT_EQ(outer, 1);
    EXPECT_DOUBLE_EQ(timeInside, before);
    EXPECT_EQ(d->getTotalFrames(), frames + 1);
    EXPECT_NE(d->getRunningScene(), scene);  // the outer tick's change took effect
}

TEST_F(CoreRobustness, OddFrameTimesLeaveTheClockAlone) {
    Director* d = Director::getInstance();
    runNow(Scene::create());
    const float cases[] = {0.0f, -kDt, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float dt : cases) {
        double before = d->getTotalTime();
        d->mainLoop(dt);
        EXPECT_DOUBLE_EQ(d->getTotalTime(), before) << "dt " << dt;
    }
    double before = d->getTotalTime();
    tick();
    EXPECT_NEAR(d->getTotalTime() - before, kDt, 1e-9);
}

TEST_F(CoreRobustness, IntervalShorterThanATickFiresOncePerTickWithoutPilingUp) {
    Scene* scene = Scene::create();
    runNow(scene);
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "fast", 0.25f * kDt);
    tick(600);  // ten seconds of a timer four times faster than the frame
    EXPECT_EQ(calls, 600);
    // The interval grows to one second: the next call is one second on, not
    // once per tick until ten seconds of surplus are used up.
    n->schedule([&](float) { ++calls; }, "fast", 1.0f);
    calls = 0;
    tick(59);
    EXPECT_EQ(calls, 0);
    tick();
    EXPECT_EQ(calls, 1);
    tick(59);
    EXPECT_EQ(calls, 1);
}

TEST_F(CoreRobustness, ClearingTheSchedulerSurvivesClosuresThatCallBackIntoIt) {
    Scene* scene = Scene::create();
    runNow(scene);
    Node* n = Node::create();
    scene->addChild(n);
    // A closure whose destruction frees a node that has timers of its own.
    struct FreesOnDestruction {
        Node* node;
        explicit FreesOnDestruction(Node* x) : node(x) { node->retain(); }
        ~FreesOnDestruction() { node->release(); }
    };
    for (int i = 0; i < 8; ++i) {
        Node* victim = Node::create();
        victim->schedule([](float) {}, "v", 0);
        auto guard = std::make_shared<FreesOnDestruction>(victim);
        n->schedule([guard](float) {}, "g" + std::to_string(i), 0);
    }
    tick();  // the pool lets go: the closures hold the victims alone
    std::size_t live = Ref::liveCount();
    Scheduler::instance().clear();
    EXPECT_EQ(Scheduler::instance().size(), 0u);
    EXPECT_EQ(Ref::liveCount(), live - 8);
    tick();
}

TEST_F(CoreRobustness, TeardownCallbacksDuringAFrameAreSafe) {
    // Each case: something a callback does in the middle of a tick, while
    // other actions, timers and listeners of the same nodes are still due.
    struct Case {
        const char* name;
        void (*act)(Node* self, Node* sibling);
    };
    const Case cases[] = {
        {"remove self", [](Node* self, Node*) { self->removeFromParent(); }},
        {"remove sibling", [](Node*, Node* sib) { sib->removeFromParent(); }},
        {"remove both", [](Node* self, Node* sib) { sib->removeFromParent(); self->removeFromParent(); }},
        {"empty the parent", [](Node* self, Node*) { if (Node* p = self->getParent()) p->removeAllChildren(); }},
        {"stop everything", [](Node* self, Node* sib) { self->stopAllActions(); sib->stopAllActions(); }},
        {"unschedule all", [](Node* self, Node* sib) { self->unscheduleAllCallbacks(); sib->unscheduleAllCallbacks(); }},
        {"drop listeners", [](Node*, Node*) { EventDispatcher::instance().clear(); }},
        {"replace the scene", [](Node*, Node*) { Director::getInstance()->replaceScene(Scene::create()); }},
        {"clear the managers", [](Node*, Node*) { ActionManager::instance().clear(); Scheduler::instance().clear(); }},
    };
    for (const Case& c : cases) {
        Director::getInstance()->reset();
        std::size_t live = Ref::liveCount();
        {
            Scene* scene = Scene::create();
            runNow(scene);
            Node* parent = Node::create();
            scene->addChild(parent);
            Node* a = Node::create();
            Node* b = Node::create();
            parent->addChild(a);
            parent->addChild(b);
            // The callbacks below name both nodes: the test keeps them alive
            // (the engine keeps each one alive while its own callback runs).
            a->retain();
            b->retain();
            for (Node* self : {a, b}) {
                Node* other = self == a ? b : a;
                self->runAction(Sequence::create(DelayTime::create(kDt), CallFunc::create([=] { c.act(self, other); }),
                                                 MoveBy::create(1, Vec2(1, 0))));
                self->scheduleOnce([=](float) { c.act(self, other); }, kDt, "t");
                self->schedule([](float) {}, "every", 0);
                auto* l = EventListenerTouchOneByOne::create();
                l->onTouchBegan = [=](Touch*, Event*) {
                    c.act(self, other);
                    return false;
                };
                EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, self);
            }
            EventDispatcher::instance().dispatchTouchBegan(1, Vec2(1, 1));
            EventDispatcher::instance().dispatchTouchEnded(1, Vec2(1, 1));
            tick(3);
            Director::getInstance()->reset();
            a->release();
            b->release();
        }
        Director::getInstance()->reset();
        EXPECT_EQ(Ref::liveCount(), live) << c.name;
    }
}
