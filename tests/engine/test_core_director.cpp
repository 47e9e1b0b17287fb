// The director: scene run / replace / push / pop, the fade, ownership of
// scenes, what is reported, and reset.
#include <gtest/gtest.h>

#include "engine/Action.h"
#include "engine/Queue.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "test_core_support.h"

using namespace eng;
using coretest::CoreTest;
using coretest::CountedLayer;
using coretest::countedScene;

namespace game {
// A layer class inside a namespace: the scene name drops the namespace.
class TitleLayer : public Layer {
public:
    static TitleLayer* create() { return createAutoreleased<TitleLayer>(); }
};
// Its type name has "::" inside the angle brackets too. Cutting at the last "::" would leave
// "TitleLayer>", so only the outer namespace may go.
template <class T>
class Wrapped : public Layer {
public:
    static Wrapped* create() { return createAutoreleased<Wrapped>(); }
};
}  // namespace game

namespace {
// Lives in an unnamed namespace, whose marker in the type name must be dropped as well.
class OtherLayer : public Layer {
public:
    static OtherLayer* create() { return createAutoreleased<OtherLayer>(); }
};

// The scene is autoreleased, so it has to reach the director or a retain before the next drain.
// The scene keeps its layer alive.
template <class L>
Scene* sceneOf() {
    Scene* s = Scene::create();
    s->addChild(L::create());
    return s;
}

// Length of one tick in seconds.
constexpr float kDt = 1.0f / 60;
}  // namespace

using CoreDirector = CoreTest;

TEST_F(CoreDirector, SceneNameIsTheClassOfItsFirstLayer) {
    EXPECT_EQ(sceneOf<game::TitleLayer>()->sceneName(), "TitleLayer");
    EXPECT_EQ(sceneOf<OtherLayer>()->sceneName(), "OtherLayer");
    EXPECT_EQ(sceneOf<Layer>()->sceneName(), "Layer");
    EXPECT_EQ(Scene::create()->sceneName(), "Scene");
    EXPECT_EQ(sceneOf<game::Wrapped<game::TitleLayer>>()->sceneName(), "Wrapped<game::TitleLayer>");
    // Child order decides, not the order of adding: -5 is a plain node and is passed over, then 1
    // is TitleLayer, ahead of OtherLayer at 3.
    Scene* mixed = Scene::create();
    mixed->addChild(Node::create(), -5);
    mixed->addChild(OtherLayer::create(), 3);
    mixed->addChild(game::TitleLayer::create(), 1);
    EXPECT_EQ(mixed->sceneName(), "TitleLayer");  // first layer in child order
    // A fade goes by the name of the scene it brings in.
    EXPECT_EQ(TransitionFade::create(1, sceneOf<OtherLayer>())->sceneName(), "OtherLayer");
}

// runWithScene only records a request. The scene enters at the end of the tick, ahead of the
// drain, and the director holds it by then, so the autoreleased scene survives.
TEST_F(CoreDirector, RunTakesEffectAtTheEndOfTheTickAndIsReported) {
    Director* d = Director::getInstance();
    Scene* s = sceneOf<game::TitleLayer>();
    d->runWithScene(s);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_FALSE(s->isRunning());
    tick();
    EXPECT_EQ(d->getRunningScene(), s);
    EXPECT_TRUE(s->isRunning());
    EXPECT_EQ(d->getRunningSceneName(), "TitleLayer");
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"run TitleLayer", "changed"}));
}

