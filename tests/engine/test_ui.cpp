// UI widgets through the engine: a running scene, touches delivered through
// the dispatcher, events seen by the buttons' callbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"

namespace {

using eng::Vec2;
using eng::ui::Button;
using eng::ui::ScrollView;
using Ev = eng::ui::Widget::TouchEventType;

// One frame at 60 frames a second. The timed tests count in frames, so tick(30) stands for half a
// second and tick(60) for a full one.
constexpr float kDt = 1.0f / 60;

// Image sizes used by the tests (a table of their own, in a temporary
// asset directory).
constexpr float kW = 120, kH = 40;  // "wide.png"

// Gives each test a freshly reset director, a private asset directory and a running scene. root_
// sits at the origin with a zero anchor, so positions given to its children can be read as the
// world coordinates that the touches use.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        // Read before the directory is switched below, since TearDown puts this value back for the
        // tests that follow in the same process.
        savedAssets_ = eng::assets::assetDirectory();
        // The process id keeps test programs running side by side from writing to, or deleting,
        // each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("ui_test_assets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the table before the engine is pointed at it. No image files are written. The pressed
        // image has its own size so that a button resizing itself to the current image would be
        // noticed.
        std::ofstream(dir_ / "image-sizes.txt") << "wide.png 120 40\n"
                                                   "wide_pressed.png 130 44\n"
                                                   "wide_off.png 120 40\n"
                                                   "cell.png 100 80\n"
                                                   "* 64 64\n";
        eng::assets::setAssetDirectory(dir_.string());
        // Results cached under the previous directory must not answer lookups meant for the table
        // above.
        eng::assets::clearCache();

        scene_ = eng::Scene::create();
        root_ = eng::Node::create();
        root_->setAnchorPoint(Vec2::ZERO);
        scene_->addChild(root_);
        eng::Director::getInstance()->runWithScene(scene_);
        tick();
    }

    // The director is reset first, so the scene is dropped while its own asset directory is still
    // in force; only then are the old directory and an empty cache restored.
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::assets::setAssetDirectory(savedAssets_);
        eng::assets::clearCache();
        // With an error code, remove_all reports a failure here instead of throwing, and a
        // leftover directory does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kDt);
    }

    // A button from "wide.png" whose events go to `events`.
    Button* makeButton(eng::Node* parent, Vec2 pos, std::vector<Ev>* events) {
        Button* b = Button::create("wide.png");
        b->setPosition(pos);
        // The lambda keeps the bare pointer, so the vector must outlive the last touch that can
        // reach the button. Tests that use a vector per loop pass therefore detach the button
        // before the pass ends.
        b->addTouchEventListener([events](eng::Ref*, Ev t) { events->push_back(t); });
        parent->addChild(b);
        return b;
    }

    // A list placed at `origin` with the given view and inner sizes.
    ScrollView* makeList(ScrollView::Direction d, eng::Size view, eng::Size inner, Vec2 origin = {0, 0}) {
        ScrollView* sv = ScrollView::create();
        sv->setDirection(d);
        sv->setContentSize(view);
        // A new list starts at its left and top ends. As y grows upwards, a vertical list with a
        // view of 300 and an inner height of 1000 starts at offset 300 - 1000 = -700, not at 0.
        sv->setInnerContainerSize(inner);
        sv->setPosition(origin);
        root_->addChild(sv);
        return sv;
    }

    // Press and release at one point, with no move and no frame between them. Tests that send
    // several touches give them different ids to keep them apart.
    static void tap(Vec2 p, int id = 1) {
        auto& d = eng::EventDispatcher::instance();
        d.dispatchTouchBegan(id, p);
        d.dispatchTouchEnded(id, p);
    }

    std::filesystem::path dir_;
    std::string savedAssets_;
    // Plain pointers that own nothing: the running scene holds root_, and both are good until
    // TearDown resets the director.
    eng::Scene* scene_ = nullptr;
    eng::Node* root_ = nullptr;
};

// ---------------------------------------------------------------- buttons

