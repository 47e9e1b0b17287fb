#pragma once
// How game-host and the scenario tests reach the game: its boot, its state
// line for the trace, its three rewarded-video entry points, and how a run
// is torn down so the next one in the same process starts fresh.
#include "engine/Jni.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "host/driver/Host.h"
#include "host/driver/ScriptedJava.h"

namespace eng::host {

inline GameBinding gameBinding() {
    GameBinding g;
    // As on the phone: the library's JNI load hook hands the VM over and
    // calls the app-init hook; without a Java side the hook runs alone.
    g.appInit = [] {
        ScriptedJava& java = ScriptedJava::instance();
        if (java.installed()) JNI_OnLoad(java.vm(), nullptr);
        else appInitHook(nullptr);
    };
    g.stateLine = [] { return gameStateLine(); };
    g.javaEvents = {
        {"loaded", [] { javaRewardAdLoaded(); }},
        {"failed", [] { javaRewardAdFailedToLoad(); }},
        {"earned", [] { javaUserEarnedReward(); }},
    };
    g.teardown = [] {
        destroyAppDelegate();
        resetGameState();
    };
    return g;
}

}  // namespace eng::host