TEST_F(CoreDirector, FadeRunsBothScenesBlocksInputAndThenReleasesTheOutgoing) {
    Director* d = Director::getInstance();
    // Static and shared between tests, so it starts from 0 here.
    CountedLayer::destroyed = 0;
    CountedLayer* outLayer = nullptr;
    Scene* out = countedScene(&outLayer);
    runNow(out);
    int outTicks = 0, inTicks = 0, touches = 0;
    // An interval of 0 fires on every tick, which turns the counter into a count of the ticks this
    // layer was updated.
    outLayer->schedule([&](float) { ++outTicks; }, "o", 0);
    auto* l1 = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so a touch that got through would show in the dispatcher's
    // result as well as in the counter.
    l1->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l1, outLayer);

    Scene* in = sceneOf<OtherLayer>();
    Node* inLayer = in->getChildren()[0];
    // Timers set before the scene enters are held until it does. That is why this one counts 29
    // while the outgoing layer's counts 30: the tick that applies the replace runs only the
    // latter.
    inLayer->schedule([&](float) { ++inTicks; }, "i", 0);
    float firedAt = -1;
    inLayer->scheduleOnce([&](float) { firedAt = float(d->getTotalTime()); }, 0.25f, "quarter");
    auto* l2 = EventListenerTouchOneByOne::create();
    l2->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l2, inLayer);
    auto* keys = EventListenerKeyboard::create();
    int keysGot = 0;
    keys->onKeyReleased = [&](KeyCode, Event*) { ++keysGot; };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(keys, inLayer);

    rec.events.clear();
    d->replaceScene(TransitionFade::create(0.5f, in));
    tick();  // the replace takes effect: the incoming scene enters
    EXPECT_TRUE(d->isInTransition());
    EXPECT_TRUE(in->isRunning());
    EXPECT_TRUE(out->isRunning());
    EXPECT_EQ(d->getRunningSceneName(), "OtherLayer");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"replace OtherLayer 0.50", "changed"}));
    // Half a second is 30 ticks of 1/60 s, so 29 leave the fade one tick short of its end.
    for (int i = 0; i < 29; ++i) {
        EXPECT_FALSE(EventDispatcher::instance().dispatchTouchBegan(1, Vec2(100, 100)));
        EXPECT_FALSE(EventDispatcher::instance().dispatchTouchEnded(1, Vec2(100, 100)));
        // Keys are blocked like touches. The same call succeeds once the fade is over, so it is
        // the fade and not the listener that refuses it here.
        EXPECT_FALSE(EventDispatcher::instance().dispatchKeyReleased(KeyCode::KEY_BACK));
        tick();
    }
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(keysGot, 0);
    EXPECT_TRUE(d->isInTransition());
    EXPECT_EQ(inTicks, 29);             // the incoming scene's timers already run
    EXPECT_EQ(outTicks, 1 + 29);        // the outgoing one keeps updating
    EXPECT_NEAR(firedAt, 16 * kDt, 1e-5);  // a quarter second after it entered
    EXPECT_EQ(CountedLayer::destroyed, 0);
    tick();  // 0.5 s have passed: the fade ends
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), in);
    // The outgoing scene is released in the very tick that ends the fade, without waiting for
    // another.
    EXPECT_EQ(CountedLayer::destroyed, 1);
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(rec.events.back(), "changed");
    EXPECT_TRUE(EventDispatcher::instance().dispatchKeyReleased(KeyCode::KEY_BACK));
    EXPECT_EQ(keysGot, 1);
}

// Even at 0 seconds, the tick that applies the replace only enters the new scene. The fade gets
// its first update one tick later, and until then both scenes are alive.
TEST_F(CoreDirector, ZeroSecondFadeIsStillATransitionDoneAtItsFirstUpdate) {
    Director* d = Director::getInstance();
    CountedLayer::destroyed = 0;
    runNow(countedScene());
    Scene* in = sceneOf<OtherLayer>();
    d->replaceScene(TransitionFade::create(0, in));
    tick();
    EXPECT_TRUE(d->isInTransition());
    EXPECT_EQ(CountedLayer::destroyed, 0);
    tick();
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), in);
    EXPECT_EQ(CountedLayer::destroyed, 1);
}

// Without a fade there is no time when both scenes are kept: the old one is destroyed within the
// tick that brings in the new.
TEST_F(CoreDirector, PlainReplaceSwapsAtOnceAtTheEndOfTheTick) {
    Director* d = Director::getInstance();
    CountedLayer::destroyed = 0;
    runNow(countedScene());
    Scene* in = sceneOf<OtherLayer>();
    rec.events.clear();
    d->replaceScene(in);
    tick();
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), in);
    EXPECT_EQ(CountedLayer::destroyed, 1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"replace OtherLayer 0.00", "changed"}));
}

TEST_F(CoreDirector, ReplaceWhileThreeScenesAreStackedReleasesAllThree) {
    Director* d = Director::getInstance();
    CountedLayer::destroyed = 0;
    runNow(countedScene());
    d->pushScene(countedScene());
    // Each push gets its own tick so that it has taken effect before the next request is made.
    tick();
    d->pushScene(countedScene());
    tick();
    ASSERT_EQ(d->getSceneCount(), 3u);
    d->replaceScene(TransitionFade::create(0.2f, sceneOf<OtherLayer>()));
    tick();
    EXPECT_EQ(CountedLayer::destroyed, 2);  // the two below the top go at once
    // 0.2 s is 12 ticks. The former top scene is the one fading out, so it lives until then and
    // brings the count to 3.
    tick(12);
    EXPECT_EQ(CountedLayer::destroyed, 3);
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(d->getRunningSceneName(), "OtherLayer");
}