TEST_F(UiTest, TapInsideReportsBeganThenEnded) {
    std::vector<Ev> ev;
    // A button is centred on its position, so this one covers x 140 to 260 and y 80 to 120. The
    // tap lands at (259, 81), one unit inside the right and bottom edges.
    makeButton(root_, {200, 100}, &ev);
    tap({200 + kW / 2 - 1, 100 - kH / 2 + 1});  // near a corner, inside
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

// The release point alone decides the outcome: a touch that leaves and returns still ends
// normally, and one released outside without a move is cancelled. Moves are reported whether they
// are inside the button or not.
TEST_F(UiTest, ReleaseDecidesBetweenEndedAndCanceled) {
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 release;
        std::vector<Ev> expected;
    };
    // The outside point is (320, 100), 60 units past the right edge at 260.
    const Vec2 inside{200, 100}, outside{200 + kW, 100};
    const std::vector<Case> cases = {
        {"released outside", {outside}, outside, {Ev::BEGAN, Ev::MOVED, Ev::CANCELED}},
        {"out and back in", {outside, inside}, inside, {Ev::BEGAN, Ev::MOVED, Ev::MOVED, Ev::ENDED}},
        {"released outside without a move", {}, outside, {Ev::BEGAN, Ev::CANCELED}},
        {"moved inside", {{205, 103}}, {205, 103}, {Ev::BEGAN, Ev::MOVED, Ev::ENDED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ev> ev;
        Button* b = makeButton(root_, {200, 100}, &ev);
        auto& d = eng::EventDispatcher::instance();
        d.dispatchTouchBegan(1, inside);
        for (Vec2 m : c.moves) d.dispatchTouchMoved(1, m);
        d.dispatchTouchEnded(1, c.release);
        EXPECT_EQ(ev, c.expected);
        EXPECT_FALSE(b->isPressed());
        // A button left in place would cover the next pass's button at the same spot, and its
        // listener would still point to this pass's vector.
        b->removeFromParent();
    }
}

TEST_F(UiTest, CancelledTouchReportsCanceled) {
    std::vector<Ev> ev;
    makeButton(root_, {200, 100}, &ev);
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {200, 100});
    // The point is inside the button, where a release would give ENDED, so the result comes from
    // the kind of the event and not from its position.
    d.dispatchTouchCancelled(1, {200, 100});
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::CANCELED}));
}

TEST_F(UiTest, ButtonIsTouchableOnlyWhenItAndItsAncestorsAllowIt) {
    struct Case {
        const char* name;
        std::function<void(eng::Node* parent, Button* b)> prepare;
        bool hits;
    };
    // Opacity affects drawing alone, so a fully transparent button still takes touches. A parent
    // scale of zero squeezes the button into one point and leaves a transform with no inverse, so
    // the touch must be refused rather than mapped back.
    const std::vector<Case> cases = {
        {"plain", [](eng::Node*, Button*) {}, true},
        {"invisible parent", [](eng::Node* p, Button*) { p->setVisible(false); }, false},
        {"invisible button", [](eng::Node*, Button* b) { b->setVisible(false); }, false},
        {"disabled", [](eng::Node*, Button* b) { b->setEnabled(false); }, false},
        {"touch disabled", [](eng::Node*, Button* b) { b->setTouchEnabled(false); }, false},
        {"transparent", [](eng::Node*, Button* b) { b->setOpacity(0); }, true},
        {"transparent parent", [](eng::Node* p, Button*) { p->setOpacity(0); }, true},
        {"re-enabled", [](eng::Node*, Button* b) { b->setEnabled(false); b->setEnabled(true); }, true},
        {"parent scaled to zero", [](eng::Node* p, Button*) { p->setScale(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node* parent = eng::Node::create();
        root_->addChild(parent);
        std::vector<Ev> ev;
        Button* b = makeButton(parent, {200, 100}, &ev);
        // The change is made after the button has joined the running scene, so it has to act on a
        // button already able to receive touches.
        c.prepare(parent, b);
        // The direct query and the delivered touch are checked separately because both must give
        // the same answer.
        EXPECT_EQ(b->hitTest({200, 100}), c.hits);
        tap({200, 100});
        if (c.hits) EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
        else EXPECT_TRUE(ev.empty());
        parent->removeFromParent();
    }
}

TEST_F(UiTest, ButtonSwallowsItsTouchesAndLetsOthersThrough) {
    // A listener on the root (drawn before the button, so asked after it).
    std::vector<Vec2> seenBelow;
    auto* below = eng::EventListenerTouchOneByOne::create();
    // Returning true claims the touch. The listener is asked about a touch only if the button,
    // which comes first, has not swallowed it.
    below->onTouchBegan = [&seenBelow](eng::Touch* t, eng::Event*) {
        seenBelow.push_back(t->getLocation());
        return true;
    };
    eng::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(below, root_);
    std::vector<Ev> ev;
    makeButton(root_, {200, 100}, &ev);

    tap({200, 100}, 1);
    tap({200 + kW / 2 + 2, 100}, 2);  // just right of the button
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
    // Stops the test if the count is wrong, because the next line reads element 0. The one entry
    // must be the second tap at x 262, past the button's right edge at 260.
    ASSERT_EQ(seenBelow.size(), 1u);
    EXPECT_EQ(seenBelow[0], Vec2(200 + kW / 2 + 2, 100));
}

TEST_F(UiTest, ScaledRotatedButtonInScaledParentIsHitThroughItsWorldTransform) {
    // Parent: at (100, 50), scale 2. Button 120 x 40 at (50, 40) in it,
    // scale 0.5, rotated 90 degrees clockwise: in the parent it spans
    // x 50 +- 10, y 40 +- 30; in the world x 200 +- 20, y 130 +- 60.
    eng::Node* layer = eng::Node::create();
    layer->setAnchorPoint(Vec2::ZERO);
    layer->setPosition(100, 50);
    layer->setScale(2);
    root_->addChild(layer);
    std::vector<Ev> ev;
    Button* b = makeButton(layer, {50, 40}, &ev);
    b->setScale(0.5f);
    b->setRotation(90);

    struct Probe {
        Vec2 at;
        bool hits;
    };
    // The combined scale is 2 * 0.5 = 1, so only the rotation changes the shape. Without it the
    // button would cover x 140 to 260 and y 110 to 150: (250, 130) and (170, 130) would then hit,
    // while (200, 188) and (200, 72) would miss. Other probes sit 2 units either side of an edge,
    // such as y 188 and 192 around the top at 190.
    const std::vector<Probe> probes = {
        {{200, 130}, true},  {{200, 188}, true},  {{200, 72}, true},   {{218, 130}, true},
        {{182, 130}, true},  {{200, 192}, false}, {{224, 130}, false}, {{250, 130}, false},
        {{170, 130}, false}, {{200, 68}, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "(" << p.at.x << ", " << p.at.y << ")");
        // One button and one vector serve all the probes, so the events of the previous probe have
        // to go first.
        ev.clear();
        tap(p.at);
        if (p.hits) EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
        else EXPECT_TRUE(ev.empty());
    }
}

TEST_F(UiTest, ButtonInScaledLayerIsHitWhereItIsDrawn) {
    // A layer scaled 0.85 vertically about its centre.
    eng::Layer* layer = eng::Layer::create();
    root_->addChild(layer);
    layer->setScaleY(0.85f);
    eng::Size vis = layer->getContentSize();
    ASSERT_GT(vis.height, 0);
    std::vector<Ev> ev;
    makeButton(layer, {vis.width / 2, vis.height / 2 + 100}, &ev);
    // The button's centre is drawn 85 units above the layer's centre; its
    // half height becomes 17.
    const float cx = vis.width / 2, cy = vis.height / 2 + 85;
    tap({cx, cy + 16});
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
    ev.clear();
    // Above the scaled half height of 17 but below the unscaled 20, so this point would hit if
    // only the button's centre were scaled and not its size.
    tap({cx, cy + 19});
    EXPECT_TRUE(ev.empty());
}

TEST_F(UiTest, CallbackMayRemoveTheButton) {
    std::vector<Ev> ev;
    Button* b = makeButton(root_, {200, 100}, &ev);
    // Replaces the listener set by makeButton. Had both been kept, the single touch would put
    // BEGAN in the vector twice.
    b->addTouchEventListener([&ev](eng::Ref* sender, Ev t) {
        ev.push_back(t);
        // The scene's reference to the button is dropped while the button is still delivering this
        // event, so b must not be used after the first touch.
        static_cast<eng::Node*>(sender)->removeFromParent();
    });
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {200, 100});
    // This move and the release belong to the touch that the button had claimed. With the button
    // gone they must reach nobody, which is why BEGAN stays the one event.
    d.dispatchTouchMoved(1, {201, 100});
    d.dispatchTouchEnded(1, {201, 100});
    // A whole frame passes, so work that the engine leaves to the end of a frame is done before
    // the spot is tapped again.
    tick();
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN}));
    // The place is empty now.
    tap({200, 100}, 2);
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN}));
}

