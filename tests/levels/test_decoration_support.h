#pragma once
// Shared set-up of the decoration-step tests: the game booted through the
// driver as the phone boots it (scripted Java side, a settings file of the
// test's own, a fixed random seed), the decoration step entered through the
// screen router as the step before it enters it, and helpers that tap nodes
// where a player sees them and read the recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Particle.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "host/driver/Driver.h"
#include "host/driver/ScriptedJava.h"
#include "levels/common/DecorationStep.h"
#include "tests/support/GameTestSupport.h"
#include "toolkit/GeneratorClass.h"

namespace decotest {

using eng::host::Event;
using eng::host::EventKind;
using eng::host::NodeInfo;

inline constexpr float kDt = 1.0f / 60;
// Timed events are checked to within two frames.
inline constexpr double kSlack = 2.0 * kDt + 1e-6;

// The images of a node's children in draw order ("" for an empty slot).
inline std::vector<std::string> childImages(const eng::Node* node) {
    std::vector<std::string> out;
    if (!node) return out;
    for (eng::Node* child : node->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        out.push_back(sprite ? sprite->getImageFile() : std::string());
    }
    return out;
}

class DecorationTest : public ::testing::Test {
protected:
    void SetUp() override {
        gametest::freshEngine();
        settingsPath = gametest::freshSettingsFile("deco");
        eng::host::DriverOptions options;
        options.settingsFile = settingsPath;
        options.dt = kDt;
        options.seed = 7;
        driver.setOptions(options);
        gametest::installGameHooks(driver);
        gametest::installRewardHooks(driver);
        driver.reset();
        ASSERT_TRUE(gametest::launchAndTick(driver));
    }

    void TearDown() override { gametest::tearDownGame(driver, settingsPath); }

    eng::host::ScriptedJava& java() { return driver.java(); }

    // The Java side reports a loaded rewarded video (LockManage is set when
    // the posted work runs, at the next tick).
    void videoLoaded() {
        ASSERT_TRUE(driver.javaEvent("loaded"));
        driver.tick();
        ASSERT_TRUE(LockManage);
    }
    void rewardEarned() {
        ASSERT_TRUE(driver.javaEvent("earned"));
        driver.tick();
    }

    // Ticks until the running scene (after any fade) is `name`; false after
    // `limit` seconds.
    bool runUntilScene(const std::string& name, double limit = 10) {
        const int frames = eng::host::Driver::framesFor(limit, kDt);
        for (int i = 0; i <= frames; ++i) {
            if (driver.sceneName() == name && !eng::Director::getInstance()->isInTransition()) return true;
            driver.tick();
        }
        return false;
    }

    // Sets the route code and calls the screen router, as the step before
    // does, and returns the time the scene took over (its clock's 0).
    double enterRoute(int route, const std::string& name) {
        recordStart = driver.recorder().events().size();
        LEVEL_NO = route;
        Gen.replaceScreen();
        driver.tick();
        // The step routes fade in 0 s: the transition ends at its first update.
        EXPECT_TRUE(runUntilScene(name, 1));
        const Event* replace = nullptr;
        for (const Event& e : driver.recorder().events())
            if (e.kind == EventKind::SceneReplace && e.name == name) replace = &e;
        t0 = replace ? replace->time : driver.time();
        return t0;
    }

    // Advances until the scene has lived `t` seconds: the tick stamped
    // t0 + t has run.
    void advanceTo(double t) {
        gametest::tickUntil(driver, t0 + t + kDt);
    }
    double sceneTime() const { return driver.time() - t0; }

    // The running scene's layer, as class L.
    template <class L>
    L* layer() const {
        return gametest::layerOf<L>(driver.runningScene());
    }

    // ---- taps where a player sees a node
    static eng::Vec2 centreOf(const eng::Node* node) {
        return eng::host::describe(const_cast<eng::Node*>(node)).worldCenter;
    }
    bool tapNode(const eng::Node* node) {
        EXPECT_NE(node, nullptr);
        if (!node) return false;
        return driver.tap(centreOf(node));
    }


    // ---- the decoration step's controls, as a player reaches them
    step::DecorationStep* deco() const { return layer<step::DecorationStep>(); }

