// The tool-state stage engine that level 3's freezing step, level 4's batter
// step and level 4's scooping run on, driven through a small layer of its own
// by the driver's touches and simulated time: the picks of touch began in
// their order without early exit, the tool states, following and dropping,
// two-phase drags, probe hits, rubbing with its loop, the slide home and the
// one-pass reset.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "levels/common/ToolStateStageEngine.h"
#include "tests/levels/test_step_frame_support.h"
#include "toolkit/SceneInput.h"

namespace {

using Engine = step::ToolStateStageEngine;
using steptest::NodeInfo;

// A layer that runs the engine as a scene does. Every image is a 100 x 100
// placeholder, the layer is unscaled at the origin (layer space = world).
//   target area T at (500, 500); an area R at (300, 300) for the rub;
//   bowl   (100, 100): plain drag onto T, home (100, 100), z 11 while held,
//          re-arms stage 1, completes by logging;
//   spoon  (100, 300): two-phase onto T; the load moves T to (500, 800);
//   rubber (100, 500): rubs R through the probe at finger + (-80, -100),
//          five moves, loop "rub.mp3";
//   plate  in a container at (700, 100): dragged in the container's space,
//          judged by the probe at the finger, container z 12 while held;
//   locked (300, 100): starts at kLocked;
//   two taps A and B on the switch (700, 700), and a tap C that fires only
//   once A has counted.
class ToolLayer : public eng::Layer {
public:
    static ToolLayer* create() { return eng::createAutoreleased<ToolLayer>(); }

    bool init() override {
        if (!eng::Layer::init()) return false;
        scene_input::listenToTouches(this);
        target = sprite("target.png", {500, 500}, -100);
        area = sprite("area.png", {300, 300}, -100);
        probe = sprite("probe.png", {5000, 5000}, -100);
        bowl = sprite("bowl.png", {100, 100});
        spoon = sprite("spoon.png", {100, 300});
        rubber = sprite("rubber.png", {100, 500});
        container = sprite("container.png", {700, 100});
        plate = eng::Sprite::create("plate.png");
        container->addChild(plate);
        plate->setPosition(eng::Vec2(50, 50));
        locked = sprite("locked.png", {300, 100});
        button = sprite("switch.png", {700, 700});

        stages.setLayer(this);
        stages.setCarrier(this);
        stages.bind(this);
        stages.setTargetArea(target);
        stages.setProbe(probe);

        {
            Engine::Tool t;
            t.name = "bowl";
            t.node = bowl;
            t.heldZ = Engine::kHeldZ;
            t.restZ = 0;
            t.home = [] { return eng::Vec2(100, 100); };
            t.rearmStage = 1;
            t.onDrop = [this] {
                log.push_back("drop bowl");
                stages.scheduleReset();
            };
            t.onComplete = [this] { log.push_back("complete bowl"); };
            bowlId = stages.addTool(std::move(t));
        }
        {
            Engine::Tool t;
            t.name = "spoon";
            t.node = spoon;
            t.twoPhase = true;
            t.home = [] { return eng::Vec2(100, 300); };
            t.onLoad = [this] {
                log.push_back("load spoon");
                target->setPosition(eng::Vec2(500, 800));
            };
            t.onDrop = [this] { log.push_back("drop spoon"); };
            spoonId = stages.addTool(std::move(t));
        }
        {
            Engine::Tool t;
            t.name = "rubber";
            t.node = rubber;
            t.usesProbe = true;
            t.probeOffset = eng::Vec2(-80, -100);
            t.target = [this] { return area; };
            t.home = [] { return eng::Vec2(100, 500); };
            t.rub.finishCount = 5;
            t.rub.loopSound = "rub.mp3";
            t.rub.onCount = [this](int n) { log.push_back("count " + std::to_string(n)); };
            t.rub.onSoundChange = [this](bool on) { log.push_back(on ? "sound on" : "sound off"); };
            t.onDrop = [this] { log.push_back("drop rubber"); };
            rubberId = stages.addTool(std::move(t));
        }
        {
            Engine::Tool t;
            t.name = "plate";
            t.node = plate;
            t.container = container;
            t.heldZ = Engine::kHeldZ;
            t.restZ = 0;
            t.containerRestZ = 0;
            t.usesProbe = true;
            t.home = [] { return eng::Vec2(50, 50); };
            t.onDrop = [this] { log.push_back("drop plate"); };
            plateId = stages.addTool(std::move(t));
        }
        {
            Engine::Tool t;
            t.name = "locked";
            t.node = locked;
            t.state = Engine::kLocked;
            lockedId = stages.addTool(std::move(t));
        }

        stages.addTapPick(button, {}, [this] {
            log.push_back("A");
            ++counted;
        });
        stages.addTapPick(button, {}, [this] { log.push_back("B"); }, "");
        stages.addTapPick(button, [this] { return counted == 1; }, [this] { log.push_back("C"); }, "click.mp3");
        auto picked = [this](const char* what) { return [this, what](eng::Vec2) { log.push_back(what); }; };
        stages.addDragPick(bowlId, bowl, [this] { return stages.stage() == 1; }, picked("pick bowl"));
        stages.addDragPick(spoonId, spoon, {}, picked("pick spoon"));
        stages.addDragPick(rubberId, rubber, {}, picked("pick rubber"));
        stages.addDragPick(plateId, plate, {}, picked("pick plate"));
        stages.addDragPick(lockedId, locked, {}, picked("pick locked"));

        stages.setStageEntry(1, {[this] { log.push_back("arm 1"); },
                                 [this] { return step::Hint::drag(bowl->getPosition(), target->getPosition()); }});
        stages.setStage(1);
        return true;
    }