TEST_F(UiTest, CallbackSenderIsTheButtonAndItIsHeldDuringTheCallback) {
    std::vector<Ev> ev;
    Button* b = makeButton(root_, {200, 100}, &ev);
    unsigned before = b->getReferenceCount();
    eng::Ref* sender = nullptr;
    unsigned during = 0;
    // Runs twice for the tap, at BEGAN and at ENDED, so the values checked below are those of the
    // second call.
    b->addTouchEventListener([&](eng::Ref* s, Ev) {
        sender = s;
        during = s->getReferenceCount();
    });
    tap({200, 100});
    EXPECT_EQ(sender, b);
    // An extra reference is held around the callback, so a callback that removes the button does
    // not destroy it in the middle of its own code. The next check shows that this reference is
    // given back afterwards.
    EXPECT_GT(during, before);
    EXPECT_EQ(b->getReferenceCount(), before);
}

TEST_F(UiTest, ButtonShowsTheImageOfItsState) {
    Button* b = Button::create("wide.png", "wide_pressed.png", "wide_off.png");
    b->setPosition(200, 100);
    root_->addChild(b);
    EXPECT_EQ(b->getContentSize(), eng::Size(kW, kH));
    ASSERT_NE(b->getImageSprite(), nullptr);
    EXPECT_EQ(b->getImageSprite()->getImageFile(), "wide.png");
    // The image is centred on the button.
    EXPECT_EQ(b->getImageSprite()->getPosition(), Vec2(kW / 2, kH / 2));

    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {200, 100});
    EXPECT_EQ(b->getCurrentFile(), "wide_pressed.png");
    EXPECT_EQ(b->getImageSprite()->getImageFile(), "wide_pressed.png");
    // The finger is well past the right edge at 260 but still down. The pressed image must go as
    // soon as the touch leaves, without waiting for the release.
    d.dispatchTouchMoved(1, {400, 100});
    EXPECT_EQ(b->getCurrentFile(), "wide.png");
    d.dispatchTouchEnded(1, {400, 100});
    EXPECT_EQ(b->getCurrentFile(), "wide.png");
    b->setEnabled(false);
    EXPECT_EQ(b->getImageSprite()->getImageFile(), "wide_off.png");
    b->setEnabled(true);
    EXPECT_EQ(b->getImageSprite()->getImageFile(), "wide.png");
    // The content size stays the normal image's.
    EXPECT_EQ(b->getContentSize(), eng::Size(kW, kH));

    // Without extra images every state shows the normal one.
    Button* plain = Button::create("cell.png");
    // This button is in no scene, so the change of image has to follow from setEnabled itself and
    // not from a frame or from entering the scene.
    plain->setEnabled(false);
    EXPECT_EQ(plain->getCurrentFile(), "cell.png");
    EXPECT_EQ(plain->getContentSize(), eng::Size(100, 80));
}

