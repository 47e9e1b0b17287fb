#pragma once
// Shared set-up of the menu scene tests: the game booted through the driver
// as the phone boots it, with the scripted Java side, a settings file of the
// test's own, and helpers to reach each menu scene, find its nodes and read
// the recorder.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"
#include "engine/Particle.h"
#include "engine/Scene.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "host/driver/Driver.h"
#include "host/driver/ScriptedJava.h"
#include "tests/support/GameTestSupport.h"

namespace menutest {

using eng::host::Event;
using eng::host::EventKind;
using eng::host::NodeInfo;

class MenuTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;
    // Timed events are checked to within two frames.
    static constexpr double kSlack = 2.0 * kDt + 1e-6;

    void SetUp() override {
        gametest::freshEngine();
        settingsPath = gametest::freshSettingsFile("menus");
        configure(eng::Size(768, 1024));
        gametest::installGameHooks(driver);
        driver.reset();
    }

    void TearDown() override { gametest::tearDownGame(driver, settingsPath); }

    void configure(eng::Size frame) {
        eng::host::DriverOptions options;
        options.frame = frame;
        options.settingsFile = settingsPath;
        options.dt = kDt;
        driver.setOptions(options);
    }

    eng::host::ScriptedJava& java() { return driver.java(); }

    // Boots the game and runs the first tick, in which the start scene
    // enters (its clock starts at 0).
    void launch() {
        ASSERT_TRUE(gametest::launchAndTick(driver));
    }

    // Ticks until the running scene (after any fade) is `name`; false after
    // `limit` seconds.
    bool runUntilScene(const std::string& name, double limit = 120) {
        const int frames = eng::host::Driver::framesFor(limit, kDt);
        for (int i = 0; i < frames; ++i) {
            if (driver.sceneName() == name && !eng::Director::getInstance()->isInTransition()) return true;
            driver.tick();
        }
        return driver.sceneName() == name && !eng::Director::getInstance()->isInTransition();
    }

    // Launches with an interstitial ready, so the start bar fills fast, and
    // returns the time the title replaced the start scene.
    double launchToTitle() {
        java().setAnswer("isLoadinterstitialAd", "YES");
        launch();
        EXPECT_TRUE(runUntilScene("HelloWorld", 20));
        const Event* replace = lastReplace("HelloWorld");
        return replace ? replace->time : driver.time();
    }

    // Replaces the running scene by `scene` (no fade) and returns the time
    // the replace took effect, which is when the scene's clock starts.
    double enter(eng::Scene* scene, float fade = -1) {
        eng::Director* director = eng::Director::getInstance();
        if (fade >= 0)
            director->replaceScene(eng::TransitionFade::create(fade, scene));
        else
            director->replaceScene(scene);
        driver.tick();
        const Event* e = driver.recorder().last(EventKind::SceneReplace);
        return e ? e->time : driver.time();
    }

    // Advances until the scene that started at `t0` (the time stamp of its
    // run or replace event) has lived `t` seconds: the tick stamped t0 + t
    // has run. Events of that tick are stamped t0 + t.
    void advanceTo(double t0, double t) {
        gametest::tickUntil(driver, t0 + t + kDt);
    }

    // ---- recorder
    const Event* lastReplace(const std::string& name) const {
        const Event* found = nullptr;
        for (const Event& e : driver.recorder().events())
            if (e.kind == EventKind::SceneReplace && e.name == name) found = &e;
        return found;
    }
    std::vector<Event> replaces() const { return driver.recorder().ofKind(EventKind::SceneReplace); }
    std::vector<Event> sounds(const std::string& file) const { return driver.recorder().soundsPlayed(file); }
    std::vector<Event> javaCalls(const std::string& method) const { return driver.recorder().javaCalls(method); }
    // The index in the recorder of the first event matching, or -1.
    template <class Pred>
    int indexOf(Pred pred) const {
        const auto& events = driver.recorder().events();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (pred(events[i])) return static_cast<int>(i);
        return -1;
    }

    // ---- nodes
    NodeInfo node(const std::string& image) const {
        auto found = driver.firstByImage(image);
        EXPECT_TRUE(found.has_value()) << "no node shows " << image;
        return found.value_or(NodeInfo{});
    }
    bool hasNode(const std::string& image) const { return driver.firstByImage(image).has_value(); }
    // Taps the middle of the first node showing `image`.
    bool tapOn(const std::string& image) { return driver.tap(node(image).worldCenter); }

    std::vector<eng::ParticleSystemQuad*> particles() const {
        std::vector<eng::ParticleSystemQuad*> out;
        if (eng::Node* scene = driver.runningScene())
            scene->visitInDrawOrder([&](eng::Node* n) {
                if (auto* p = dynamic_cast<eng::ParticleSystemQuad*>(n)) out.push_back(p);
            });
        return out;
    }

    static std::string track0(const NodeInfo& info) {
        for (const auto& [track, name] : info.tracks)
            if (track == 0) return name;
        return "";
    }

    static std::string javaLine(const Event& e) {
        std::string s = e.name + "(";
        for (std::size_t i = 0; i < e.args.size(); ++i) s += (i ? "," : "") + std::to_string(e.args[i]);
        return s + ")";
    }
    // The Java calls recorded, as "METHOD(ARGS)", in order.
    std::vector<std::string> javaLines() const {
        std::vector<std::string> out;
        for (const Event& e : driver.recorder().ofKind(EventKind::Java)) out.push_back(javaLine(e));
        return out;
    }

    std::string settingsPath;
    eng::host::Driver driver;
};

}  // namespace menutest