    bool onTouchBegan(eng::Touch* t, eng::Event*) {
        stages.touchBegan(convertToNodeSpace(t->getLocation()));
        return true;
    }
    void onTouchMoved(eng::Touch* t, eng::Event*) { stages.touchMoved(convertToNodeSpace(t->getLocation())); }
    void onTouchEnded(eng::Touch*, eng::Event*) { stages.touchEnded(); }
    void reset(float) {
        ++resets;
        stages.reset();
    }

    ToolLayer() = default;

    Engine stages;
    eng::Sprite* target = nullptr;
    eng::Sprite* area = nullptr;
    eng::Sprite* probe = nullptr;
    eng::Sprite* bowl = nullptr;
    eng::Sprite* spoon = nullptr;
    eng::Sprite* rubber = nullptr;
    eng::Sprite* container = nullptr;
    eng::Sprite* plate = nullptr;
    eng::Sprite* locked = nullptr;
    eng::Sprite* button = nullptr;
    Engine::ToolId bowlId = 0, spoonId = 0, rubberId = 0, plateId = 0, lockedId = 0;
    std::vector<std::string> log;
    int counted = 0;
    int resets = 0;

private:
    eng::Sprite* sprite(const char* file, eng::Vec2 at, int z = 0) {
        eng::Sprite* s = eng::Sprite::create(file);
        addChild(s, z);
        s->setPosition(at);
        return s;
    }
};

class ToolStateEngine : public steptest::StepSceneTest {
protected:
    void SetUp() override {
        StepSceneTest::SetUp();
        eng::Scene* scene = eng::Scene::create();
        ASSERT_NE(scene, nullptr);
        layer = ToolLayer::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
        eng::Director::getInstance()->replaceScene(scene);
        driver.tick();
        driver.tick();
        ASSERT_EQ(driver.runningScene(), scene);
        driver.recorder().clear();
    }
    std::vector<NodeInfo> layerHands() const {
        std::vector<NodeInfo> out;
        for (const NodeInfo& h : hands())
            if (h.node && h.node->getParent() == layer) out.push_back(h);
        return out;
    }
    std::vector<int> stopsFrom(std::size_t from) const {
        std::vector<int> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == eng::host::EventKind::SoundStop) out.push_back(ev[i].soundId);
        return out;
    }
    ToolLayer* layer = nullptr;
};

// ---- touch began: every pick in order, none ending the pass -----------------------------

struct PickCase {
    const char* what;
    std::function<void(ToolLayer*)> prepare;
    eng::Vec2 touch;
    std::vector<std::string> fired;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.what; }