TEST_F(UiTest, OpacityReachesTheImage) {
    Button* b = Button::create("wide.png");
    root_->addChild(b);
    // The picture is drawn by a child sprite, so an opacity set on the button has no visible
    // effect unless it is passed on.
    b->setOpacity(0);
    ASSERT_NE(b->getImageSprite(), nullptr);
    EXPECT_EQ(b->getImageSprite()->getOpacity(), 0);
    // One below full opacity, so a sprite that merely went back to being fully opaque would be
    // told apart.
    b->setOpacity(254);
    EXPECT_EQ(b->getOpacity(), 254);
    EXPECT_EQ(b->getImageSprite()->getOpacity(), 254);
}

TEST_F(UiTest, ButtonComesBackAfterCleanupAndReattach) {
    std::vector<Ev> ev;
    Button* b = makeButton(root_, {200, 100}, &ev);
    // The parent's reference may be the last one. Without this one the removal below could destroy
    // the button before it is added again.
    b->retain();
    b->removeFromParentAndCleanup(true);
    tap({200, 100});
    EXPECT_TRUE(ev.empty());
    root_->addChild(b);
    // Given back only after root_ has taken a reference of its own.
    b->release();
    tap({200, 100});
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

TEST_F(UiTest, PausedSceneButtonsGetNothing) {
    std::vector<Ev> ev;
    makeButton(root_, {200, 100}, &ev);
    // The pushed scene covers the old one without destroying it. The button is still alive in its
    // parent and must stay silent because its scene is not the running one. A frame follows the
    // push and the pop before each tap, so the tap finds the change carried out.
    eng::Director::getInstance()->pushScene(eng::Scene::create());
    tick();
    tap({200, 100});
    EXPECT_TRUE(ev.empty());
    eng::Director::getInstance()->popScene();
    tick();
    tap({200, 100});
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

// ---------------------------------------------------------------- lists: geometry

TEST_F(UiTest, ListIsPlacedByItsBottomLeftCorner) {
    ScrollView* sv = makeList(ScrollView::Direction::HORIZONTAL, {300, 100}, {900, 100}, {50, 20});
    // A list refuses another anchor. Were this one accepted, the view would start at (50 - 150, 20
    // - 50) instead of (50, 20).
    sv->setAnchorPoint({0.5f, 0.5f});
    EXPECT_EQ(sv->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(sv->viewRectInWorld(), eng::Rect(50, 20, 300, 100));
    // Children go into the inner container.
    eng::Node* child = eng::Node::create();
    // The list hands the child on to its inner container and answers lookups and counts from
    // there, so the container itself is not counted.
    sv->addChild(child, 3, 77);
    EXPECT_EQ(child->getParent(), sv->getInnerContainer());
    EXPECT_EQ(sv->getChildByTag(77), child);
    EXPECT_EQ(sv->getChildrenCount(), 1u);
}

TEST_F(UiTest, ListEndsAndJumps) {
    using D = ScrollView::Direction;
    struct Case {
        const char* name;
        D dir;
        eng::Size view, inner;
        Vec2 initial, left, right, top, bottom;
    };
    // The far end of an axis is view minus inner: 300 - 900 = -600 for x, 300 - 1000 = -700 for
    // the top in y. An inner area lower than the view has a single resting place at the top, such
    // as 100 - 60 = 40. A jump along an axis that the list does not scroll changes nothing, so the
    // horizontal rows keep their y throughout.
    const std::vector<Case> cases = {
        {"horizontal", D::HORIZONTAL, {300, 100}, {900, 100}, {0, 0}, {0, 0}, {-600, 0}, {0, 0}, {0, 0}},
        {"horizontal, short inner", D::HORIZONTAL, {300, 100}, {200, 60}, {0, 40}, {0, 40}, {0, 40}, {0, 40}, {0, 40}},
        {"vertical", D::VERTICAL, {100, 300}, {100, 1000}, {0, -700}, {0, -700}, {0, -700}, {0, -700}, {0, 0}},
        {"vertical, short inner", D::VERTICAL, {115, 560}, {115, 550}, {0, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}},
        {"both", D::BOTH, {100, 100}, {400, 300}, {0, -200}, {0, -200}, {-300, -200}, {0, -200}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeList(c.dir, c.view, c.inner);
        EXPECT_EQ(sv->getInnerContainerPosition(), c.initial);
        sv->jumpToRight();
        EXPECT_EQ(sv->getInnerContainerPosition(), c.right);
        sv->jumpToLeft();
        EXPECT_EQ(sv->getInnerContainerPosition(), c.left);
        // The order of the jumps matters for the list that scrolls both ways, since each jump
        // changes one axis. Bottom is expected at (0, 0) because the jump to the left just before
        // has brought x back from -300.
        sv->jumpToBottom();
        EXPECT_EQ(sv->getInnerContainerPosition(), c.bottom);
        sv->jumpToTop();
        EXPECT_EQ(sv->getInnerContainerPosition(), c.top);
        sv->removeFromParent();
    }
}

TEST_F(UiTest, ShortInnerContainerSitsAtTheTopOfTheView) {
    // A side list: view 115 x 560, inner area 115 x 550, first cell at 495.
    ScrollView* sv = makeList(ScrollView::Direction::VERTICAL, {115, 560}, {115, 550}, {0, 17});
    std::vector<Ev> ev;
    Button* b = Button::create("cell.png");
    b->setPosition(57.5f, 495);
    b->addTouchEventListener([&ev](eng::Ref*, Ev t) { ev.push_back(t); });
    sv->addChild(b);
    // The cell image is 100 x 80, so (50, 40) in the button's own space is its centre.
    Vec2 centre = b->convertToWorldSpace({50, 40});
    EXPECT_FLOAT_EQ(centre.x, 57.5f);
    // The list's y of 17, plus the slack of 560 - 550 = 10 under the inner area, plus the cell's
    // own y.
    EXPECT_FLOAT_EQ(centre.y, 17 + 10 + 495);
    // The cell's top edge (y 535 in the inner area) is at 17 + 10 + 535; it
    // would be 10 lower if the inner area sat at the view's bottom.
    tap({57.5f, 17 + 10 + 535 - 1});
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

TEST_F(UiTest, EmptyingAWidgetKeepsItsOwnParts) {
    // Removing every child of a list (through its own type or a plain node
    // pointer, with or without clean-up) empties the inner container and
    // keeps it; a button keeps its image sprite.
    struct Case {
        const char* name;
        // The parameter is a plain node, so the call reaches a widget's own version only through
        // virtual dispatch. The lambdas capture nothing, which lets them convert to this pointer
        // type.
        void (*empty)(eng::Node*);
    };
    const Case cases[] = {
        {"removeAllChildren", [](eng::Node* n) { n->removeAllChildren(); }},
        {"with clean-up", [](eng::Node* n) { n->removeAllChildrenWithCleanup(true); }},
        {"without clean-up", [](eng::Node* n) { n->removeAllChildrenWithCleanup(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeList(ScrollView::Direction::HORIZONTAL, {300, 100}, {900, 100});
        std::vector<Ev> ev;
        makeButton(sv, {150, 50}, &ev);
        c.empty(sv);
        EXPECT_EQ(sv->getChildrenCount(), 0u);
        ASSERT_NE(sv->getInnerContainer(), nullptr);
        EXPECT_EQ(sv->getInnerContainer()->getParent(), sv);
        Button* again = makeButton(sv, {150, 50}, &ev);
        EXPECT_EQ(again->getParent(), sv->getInnerContainer());
        sv->jumpToRight();
        // The left edge is 60 left of the centre at 150, and the jump moves it by -600, giving
        // -510. The kept container therefore still scrolls, and carries children added after the
        // emptying.
        EXPECT_EQ(again->convertToWorldSpace({0, 0}).x, 150 - kW / 2 - 600);

        std::vector<Ev> bev;
        Button* b = makeButton(root_, {400, 300}, &bev);
        // A child from outside gives the emptying something to remove, so that the count of 1
        // below can stand for the image sprite alone.
        b->addChild(eng::Node::create());
        c.empty(b);
        ASSERT_NE(b->getImageSprite(), nullptr);
        EXPECT_EQ(b->getImageSprite()->getParent(), b);
        EXPECT_EQ(b->getChildrenCount(), 1u);
        EXPECT_EQ(b->getImageSprite()->getImageFile(), "wide.png");
        tap({400, 300});
        EXPECT_EQ(bev, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
        sv->removeFromParent();
        b->removeFromParent();
    }
}

TEST_F(UiTest, InnerContainerResizeKeepsTheTopAndClamps) {
    ScrollView* sv = makeList(ScrollView::Direction::VERTICAL, {100, 300}, {100, 1000});
    sv->jumpToBottom();
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    sv->setInnerContainerSize({100, 200});  // now shorter than the view
    // The view is now 100 higher than the inner area, so the old offset of 0 is no longer allowed
    // and the list moves to 300 - 200 = 100.
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 100));
    // Both axes are limited. The widths are equal, which leaves x no room to move, and y has the
    // single value 100.
    sv->setInnerContainerPosition({-50, -400});
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 100));
}

TEST_F(UiTest, TimedScrollReachesItsEndAfterItsTime) {
    struct Case {
        const char* name;
        bool attenuated;
        float halfway;  // offset after half the time
    };
    // Linear: half way; attenuated (ease out): 1 - 0.5^3 of the way.
    const std::vector<Case> cases = {{"linear", false, -300}, {"attenuated", true, -600 * 0.875f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeList(ScrollView::Direction::HORIZONTAL, {300, 100}, {900, 100});
        sv->scrollToRight(1.0f, c.attenuated);
        EXPECT_TRUE(sv->isAutoScrolling());
        EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));  // nothing moves before a tick
        tick(30);
        EXPECT_NEAR(sv->getInnerContainerPosition().x, c.halfway, 0.5f);
        // Brings the count to 59 of 60 frames. The scroll must still be short of its end, so
        // finishing a frame early would show.
        tick(29);
        EXPECT_GT(sv->getInnerContainerPosition().x, -600);
        tick(1);
        // Compared exactly: the last step has to land on the end itself, not on whatever the added
        // frame times come to.
        EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(-600, 0));
        EXPECT_FALSE(sv->isAutoScrolling());
        // And back, over half a second.
        sv->scrollToLeft(0.5f, c.attenuated);
        tick(29);
        EXPECT_LT(sv->getInnerContainerPosition().x, 0);
        tick(1);
        EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
        sv->removeFromParent();
    }
}

TEST_F(UiTest, VerticalTimedScrollsAndJumpsInterruptThem) {
    ScrollView* sv = makeList(ScrollView::Direction::VERTICAL, {100, 300}, {100, 1000});
    sv->scrollToBottom(0.5f, false);
    tick(30);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    sv->scrollToTop(1.0f, true);
    // Ten of sixty frames, so the jump below interrupts a scroll that is well under way.
    tick(10);
    sv->jumpToBottom();
    EXPECT_FALSE(sv->isAutoScrolling());
    // Long enough for the interrupted scroll to have reached the top at -700 if it were still
    // running.
    tick(60);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    // A scroll of no time is a jump.
    sv->scrollToTop(0, false);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -700));
}

TEST_F(UiTest, TimedScrollStartedBeforeTheListRunsCountsFromItsEntry) {
    ScrollView* sv = ScrollView::create();
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    sv->setContentSize({300, 100});
    sv->setInnerContainerSize({900, 100});
    sv->retain();  // held across ticks while it is not in the scene
    sv->scrollToRight(0.5f, false);
    // These ten frames must not count. If they did, the scroll would be over 20 frames after the
    // list enters the scene, and the check after 29 frames would find it at -600 already.
    tick(10);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    root_->addChild(sv);
    sv->release();
    tick(29);
    EXPECT_GT(sv->getInnerContainerPosition().x, -600);
    tick(1);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(-600, 0));
}

