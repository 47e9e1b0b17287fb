#pragma once
// Shared set-up of the frame tests: a fresh engine and game state, the
// scripted Java side installed, and a recorder of every engine report as one
// line of text, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Observer.h"
#include "engine/Queue.h"
#include "engine/Scene.h"
#include "frame/GameState.h"
#include "host/driver/ScriptedJava.h"

namespace frametest {

inline std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

class Recorder : public eng::EngineObserver {
public:
    std::vector<std::string> events;

    void sceneRun(const std::string& name) override { events.push_back("scene " + name + " fade=0"); }
    void sceneReplace(const std::string& name, float fade) override {
        events.push_back("scene " + name + " fade=" + num(fade));
    }
    void scenePush(const std::string& name) override { events.push_back("push " + name); }
    void scenePop() override { events.push_back("pop"); }
    void soundPlay(const std::string& file, bool loop, float volume, int /*id*/) override {
        events.push_back("sound play " + file + " loop=" + (loop ? "1" : "0") + " volume=" + num(volume));
    }
    void soundStop(int id) override { events.push_back("sound stop id=" + std::to_string(id)); }
    void soundStopAll() override { events.push_back("sound stopall"); }
    void soundPauseAll() override { events.push_back("sound pauseall"); }
    void soundResumeAll() override { events.push_back("sound resumeall"); }
    void javaCall(const std::string& /*cls*/, const std::string& method, const std::vector<long long>& args,
                  bool /*returnsText*/, const std::string& /*answer*/, bool skipped) override {
        std::string line = "java " + method + "(";
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + std::to_string(args[i]);
        line += ")";
        if (skipped) line += " skipped";
        events.push_back(line);
    }
    void log(int priority, const std::string& tag, const std::string& text) override {
        events.push_back("log " + std::to_string(priority) + " " + tag + " " + text);
    }
    void urlOpened(const std::string& url) override { events.push_back("url " + url); }
    void ended() override { events.push_back("end"); }

    // The events that start with `prefix`, in order.
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    bool has(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
    void clear() { events.clear(); }
};

class FrameTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::AudioEngine::reset();
        eng::EventDispatcher::instance().setEnabled(true);
        resetGameState();
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1.0f;
        java().reset();
        java().install();
        eng::setObserver(&rec);
    }

    void TearDown() override {
        // Whatever the test did, the game used the Java side correctly: no
        // call with an exception pending, no leaked local reference.
        EXPECT_TRUE(java().faults().empty()) << (java().faults().empty() ? "" : java().faults().front());
        EXPECT_EQ(java().liveLocalRefs(), 0u);
        EXPECT_EQ(java().liveStringChars(), 0u);
        eng::Director::getInstance()->reset();
        eng::AudioEngine::reset();
        eng::setObserver(nullptr);
        java().reset();
        java().uninstall();
        resetGameState();
    }

    static eng::host::ScriptedJava& java() { return eng::host::ScriptedJava::instance(); }

    static void tick(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) eng::Director::getInstance()->mainLoop(dt);
    }
    // Advances simulated time by `seconds` in ticks of `dt`.
    static void advance(double seconds, float dt = kDt) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        tick(frames, dt);
    }

    // Runs a plain scene holding one plain layer, and returns the layer.
    static eng::Layer* runBaseLayer() {
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* layer = eng::Layer::create();
        scene->addChild(layer);
        eng::Director::getInstance()->runWithScene(scene);
        tick();
        return layer;
    }

    // A tap (began and ended) at a point of `node`'s parent space.
    static void tapOn(const eng::Node* node) {
        const eng::Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
        tapAt(world);
    }
    static void tapAt(eng::Vec2 world, int id = 1) {
        eng::EventDispatcher::instance().dispatchTouchBegan(id, world);
        eng::EventDispatcher::instance().dispatchTouchEnded(id, world);
    }
    static void backKey() { eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_BACK); }

    Recorder rec;
};

}  // namespace frametest