class ToolStatePicks : public ToolStateEngine, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ToolStatePicks, FireInTheirOrderWithoutEarlyExit) {
    const PickCase& c = GetParam();
    if (c.prepare) c.prepare(layer);
    const int fired = layer->stages.touchBegan(c.touch);
    EXPECT_EQ(layer->log, c.fired);
    EXPECT_EQ(fired, static_cast<int>(c.fired.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolStatePicks,
    ::testing::Values(
        // A, B and C share the switch; C sees the count A has just made.
        PickCase{"overlapping taps all fire", {}, {700, 700}, {"A", "B", "C"}},
        PickCase{"a later test sees no change it needs", [](ToolLayer* l) { l->counted = 5; }, {700, 700}, {"A", "B"}},
        PickCase{"a tool in its stage", {}, {100, 100}, {"pick bowl"}},
        PickCase{"a tool out of its stage", [](ToolLayer* l) { l->stages.setStage(2); }, {100, 100}, {}},
        PickCase{"no stage-bound pick while storing",
                 [](ToolLayer* l) { l->stages.setStage(Engine::kStoring); }, {100, 100}, {}},
        PickCase{"a tool not idle", [](ToolLayer* l) { l->stages.setState(l->bowlId, Engine::kDone); }, {100, 100}, {}},
        PickCase{"a tool sliding home", [](ToolLayer* l) { l->stages.setState(l->bowlId, Engine::kReleased); },
                 {100, 100}, {}},
        PickCase{"a locked tool", {}, {300, 100}, {}},
        PickCase{"a locked tool once set idle", [](ToolLayer* l) { l->stages.setState(l->lockedId, Engine::kIdle); },
                 {300, 100}, {"pick locked"}},
        PickCase{"a tool inside a container", {}, {700, 100}, {"pick plate"}},
        PickCase{"a container at scale 0 holds nothing", [](ToolLayer* l) { l->container->setScale(0); }, {700, 100}, {}},
        PickCase{"touching nothing", {}, {400, 900}, {}}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ToolStateEngine, ATapPlaysItsSoundAndRemovesTheHint) {
    layer->stages.showHint(step::Hint::tap(eng::Vec2(200, 200)));
    ASSERT_EQ(layerHands().size(), 1u);
    const std::size_t from = mark();
    driver.tap(eng::Vec2(700, 700));
    // A plays the pick sound, B none, C its own.
    EXPECT_EQ(soundsFrom(from), (std::vector<std::string>{"Tap Button.mp3", "click.mp3"}));
    EXPECT_TRUE(layerHands().empty());
}

TEST_F(ToolStateEngine, ADragPickHoldsTheToolAtTheFingerWithTheSoundAndNoHint) {
    layer->stages.show_indication(1);
    ASSERT_EQ(layerHands().size(), 1u);
    const std::size_t from = mark();
    driver.down(eng::Vec2(120, 90));
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kHeld);
    EXPECT_EQ(soundsFrom(from), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_TRUE(layerHands().empty());
    EXPECT_TRUE(near(layer->bowl->getPosition(), eng::Vec2(120, 90)));
    // A second touch on the held tool takes nothing.
    EXPECT_EQ(layer->stages.touchBegan(eng::Vec2(120, 90)), 0);
}

TEST_F(ToolStateEngine, APickMayChooseTheDraggedNodeBeforeItIsPlaced) {
    eng::Sprite* handle = eng::Sprite::create("handle.png");
    eng::Sprite* copy = eng::Sprite::create("copy.png");
    layer->addChild(handle);
    layer->addChild(copy);
    handle->setPosition(eng::Vec2(300, 900));
    copy->setPosition(eng::Vec2(900, 900));
    Engine::Tool t;
    t.node = layer->spoon;
    const Engine::ToolId id = layer->stages.addTool(std::move(t));
    layer->stages.addDragPick(id, handle, {}, [l = layer, id, copy](eng::Vec2) { l->stages.tool(id)->node = copy; });
    layer->stages.touchBegan(eng::Vec2(310, 910));
    EXPECT_EQ(layer->stages.state(id), Engine::kHeld);
    EXPECT_TRUE(near(copy->getPosition(), eng::Vec2(310, 910)));
    EXPECT_TRUE(near(layer->spoon->getPosition(), eng::Vec2(100, 300)));
    EXPECT_TRUE(near(handle->getPosition(), eng::Vec2(300, 900)));
}

// ---- touch moved: follow, raise, hit, drop --------------------------------------------------

TEST_F(ToolStateEngine, AHeldToolFollowsRaisedAndDropsOnTheTarget) {
    driver.down(eng::Vec2(100, 100));
    driver.move(eng::Vec2(300, 200));
    EXPECT_TRUE(near(layer->bowl->getPosition(), eng::Vec2(300, 200)));
    EXPECT_EQ(layer->bowl->getLocalZOrder(), Engine::kHeldZ);
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kHeld);
    // Boxes touching edge to edge meet: the bowl's right edge at 450.
    driver.move(eng::Vec2(400, 500));
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kDropped);
    EXPECT_EQ(layer->log, (std::vector<std::string>{"pick bowl", "drop bowl"}));
    // Further moves of the same finger leave it, and its drop runs once.
    driver.move(eng::Vec2(200, 200));
    driver.up(eng::Vec2(200, 200));
    EXPECT_TRUE(near(layer->bowl->getPosition(), eng::Vec2(400, 500)));
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kDropped);
    EXPECT_EQ(layer->log.size(), 2u);
}

