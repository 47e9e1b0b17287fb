#pragma once
// Shared set-up of the finale tests: the game booted through the driver as
// the phone boots it (scripted Java side, a settings file of the test's
// own), then the finale reached through the screen router with the shared
// state a test sets, and helpers to find its nodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "finale/Eat_View.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "host/driver/Driver.h"
#include "host/driver/ScriptedJava.h"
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
        eng::Director::getInstance()->reset();
        resetGameState();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string file = "finale-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                           std::to_string(::getpid()) + ".txt";
        for (char& c : file)
            if (c == '/') c = '_';
        settingsPath = (std::filesystem::temp_directory_path() / file).string();
        std::filesystem::remove(settingsPath);
        eng::host::DriverOptions options;
        options.settingsFile = settingsPath;
        options.dt = kDt;
        driver.setOptions(options);
        driver.setAppInitHook([] { appInitHook(nullptr); });
        driver.setStateHook([] { return gameStateLine(); });
        driver.setResetHook([] {
            destroyAppDelegate();
            resetGameState();
        });
        driver.reset();
        ASSERT_TRUE(driver.launch());
        driver.tick();
    }

    void TearDown() override {
        driver.reset();
        eng::Director::getInstance()->reset();
        std::error_code ec;
        std::filesystem::remove(settingsPath, ec);
    }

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
        const double target = t0 + t + kDt / 2;
        while (driver.time() + 1e-9 < target) driver.tick();
    }

    // The finale layer of the running scene (also during its fade in).
    Eat_View* view() const {
        eng::Node* scene = driver.runningScene();
        if (!scene) return nullptr;
        if (auto* fade = dynamic_cast<eng::TransitionFade*>(scene)) scene = fade->getInScene();
        if (!scene) return nullptr;
        for (eng::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<Eat_View*>(child)) return layer;
        return nullptr;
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
