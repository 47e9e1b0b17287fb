// Touch and keyboard dispatch: priority by draw order, claiming, swallowing,
// the global switch, paused nodes, changes during dispatch, and menus.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "test_core_support.h"

using namespace eng;
using coretest::CoreTest;

namespace {
// A listener on a node that hit-tests the node's content rectangle through
// the world transform, as game buttons do, and logs what it gets.
struct Probe {
    // Both pointers are plain and take no reference here, so a test that frees the node must not
    // read the probe's node afterwards.
    Node* node = nullptr;
    EventListenerTouchOneByOne* listener = nullptr;
};

// The box is given in the parent's space. Its origin becomes the node's position, and as a plain
// node has its anchor at (0, 0), the content rectangle covers exactly that box. With hitTest false
// the probe claims a touch wherever it lands, for tests that are about the order of calls and not
// about places.
Probe addProbe(Node* parent, const std::string& name, Rect box, int z, bool swallow, std::vector<std::string>* log,
               bool hitTest = true) {
    Probe p;
    p.node = Node::create();
    p.node->setName(name);
    p.node->setPosition(box.origin);
    p.node->setContentSize(box.size);
    parent->addChild(p.node, z);
    p.listener = EventListenerTouchOneByOne::create();
    p.listener->setSwallowTouches(swallow);
    // The callbacks outlive this function, so they capture a copy of the pointer and of the name,
    // not the local p. The log is captured as a pointer and must outlive the listener.
    Node* n = p.node;
    p.listener->onTouchBegan = [n, log, name, hitTest](Touch* t, Event* e) {
        // The extra entry makes the log comparison of the calling test fail, which spares each
        // test its own check of the target.
        if (e->getCurrentTarget() != n) log->push_back("wrong target");
        if (hitTest) {
            Vec2 local = n->convertToNodeSpace(t->getLocation());
            Size s = n->getContentSize();
            // The point is already in node space, so the rectangle starts at (0, 0) and not at the
            // node's position. Returning false declines the touch, and the search goes on below.
            if (!Rect(0, 0, s.width, s.height).containsPoint(local)) return false;
        }
        log->push_back(name + " began");
        return true;
    };
    p.listener->onTouchMoved = [log, name](Touch*, Event*) { log->push_back(name + " moved"); };
    p.listener->onTouchEnded = [log, name](Touch*, Event*) { log->push_back(name + " ended"); };
    p.listener->onTouchCancelled = [log, name](Touch*, Event*) { log->push_back(name + " cancelled"); };
    // Registration comes after the callbacks are set, but tests may still replace one through
    // p.listener, since the dispatcher works with the same object.
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(p.listener, p.node);
    return p;
}

EventDispatcher& events() { return EventDispatcher::instance(); }

// Began and ended share one id and one point with no move between, so a probe that claims the tap
// adds two log entries and one that declines adds none.
void tap(Vec2 p, int id = 1) {
    events().dispatchTouchBegan(id, p);
    events().dispatchTouchEnded(id, p);
}
}  // namespace

class CoreEvents : public CoreTest {
protected:
    // The base set-up runs first, then the scene is made the running one. Without that the layer
    // and its children would not be running, and listeners of nodes that are not running get no
    // touches.
    void SetUp() override {
        CoreTest::SetUp();
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        runNow(scene);
    }
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<std::string> log;
};

// At (75, 75) the touch is inside low (0..200), high (50..250) and later (0..100), and z 1 wins.
// At (25, 25) high is missed and the tie at z 0 goes to the later arrival. At (150, 30) later ends
// at x 100 and high begins at y 50, which leaves low.
TEST_F(CoreEvents, NodeDrawnOnTopIsAskedFirstAndASwallowedTouchReachesNoOneElse) {
    addProbe(layer, "low", Rect(0, 0, 200, 200), 0, true, &log);
    addProbe(layer, "high", Rect(50, 50, 200, 200), 1, true, &log);
    addProbe(layer, "later", Rect(0, 0, 100, 100), 0, true, &log);  // same z, arrived later
    tap(Vec2(75, 75));   // all three overlap: the top one only
    tap(Vec2(25, 25));   // low and later overlap: later draws on top
    tap(Vec2(150, 30));  // only low
    EXPECT_EQ(log, (std::vector<std::string>{"high began", "high ended", "later began", "later ended", "low began",
                                             "low ended"}));
}

