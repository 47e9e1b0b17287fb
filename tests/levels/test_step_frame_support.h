#pragma once
// Shared set-up of the step-scene tests: the game booted through the driver
// as on a phone (scripted Java side, settings in memory, a fixed seed), a
// step scene entered through the screen router as the level select enters
// it, and small helpers to find what a player sees and to touch it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "frame/GameState.h"
#include "host/GameBinding.h"
#include "host/driver/Driver.h"
#include "host/driver/Query.h"
#include "host/driver/ScriptedJava.h"
#include "host/driver/Trace.h"
#include "tests/support/GameTestSupport.h"
#include "toolkit/GeneratorClass.h"

namespace steptest {

using eng::host::Event;
using eng::host::EventKind;
using eng::host::NodeInfo;

// A sound expected at a time after a tap or a drop.
struct TimedSound {
    double at;         // seconds after the tap or the drop
    const char* file;  // "praise" for a random "vac_snd_N.mp3"
};

inline eng::host::DriverOptions driverOptions() {
    eng::host::DriverOptions o;
    o.settingsFile = "";  // in memory only
    o.seed = 7;
    return o;
}

class StepSceneTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        eng::UserDefault::resetForTests("");
        const eng::host::GameBinding game = eng::host::gameBinding();
        driver.setAppInitHook(game.appInit);
        driver.setStateHook(game.stateLine);
        for (const auto& [event, hook] : game.javaEvents) driver.setJavaEventHook(event, hook);
        driver.setResetHook(game.teardown);
        driver.reset();
        ASSERT_TRUE(gametest::launchAndTick(driver));
    }

    void TearDown() override {
        EXPECT_TRUE(java().faults().empty()) << (java().faults().empty() ? "" : java().faults().front());
        driver.reset();
        java().reset();
        java().uninstall();
        eng::UserDefault::resetForTests("");
    }

