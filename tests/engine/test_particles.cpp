// Particle systems: duration read from the description file, countdown while
// the node runs, self-removal when done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Assets.h"
#include "engine/Director.h"
#include "engine/Particle.h"
#include "engine/Scene.h"

namespace {

using eng::ParticleSystemQuad;

// Every tick count below rests on this step: a duration of 0.75 s is 0.75 * 60 = 45 ticks, so a
// different step would shift the expected numbers in all the countdown tests.
constexpr float kDt = 1.0f / 60;

// Runs each test inside a running scene, because the countdown only advances while the node runs.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::assets::clearCache();
        scene_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene_);
        // One loop pass lets the scene become the running one, so the ticks a test counts
        // afterwards all reach the particle system.
        tick(1);
        ASSERT_TRUE(scene_->isRunning());
    }
    void TearDown() override {
        // Gives back the references taken by addParticle() before the director is reset.
        for (eng::Node* n : held_) n->release();
        held_.clear();
        eng::Director::getInstance()->reset();
    }
    static void tick(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kDt);
    }
    // A particle system added to the running scene; the test keeps a
    // reference so that it can look at the node after it left the scene.
    ParticleSystemQuad* addParticle(const std::string& file, eng::Node* parent = nullptr) {
        ParticleSystemQuad* p = ParticleSystemQuad::create(file);
        // EXPECT with an explicit return, since the ASSERT macros of gtest only compile in
        // functions returning void. Callers see nullptr on failure.
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        // Without this reference, getParent() after the self-removal could read a freed node.
        p->retain();
        held_.push_back(p);
        (parent ? parent : scene_)->addChild(p);
        return p;
    }
    eng::Scene* scene_ = nullptr;
    std::vector<eng::Node*> held_;
};

// A description file and the duration expected from it; -1 stands for a system that runs forever.
struct DurationCase {
    const char* file;
    float duration;
};

class ParticleDuration : public ParticleTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ParticleDuration, ComesFromTheDescriptionOrDefaultsToOneSecond) {
    const DurationCase& c = GetParam();
    ParticleSystemQuad* p = ParticleSystemQuad::create(c.file);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getFile(), c.file);
    EXPECT_FLOAT_EQ(p->getDuration(), c.duration);
    EXPECT_TRUE(p->isActive());
    EXPECT_TRUE(p->isAutoRemoveOnFinish());
}

// The last three rows expect the one second default; creation must still give a usable system for
// them, not nullptr.
INSTANTIATE_TEST_SUITE_P(Files, ParticleDuration,
                         ::testing::Values(DurationCase{"test_particle.plist", 0.75f},
                                           DurationCase{"test_particle_forever.plist", -1.0f},
                                           DurationCase{"test_particle_noduration.plist", 1.0f},
                                           DurationCase{"no_such_particle.plist", 1.0f},
                                           DurationCase{"", 1.0f}));

struct LifetimeCase {
    const char* file;
    float setDuration;  // < -1.5: keep the file's duration
    int lastTickAlive;  // ticks of 1/60 s after adding during which it is still attached
};

class ParticleLifetime : public ParticleTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(ParticleLifetime, RemovesItselfInTheTickItsDurationEnds) {
    const LifetimeCase& c = GetParam();
    ParticleSystemQuad* p = addParticle(c.file);
    ASSERT_NE(p, nullptr);
    // The threshold lies between the marker -2 and the real value -1 (forever), so -1 and 0 can
    // still be set as durations.
    if (c.setDuration > -1.5f) p->setDuration(c.setDuration);
    // Checks both sides of the boundary: still attached after lastTickAlive ticks, gone one tick
    // later. With 0 no tick runs here and the first update ends the system.
    tick(c.lastTickAlive);
    EXPECT_EQ(p->getParent(), scene_);
    EXPECT_TRUE(p->isActive());
    tick(1);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_FALSE(p->isActive());
    EXPECT_FALSE(p->isRunning());
}

// The count is duration * 60 - 1: 0.75 s gives 45 - 1 = 44, and 0.9 s gives 54 - 1 = 53.
INSTANTIATE_TEST_SUITE_P(Durations, ParticleLifetime,
                         ::testing::Values(LifetimeCase{"test_particle.plist", -2, 44},       // 0.75 s
                                           LifetimeCase{"no_such_particle.plist", -2, 59},    // 1.0 s default
                                           LifetimeCase{"test_particle_noduration.plist", -2, 59},
                                           LifetimeCase{"salt_par.plist", 0.9f, 53},          // set after creation
                                           LifetimeCase{"test_particle.plist", 0.0f, 0}));    // ends at its first update