TEST_F(ToolStateEngine, ATwoPhaseDragLoadsFirstKeepsTheLoadOverAMissAndDropsSecond) {
    driver.down(eng::Vec2(100, 300));
    driver.move(eng::Vec2(500, 500));
    EXPECT_EQ(layer->stages.loaded(layer->spoonId), 1);
    EXPECT_EQ(layer->stages.state(layer->spoonId), Engine::kHeld);
    EXPECT_TRUE(near(layer->target->getPosition(), eng::Vec2(500, 800)));
    // Still at the old place of the target: nothing more.
    driver.move(eng::Vec2(505, 500));
    EXPECT_EQ(layer->stages.state(layer->spoonId), Engine::kHeld);
    driver.up(eng::Vec2(505, 500));
    EXPECT_EQ(layer->stages.state(layer->spoonId), Engine::kReleased);
    driver.advance(0.51 + 2.0 / 60);
    EXPECT_EQ(layer->stages.state(layer->spoonId), Engine::kIdle);
    EXPECT_EQ(layer->stages.loaded(layer->spoonId), 1);
    // Picked again, it only needs to reach the new place.
    driver.down(eng::Vec2(100, 300));
    driver.move(eng::Vec2(500, 800));
    EXPECT_EQ(layer->stages.state(layer->spoonId), Engine::kDropped);
    EXPECT_EQ(layer->log, (std::vector<std::string>{"pick spoon", "load spoon", "pick spoon", "drop spoon"}));
}

TEST_F(ToolStateEngine, AProbeToolIsJudgedByTheProbeNotByItsPicture) {
    // The plate follows inside its container; the probe, at the finger,
    // carries the hit.
    driver.down(eng::Vec2(700, 100));
    driver.move(eng::Vec2(620, 600));
    EXPECT_TRUE(near(layer->plate->getPosition(), eng::Vec2(620 - 650, 600 - 50)));
    EXPECT_TRUE(near(layer->probe->getPosition(), eng::Vec2(620, 600)));
    EXPECT_EQ(layer->plate->getLocalZOrder(), Engine::kHeldZ);
    EXPECT_EQ(layer->container->getLocalZOrder(), Engine::kHeldContainerZ);
    // The probe's box [570, 670] x [550, 650] is clear of T's [450, 550]^2 on x.
    EXPECT_EQ(layer->stages.state(layer->plateId), Engine::kHeld);
    driver.move(eng::Vec2(640, 500));
    EXPECT_EQ(layer->stages.state(layer->plateId), Engine::kHeld);
    driver.move(eng::Vec2(600, 500));
    EXPECT_EQ(layer->stages.state(layer->plateId), Engine::kDropped);
}

// ---- rubbing ------------------------------------------------------------------------------

// A rub step: the finger to `at` (the probe at at + (-80, -100)), and what
// the step shows.
struct RubStep {
    eng::Vec2 at;
    int count;       // the rub count after it
    bool soundOn;    // the loop plays after it
    int state;       // the rubber's state after it
};
struct RubCase {
    const char* what;
    std::vector<RubStep> steps;
    bool release;  // the finger lifts after the steps
    int plays;     // "rub.mp3" plays in all
    int stops;     // stops of a rub loop in all
};
void PrintTo(const RubCase& c, std::ostream* os) { *os << c.what; }
class ToolStateRub : public ToolStateEngine, public ::testing::WithParamInterface<RubCase> {};

constexpr eng::Vec2 kIn1{380, 400};   // probe (300, 300): inside R
constexpr eng::Vec2 kIn2{390, 410};   // probe (310, 310)
constexpr eng::Vec2 kOut{600, 600};   // probe (520, 500): outside R