// ---------------------------------------------------------------- lists: touches

class UiListTest : public UiTest {
protected:
    // The base set-up must come first, because makeList attaches the list to root_.
    void SetUp() override {
        UiTest::SetUp();
        // View 300 x 100 at (0, 0); inner 900 x 100; buttons at x 150 and 750.
        list_ = makeList(ScrollView::Direction::HORIZONTAL, {300, 100}, {900, 100});
        // In the inner area this button covers x 90 to 210 and the far one x 690 to 810, both at y
        // 30 to 70. The tests find empty list space outside these ranges.
        near_ = makeButton(list_, {150, 50}, &nearEv_);
        far_ = makeButton(list_, {750, 50}, &farEv_);
    }
    ScrollView* list_ = nullptr;
    Button* near_ = nullptr;
    Button* far_ = nullptr;
    // Members rather than locals, so the pointers held by the buttons' listeners stay good through
    // TearDown, which runs before the fixture is destroyed.
    std::vector<Ev> nearEv_, farEv_;
};

TEST_F(UiListTest, TapWithoutMovementReachesTheButton) {
    tap({150, 50});
    EXPECT_EQ(nearEv_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(UiListTest, ClippedButtonIsReachableOnlyAfterScrolling) {
    // Far button: world x 690..810, outside the view (0..300).
    tap({750, 50});
    EXPECT_TRUE(farEv_.empty());
    // The direct query respects the list's view as well, although the point lies on the button in
    // the inner area.
    EXPECT_FALSE(far_->hitTest({750, 50}));
    list_->jumpToRight();  // offset -600: far button at x 150
    tap({150, 50});
    EXPECT_EQ(farEv_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
    EXPECT_TRUE(nearEv_.empty());
}

TEST_F(UiListTest, ButtonCutByTheViewEdgeIsHitOnlyInsideTheView) {
    list_->setInnerContainerPosition({-100, 0});  // near button: x -10..110
    EXPECT_TRUE(near_->hitTest({5, 50}));
    // The point is on the button, whose left edge is at -10, but 5 units outside the view, which
    // begins at 0.
    EXPECT_FALSE(near_->hitTest({-5, 50}));
}

TEST_F(UiListTest, ClippedButtonIsReachableAfterATimedScroll) {
    list_->scrollToRight(1.0f, true);
    // Half way through an attenuated scroll the offset is about -525, so the far button covers
    // roughly x 165 to 285 and a tap at 150 misses it.
    tick(30);
    tap({150, 50}, 1);  // mid-scroll: something else is under the finger
    EXPECT_TRUE(farEv_.empty());
    // The tap above must not have stopped the scroll. If the list had stayed at -525, the second
    // tap at x 150 would miss as well.
    tick(30);
    tap({150, 50}, 2);
    EXPECT_EQ(farEv_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

TEST_F(UiListTest, DragPastTheThresholdScrollsAndCancelsTheButton) {
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {150, 50});
    d.dispatchTouchMoved(1, {143, 52});  // within the threshold
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(nearEv_, (std::vector<Ev>{Ev::BEGAN, Ev::MOVED}));
    // The list moves by the full 20 units, including the 7 that were held back before the touch
    // counted as a drag.
    d.dispatchTouchMoved(1, {130, 55});  // 20 left of the start
    EXPECT_TRUE(list_->isDragging());
    EXPECT_EQ(nearEv_, (std::vector<Ev>{Ev::BEGAN, Ev::MOVED, Ev::CANCELED}));
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-20, 0));  // follows the finger, x only
    d.dispatchTouchMoved(1, {60, 50});
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-90, 0));
    // The near button has moved along with the finger and its centre is at 150 - 90 = 60, exactly
    // under the release. Once cancelled it must still not report ENDED.
    d.dispatchTouchEnded(1, {60, 50});
    EXPECT_FALSE(list_->isDragging());
    EXPECT_EQ(nearEv_, (std::vector<Ev>{Ev::BEGAN, Ev::MOVED, Ev::CANCELED}));
    EXPECT_TRUE(farEv_.empty());
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-90, 0));
}