// Both probes claim the same touch because neither swallows it. Moves and the end then go to the
// claimers in the order they were asked at the start, so over comes before under in each pair.
TEST_F(CoreEvents, NonSwallowingClaimerLetsOthersSeeTheBeganAndAllClaimersGetTheRest) {
    addProbe(layer, "under", Rect(0, 0, 100, 100), 0, false, &log);
    addProbe(layer, "over", Rect(0, 0, 100, 100), 1, false, &log);
    events().dispatchTouchBegan(1, Vec2(10, 10));
    events().dispatchTouchMoved(1, Vec2(12, 12));
    events().dispatchTouchEnded(1, Vec2(12, 12));
    EXPECT_EQ(log, (std::vector<std::string>{"over began", "under began", "over moved", "under moved", "over ended",
                                             "under ended"}));
}

// Claiming is decided once, when the touch begins. The later points lie inside the box, which
// shows that the move and the end are not hit-tested again to find new receivers.
TEST_F(CoreEvents, ATouchNotClaimedGetsNoMoveOrEnd) {
    addProbe(layer, "a", Rect(0, 0, 10, 10), 0, true, &log);
    events().dispatchTouchBegan(1, Vec2(50, 50));  // a declines (miss)
    events().dispatchTouchMoved(1, Vec2(5, 5));    // moving onto it changes nothing
    events().dispatchTouchEnded(1, Vec2(5, 5));
    EXPECT_TRUE(log.empty());
}

// The point (10, 10) is inside all three boxes and goes to front, the last one drawn. The point
// (80, 80) is past front's 50 x 50 box but inside the other two, and parent, drawn after behind,
// swallows it. So behind logs nothing.
TEST_F(CoreEvents, ChildWithNegativeZIsBelowItsParent) {
    Probe parent = addProbe(layer, "parent", Rect(0, 0, 100, 100), 0, true, &log);
    addProbe(parent.node, "behind", Rect(0, 0, 100, 100), -1, true, &log);
    addProbe(parent.node, "front", Rect(0, 0, 50, 50), 1, true, &log);
    tap(Vec2(10, 10));
    tap(Vec2(80, 80));
    EXPECT_EQ(log, (std::vector<std::string>{"front began", "front ended", "parent began", "parent ended"}));
}

TEST_F(CoreEvents, MultipleTouchesAreTrackedByIdAndLocationsAreKept) {
    Vec2 start, prev, loc;
    auto* l = EventListenerTouchOneByOne::create();
    // This listener claims every touch without a hit test, so both ids are followed by the same
    // listener at once.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        // Touch 1 is still down while touch 2 moves. Recording id 2 alone shows that the two sets
        // of locations are kept apart.
        if (t->getId() == 2) {
            start = t->getStartLocation();
            prev = t->getPreviousLocation();
            loc = t->getLocation();
        }
    };
    l->onTouchEnded = [](Touch*, Event*) {};
    events().addEventListenerWithSceneGraphPriority(l, layer);
    events().dispatchTouchBegan(1, Vec2(1, 1));
    events().dispatchTouchBegan(2, Vec2(100, 100));
    events().dispatchTouchMoved(2, Vec2(110, 100));
    events().dispatchTouchMoved(2, Vec2(120, 105));
    // After the moves to (110, 100) and (120, 105), the start is still the began point, the
    // previous location is that of the event just before, and the location is the newest one.
    EXPECT_EQ(start, Vec2(100, 100));
    EXPECT_EQ(prev, Vec2(110, 100));
    EXPECT_EQ(loc, Vec2(120, 105));
    EXPECT_FALSE(events().dispatchTouchMoved(3, Vec2(0, 0)));  // unknown touch
    // Touch 1 is still known after all the traffic of touch 2. Its first end returns true and
    // removes it, so the same id is unknown on the next call.
    EXPECT_TRUE(events().dispatchTouchEnded(1, Vec2(1, 1)));
    EXPECT_FALSE(events().dispatchTouchEnded(1, Vec2(1, 1)));  // already ended
}