TEST_P(ToolStateRub, CountsMovesInsideWithItsLoop) {
    const RubCase& c = GetParam();
    const std::size_t from = mark();
    driver.down(eng::Vec2(100, 500));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const RubStep& s = c.steps[i];
        driver.move(s.at);
        EXPECT_EQ(layer->stages.rubCount(), s.count) << "step " << i;
        EXPECT_EQ(layer->stages.rubSoundOn(layer->rubberId), s.soundOn) << "step " << i;
        EXPECT_EQ(layer->stages.state(layer->rubberId), s.state) << "step " << i;
        EXPECT_EQ(layer->stages.rubSoundId(layer->rubberId) != -1, s.soundOn) << "step " << i;
    }
    if (c.release) driver.up(c.steps.empty() ? eng::Vec2(100, 500) : c.steps.back().at);
    EXPECT_FALSE(layer->stages.rubSoundOn(layer->rubberId) && c.release);
    const auto loops = plays("rub.mp3", from);
    EXPECT_EQ(static_cast<int>(loops.size()), c.plays);
    for (const auto& e : loops) EXPECT_TRUE(e.loop);
    // Only what was started is stopped, by its own id.
    const std::vector<int> stopped = stopsFrom(from);
    EXPECT_EQ(static_cast<int>(stopped.size()), c.stops);
    for (std::size_t i = 0; i < stopped.size() && i < loops.size(); ++i) EXPECT_EQ(stopped[i], loops[i].soundId);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolStateRub,
    ::testing::Values(
        RubCase{"outside counts nothing and plays nothing",
                {{kOut, 0, false, Engine::kHeld}, {kOut, 0, false, Engine::kHeld}}, true, 0, 0},
        RubCase{"inside counts each move, one loop",
                {{kIn1, 1, true, Engine::kHeld}, {kIn2, 2, true, Engine::kHeld}, {kIn1, 3, true, Engine::kHeld}},
                false, 1, 0},
        RubCase{"leaving keeps the count and stops the loop; re-entering starts it again",
                {{kIn1, 1, true, Engine::kHeld},
                 {kOut, 1, false, Engine::kHeld},
                 {kIn2, 2, true, Engine::kHeld}},
                false, 2, 1},
        RubCase{"the last count drops the tool and stops the loop",
                {{kIn1, 1, true, Engine::kHeld},
                 {kIn2, 2, true, Engine::kHeld},
                 {kIn1, 3, true, Engine::kHeld},
                 {kIn2, 4, true, Engine::kHeld},
                 {kIn1, 5, false, Engine::kDropped},
                 {kIn2, 5, false, Engine::kDropped}},
                true, 1, 1},
        RubCase{"a release mid-rub stops the loop",
                {{kIn1, 1, true, Engine::kHeld}, {kIn2, 2, true, Engine::kHeld}}, true, 1, 1}),
    [](const ::testing::TestParamInfo<RubCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ToolStateEngine, RubHooksSeeEveryCountAndSoundChange) {
    driver.down(eng::Vec2(100, 500));
    for (eng::Vec2 p : {kIn1, kOut, kIn2, kIn1, kIn2, kIn1}) driver.move(p);
    EXPECT_EQ(layer->log, (std::vector<std::string>{"pick rubber", "sound on", "count 1", "sound off", "sound on",
                                                    "count 2", "count 3", "count 4", "count 5", "sound off",
                                                    "drop rubber"}));
    // A rub the scene zeroes starts counting afresh.
    layer->stages.setRubCount(0);
    EXPECT_EQ(layer->stages.rubCount(), 0);
}

// ---- touch ended and reset ----------------------------------------------------------------

TEST_F(ToolStateEngine, AReleasedToolSlidesHomeAndReArmsAtTheReset) {
    driver.down(eng::Vec2(100, 100));
    driver.move(eng::Vec2(300, 150));
    const double t0 = driver.time();
    driver.up(eng::Vec2(300, 150));
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kReleased);

    until(t0, 0.5);
    EXPECT_TRUE(near(layer->bowl->getPosition(), eng::Vec2(100, 100)));
    // Home but not yet re-armed: a touch takes nothing.
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kReleased);
    EXPECT_EQ(layer->stages.touchBegan(eng::Vec2(100, 100)), 0);
    EXPECT_EQ(layer->bowl->getLocalZOrder(), Engine::kHeldZ);
    EXPECT_TRUE(layerHands().empty());

    until(t0, 0.51 + 1.5 / 60);
    EXPECT_EQ(layer->resets, 1);
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kIdle);
    EXPECT_EQ(layer->bowl->getLocalZOrder(), 0);
    EXPECT_EQ(layer->stages.stage(), 1);
    // The stage's hint again: its arm step and a drag hint from the bowl to T.
    EXPECT_EQ(layer->log.back(), "arm 1");
    ASSERT_EQ(layerHands().size(), 1u);
    driver.advance(0.1 + 0.8 + 1.0 / 60);
    EXPECT_TRUE(near(layerHands()[0].position, eng::Vec2(500, 500), 0.5f));

    // And it is picked again.
    driver.down(eng::Vec2(100, 100));
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kHeld);
}

