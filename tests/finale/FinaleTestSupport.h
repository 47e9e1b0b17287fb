#pragma once
// Shared set-up of the finale tests: the game booted through the driver as
// the phone boots it (scripted Java side, a settings file of the test's
// own), then the finale reached through the screen router with the shared
// state a test sets, and helpers to find its nodes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "finale/Eat_View.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "host/driver/Driver.h"
#include "host/driver/ScriptedJava.h"
#include "tests/support/GameTestSupport.h"
#include "toolkit/GeneratorClass.h"

namespace finaletest {

using eng::host::Event;
using eng::host::EventKind;
using eng::host::NodeInfo;

inline constexpr float kDt = 1.0f / 60;
inline constexpr float kEps = 1e-3f;

class FinaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::freshEngine();
        settingsPath = gametest::freshSettingsFile("finale");
        eng::host::DriverOptions options;
        options.settingsFile = settingsPath;
        options.dt = kDt;
        driver.setOptions(options);
        gametest::installGameHooks(driver);
        driver.reset();
        ASSERT_TRUE(gametest::launchAndTick(driver));
    }

    void TearDown() override { gametest::tearDownGame(driver, settingsPath); }

    eng::host::ScriptedJava& java() { return driver.java(); }

    // Routes to the finale (route code 16) as a decoration step's Next does,
    // with the shared state the test has set, and ticks until the router's
    // replacement has taken effect. Returns the time stamp of that
    // replacement: the finale's clock starts then.
    double routeToFinale() {
        LEVEL_NO = 16;
        Gen.replaceScreen();
        driver.tick();
        const Event* e = driver.recorder().last(EventKind::SceneReplace);
        EXPECT_TRUE(e && e->name == "Eat_View");
        t0 = e ? e->time : driver.time();
        return t0;
    }
    // Routes to the finale and lets its 0.5 s fade end.
    double openFinale() {
        const double start = routeToFinale();
        advanceTo(0.5);
        return start;
    }

    // Advances until the finale has lived `t` seconds.
    void advanceTo(double t) {
        gametest::tickUntil(driver, t0 + t + kDt / 2);
    }

    // The finale layer of the running scene (also during its fade in).
    Eat_View* view() const {
        eng::Node* scene = driver.runningScene();
        if (!scene) return nullptr;
        if (auto* fade = dynamic_cast<eng::TransitionFade*>(scene)) scene = fade->getInScene();
        return gametest::layerOf<Eat_View>(scene);
    }

    // ---- node queries (in the finale scene)
    std::vector<NodeInfo> nodes(const std::string& image) const {
        Eat_View* v = view();
        return v ? eng::host::findByImage(v->getParent(), image) : std::vector<NodeInfo>{};
    }
    std::optional<NodeInfo> first(const std::string& image) const {
        auto all = nodes(image);
        if (all.empty()) return std::nullopt;
        return all.front();
    }
    NodeInfo node(const std::string& image) const {
        auto found = first(image);
        EXPECT_TRUE(found.has_value()) << "no node shows " << image;
        return found.value_or(NodeInfo{});
    }
    bool has(const std::string& image) const { return first(image).has_value(); }
    static NodeInfo info(eng::Node* n) { return eng::host::describe(n); }

    // Images of a node's children, in draw order (an empty sprite gives "").
    static std::vector<std::string> childImages(const eng::Node* n) {
        std::vector<std::string> out;
        if (!n) return out;
        for (eng::Node* c : n->getChildren()) {
            auto* s = dynamic_cast<eng::Sprite*>(c);
            out.push_back(s ? s->getImageFile() : std::string("<") + c->typeName() + ">");
        }
        return out;
    }
    static std::string imageOf(const eng::Node* n) {
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s ? s->getImageFile() : std::string();
    }

    std::string settingsPath;
    eng::host::Driver driver;
    double t0 = 0;
};

}  // namespace finaletest