    // Taps the category control of `slot` (a tab, or a button of the list;
    // the list is dragged first when the button lies outside its view).
    bool tapCategory(int slot) {
        step::DecorationStep* d = deco();
        EXPECT_NE(d, nullptr);
        if (!d) return false;
        if (d->tabs().count() > 0) return tapNode(d->tabs().tab(slot));
        eng::ui::ScrollView* list = d->categoryList().list();
        eng::ui::Button* button = d->categoryList().button(slot);
        EXPECT_TRUE(list && button);
        if (!list || !button) return false;
        const eng::Rect view = list->viewRectInWorld();
        eng::Vec2 at = centreOf(button);
        if (!view.containsPoint(at)) {
            // Drag the list towards the button's side, then let it settle.
            const float y = view.getMidY();
            const bool right = at.x > view.getMaxX();
            driver.drag(eng::Vec2(right ? 600.0f : 100.0f, y), eng::Vec2(right ? 100.0f : 600.0f, y), 0.3);
            driver.advance(0.5);
            at = centreOf(button);
        }
        return driver.tap(at);
    }
    // Taps item `item` of the panel of `slot`.
    bool tapItem(int slot, int item) {
        step::DecorationStep* d = deco();
        EXPECT_NE(d, nullptr);
        if (!d) return false;
        return tapNode(d->panels().button(slot, item));
    }
    // The lock badge of an item (null for items without one).
    eng::Sprite* badge(int slot, int item) const {
        step::DecorationStep* d = deco();
        if (!d) return nullptr;
        return d->locks().badge(d->panels().lockIndex(slot, item));
    }
    bool badgeShows(int slot, int item) const {
        eng::Sprite* b = badge(slot, item);
        return b && b->isVisible();
    }
    // Opens the panel of `slot` after the entrance (busy until 1.5 s) and
    // waits out its busy time.
    void openPanel(int slot) {
        advanceTo(std::max(sceneTime(), 2.3));
        tapCategory(slot);
        driver.advance(1.05);
    }
    // The video offer's Yes and No, where the player sees them.
    bool tapYes() { return tapNode(deco()->videoOffer().yesButton()); }
    bool tapNo() { return tapNode(deco()->videoOffer().noButton()); }

    // ---- recorder
    std::vector<Event> events() const {
        const auto& all = driver.recorder().events();
        return std::vector<Event>(all.begin() + static_cast<std::ptrdiff_t>(std::min(recordStart, all.size())),
                                  all.end());
    }
    std::vector<Event> since(double t) const {
        std::vector<Event> out;
        for (const Event& e : driver.recorder().events())
            if (e.time + 1e-9 >= t) out.push_back(e);
        return out;
    }
    // The sound files played at or after time t, in order.
    std::vector<std::string> soundsSince(double t) const {
        std::vector<std::string> out;
        for (const Event& e : since(t))
            if (e.kind == EventKind::SoundPlay) out.push_back(e.name);
        return out;
    }
    std::vector<Event> soundEventsSince(double t, const std::string& file) const {
        std::vector<Event> out;
        for (const Event& e : since(t))
            if (e.kind == EventKind::SoundPlay && e.name == file) out.push_back(e);
        return out;
    }
    // The Java methods called at or after time t, in order.
    std::vector<std::string> javaSince(double t) const {
        std::vector<std::string> out;
        for (const Event& e : since(t))
            if (e.kind == EventKind::Java) out.push_back(e.name);
        return out;
    }
    std::vector<Event> storesSince(double t) const {
        std::vector<Event> out;
        for (const Event& e : since(t))
            if (e.kind == EventKind::StoreInt) out.push_back(e);
        return out;
    }
    int replacesTo(const std::string& name) const {
        int n = 0;
        for (const Event& e : driver.recorder().events())
            if (e.kind == EventKind::SceneReplace && e.name == name) ++n;
        return n;
    }

    // Particle systems of a file in the running scene.
    std::vector<eng::ParticleSystemQuad*> particles(const std::string& file) const {
        std::vector<eng::ParticleSystemQuad*> out;
        if (eng::Node* scene = driver.runningScene())
            scene->visitInDrawOrder([&](eng::Node* n) {
                if (auto* p = dynamic_cast<eng::ParticleSystemQuad*>(n))
                    if (p->getFile() == file) out.push_back(p);
            });
        return out;
    }

    // ---- the praise draw, predicted from the engine's random source: the
    // state before a choice, replayed after it with the same draws the rule
    // makes (two in 1..5, then the clip in 1..17 when the item matches).
    struct Praise {
        bool clip = false;
        int number = 0;
    };
    static Praise predictPraise(const std::mt19937& before, int item) {
        const std::mt19937 after = eng::randomEngine();
        eng::randomEngine() = before;
        Praise p;
        const int first = eng::randomInt(1, 5);
        const int second = eng::randomInt(1, 5);
        if (item == first || item == second) {
            p.clip = true;
            p.number = eng::randomInt(1, 17);
        }
        eng::randomEngine() = after;
        return p;
    }

    static void storeInt(const std::string& key, int value) {
        eng::UserDefault::getInstance()->setIntegerForKey(key, value);
    }

    std::string settingsPath;
    eng::host::Driver driver;
    double t0 = 0;
    std::size_t recordStart = 0;
};

}  // namespace decotest
