#pragma once
// Shared fixture of the engine-core tests: a fresh engine per test and a
// recorder of what the engine reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Observer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace coretest {

struct Recorder : eng::EngineObserver {
    std::vector<std::string> events;
    void sceneRun(const std::string& n) override { events.push_back("run " + n); }
    void sceneReplace(const std::string& n, float fade) override {
        events.push_back("replace " + n + " " + std::to_string(fade).substr(0, 4));
    }
    void scenePush(const std::string& n) override { events.push_back("push " + n); }
    void scenePop() override { events.push_back("pop"); }
    void sceneChanged() override { events.push_back("changed"); }
    void urlOpened(const std::string& u) override { events.push_back("url " + u); }
    void log(int p, const std::string& tag, const std::string& text) override {
        events.push_back("log " + std::to_string(p) + " " + tag + " " + text);
    }
    void ended() override { events.push_back("ended"); }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::setObserver(&rec);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::setObserver(nullptr);
    }
    static void tick(int n = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(dt);
    }
    // Runs `scene` as the first scene and lets the change take effect.
    static void runNow(eng::Scene* scene) {
        eng::Director::getInstance()->runWithScene(scene);
        tick();
    }
    Recorder rec;
};

// A layer subclass that counts its destructions, for ownership tests.
class CountedLayer : public eng::Layer {
public:
    static CountedLayer* create() { return eng::createAutoreleased<CountedLayer>(); }
    ~CountedLayer() override { ++destroyed; }
    static int destroyed;
};
inline int CountedLayer::destroyed = 0;

// A scene holding one CountedLayer; returns the scene.
inline eng::Scene* countedScene(CountedLayer** layerOut = nullptr) {
    eng::Scene* s = eng::Scene::create();
    CountedLayer* l = CountedLayer::create();
    s->addChild(l);
    if (layerOut) *layerOut = l;
    return s;
}

}  // namespace coretest