TEST_F(ToolStateEngine, OneResetPassCompletesWhatDroppedAndReArmsWhatWasReleased) {
    // The bowl drops (its drop schedules a reset at 0.51 s); the spoon is
    // released at the same time.
    driver.down(eng::Vec2(100, 100));
    driver.move(eng::Vec2(500, 500));
    ASSERT_EQ(layer->stages.state(layer->bowlId), Engine::kDropped);
    driver.up(eng::Vec2(500, 500));
    layer->stages.setState(layer->spoonId, Engine::kReleased);
    layer->stages.setState(layer->rubberId, Engine::kHeld);
    layer->log.clear();
    layer->stages.reset();
    EXPECT_EQ(layer->stages.state(layer->bowlId), Engine::kDone);
    EXPECT_EQ(layer->stages.state(layer->spoonId), Engine::kIdle);
    EXPECT_EQ(layer->stages.state(layer->rubberId), Engine::kHeld);
    EXPECT_EQ(layer->log, std::vector<std::string>{"complete bowl"});
    // The pending call then finds nothing to do.
    driver.advance(0.6);
    EXPECT_EQ(layer->resets, 1);
    EXPECT_EQ(layer->log, std::vector<std::string>{"complete bowl"});
}

TEST_F(ToolStateEngine, AToolReleasedInsideAContainerLowersBoth) {
    driver.down(eng::Vec2(700, 100));
    driver.move(eng::Vec2(900, 900));
    driver.up(eng::Vec2(900, 900));
    driver.advance(0.5);
    EXPECT_TRUE(near(layer->plate->getPosition(), eng::Vec2(50, 50)));
    EXPECT_EQ(layer->container->getLocalZOrder(), Engine::kHeldContainerZ);
    driver.advance(0.05);
    EXPECT_EQ(layer->stages.state(layer->plateId), Engine::kIdle);
    EXPECT_EQ(layer->plate->getLocalZOrder(), 0);
    EXPECT_EQ(layer->container->getLocalZOrder(), 0);
}

// ---- stage numbers, hints and delayed steps -----------------------------------------------

TEST_F(ToolStateEngine, ShowIndicationSetsTheStageArmsAndShowsOneHand) {
    layer->stages.showHint(step::Hint::tap(eng::Vec2(10, 10)));
    layer->stages.show_indication(1);
    EXPECT_EQ(layer->stages.stage(), 1);
    EXPECT_EQ(layer->log, std::vector<std::string>{"arm 1"});
    EXPECT_EQ(layerHands().size(), 1u);
    // A number without an entry only sets the stage.
    layer->stages.show_indication(7);
    EXPECT_EQ(layer->stages.stage(), 7);
    EXPECT_EQ(layerHands().size(), 1u);
    EXPECT_EQ(layer->log.size(), 1u);
}

TEST_F(ToolStateEngine, HintsWaitTheHintDelay) {
    layer->stages.showHint(step::Hint::tap(eng::Vec2(200, 300)));
    driver.tick();
    ASSERT_EQ(layerHands().size(), 1u);
    EXPECT_FALSE(near(layerHands()[0].position, eng::Vec2(200, 300)));
    driver.advance(0.1 + 1.0 / 60);
    EXPECT_TRUE(near(layerHands()[0].position, eng::Vec2(200, 300)));
}

TEST_F(ToolStateEngine, DelayedStepsRunOnTheCarrierAndAZeroDelayOnTheNextFrame) {
    layer->stages.setStage(5);
    layer->stages.showAfter(1, 0);
    EXPECT_EQ(layer->stages.stage(), 5);
    EXPECT_TRUE(layer->log.empty());
    driver.tick();
    EXPECT_EQ(layer->log, std::vector<std::string>{"arm 1"});
    layer->stages.after(0.5f, [l = layer] { l->log.push_back("later"); });
    driver.advance(0.5 - 1.0 / 60);
    EXPECT_EQ(layer->log.size(), 1u);
    driver.advance(2.0 / 60);
    EXPECT_EQ(layer->log.back(), "later");
}

}  // namespace