// A pending replace is dropped when another arrives. Its scene is released without entering, and
// only the replace that takes effect is reported.
TEST_F(CoreDirector, SecondReplaceBeforeTheFirstTakesEffectWins) {
    Director* d = Director::getInstance();
    runNow(sceneOf<game::TitleLayer>());
    // Zeroed after the first scene is in place, so the count of 1 below can only be the discarded
    // scene.
    CountedLayer::destroyed = 0;
    CountedLayer* discardedLayer = nullptr;
    Scene* discarded = countedScene(&discardedLayer);
    bool entered = false;
    // With no delay this would fire at the layer's first update, so it would betray a scene that
    // had entered even briefly.
    discardedLayer->scheduleOnce([&](float) { entered = true; }, 0, "x");
    d->replaceScene(TransitionFade::create(0.5f, discarded));
    Scene* winner = sceneOf<OtherLayer>();
    d->replaceScene(TransitionFade::create(0.5f, winner));
    rec.events.clear();
    tick();
    EXPECT_EQ(CountedLayer::destroyed, 1);  // released without running
    EXPECT_FALSE(entered);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"replace OtherLayer 0.50", "changed"}));
    tick(30);
    EXPECT_EQ(d->getRunningScene(), winner);
}

// Being covered stops a scene's timers and listeners but loses nothing: a timer goes on from the
// time it had already counted.
TEST_F(CoreDirector, PushPausesTheSceneBelowAndPopResumesItWhereItWas) {
    Director* d = Director::getInstance();
    CountedLayer* below = nullptr;
    Scene* base = countedScene(&below);
    runNow(base);
    float firedAt = -1;
    below->scheduleOnce([&](float) { firedAt = float(d->getTotalTime()); }, 10 * kDt, "t");
    int touches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, below);
    tick(4);  // four of ten counted
    CountedLayer::destroyed = 0;
    CountedLayer* popupLayer = nullptr;
    Scene* popup = countedScene(&popupLayer);
    d->pushScene(popup);
    tick();  // fifth counted, then the push takes effect
    EXPECT_FALSE(base->isRunning());
    EXPECT_TRUE(popup->isRunning());
    EXPECT_EQ(d->getSceneCount(), 2u);
    // Far more than the five ticks the timer still needs, so it would have fired by now if it were
    // not paused.
    tick(20);
    EXPECT_LT(firedAt, 0);
    // The listener below is paused and the popup has none, so nobody claims the touch.
    EXPECT_FALSE(EventDispatcher::instance().dispatchTouchBegan(1, Vec2(10, 10)));
    EventDispatcher::instance().dispatchTouchEnded(1, Vec2(10, 10));
    EXPECT_EQ(touches, 0);
    rec.events.clear();
    d->popScene();
    // The pop is applied after this tick's timers have run, so the tick adds nothing to the count
    // of the scene below.
    tick();
    EXPECT_EQ(CountedLayer::destroyed, 1);
    EXPECT_TRUE(base->isRunning());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"pop", "changed"}));
    tick(4);  // sixth to ninth counted
    EXPECT_LT(firedAt, 0);
    tick();  // tenth
    EXPECT_GT(firedAt, 0);
    // A fresh touch id, separate from the one sent while the scene was covered.
    EXPECT_TRUE(EventDispatcher::instance().dispatchTouchBegan(2, Vec2(10, 10)));
    EXPECT_EQ(touches, 1);
}

TEST_F(CoreDirector, PushIsReportedWithTheNameOfThePushedScene) {
    runNow(sceneOf<game::TitleLayer>());
    rec.events.clear();
    Director::getInstance()->pushScene(sceneOf<OtherLayer>());
    tick();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"push OtherLayer", "changed"}));
    EXPECT_EQ(Director::getInstance()->getRunningSceneName(), "OtherLayer");
}

// The last scene is not removed: the director marks itself ended and keeps it, so the count stays
// at 1.
TEST_F(CoreDirector, PoppingTheLastSceneEndsTheDirector) {
    runNow(Scene::create());
    Director::getInstance()->popScene();
    tick();
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    EXPECT_EQ(rec.events.back(), "ended");
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
}