TEST_F(UiListTest, DragIsClampedToTheScrollRange) {
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {150, 50});
    d.dispatchTouchMoved(1, {250, 50});  // right, past the left end
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(0, 0));
    d.dispatchTouchMoved(1, {-2000, 50});  // far left, past the right end
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-600, 0));
    d.dispatchTouchEnded(1, {-2000, 50});
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-600, 0));
}

TEST_F(UiListTest, DragOnEmptyListSpaceScrolls) {
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {20, 90});  // no button there
    d.dispatchTouchMoved(1, {5, 90});   // 15 left: a drag
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-15, 0));
    // The finger has left the view, yet the drag goes on: 20 - (-45) = 65 units to the left of the
    // start.
    d.dispatchTouchMoved(1, {-45, 80});
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-65, 0));
    d.dispatchTouchEnded(1, {-45, 80});
    EXPECT_TRUE(nearEv_.empty());
    // A tap on the empty space does not move the list.
    tap({20, 90}, 2);
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-65, 0));
}

TEST_F(UiListTest, DragStopsATimedScroll) {
    list_->scrollToRight(1.0f, false);
    tick(15);  // -150
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {20, 90});
    // The finger moves 20 to the right, so the drag continues from where the scroll had got to:
    // -150 + 20 = -130.
    d.dispatchTouchMoved(1, {40, 90});
    EXPECT_FALSE(list_->isAutoScrolling());
    EXPECT_NEAR(list_->getInnerContainerPosition().x, -130, 0.01f);
    d.dispatchTouchEnded(1, {40, 90});
    // A full second more would take a surviving scroll to -600.
    tick(60);
    EXPECT_NEAR(list_->getInnerContainerPosition().x, -130, 0.01f);
}

