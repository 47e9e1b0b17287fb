#pragma once
// What the fixtures that boot the real game through the driver share: a
// file name of the running test's own (so that tests running side by side
// never share settings or assets), the game's hooks into the driver, the
// tear-down that leaves the engine fresh, and the lookups and ticking every
// such fixture does the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "host/driver/Driver.h"

namespace gametest {

// "<prefix>-<suite>-<test>-<pid>" for the running test, with any '/' of a
// parameterised test's name made '_' so that it stays one file name.
inline std::string perTestName(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix;
    if (info) name += "-" + std::string(info->test_suite_name()) + "-" + info->name();
    name += "-" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// A settings file of the running test's own in the temporary directory,
// removed so that the test starts without saved settings.
inline std::string freshSettingsFile(const std::string& prefix) {
    const std::string path = (std::filesystem::temp_directory_path() / (perTestName(prefix) + ".txt")).string();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return path;
}

// The game's hooks into the driver, as the phone's start-up wires them:
// boot, the state line, and the teardown a driver reset runs.
inline void installGameHooks(eng::host::Driver& driver) {
    driver.setAppInitHook([] { appInitHook(nullptr); });
    driver.setStateHook([] { return gameStateLine(); });
    driver.setResetHook([] {
        destroyAppDelegate();
        resetGameState();
    });
}

// The Java side's rewarded-video reports, by the names the tests send.
inline void installRewardHooks(eng::host::Driver& driver) {
    driver.setJavaEventHook("loaded", [] { javaRewardAdLoaded(); });
    driver.setJavaEventHook("failed", [] { javaRewardAdFailedToLoad(); });
    driver.setJavaEventHook("earned", [] { javaUserEarnedReward(); });
}

// Boots the game and runs the first tick, in which the start scene enters
// (its clock starts at 0); false, with no tick, when the boot fails.
inline bool launchAndTick(eng::host::Driver& driver) {
    if (!driver.launch()) return false;
    driver.tick();
    return true;
}

// A fresh engine and game state, before a fixture configures the driver.
inline void freshEngine() {
    eng::Director::getInstance()->reset();
    resetGameState();
}

// Ends the game, leaves the engine fresh and removes the test's settings.
inline void tearDownGame(eng::host::Driver& driver, const std::string& settingsPath) {
    driver.reset();
    eng::Director::getInstance()->reset();
    std::error_code ec;
    std::filesystem::remove(settingsPath, ec);
}

// Ticks until the driver's clock has reached `target` (to within 1e-9).
inline void tickUntil(eng::host::Driver& driver, double target) {
    while (driver.time() + 1e-9 < target) driver.tick();
}

// The first child of `scene` that is an L, or null.
template <class L>
L* layerOf(const eng::Node* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (L* l = dynamic_cast<L*>(child)) return l;
    return nullptr;
}

}  // namespace gametest