// Each round ties a child, a timer and a touch listener to a scene about to be replaced, and all
// of them must go with it.
TEST_F(CoreDirector, AThousandSceneReplacementsLeakNothing) {
    runNow(sceneOf<OtherLayer>());
    tick();
    // Taken with one settled OtherLayer scene running. The test finishes on the same kind of
    // scene, so the two counts can be compared directly.
    std::size_t live = Ref::liveCount();
    for (int i = 0; i < 1000; ++i) {
        CountedLayer* layer = nullptr;
        Scene* s = countedScene(&layer);
        layer->addChild(Node::create());
        layer->schedule([](float) {}, "spin", 0);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, layer);
        // Odd rounds use a zero-second fade and even ones a plain replace, so both release paths
        // are run 500 times.
        if (i % 2)
            Director::getInstance()->replaceScene(TransitionFade::create(0, s));
        else
            Director::getInstance()->replaceScene(s);
        // A zero-second fade needs one tick to enter and a second to finish.
        tick(2);
    }
    Director::getInstance()->replaceScene(sceneOf<OtherLayer>());
    tick(3);
    EXPECT_EQ(Ref::liveCount(), live);
    // The scene left running has no listeners or timers of its own, so whatever remained here
    // would belong to a destroyed layer.
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
    EXPECT_EQ(Scheduler::instance().size(), 0u);
}

TEST_F(CoreDirector, ChangesRequestedWhileOneTakesEffectWaitForTheNextTick) {
    class Pusher : public Layer {
    public:
        static Pusher* create() { return createAutoreleased<Pusher>(); }
        // Called while the director is applying a change, so the push requested here must wait its
        // turn and not nest inside that change.
        void onEnter() override {
            Layer::onEnter();
            // A scene enters again when the one above it is popped. Without the flag, it would
            // then push once more.
            if (!pushed) {
                pushed = true;
                Director::getInstance()->pushScene(sceneOf<OtherLayer>());
            }
        }
        bool pushed = false;
    };
    runNow(sceneOf<Pusher>());
    // The scene has entered and asked for its push, but the stack still holds only the scene
    // itself.
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u);
    tick();
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2u);
    EXPECT_EQ(Director::getInstance()->getRunningSceneName(), "OtherLayer");
}

TEST_F(CoreDirector, ResetReleasesEverythingAndRestartsTheClock) {
    std::size_t live = Ref::liveCount();
    Director* d = Director::getInstance();
    CountedLayer::destroyed = 0;
    runNow(countedScene());
    d->pushScene(countedScene());
    tick();
    d->replaceScene(TransitionFade::create(1, countedScene()));
    tick();
    // Makes the fourth counted scene. The others are the first, released when the replace took
    // effect, and the two sides of the unfinished fade.
    d->pushScene(countedScene());  // pending, never applied
    // Ending and stopping give the reset two more flags to undo, checked below.
    d->end();
    d->stopAnimation();
    d->reset();
    EXPECT_EQ(CountedLayer::destroyed, 4);
    EXPECT_EQ(d->getSceneCount(), 0u);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getRunningSceneName(), "");
    EXPECT_FALSE(d->hasEnded());
    EXPECT_TRUE(d->isAnimating());
    EXPECT_EQ(d->getTotalTime(), 0);
    EXPECT_EQ(d->getTotalFrames(), 0u);
    // No tick has run since the reset, so the reset itself must also clear references waiting in
    // the pool.
    EXPECT_EQ(Ref::liveCount(), live);
}

// A fade around a null scene is itself null, so passing one to replaceScene is ignored in the same
// way.
TEST_F(CoreDirector, NullScenesAreIgnored) {
    Director* d = Director::getInstance();
    d->runWithScene(nullptr);
    d->replaceScene(nullptr);
    d->pushScene(nullptr);
    EXPECT_EQ(TransitionFade::create(1, nullptr), nullptr);
    tick();
    EXPECT_EQ(d->getSceneCount(), 0u);
}

// Timer, action and queued work are set up in the reverse of the order expected, so the result
// cannot merely follow the order of the calls.
TEST_F(CoreDirector, ATickRunsQueueThenActionsThenTimersThenTheSceneChangeThenTheDrain) {
    Director* d = Director::getInstance();
    Scene* first = sceneOf<OtherLayer>();
    runNow(first);
    std::vector<std::string> order;
    Node* n = first->getChildren()[0];
    n->scheduleOnce([&](float) {
        order.push_back("timer");
        d->replaceScene(sceneOf<game::TitleLayer>());
        // Its destructor records the moment the pool drains, the last step of the tick.
        struct Mark : Ref {
            std::vector<std::string>* o = nullptr;
            bool init() { return true; }
            ~Mark() override { o->push_back("drained"); }
        };
        // The pointer must be set before the drain, because the destructor uses it without a null
        // check.
        createAutoreleased<Mark>()->o = &order;
        // Still OtherLayer here, although the replace was requested a few lines earlier in this
        // same callback.
        order.push_back(d->getRunningSceneName());
    }, 0, "t");
    n->runAction(CallFunc::create([&] { order.push_back("action"); }));
    postToEngineThread([&] { order.push_back("queue"); });
    struct Changed : coretest::Recorder {
        std::vector<std::string>* o = nullptr;
        void sceneChanged() override { o->push_back("changed"); }
    } changed;
    changed.o = &order;
    setObserver(&changed);
    tick();
    // `changed` is a local object, so the recorder has to be back in place before it goes out of
    // scope.
    setObserver(&rec);
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "action", "timer", "OtherLayer", "changed", "drained"}));
    EXPECT_EQ(d->getRunningSceneName(), "TitleLayer");
}

