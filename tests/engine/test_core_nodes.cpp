// The scene graph: order, transforms, boxes, conversions, life cycle,
// sprites, the texture cache, labels and progress timers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "test_core_support.h"

using namespace eng;
using coretest::CoreTest;

namespace {
// The anchor stays at (0, 0), so until a test changes it, a position places the lower left corner.
Node* sized(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}
// The walk reports nodes by name, so every node that takes part needs one set; unnamed nodes could
// not be told apart in the result.
std::vector<std::string> drawOrder(Node* root) {
    std::vector<std::string> out;
    root->visitInDrawOrder([&](Node* n) { out.push_back(n->getName()); });
    return out;
}
// Rotations and inverted transforms carry float rounding, so points are compared by axis within a
// tolerance.
void expectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}
}  // namespace

using CoreNodes = CoreTest;

// A plain node is anchored at its corner and a sprite at its middle. The same position therefore
// places them differently, and the box and hit tests rely on this.
TEST_F(CoreNodes, DefaultsOfNodesAndSprites) {
    Node* n = Node::create();
    EXPECT_EQ(n->getTag(), -1);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(n->isRunning());
    Sprite* s = Sprite::create("x.png");
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(std::string(s->typeName()), "Sprite");
}

TEST_F(CoreNodes, ChildrenDrawInZThenArrivalOrderAndNegativeZBeforeTheParent) {
    Node* root = Node::create();
    root->setName("root");
    // The two pairs with equal z, a and d at 0, b and e at -1, check that arrival order breaks
    // ties on both sides of the parent.
    struct { const char* name; int z; } kids[] = {{"a", 0}, {"b", -1}, {"c", 2}, {"d", 0}, {"e", -1}, {"f", -3}};
    for (auto& k : kids) {
        Node* n = Node::create();
        n->setName(k.name);
        root->addChild(n, k.z);
    }
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"f", "b", "e", "root", "a", "d", "c"}));
    // The child list has the same order as the drawing, not the order of the addChild calls; the
    // root is simply absent from it.
    std::vector<std::string> listed;
    for (Node* c : root->getChildren()) listed.push_back(c->getName());
    EXPECT_EQ(listed, (std::vector<std::string>{"f", "b", "e", "a", "d", "c"}));
}

TEST_F(CoreNodes, ChangingZMovesAChildAfterItsNewPeers) {
    Node* root = Node::create();
    Node* a = Node::create();
    a->setName("a");
    Node* b = Node::create();
    b->setName("b");
    Node* c = Node::create();
    c->setName("c");
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 0);
    // b joins a at z 1 and is placed after it, which leaves c alone at 0. Moving a to -2
    // afterwards takes it past the parent, so it draws before r.
    b->setLocalZOrder(1);
    root->setName("r");
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"r", "c", "a", "b"}));
    a->setLocalZOrder(-2);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"a", "r", "c", "b"}));
}

TEST_F(CoreNodes, LookupsAndRemovalByTagAndName) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    // The third argument selects the overload: a number sets the tag, a string sets the name.
    root->addChild(a, 0, 7);
    root->addChild(b, 0, "bee");
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(root->getChildByName("none"), nullptr);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    // The pool still holds a after its removal, so it can be read here, and its link to the parent
    // must already be cleared.
    EXPECT_EQ(a->getParent(), nullptr);
    root->removeChildByName("bee");
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->removeChildByTag(99);  // nothing to remove: harmless
    root->removeChild(nullptr);
}

TEST_F(CoreNodes, AddingANodeThatHasAParentOrItselfIsRefused) {
    Node* p1 = Node::create();
    Node* p2 = Node::create();
    Node* c = Node::create();
    p1->addChild(c);
    // The second parent is refused; the child is not moved over. To move a node, remove it from
    // its first parent before adding it.
    p2->addChild(c);
    EXPECT_EQ(c->getParent(), p1);
    p1->addChild(p1);
    // p1 already holds c. A cycle would make walks over the graph endless and let the two nodes
    // keep each other alive.
    c->addChild(p1);  // would make a cycle
    EXPECT_EQ(p1->getParent(), nullptr);
    EXPECT_EQ(c->getChildrenCount(), 0u);
}

