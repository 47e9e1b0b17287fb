#pragma once
// The real game booted through the driver, as game-host boots it (the
// game's binding: app-init hook, state line, the three Java-side events,
// teardown), for the stress and fault tests and the scene benchmarks. No
// GoogleTest here: the benchmarks include it too.
//
// Also: what a player can see of the running scene (nodes that may react to
// a touch, the hint hands and where they point), and a runner of the tour
// script up to a point of simulated time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Director.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "host/GameBinding.h"
#include "host/driver/Driver.h"
#include "host/driver/Query.h"
#include "host/driver/Script.h"
#include "host/driver/ScriptedJava.h"

namespace stress {

using eng::Vec2;
using eng::host::Driver;
using eng::host::DriverOptions;
using eng::host::NodeInfo;

inline constexpr float kDt = 1.0f / 60;
inline constexpr float kDesignWidth = 768;
inline constexpr float kDesignHeight = 1024;

// The scenes of the menus, levels 1 and 2 and the finale.
inline const std::set<std::string>& knownScenes() {
    static const std::set<std::string> names = {
        "LoadingScreenStart", "HelloWorld", "LevelScreen", "LoadingScreen", "Ad_Popup",
        "R1V1",               "R1V2",       "R1V3",        "R2View2",       "R2View3", "Eat_View",
    };
    return names;
}
inline bool isStepScene(const std::string& name) {
    return name == "R1V1" || name == "R1V2" || name == "R1V3" || name == "R2View2" || name == "R2View3";
}

// Every static method the game calls on its Java side.
inline const std::vector<std::string>& javaMethods() {
    static const std::vector<std::string> names = {
        "isIconLoaded", "isLoadinterstitialAd", "bannerHeight", "bannerAdTop",  "hideBanner",
        "showRectangleBanner", "rectangleBannerHide", "interstitialAd", "RewardVideoAD", "moreApps",
        "showIconAd", "Review_Popup", "AppOpenMethod",
    };
    return names;
}
// The methods that answer text.
inline bool isTextMethod(const std::string& m) {
    return m == "isIconLoaded" || m == "isLoadinterstitialAd" || m == "bannerHeight";
}

// A settings file path of this process's own under the temporary directory.
inline std::string tempPath(const std::string& stem) {
    std::string file = "stress-" + stem + "-" + std::to_string(::getpid());
    for (char& c : file)
        if (c == '/' || c == ' ') c = '_';
    return (std::filesystem::temp_directory_path() / file).string();
}

// The game in the driver: a fresh engine and game state at construction,
// torn down (and the engine reset) at destruction.
class GameSession {
public:
    // `settingsFile`: unset keeps the engine's, "" keeps settings in memory.
    explicit GameSession(std::optional<std::string> settingsFile = std::string(),
                         std::optional<std::uint32_t> seed = 1u) {
        DriverOptions o;
        o.dt = kDt;
        o.seed = seed;
        o.settingsFile = std::move(settingsFile);
        o.snapshotDirectory = tempPath("snapshots");
        driver.setOptions(o);
        const eng::host::GameBinding game = eng::host::gameBinding();
        driver.setStateHook(game.stateLine);
        for (const auto& [name, hook] : game.javaEvents) driver.setJavaEventHook(name, hook);
        driver.setResetHook(game.teardown);
        driver.setAppInitHook(game.appInit);
        driver.reset();
    }
    ~GameSession() {
        driver.reset();
        eng::host::ScriptedJava::instance().reset();
        eng::UserDefault::resetForTests("");
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool launch() {
        if (!driver.launch()) return false;
        driver.tick();
        return true;
    }
    // Ticks until `name` runs with no fade in progress; false after `limit` s.
    bool runUntilScene(const std::string& name, double limit = 60) {
        const int frames = Driver::framesFor(limit, kDt);
        for (int i = 0; i <= frames; ++i) {
            if (driver.sceneName() == name && !eng::Director::getInstance()->isInTransition()) return true;
            if (i < frames) driver.tick();
        }
        return false;
    }
    // Ticks until the clock reads `t` (every tick stamped before t has run).
    void until(double t) {
        while (driver.time() < t - 1e-9 && !eng::Director::getInstance()->hasEnded()) driver.tick();
    }
    // The title with the start bar filled fast, then the level select.
    bool toLevelSelect() {
        driver.java().setAnswer("isLoadinterstitialAd", "YES");
        if (!launch()) return false;
        if (!runUntilScene("HelloWorld", 20)) return false;
        driver.advance(6);  // the play button pops in after about 5 s
        driver.tap(365, 100);
        return runUntilScene("LevelScreen", 5);
    }

    Driver driver;
};

// ---- what a player sees -------------------------------------------------------
inline bool onScreen(const eng::Rect& r, float margin = 0) {
    return r.size.width > 0 && r.size.height > 0 && r.getMaxX() >= -margin && r.getMinX() <= kDesignWidth + margin &&
           r.getMaxY() >= -margin && r.getMinY() <= kDesignHeight + margin;
}
inline bool onScreen(Vec2 p) { return p.x >= 0 && p.x <= kDesignWidth && p.y >= 0 && p.y <= kDesignHeight; }

// Nodes a player could aim at: buttons, menu items and sprites that show
// (they and their ancestors visible) and lie at least partly on the screen,
// or within `margin` of it (the app's images are larger than the
// placeholders here: a node just off the screen reaches into it on a phone).
inline std::vector<NodeInfo> touchableNodes(const Driver& d, float margin = 0) {
    std::vector<NodeInfo> out;
    for (NodeInfo& n : eng::host::allNodes(d.runningScene())) {
        if (!n.effectiveVisible) continue;
        if (n.type != "Button" && n.type != "MenuItemImage" && n.type != "Sprite" && n.type != "ProgressTimer")
            continue;
        if (!onScreen(n.worldBox, margin)) continue;
        out.push_back(std::move(n));
    }
    return out;
}

// Hint hands on the screen (the toolkit's "Indication.png", tag 101; the
// finale's own hand shows the same image): the nodes and their points in
// world space. Walks the tree itself (it runs every frame while a hand is
// watched; a full query would cost far more than the frame).
struct Hand {
    eng::Node* node = nullptr;
    Vec2 world;
};
inline std::vector<Hand> hintHands(const Driver& d) {
    std::vector<Hand> out;
    eng::Node* root = d.runningScene();
    if (!root) return out;
    root->visitInDrawOrder([&](eng::Node* n) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n);
        if (!sprite || sprite->getImageFile() != "Indication.png") return;
        for (eng::Node* p = n; p; p = p->getParent())
            if (!p->isVisible()) return;
        eng::Node* parent = n->getParent();
        const Vec2 world = parent ? parent->convertToWorldSpace(n->getPosition()) : n->getPosition();
        if (onScreen(world)) out.push_back(Hand{n, world});
    });
    return out;
}