TEST_F(UiListTest, DisabledListBlocksItsButtonsAndItsScrolling) {
    list_->setEnabled(false);
    auto& d = eng::EventDispatcher::instance();
    tap({150, 50}, 1);
    EXPECT_FALSE(near_->hitTest({150, 50}));
    d.dispatchTouchBegan(2, {20, 90});
    d.dispatchTouchMoved(2, {-100, 90});
    d.dispatchTouchEnded(2, {-100, 90});
    EXPECT_TRUE(nearEv_.empty());
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(0, 0));
    // Code may still scroll a disabled list.
    list_->jumpToRight();
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-600, 0));
    list_->setEnabled(true);
    // The jump made while the list was disabled has put the far button at 750 - 600 = 150, so this
    // tap belongs to it and not to the near one.
    tap({150, 50}, 3);
    EXPECT_EQ(farEv_, (std::vector<Ev>{Ev::BEGAN, Ev::ENDED}));
}

TEST_F(UiListTest, DisablingTheListDuringADragStopsIt) {
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {20, 90});
    d.dispatchTouchMoved(1, {0, 90});
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-20, 0));
    // The touch is still down. Its later moves and its release must be ignored, and the distance
    // already scrolled is kept rather than undone.
    list_->setEnabled(false);
    d.dispatchTouchMoved(1, {-100, 90});
    d.dispatchTouchEnded(1, {-100, 90});
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(-20, 0));
}