TEST_F(CoreNodes, ParentOwnsItsChildren) {
    // The count is taken before anything is created, so comparing with it at the end shows any
    // object that was not freed.
    std::size_t live = Ref::liveCount();
    Node* root = Node::create();
    // The root has no parent, so without this reference the tick below would free it.
    root->retain();
    root->addChild(Node::create());
    root->addChild(Sprite::create("a.png"));
    tick();  // drains the pool: children survive through their parent
    EXPECT_EQ(root->getChildrenCount(), 2u);
    // The one reference left is the parent's; the pool's has gone with the tick.
    EXPECT_EQ(root->getChildren()[0]->getReferenceCount(), 1u);
    root->release();
    EXPECT_EQ(Ref::liveCount(), live);
}

TEST_F(CoreNodes, OpacityIsStoredExactlyAndClamped) {
    // The values 127, 128 and 254 would show a rounding step if opacity were kept in another form.
    // Out of range input goes to the nearest end: -5 gives 0 and 300 gives 255.
    Node* n = Node::create();
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {127, 127}, {128, 128}, {254, 254},
                                         {255, 255}, {-5, 0}, {300, 255}};
    for (auto [in, out] : cases) {
        n->setOpacity(in);
        EXPECT_EQ(n->getOpacity(), out) << in;
    }
}

// ---- transforms -----------------------------------------------------------
struct TransformCase {
    // The anchor is a fraction of the size, not a point in it: (0.5, 0.5) of a 10 x 20 node is the
    // local point (5, 10).
    Vec2 position, anchor;
    Size size;
    float sx, sy, rotation;
    // The point local in the node must come out as parent in the space of its parent.
    Vec2 local, parent;
};