TEST_F(CoreEvents, LayerScaledAboutItsCentreIsHitThroughItsTransform) {
    // The layer is 1024 high and scales about y 512, so the button's rows 900..950 show at about
    // 841.8..884.3 in the world.
    layer->setScaleY(0.85f);
    addProbe(layer, "button", Rect(100, 900, 50, 50), 0, true, &log);
    // Layer point (125, 925) shows at world (125, 512 + 413 * 0.85).
    tap(Vec2(125, 512 + 413 * 0.85f));
    EXPECT_EQ(log, (std::vector<std::string>{"button began", "button ended"}));
    log.clear();
    tap(Vec2(125, 925));  // the unscaled place misses now
    EXPECT_TRUE(log.empty());
}

TEST_F(CoreEvents, NodeAtScaleZeroIsHitByNoTouch) {
    Probe p = addProbe(layer, "flat", Rect(0, 0, 768, 1024), 0, true, &log);
    // One zero axis is enough to make the transform impossible to invert, so each axis is tried
    // alone as well as both together.
    const Vec2 scales[] = {{0, 0}, {0, 1}, {1, 0}};
    // The point (0, 0) matters most: it is where the flattened node collapses to, so a conversion
    // that fell back to zero would report a hit there.
    const Vec2 points[] = {{0, 0}, {1, 1}, {384, 512}, {767, 1023}};
    for (Vec2 s : scales) {
        p.node->setScale(s.x, s.y);
        for (Vec2 pt : points) tap(pt);
    }
    layer->setScale(0);  // a zero scale further up hides it too
    // The node itself is back at full scale, so a miss in this round comes from the layer's zero
    // alone.
    p.node->setScale(1);
    for (Vec2 pt : points) tap(pt);
    EXPECT_TRUE(log.empty());
}

// Dispatch looks at neither visibility nor opacity. Code that hides a node and wants its touches
// to stop must also pause it or disable its listener; menus differ and check visibility
// themselves.
TEST_F(CoreEvents, HiddenAndTransparentNodesStillGetTouches) {
    Probe p = addProbe(layer, "ghost", Rect(0, 0, 50, 50), 0, true, &log);
    p.node->setVisible(false);
    p.node->setOpacity(0);
    tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"ghost began", "ghost ended"}));
}

TEST_F(CoreEvents, GlobalSwitchOffStopsEverything) {
    addProbe(layer, "a", Rect(0, 0, 50, 50), 0, true, &log);
    auto* keys = EventListenerKeyboard::create();
    // The key code is logged as a number, so KEY_BACK gives "key 6".
    keys->onKeyReleased = [&](KeyCode k, Event*) { log.push_back("key " + std::to_string(int(k))); };
    events().addEventListenerWithSceneGraphPriority(keys, layer);
    events().setEnabled(false);
    tap(Vec2(10, 10));
    // While the switch is off, a dispatch reports false as if nobody had listened, for keys as
    // well as touches.
    EXPECT_FALSE(events().dispatchKeyReleased(KeyCode::KEY_BACK));
    EXPECT_TRUE(log.empty());
    events().setEnabled(true);
    // The same touch id is used again here. The tap made while the switch was off leaves nothing
    // behind that could disturb it.
    tap(Vec2(10, 10));
    events().dispatchKeyReleased(KeyCode::KEY_BACK);
    EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended", "key 6"}));
}