namespace {
// A layer that notes, when it exits and when it is destroyed, which scene
// the director calls the running one.
class ExitWitness : public Layer {
public:
    // The log is kept as a bare pointer and written to by the destructor, so it must outlive each
    // witness.
    static ExitWitness* create(std::vector<std::string>* log) {
        ExitWitness* w = createAutoreleased<ExitWitness>();
        w->log_ = log;
        return w;
    }
    ~ExitWitness() override { note("destroyed"); }
    void onExit() override {
        // Noted ahead of the base class call, so the entry shows what a layer finds on starting
        // its own cleanup.
        note("exit");
        Layer::onExit();
    }
    std::vector<std::string>* log_ = nullptr;

private:
    void note(const char* what) {
        Scene* running = Director::getInstance()->getRunningScene();
        log_->push_back(std::string(what) + (running ? " with a running scene" : " with none"));
    }
};

Scene* witnessed(std::vector<std::string>* log) {
    Scene* s = Scene::create();
    s->addChild(ExitWitness::create(log));
    return s;
}
}  // namespace

TEST_F(CoreDirector, ScenesLeavingAlwaysSeeARunningScene) {
    // What a layer's onExit or destructor may do with the running scene: it
    // is there whatever the scene change.
    struct Case {
        const char* name;
        int stacked;  // scenes of witnesses on the stack, then the change
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*change)();
    };
    const Case cases[] = {
        {"plain replace", 1, [] { Director::getInstance()->replaceScene(Scene::create()); }},
        {"plain replace over three", 3, [] { Director::getInstance()->replaceScene(Scene::create()); }},
        {"fade", 2, [] { Director::getInstance()->replaceScene(TransitionFade::create(0.1f, Scene::create())); }},
        {"run over", 2, [] { Director::getInstance()->runWithScene(Scene::create()); }},
        {"pop", 2, [] { Director::getInstance()->popScene(); }},
    };
    std::vector<std::string> log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty stack. Whatever the previous case's witnesses write on
        // the way out is cleared before its own change is made.
        Director::getInstance()->reset();
        Director::getInstance()->runWithScene(witnessed(&log));
        tick();
        // Starts at 1 because runWithScene has already put the first scene on the stack.
        for (int i = 1; i < c.stacked; ++i) {
            Director::getInstance()->pushScene(witnessed(&log));
            tick();
        }
        log.clear();  // pushing made the scenes below exit: not counted
        c.change();
        // The longest case, the 0.1 s fade, needs one tick to enter and 6 to run, so 10 cover them
        // all.
        tick(10);
        // An empty log would let the loop below pass without checking anything.
        ASSERT_FALSE(log.empty());
        for (const std::string& line : log) EXPECT_EQ(line.find("with none"), std::string::npos) << line;
    }
    Director::getInstance()->reset();  // the witnesses still alive go while `log` is there
}

// The move covers 60 units in 60 ticks, so the position equals the number of ticks the action
// received: 10, then 11 with the push tick, unchanged for the 30 covered ones.
TEST_F(CoreDirector, ActionsOfAPushedOverSceneFreezeAndResume) {
    Director* d = Director::getInstance();
    Scene* base = sceneOf<OtherLayer>();
    runNow(base);
    Node* n = Node::create();
    base->addChild(n);
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    tick(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    d->pushScene(Scene::create());
    tick();  // the eleventh step, then the push
    tick(30);
    EXPECT_NEAR(n->getPositionX(), 11, 1e-3);
    d->popScene();
    // The pop takes effect after the actions of this tick, so the node is still at 11.
    tick();
    // 11 + 49 = 60 completes the move, after which the action is no longer counted on the node.
    tick(49);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}