TEST_F(CoreNodes, NodeToParentIsPositionPlusRotatedScaledOffsetFromTheAnchor) {
    // In the fourth row, local (0, 0) lies at (-5, -10) from the anchor. Scaling by 2 and 3 gives
    // (-10, -30), and adding the position (100, 50) gives (90, 20). In the mirrored row the offset
    // (-2, -2) becomes (2, -2), so the corner lands at (12, 8).
    const TransformCase cases[] = {
        {{100, 50}, {0, 0}, {10, 20}, 1, 1, 0, {0, 0}, {100, 50}},
        {{100, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, {5, 10}, {100, 50}},
        {{100, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, {0, 0}, {95, 40}},
        {{100, 50}, {0.5f, 0.5f}, {10, 20}, 2, 3, 0, {0, 0}, {90, 20}},
        {{0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {1, 0}, {0, -1}},   // clockwise
        {{0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {0, 1}, {1, 0}},
        {{0, 0}, {0, 0}, {10, 10}, 1, 1, -90, {1, 0}, {0, 1}},
        {{10, 10}, {0.5f, 0.5f}, {4, 4}, -1, 1, 0, {0, 0}, {12, 8}},  // mirrored
        {{0, 0}, {0, 0}, {4, 4}, 2, 1, 180, {1, 1}, {-2, -1}},
    };
    for (const auto& c : cases) {
        Node* n = Node::create();
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        Vec2 p = n->getNodeToParentTransform().apply(c.local);
        EXPECT_NEAR(p.x, c.parent.x, 1e-4) << "rotation " << c.rotation;
        EXPECT_NEAR(p.y, c.parent.y, 1e-4) << "rotation " << c.rotation;
    }
}

TEST_F(CoreNodes, WorldTransformChainsParentsAndConvertsBothWays) {
    Node* root = sized(100, 100);
    root->setPosition(Vec2(10, 20));
    root->setScale(2);
    Node* child = sized(10, 10);
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(Vec2(30, 40));
    child->setRotation(90);
    root->addChild(child);
    // The anchor sits at (30, 40) in the root whatever the rotation. The root doubles that to (60,
    // 80) and adds (10, 20), which gives (70, 100).
    Vec2 w = child->convertToWorldSpace(Vec2(5, 5));  // the anchor
    expectNear(w, Vec2(70, 100));
    expectNear(child->convertToNodeSpace(w), Vec2(5, 5));
    // The AR variants measure from the anchor, so the same world point is (0, 0) here and (5, 5)
    // above.
    expectNear(child->convertToNodeSpaceAR(w), Vec2(0, 0));
    expectNear(child->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(70, 100));
    // The offset from the anchor is (5, 0). A clockwise quarter turn makes it (0, -5), the root's
    // scale (0, -10), and (70, 100) becomes (70, 90).
    Vec2 q = child->convertToWorldSpace(Vec2(10, 5));  // +x local turns to -y
    expectNear(q, Vec2(70, 90));
}

TEST_F(CoreNodes, LayerIsPlacedByItsCornerButScalesAboutItsCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    layer->setScaleY(0.85f);
    // World (x, 512 + (y - 512) * 0.85) is layer (x, y).
    const Vec2 points[] = {{0, 0}, {100, 900}, {384, 512}, {768, 1024}, {700, 20}};
    // Layer y 900 is 388 above the centre and shows at 512 + 329.8 = 841.8. Each point is checked
    // in both directions, so an error in just one of them cannot hide.
    for (Vec2 p : points) {
        Vec2 world(p.x, 512 + (p.y - 512) * 0.85f);
        expectNear(layer->convertToNodeSpace(world), p);
        expectNear(layer->convertToWorldSpace(p), world);
    }
    Layer* moved = Layer::create();
    moved->setPosition(Vec2(10, 20));
    // The position is where the corner goes, although the point that scaling and rotation keep
    // still is the centre.
    expectNear(moved->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    Rect box = moved->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 10);
    EXPECT_FLOAT_EQ(box.origin.y, 20);
    // A half turn swaps opposite corners, so the box still begins at (10, 20).
    moved->setRotation(180);  // about the centre: the box stays where it was
    box = moved->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 10, 1e-3);
    EXPECT_NEAR(box.origin.y, 20, 1e-3);
}

TEST_F(CoreNodes, BoundingBoxIsTheContentRectInParentSpaceWithoutChildren) {
    struct Case {
        Vec2 pos, anchor;
        Size size;
        float sx, sy, rot;
        // Width and height must come out positive even when the scale is negative.
        Rect box;
    } cases[] = {
        {{50, 60}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, Rect(40, 55, 20, 10)},
        {{50, 60}, {0, 0}, {20, 10}, 2, 1, 0, Rect(50, 60, 40, 10)},
        {{50, 60}, {0.5f, 0.5f}, {20, 10}, -1, 1, 0, Rect(40, 55, 20, 10)},   // mirrored: same size
        {{50, 60}, {0.5f, 0.5f}, {20, 10}, -2, -2, 0, Rect(30, 50, 40, 20)},
        {{50, 60}, {0.5f, 0.5f}, {20, 10}, 1, 1, 90, Rect(45, 50, 10, 20)},
        {{50, 60}, {0.5f, 0.5f}, {20, 10}, 0, 1, 0, Rect(50, 55, 0, 10)},
    };
    for (const auto& c : cases) {
        Node* n = sized(c.size.width, c.size.height);
        n->setPosition(c.pos);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        // The child is far larger than the node, so a box that took children in would differ
        // clearly.
        n->addChild(sized(500, 500));  // children do not count
        n->setVisible(false);          // visibility does not count
        n->setOpacity(0);
        Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.origin.x, c.box.origin.x, 1e-4);
        EXPECT_NEAR(b.origin.y, c.box.origin.y, 1e-4);
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-4);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-4);
    }
}