// The end that arrives while the switch is off is not saved for later. After switching on again
// the id is no longer known, and the log shows that the claimer gets neither an end nor a cancel,
// so it must not count on one to reset its state.
TEST_F(CoreEvents, SwitchTurnedOffMidTouchDropsTheRestOfIt) {
    addProbe(layer, "a", Rect(0, 0, 50, 50), 0, true, &log);
    events().dispatchTouchBegan(1, Vec2(10, 10));
    events().setEnabled(false);
    events().dispatchTouchEnded(1, Vec2(10, 10));
    events().setEnabled(true);
    events().dispatchTouchEnded(1, Vec2(10, 10));  // the touch is over
    EXPECT_EQ(log, (std::vector<std::string>{"a began"}));
}

TEST_F(CoreEvents, KeyReleasedReachesKeyboardListenersWithTheKeyCode) {
    // The offsets tell the sources apart: a plain code is k1's release, 100 more is k2's press,
    // 200 more is k2's release.
    std::vector<int> got;
    auto* k1 = EventListenerKeyboard::create();
    k1->onKeyReleased = [&](KeyCode k, Event*) { got.push_back(int(k)); };
    events().addEventListenerWithSceneGraphPriority(k1, layer);
    Node* other = Node::create();
    layer->addChild(other);
    auto* k2 = EventListenerKeyboard::create();
    k2->onKeyPressed = [&](KeyCode k, Event*) { got.push_back(100 + int(k)); };
    k2->onKeyReleased = [&](KeyCode k, Event*) { got.push_back(200 + int(k)); };
    // The node other is a child of the layer and draws after it, so k2 is asked before k1 although
    // k1 was added first.
    events().addEventListenerWithSceneGraphPriority(k2, other);
    EXPECT_TRUE(events().dispatchKeyPressed(KeyCode::KEY_BACK));
    EXPECT_TRUE(events().dispatchKeyReleased(KeyCode::KEY_BACK));
    // The press gives 106 alone because k1 has no press callback. The release reaches both
    // listeners, 206 then 6: a key is not swallowed by the first one that handles it.
    EXPECT_EQ(got, (std::vector<int>{106, 206, 6}));
    EXPECT_EQ(int(KeyCode::KEY_BACK), 6);
}

TEST_F(CoreEvents, ListenersOfPausedOrDetachedNodesGetNothing) {
    Probe a = addProbe(layer, "a", Rect(0, 0, 50, 50), 0, true, &log);
    // With z -1 this probe is drawn below the layer and below a, so it can get the tap only when a
    // is passed over.
    Probe b = addProbe(layer, "b", Rect(0, 0, 50, 50), -1, true, &log);
    a.node->pause();
    tap(Vec2(10, 10));  // a is skipped, b below gets it
    a.node->resume();
    // The parent's reference goes with the removal. This one keeps the node valid until the
    // release at the end of the test.
    b.node->retain();
    // Removal without cleanup leaves the listener registered, so the second tap tests the running
    // state of the node and not a missing listener.
    b.node->removeFromParentAndCleanup(false);  // not running any more
    // The node a is running again, but its own listener is now off. With b detached nobody is left
    // to take the second tap.
    a.listener->setEnabled(false);
    tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "b ended"}));
    b.node->release();
}

// The end is not delivered to a paused claimer, yet it still closes the touch. The move sent after
// resume() therefore finds no touch and adds nothing to the log.
TEST_F(CoreEvents, ClaimerPausedBeforeTheEndGetsNoEnd) {
    Probe a = addProbe(layer, "a", Rect(0, 0, 50, 50), 0, true, &log);
    events().dispatchTouchBegan(1, Vec2(10, 10));
    a.node->pause();
    events().dispatchTouchEnded(1, Vec2(10, 10));
    a.node->resume();
    events().dispatchTouchMoved(1, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"a began"}));
}