TEST_F(ParticleTest, ForeverSystemStaysAttached) {
    ParticleSystemQuad* p = addParticle("test_particle_forever.plist");
    // 1800 ticks, or 30 s, far beyond the one second default.
    tick(60 * 30);
    EXPECT_EQ(p->getParent(), scene_);
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleTest, WithoutAutoRemoveItStopsButStays) {
    ParticleSystemQuad* p = addParticle("test_particle.plist");
    p->setAutoRemoveOnFinish(false);
    tick(45);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), scene_);
    tick(60);
    EXPECT_EQ(p->getParent(), scene_);
    // The restart must begin a full new countdown: active for another 44 ticks, finished at the
    // 45th.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    tick(44);
    EXPECT_TRUE(p->isActive());
    tick(1);
    EXPECT_FALSE(p->isActive());
}

TEST_F(ParticleTest, StoppedSystemWithAutoRemoveLeavesAtTheNextTick) {
    ParticleSystemQuad* p = addParticle("test_particle_forever.plist");
    tick(10);
    // Stopping does not detach the node by itself; the removal happens in the next update, so the
    // parent is still set right after the call.
    p->stopSystem();
    EXPECT_EQ(p->getParent(), scene_);
    tick(1);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleTest, CountdownPausesWithTheNode) {
    ParticleSystemQuad* p = addParticle("test_particle.plist");
    // 30 ticks before the pause and 14 + 1 after it make 45; the 600 in between must not count.
    tick(30);
    p->pause();
    tick(600);
    EXPECT_EQ(p->getParent(), scene_);
    EXPECT_TRUE(p->isActive());
    p->resume();
    tick(14);
    EXPECT_EQ(p->getParent(), scene_);
    tick(1);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleTest, CountdownPausesWhileTheSceneIsCoveredByAPushedScene) {
    ParticleSystemQuad* p = addParticle("test_particle.plist");
    tick(30);
    eng::Director::getInstance()->pushScene(eng::Scene::create());
    tick(1);  // still counts: the push takes effect at the end of this tick
    tick(120);
    EXPECT_EQ(p->getParent(), scene_);
    eng::Director::getInstance()->popScene();
    tick(1);  // the pop takes effect at the end of this tick
    // Counted so far: 30 + 1 for the tick of the push. These 13 make 44, and the next one is the
    // 45th.
    tick(13);
    EXPECT_EQ(p->getParent(), scene_);
    tick(1);
    EXPECT_EQ(p->getParent(), nullptr);
}

// Four siblings leave the same parent within one tick, so removing one must not make the loop skip
// or lose the others. The fifth runs for 60 ticks and shows that only finished systems go.
TEST_F(ParticleTest, SystemsEndingInTheSameTickAllLeave) {
    eng::Node* holder = eng::Node::create();
    scene_->addChild(holder);
    std::vector<ParticleSystemQuad*> ps;
    for (int i = 0; i < 4; ++i) ps.push_back(addParticle("test_particle.plist", holder));
    ParticleSystemQuad* later = addParticle("no_such_particle.plist", holder);
    tick(45);
    for (ParticleSystemQuad* p : ps) EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(later->getParent(), holder);
    EXPECT_EQ(holder->getChildrenCount(), 1u);
    tick(15);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, RemovalCleansUpItsActions) {
    ParticleSystemQuad* p = addParticle("test_particle.plist");
    // An endless action, so that its disappearance can only come from the removal of the node.
    p->runAction(eng::RepeatForever::create(eng::MoveBy::create(1.0f, eng::Vec2(10, 0))));
    tick(44);
    EXPECT_EQ(p->getNumberOfRunningActions(), 1u);
    tick(1);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

TEST_F(ParticleTest, UnreferencedSystemIsFreedAfterRemoving) {
    const std::size_t before = eng::Ref::liveCount();
    // Created directly, not through addParticle(), whose extra reference would keep the node
    // alive. After the ticks p may point to freed memory and must not be used.
    ParticleSystemQuad* p = ParticleSystemQuad::create("test_particle.plist");
    scene_->addChild(p);
    tick(45);
    EXPECT_EQ(eng::Ref::liveCount(), before);
}

}  // namespace