TEST_F(CoreNodes, ConversionThroughAZeroScaleLandsInNoBox) {
    Node* root = sized(768, 1024);
    Node* mid = sized(100, 100);
    Node* leaf = sized(50, 50);
    root->addChild(mid);
    mid->addChild(leaf);
    const struct {
        // The zero is put in turn on the root, the middle and the leaf itself, since one flat link
        // anywhere in the chain spoils the conversion for the leaf.
        Node* zeroed;
        float sx, sy;
    } cases[] = {{root, 0, 1}, {mid, 1, 0}, {leaf, 0, 0}};
    for (const auto& c : cases) {
        c.zeroed->setScale(c.sx, c.sy);
        // The flag starts true here and false in the last check, so both results must be written
        // by the call and not merely left as they were.
        bool ok = true;
        leaf->getWorldToNodeTransform(&ok);
        EXPECT_FALSE(ok);
        const Vec2 probes[] = {{0, 0}, {10, 10}, {384, 512}, {-1e6f, -1e6f}};
        for (Vec2 w : probes) {
            Vec2 local = leaf->convertToNodeSpace(w);
            EXPECT_FALSE(Rect(0, 0, 50, 50).containsPoint(local));
            // Even a box two million units wide must not contain the result, so a failed
            // conversion cannot pass as a hit on a large node.
            EXPECT_FALSE(Rect(-1e6f, -1e6f, 2e6f, 2e6f).containsPoint(local));
            EXPECT_FALSE(leaf->getBoundingBox().containsPoint(leaf->convertToNodeSpaceAR(w)));
        }
        // The scale is put back so that the next row fails because of its own zero.
        c.zeroed->setScale(1);
    }
    bool ok = false;
    leaf->getWorldToNodeTransform(&ok);
    EXPECT_TRUE(ok);
}

TEST_F(CoreNodes, TinyButNonZeroScaleStillConverts) {
    Node* n = sized(10, 10);
    // The product of the two scales is just 0.000001, so a check for zero with a coarse limit
    // would wrongly refuse this node. Dividing 0.005 by 0.001 gives the expected 5.
    n->setScale(0.001f);
    expectNear(n->convertToNodeSpace(Vec2(0.005f, 0.005f)), Vec2(5, 5), 1e-2f);
}

// ---- life cycle -------------------------------------------------------
namespace {
struct Tracker : Node {
    static Tracker* create(std::vector<std::string>* log, const std::string& name) {
        // The object belongs to the pool until a parent or a retain() holds it. The log is set
        // after creation and is needed before the first life cycle call.
        Tracker* t = createAutoreleased<Tracker>();
        t->log = log;
        t->setName(name);
        return t;
    }
    void onEnter() override {
        // The base call enters the children, so logging after it puts a child's entry before its
        // parent's. Exit and cleanup log before their base calls, so there the parent comes first.
        Node::onEnter();
        log->push_back("enter " + getName());
    }
    void onExit() override {
        log->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        log->push_back("cleanup " + getName());
        Node::cleanup();
    }
    // Borrowed from the test, not owned.
    std::vector<std::string>* log = nullptr;
};
}  // namespace

TEST_F(CoreNodes, AttachingToARunningGraphEntersAndRemovalExitsAndCleansUp) {
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    runNow(scene);
    Tracker* a = Tracker::create(&log, "a");
    Tracker* b = Tracker::create(&log, "b");
    // Joining two nodes outside a running graph enters neither; both enter when a is added to the
    // scene.
    a->addChild(b);
    EXPECT_TRUE(log.empty());
    scene->addChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "enter a"}));
    EXPECT_TRUE(a->isRunning() && b->isRunning());
    log.clear();
    // This reference lets a survive both removals and be added again in between.
    a->retain();
    // Without cleanup the nodes exit but no cleanup call is made, so their timers and actions can
    // go on after a new attach. The plain removeFromParent() below does clean up.
    a->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "exit b"}));
    EXPECT_FALSE(b->isRunning());
    log.clear();
    scene->addChild(a);
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "enter a", "exit a", "exit b", "cleanup a", "cleanup b"}));
    a->release();
}