TEST_F(CoreEvents, ListenerRemovedDuringDispatchGetsNothingMore) {
    Probe top = addProbe(layer, "top", Rect(0, 0, 50, 50), 1, false, &log, false);
    Probe below = addProbe(layer, "below", Rect(0, 0, 50, 50), 0, false, &log, false);
    // This replaces the logging callback of addProbe; the ended callback stays. As top does not
    // swallow, below would be next in the same round, and removing it here must take effect at
    // once. Its callbacks log every touch, so one late call would show.
    top.listener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top began");
        events().removeEventListener(below.listener);
        return true;
    };
    tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "top ended"}));
}

// The listener frees its own node while the dispatcher is still inside the call, so the dispatcher
// must keep what it needs alive until the callback returns and must not read the node after it.
TEST_F(CoreEvents, NodeRemovedByItsOwnListenerIsSafe) {
    Probe p = addProbe(layer, "self", Rect(0, 0, 50, 50), 0, true, &log, false);
    Node* n = p.node;
    // The node pointer is captured by value. Nothing may use it after removeFromParent(), so that
    // call comes last.
    p.listener->onTouchEnded = [&, n](Touch*, Event*) {
        log.push_back("removing");
        n->removeFromParent();  // frees the node and drops its listener
    };
    // While the pool still held a reference, the removal would only detach the node and the test
    // would not reach the case it is for.
    tick();  // the pool lets go of the node: the layer is its only owner
    tap(Vec2(10, 10));
    tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"self began", "removing"}));
    // The second tap logged nothing, and the count shows why: the listener left the dispatcher
    // together with its node.
    EXPECT_EQ(events().listenerCount(), 0u);
}

TEST_F(CoreEvents, ListenerAddedDuringDispatchWaitsForTheNextTouch) {
    addProbe(layer, "first", Rect(0, 0, 50, 50), 0, false, &log, false);
    Node* n = Node::create();
    // At z 5 this node is above all others, so its listener would be asked first if it took part
    // in the round.
    layer->addChild(n, 5);
    auto* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("late began");
        return false;
    };
    auto* adder = EventListenerTouchOneByOne::create();
    adder->onTouchBegan = [&](Touch*, Event*) {
        // The check keeps the second tap from adding the listener again. The adder returns false,
        // so it claims nothing and the probe named first is still asked.
        if (!late->isRegistered()) events().addEventListenerWithSceneGraphPriority(late, n);
        return false;
    };
    Node* m = Node::create();
    layer->addChild(m, 1);
    events().addEventListenerWithSceneGraphPriority(adder, m);
    tap(Vec2(10, 10));
    tap(Vec2(10, 10));
    // In the first tap late is registered half way through the round and is not asked. In the
    // second it comes first, declines, and first gets the touch as before.
    EXPECT_EQ(log, (std::vector<std::string>{"first began", "first ended", "late began", "first began",
                                             "first ended"}));
}

// Stopping and claiming are separate. The event stops, so below is not asked, and top returned
// false, so nobody holds the touch and no ended entry follows.
TEST_F(CoreEvents, StopPropagationEndsTheBeganRound) {
    Probe top = addProbe(layer, "top", Rect(0, 0, 50, 50), 1, false, &log, false);
    addProbe(layer, "below", Rect(0, 0, 50, 50), 0, false, &log, false);
    top.listener->onTouchBegan = [&](Touch*, Event* e) {
        log.push_back("top began");
        e->stopPropagation();
        return false;
    };
    tap(Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"top began"}));
}

TEST_F(CoreEvents, ListenerAddedTwiceOrWithoutNodeIsIgnored) {
    auto* l = EventListenerTouchOneByOne::create();
    // A null node leaves the listener unregistered and still usable, as the next add shows.
    events().addEventListenerWithSceneGraphPriority(l, nullptr);
    EXPECT_EQ(events().listenerCount(), 0u);
    events().addEventListenerWithSceneGraphPriority(l, layer);
    // The second add changes nothing. A duplicate entry would call the listener twice for each
    // touch.
    events().addEventListenerWithSceneGraphPriority(l, layer);
    EXPECT_EQ(events().listenerCount(), 1u);
    EXPECT_EQ(events().listenerCount(layer), 1u);
    events().addEventListenerWithSceneGraphPriority(nullptr, layer);
    events().removeEventListener(nullptr);
    tap(Vec2(1, 1));  // no callbacks set: nothing happens
}