TEST_F(UiListTest, HiddenListBlocksItsButtons) {
    list_->setVisible(false);
    tap({150, 50});
    EXPECT_TRUE(nearEv_.empty());
}

TEST_F(UiListTest, BounceLetsADragOvershootThenSpringsBack) {
    list_->setBounceEnabled(true);
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {20, 90});
    d.dispatchTouchMoved(1, {60, 90});  // pulls right, past the left end
    float pulled = list_->getInnerContainerPosition().x;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 40);  // it lags behind the finger
    d.dispatchTouchMoved(1, {2000, 90});
    // The limit checked is a quarter of the view's width, 75 units, for a pull of nearly 2000.
    EXPECT_LE(list_->getInnerContainerPosition().x, 300 * 0.25f);  // and stops at a limit
    d.dispatchTouchEnded(1, {2000, 90});
    tick(30);
    EXPECT_EQ(list_->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(UiListTest, ScaledVerticalListFollowsTheFingerInItsOwnUnits) {
    ScrollView* v = makeList(ScrollView::Direction::VERTICAL, {100, 100}, {100, 400}, {400, 0});
    // A list is anchored at its bottom left corner, so scaling leaves that corner at (400, 0).
    v->setScale(2);  // view covers world x 400..600, y 0..200
    std::vector<Ev> ev;
    // The initial offset of -300 puts the button's centre at (50, 90) in the view, which is (500,
    // 180) in the world.
    makeButton(v, {50, 390}, &ev);  // near the top of the inner area: visible at first
    auto& d = eng::EventDispatcher::instance();
    ASSERT_EQ(v->getInnerContainerPosition(), Vec2(0, -300));
    Vec2 start{500, 180};  // on the button
    d.dispatchTouchBegan(1, start);
    d.dispatchTouchMoved(1, {530, 140});  // 40 down, 30 across in world units
    EXPECT_EQ(ev, (std::vector<Ev>{Ev::BEGAN, Ev::CANCELED}));
    // Dragging down shows more of the top: not possible at the top end.
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -300));
    // Each move counts from the previous point, so the 20 units lost at the top end are not owed
    // back: -300 + 120 / 2 = -240. Measured from the start of the touch, 80 up would give -260.
    d.dispatchTouchMoved(1, {530, 260});  // 120 up from the last point: +60 list units
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, -240));
    d.dispatchTouchEnded(1, {530, 260});
}

TEST_F(UiListTest, ButtonRemovedDuringADragEndsCleanly) {
    auto& d = eng::EventDispatcher::instance();
    d.dispatchTouchBegan(1, {150, 50});
    d.dispatchTouchMoved(1, {120, 50});
    // The button that first took the touch disappears in the middle of the drag. The list still
    // has to see the rest of the touch, or it would stay in its dragging state.
    near_->removeFromParent();
    d.dispatchTouchMoved(1, {100, 50});
    d.dispatchTouchEnded(1, {100, 50});
    tick();
    EXPECT_EQ(nearEv_, (std::vector<Ev>{Ev::BEGAN, Ev::CANCELED}));
    EXPECT_FALSE(list_->isDragging());
    // Next drags work as usual.
    d.dispatchTouchBegan(2, {20, 90});
    d.dispatchTouchMoved(2, {0, 90});
    d.dispatchTouchEnded(2, {0, 90});
    EXPECT_FALSE(list_->isDragging());
}

TEST_F(UiListTest, ListRemovedFromTheSceneIsReleased) {
    std::size_t before = eng::Ref::liveCount();
    list_->removeFromParent();
    list_ = nullptr;
    // The list's removal may destroy its buttons too, so none of the three pointers may be used
    // from here on.
    near_ = far_ = nullptr;
    // A frame lets references that are given up at its end go before the live objects are counted.
    tick();
    EXPECT_LT(eng::Ref::liveCount(), before);
    tap({150, 50});
    EXPECT_TRUE(nearEv_.empty());
}

}  // namespace