public:
    // The helpers below are open to the players of the scenes (the
    // per-scene helpers that play a step through any step-scene fixture).
    static eng::host::ScriptedJava& java() { return eng::host::ScriptedJava::instance(); }

    // Enters the scene of a route code as the level select does (LEVEL_NO,
    // then the router), after clearing what the start scene recorded; the
    // router's fade of 0 s ends at the next tick.
    void enterRoute(int route) {
        driver.recorder().clear();
        LEVEL_NO = route;
        Gen.replaceScreen();
        driver.tick();
        driver.tick();
    }

    // The running scene's layer of class L, or null.
    template <class L>
    L* layer() const {
        return gametest::layerOf<L>(driver.runningScene());
    }

    // ---- what is on screen
    std::vector<NodeInfo> all(const std::string& image) const { return driver.findByImage(image); }
    NodeInfo one(const std::string& image, std::size_t index = 0) const {
        auto v = driver.findByImage(image);
        if (index >= v.size()) {
            ADD_FAILURE() << "no node " << index << " with image " << image;
            return NodeInfo{};
        }
        return v[index];
    }
    static NodeInfo describe(eng::Node* node) { return eng::host::describe(node); }
    // The world centre of a node's box, where a player touches it.
    static eng::Vec2 centre(eng::Node* node) { return eng::host::describe(node).worldCenter; }
    // The hint hands now on screen.
    std::vector<NodeInfo> hands() const { return driver.findByTag(GeneratorClass::kHintHandTag); }
    // A hint hand has come out of its parking place.
    bool hintShown() const {
        for (const NodeInfo& h : hands())
            if (h.position.x < 10000 && h.position.y < 5000) return true;
        return false;
    }
    // Ticks until a hint shows (at most `limit` seconds); the time waited.
    double waitForHint(double limit = 12) {
        const double start = driver.time();
        while (!hintShown() && driver.time() - start < limit) driver.tick();
        EXPECT_TRUE(hintShown()) << "no hint within " << limit << " s";
        return driver.time() - start;
    }

    // ---- time
    // Advances to `t` seconds after `start` (driver time).
    void until(double start, double t) {
        const double left = start + t - driver.time();
        if (left > 1e-9) driver.advance(left);
    }

    // ---- what happened (since the last clear)
    std::vector<std::string> soundsFrom(std::size_t from = 0) const {
        std::vector<std::string> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundPlay) out.push_back(ev[i].name);
        return out;
    }
    std::size_t mark() const { return driver.recorder().events().size(); }
    // Sound plays of `file` since `from`.
    std::vector<Event> plays(const std::string& file, std::size_t from = 0) const {
        std::vector<Event> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::SoundPlay && ev[i].name == file) out.push_back(ev[i]);
        return out;
    }
    // Java methods called since `from`, in order.
    std::vector<std::string> javaFrom(std::size_t from = 0) const {
        std::vector<std::string> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::Java) out.push_back(ev[i].name);
        return out;
    }
    std::vector<std::string> pushes(std::size_t from = 0) const {
        std::vector<std::string> out;
        const auto& ev = driver.recorder().events();
        for (std::size_t i = from; i < ev.size(); ++i)
            if (ev[i].kind == EventKind::ScenePush) out.push_back(ev[i].name);
        return out;
    }
    // Checks that the hint requested `requested` s after `t0` shows 0.5 s
    // later, and not before: a tap hint at `from`, or a drag hint that
    // starts at `from` (it may have set off within the frame) and runs to
    // `to` in 0.8 s (points in the layer's space). Leaves the time at the
    // hint's end.
    void expectHint(double t0, double requested, bool tap, eng::Vec2 from, eng::Vec2 to = eng::Vec2()) {
        constexpr double kTol = 2 * kFrame + 1e-6;
        until(t0, requested + 0.5 - kTol);
        EXPECT_FALSE(hintShown()) << "a hand before +" << requested + 0.5;
        while (!hintShown() && driver.time() < t0 + requested + 1.0) driver.tick();
        ASSERT_TRUE(hintShown());
        EXPECT_NEAR(driver.time() - t0, requested + 0.5, kTol);
        const NodeInfo hand = hands()[0];
        if (tap) {
            EXPECT_TRUE(near(hand.position, from, 0.05f)) << hand.position.x << "," << hand.position.y;
            return;
        }
        const float perFrame = from.distance(to) / 0.8f / 60.0f;
        EXPECT_LE(hand.position.distance(from), perFrame + 0.05f) << hand.position.x << "," << hand.position.y;
        driver.advance(0.8);
        EXPECT_TRUE(near(hands()[0].position, to, 0.05f));
    }

    // Every sound played since `from` up to `t0 + upTo` is one of `want`,
    // each at its time after t0 (within `tolerance`, two frames by default)
    // and at volume 1, and every one of `want` is played.
    void expectSounds(std::size_t from, double t0, double upTo, const std::vector<TimedSound>& want,
                      double tolerance = 2 * kFrame + 1e-6) const {
        std::vector<Event> played;
        const auto& events = driver.recorder().events();
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].kind == EventKind::SoundPlay && events[i].time <= t0 + upTo + tolerance)
                played.push_back(events[i]);
        std::vector<bool> used(played.size(), false);
        for (const TimedSound& w : want) {
            bool found = false;
            for (std::size_t i = 0; i < played.size() && !found; ++i) {
                if (used[i] || std::abs(played[i].time - (t0 + w.at)) > tolerance) continue;
                const bool praise = std::string(w.file) == "praise";
                const bool match = praise ? played[i].name.rfind("vac_snd_", 0) == 0 : played[i].name == w.file;
                if (match && played[i].volume == 1.0f) used[i] = found = true;
            }
            EXPECT_TRUE(found) << w.file << " at +" << w.at;
        }
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_TRUE(used[i]) << "unexpected " << played[i].name << " at +" << played[i].time - t0;
    }

    // The invisible hit areas ("CloseNormal.png"), told apart by their
    // place in the layer (design units).
    NodeInfo hitArea(float x, float y) const {
        for (const NodeInfo& n : all("CloseNormal.png"))
            if (near(n.position, eng::Vec2(x * SCALE_RATIO_X, y * SCALE_RATIO_Y))) return n;
        ADD_FAILURE() << "no hit area at " << x << "," << y;
        return NodeInfo{};
    }

    static bool near(eng::Vec2 a, eng::Vec2 b, float eps = 0.01f) {
        return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps;
    }

    eng::host::Driver driver{driverOptions()};
};

}  // namespace steptest