// A node's listeners go with it however they came and went before: some
// removed one by one, the dispatcher cleared, a listener moved to another
// node. A listener left behind would point at a freed node.
TEST_F(CoreEvents, ListenersLeaveWithTheirNodeAfterAnyMixOfAddsAndRemovals) {
    Node* a = Node::create();
    Node* b = Node::create();
    layer->addChild(a);
    layer->addChild(b);
    auto listen = [](Node* n) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        events().addEventListenerWithSceneGraphPriority(l, n);
        return l;
    };
    // Node a now has one listener and gets a second on the next line.
    EventListenerTouchOneByOne* a1 = listen(a);
    listen(a);
    events().removeEventListener(a1);             // one of a's two goes by hand
    events().addEventListenerWithSceneGraphPriority(a1, b);  // ... and comes back on b
    listen(b);
    // One of a's two has left, so one remains. Node b has the moved listener and one of its own.
    EXPECT_EQ(events().listenerCount(a), 1u);
    EXPECT_EQ(events().listenerCount(b), 2u);

    // The moved listener must not go with its former node: a takes its one remaining listener
    // along and both of b's stay.
    a->removeFromParent();
    EXPECT_EQ(events().listenerCount(), 2u);
    EXPECT_EQ(events().listenerCount(b), 2u);

    events().clear();  // as a reset does
    // The dispatcher is empty but b is still alive and attached. It can be listened on again and
    // counts 1, so no entry from before the clear is left.
    listen(b);
    EXPECT_EQ(events().listenerCount(b), 1u);
    b->removeFromParent();
    EXPECT_EQ(events().listenerCount(), 0u);
    // The tick drains the pool, so both nodes are freed before the tap.
    tick();
    tap(Vec2(1, 1));  // nothing left to call
}

// ---- menus ---------------------------------------------------------------
TEST_F(CoreEvents, MenuItemActivatesOnReleaseOverTheSameItem) {
    Menu* menu = Menu::create();
    EXPECT_EQ(menu->getPosition(), Vec2(384, 512));  // at the centre, anchor ignored
    // With the menu at the origin, item positions and touch points are the same numbers.
    menu->setPosition(Vec2::ZERO);
    int playTaps = 0, infoTaps = 0;
    MenuItemImage* play = MenuItemImage::create("play.png", "play-down.png", [&](Ref*) { ++playTaps; });
    // An empty name means there is no selected image. The item must still react to a tap, as the
    // last one below checks.
    MenuItemImage* info = MenuItemImage::create("info.png", "", [&](Ref*) { ++infoTaps; });
    play->setPosition(Vec2(200, 200));  // 100 x 100 placeholder: 150..250
    info->setPosition(Vec2(500, 200));
    menu->addChild(play);
    menu->addChild(info);
    layer->addChild(menu);
    tap(Vec2(160, 240));
    EXPECT_EQ(playTaps, 1);
    // Pressing selects the item but does not activate it. Sliding to the other item and letting go
    // there activates neither, and the normal image must come back.
    events().dispatchTouchBegan(1, Vec2(200, 200));
    EXPECT_FALSE(play->getNormalSprite()->isVisible());  // shows its selected image
    events().dispatchTouchMoved(1, Vec2(500, 200));
    events().dispatchTouchEnded(1, Vec2(500, 200));  // released over another item
    EXPECT_EQ(playTaps, 1);
    EXPECT_EQ(infoTaps, 0);
    EXPECT_TRUE(play->getNormalSprite()->isVisible());
    // From here each tap meets a different reason to do nothing: x 300 lies between the boxes
    // ending at 250 and starting at 450, then a disabled item, a hidden item, a disabled menu and
    // a hidden layer. Each state is restored before the next, so the reasons do not cover for each
    // other.
    tap(Vec2(300, 200));  // between the items
    play->setEnabled(false);
    tap(Vec2(200, 200));
    play->setEnabled(true);
    play->setVisible(false);
    tap(Vec2(200, 200));
    play->setVisible(true);
    menu->setEnabled(false);
    tap(Vec2(200, 200));
    menu->setEnabled(true);
    layer->setVisible(false);  // a hidden ancestor hides the menu
    tap(Vec2(200, 200));
    layer->setVisible(true);
    // This is the top edge of info (150..250), and the edge counts as inside.
    tap(Vec2(500, 250));
    EXPECT_EQ(playTaps, 1);
    EXPECT_EQ(infoTaps, 1);
}