TEST_F(CoreNodes, RemovalWithCleanupStopsTimersAndListenersOfTheSubtree) {
    Scene* scene = Scene::create();
    runNow(scene);
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    scene->addChild(a);
    int fired = 0;
    // Interval 0 fires on each tick, so a timer that survived would be counted at once. It sits on
    // the child to show that cleanup reaches the whole subtree.
    b->schedule([&](float) { ++fired; }, "t", 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, b);
    a->retain();
    a->removeFromParentAndCleanup(true);
    // Back in the running scene, a timer that was merely waiting would fire again, so the zero
    // count proves it is gone.
    scene->addChild(a);
    tick(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(b), 0u);
    EXPECT_EQ(Scheduler::instance().timerCount(b), 0u);
    a->release();
}

TEST_F(CoreNodes, DestroyedNodeDropsItsTimersAndListeners) {
    Node* n = Node::create();
    n->schedule([](float) {}, "t", 1);
    auto* l = EventListenerKeyboard::create();
    // The listener must outlive its node here, so that its state can still be read after the node
    // is freed.
    l->retain();
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, n);
    EXPECT_EQ(Scheduler::instance().timerCount(n), 1u);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 1u);
    tick();  // the pool frees the unattached node
    // Neither the scheduler nor the dispatcher keeps the node alive; its destruction takes the
    // entries out of both.
    EXPECT_EQ(Scheduler::instance().size(), 0u);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
    EXPECT_FALSE(l->isRegistered());
    l->release();
}