// Where a hand points, learnt by watching it: a drag hint moves from `from`
// to `to` and rests there; a tap hint stays at one point (`from` == `to`).
struct HintGesture {
    Vec2 from, to;
    bool drag = false;
};

// Watches the first hand on the screen for up to `frames` ticks (one drag
// cycle is 1.1 s) and works out its gesture; nothing when no hand shows or
// the scene changes meanwhile. The ticks are counted into `ticked`.
inline std::optional<HintGesture> watchHint(Driver& d, int frames, int& ticked) {
    const std::string scene = d.sceneName();
    std::vector<Vec2> seen;
    for (int i = 0; i < frames; ++i) {
        if (d.sceneName() != scene || eng::Director::getInstance()->hasEnded()) return std::nullopt;
        std::vector<Hand> hands = hintHands(d);
        if (!hands.empty()) seen.push_back(hands.front().world);
        // A hand that has not moved in half a second is a tap hint (a drag
        // hint rests 0.3 s at the end of its move).
        if (seen.size() >= 30) {
            bool still = true;
            for (const Vec2& p : seen) still = still && p.distance(seen.front()) < 2;
            if (still) break;
        }
        d.tick();
        ++ticked;
    }
    if (seen.empty()) return std::nullopt;
    // The two samples farthest apart are the ends of the move.
    std::size_t a = 0, b = 0;
    float best = 0;
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j)
            if (seen[i].distance(seen[j]) > best) best = seen[i].distance(seen[j]), a = i, b = j;
    HintGesture g;
    if (best < 4) {
        g.from = g.to = seen.back();
        return g;
    }
    // The hand rests at the end of the move: the end seen more often is `to`.
    auto near = [&](std::size_t k) {
        int n = 0;
        for (const Vec2& p : seen) n += p.distance(seen[k]) < 2;
        return n;
    };
    g.drag = true;
    g.from = seen[a];
    g.to = seen[b];
    if (near(a) > near(b)) std::swap(g.from, g.to);
    return g;
}

// ---- the tour script, run to a point --------------------------------------------------
inline std::string sourcePath(const std::string& rel) { return std::string(GAME_SOURCE_DIR) + "/" + rel; }

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the script's commands until the clock reads `t` (a wait is cut
// short there) or, when `snapshot` is given, until the snapshot command of
// that name (not run). Snapshot and dump commands are skipped. Returns false
// when the script cannot be read or a command fails.
inline bool runScriptUntil(Driver& d, const std::string& scriptPath, double t, const std::string& snapshot = "") {
    eng::host::ParsedScript parsed = eng::host::parseScript(readText(scriptPath));
    if (parsed.error || parsed.commands.empty()) return false;
    using Op = eng::host::ScriptCommand::Op;
    for (const auto& c : parsed.commands) {
        if (eng::Director::getInstance()->hasEnded()) return true;
        if (c.op == Op::Snapshot) {
            if (!snapshot.empty() && c.word == snapshot) return true;
            continue;
        }
        if (c.op == Op::Dump) continue;
        if (snapshot.empty() && d.time() >= t - 1e-9) return true;
        if (c.op == Op::Wait && snapshot.empty() && !c.numbers.empty() && d.time() + c.numbers[0] > t) {
            d.advance(t - d.time());
            return true;
        }
        if (eng::host::runScript(d, {c}).status != 0) return false;
    }
    return true;
}

}  // namespace stress