TEST_F(CoreEvents, MenuItemWhoseChildrenWereRemovedStillSelects) {
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    int taps = 0;
    MenuItemImage* play = MenuItemImage::create("play.png", "play-down.png", [&](Ref*) { ++taps; });
    play->setPosition(Vec2(200, 200));
    menu->addChild(play);
    layer->addChild(menu);
    tick();  // the pool lets go of the item's sprites
    // The item must hold its own references to its sprites. With the pool drained, the child list
    // would otherwise have been their last owner, and selecting would touch freed sprites.
    play->removeAllChildren();
    events().dispatchTouchBegan(1, Vec2(200, 200));  // selects: shows the (detached) selected image
    EXPECT_FALSE(play->getNormalSprite()->isVisible());
    events().dispatchTouchEnded(1, Vec2(200, 200));
    EXPECT_TRUE(play->getNormalSprite()->isVisible());
    // The item's own size decides the hit, so it still activates with no children in place.
    EXPECT_EQ(taps, 1);
}

TEST_F(CoreEvents, MenuHitTestUsesTheItemsWorldTransformAndSwallows) {
    Menu* menu = Menu::create(MenuItemImage::create("a.png", "", nullptr));
    menu->setPosition(Vec2::ZERO);
    // The cast is valid because the one child so far is the item passed to create().
    auto* item = static_cast<MenuItemImage*>(menu->getChildren()[0]);
    int taps = 0;
    // The callback gets a sender, and a null one would not be counted.
    MenuItemImage* real = MenuItemImage::create("b.png", "", [&](Ref* sender) {
        if (sender) ++taps;
    });
    real->setPosition(Vec2(400, 400));
    real->setScale(2);  // 200 x 200 around (400, 400)
    menu->addChild(real);
    // This probe covers the whole screen at z 0, below the menu at z 1, so it records the touches
    // that the menu lets through.
    addProbe(layer, "under", Rect(0, 0, 768, 1024), 0, true, &log);
    layer->addChild(menu, 1);
    // The point is inside the scaled box 300..500 but outside the unscaled 350..450, so the hit
    // depends on the item's scale.
    tap(Vec2(495, 495));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(log.empty());  // the menu swallowed it
    tap(Vec2(510, 400));        // outside every item: the probe below gets it
    EXPECT_EQ(log, (std::vector<std::string>{"under began", "under ended"}));
    EXPECT_EQ(item->getContentSize(), Size(100, 100));
}

TEST_F(CoreEvents, MenuItemCallbackMayRemoveTheMenu) {
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    int taps = 0;
    MenuItemImage* item = MenuItemImage::create("a.png", "", [&](Ref*) {
        ++taps;
        // The removal frees the menu and the item, and with the item the callback now running, so
        // nothing may follow this call. The menu in turn must not use itself or the item after
        // activating it.
        menu->removeFromParent();
    });
    item->setPosition(Vec2(100, 100));
    menu->addChild(item);
    layer->addChild(menu);
    // The pool's references go first, so that the removal in the callback really destroys the
    // menu.
    tick();
    tap(Vec2(100, 100));
    tap(Vec2(100, 100));
    EXPECT_EQ(taps, 1);
}