TEST_F(CoreNodes, PauseStopsOnlyTheNodeItself) {
    Scene* scene = Scene::create();
    runNow(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int p = 0, c = 0;
    parent->schedule([&](float) { ++p; }, "p", 0);
    child->schedule([&](float) { ++c; }, "c", 0);
    // The child's timer still runs for both ticks, so pausing a screen as a whole means pausing
    // each of its nodes.
    parent->pause();
    EXPECT_TRUE(parent->isPaused());
    tick(2);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(c, 2);
    parent->resume();
    tick();
    // One tick after resume() gives one call; the two missed ticks are not made up.
    EXPECT_EQ(p, 1);
}

// The scene is found by way of the parents and need not be running. A node with no scene above it
// gives null.
TEST_F(CoreNodes, GetSceneFindsTheRootScene) {
    Scene* scene = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    a->addChild(b);
    EXPECT_EQ(b->getScene(), scene);
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

// ---- sprites and textures --------------------------------------------
TEST_F(CoreNodes, SpriteOfAMissingImageIsAPlaceholderOfTheTableSize) {
    Sprite* s = Sprite::create("no-such-image.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(100, 100));
    // The name asked for is kept even though no such image was found.
    EXPECT_EQ(s->getImageFile(), "no-such-image.png");
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getImageFile(), "");
}

TEST_F(CoreNodes, TextureCacheDropsOnlyImagesNoSpriteUses) {
    TextureCache& cache = TextureCache::instance();
    Sprite* a = Sprite::create("a.png");
    Sprite* b = Sprite::create("b.png");
    Sprite* a2 = Sprite::create("a.png");
    // The extra references hold the sprites over the ticks, so each one dies exactly where the
    // test releases it.
    a->retain();
    b->retain();
    a2->retain();
    EXPECT_TRUE(cache.isCached("a.png"));
    // Two sprites share a.png, which is cached once.
    EXPECT_EQ(cache.cachedCount(), 2u);
    // The dropped image stays in the cache until unused textures are removed, which then finds
    // exactly one.
    b->setTexture("c.png");  // b drops b.png
    EXPECT_EQ(b->getImageFile(), "c.png");
    EXPECT_EQ(cache.removeUnusedTextures(), 1u);
    EXPECT_FALSE(cache.isCached("b.png"));
    a->release();
    // The release alone is not enough: the pool's own reference goes with the tick, and the sprite
    // with it.
    tick();
    EXPECT_EQ(cache.removeUnusedTextures(), 0u);  // a2 still uses a.png
    a2->release();
    tick();
    Director::getInstance()->purgeCachedData();
    // The earlier calls of removeUnusedTextures() are not counted as purges. The purge still
    // spares c.png, which b is using.
    EXPECT_EQ(cache.purgeCount(), 1u);
    EXPECT_FALSE(cache.isCached("a.png"));
    EXPECT_TRUE(cache.isCached("c.png"));
    b->release();
    tick();
    EXPECT_EQ(cache.removeUnusedTextures(), 1u);
    EXPECT_EQ(cache.cachedCount(), 0u);
}

// ---- labels and progress timers -------------------------------------
TEST_F(CoreNodes, LabelSizeIsEstimatedFromTheFontSize) {
    // A character is taken as 0.6 of the font size wide: 4 * 10 * 0.6 is 24. One line is as high
    // as the font size.
    Label* l = Label::createWithTTF("abcd", "font.ttf", 10);
    EXPECT_NEAR(l->getContentSize().width, 24, 1e-4);
    EXPECT_NEAR(l->getContentSize().height, 10, 1e-4);
    // The longest line sets the width, 6 characters or 36. The newline at the end opens an empty
    // third line, so the height is 30.
    l->setString("ab\nabcdef\n");
    EXPECT_NEAR(l->getContentSize().width, 36, 1e-4);
    EXPECT_NEAR(l->getContentSize().height, 30, 1e-4);
    // The string has five bytes, but width goes by characters: 3 * 6 is 18.
    l->setString("\xC3\xA9t\xC3\xA9");  // three characters in UTF-8
    EXPECT_NEAR(l->getContentSize().width, 18, 1e-4);
    EXPECT_EQ(l->getFontFile(), "font.ttf");
}

TEST_F(CoreNodes, ProgressTimerClampsAndHoldsItsSprite) {
    std::size_t live = Ref::liveCount();
    Sprite* s = Sprite::create("bar.png");
    ProgressTimer* p = ProgressTimer::create(s);
    p->retain();
    tick();  // the sprite survives the drain through the timer
    EXPECT_EQ(p->getSprite(), s);
    // The remaining reference is the timer's own.
    EXPECT_EQ(s->getReferenceCount(), 1u);
    const std::pair<float, float> cases[] = {{50, 50}, {-1, 0}, {100, 100}, {250, 100}, {0, 0}, {33.5f, 33.5f}};
    for (auto [in, out] : cases) {
        p->setPercentage(in);
        EXPECT_FLOAT_EQ(p->getPercentage(), out);
    }
    p->release();
    // Releasing the timer must also free the sprite it held, or the count would stay one too high.
    EXPECT_EQ(Ref::liveCount(), live);
}

TEST_F(CoreNodes, RemovalWithCleanupAndDestructionStopActions) {
    Scene* scene = Scene::create();
    runNow(scene);
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    scene->addChild(a);
    // The actions repeat without end, so they can leave only by being stopped, not by finishing.
    b->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    a->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    tick();
    a->retain();
    a->removeFromParentAndCleanup(false);  // kept: the actions wait
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    // The node is attached again because the removal with cleanup needs a parent to remove it
    // from.
    scene->addChild(a);
    a->removeFromParentAndCleanup(true);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    a->release();
    Node* c = Node::create();
    c->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    // The entries of a and b are gone, so the one left is c's.
    EXPECT_EQ(ActionManager::instance().size(), 1u);
    // A running action does not keep its target alive, so the drain can free c, and its entry must
    // go before it could be stepped again.
    tick();  // c is freed by the pool
    EXPECT_EQ(ActionManager::instance().size(), 0u);
}
