// Randomised play: the real game, from launch, driven by a seeded random
// player for many simulated minutes per seed, through every scene it
// reaches. The player taps on and near nodes that show, drags from one node
// to another and elsewhere, rubs, follows the hint hand most of the time (as
// a child does), touches during fades and under the exit popup, presses the
// back key (sometimes twice in one tick), leaves for the background and
// comes back, and fires the Java side's events and changes its answers at
// any moment.
//
// It fails on any crash or sanitizer report (the sanitizer build aborts),
// on a misuse of the Java side (a call with an exception pending, a local
// reference or string never released), on a live-object count at the level
// select that does not come back to the count of the first visit (taken at
// the same point of the scene's life, with no input since its fade ended),
// and on objects left alive once a run is torn down. LeakSanitizer checks
// the rest at exit in the sanitizer build.
//
// STRESS_SEEDS=N (default 6) and STRESS_MINUTES=M (default 20 simulated
// minutes a seed) make longer local runs; STRESS_SEED=S runs that one seed.
// To follow a failing seed: STRESS_VERBOSE=1 prints every action, and
// STRESS_DUMP_AT=T the running scene's tree at the first action from T s on.
//
// The player also touches with two fingers at once, has touches cancelled,
// presses the menu key, lives through long frames (a phone's hitch), fires
// Java events before the app runs, and relaunches on other screen sizes
// after the title's back key has ended the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Ref.h"
#include "engine/Settings.h"
#include "frame/GameState.h"
#include "tests/stress/GameDrive.h"
#include "toolkit/GeneratorClass.h"

namespace {

using eng::host::Event;
using eng::host::EventKind;
using stress::GameSession;
using stress::NodeInfo;
using stress::Vec2;

double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    return (end && *end == '\0' && d > 0) ? d : fallback;
}

// Seconds of the level select's life at which its live-object count is
// compared (every fade into it has ended, its own nodes are all built).
constexpr double kLevelSelectSettle = 3.0;
// A scene outside levels 1 and 2 (a later level's first step) is left for
// the level select after this long, as the exit popup's Yes would.
constexpr double kForeignSceneStay = 2.0;
// How far off the screen a node may lie and still be aimed at (see
// stress::touchableNodes).
constexpr float kReach = 150;

struct RunReport {
    std::uint32_t seed = 0;
    std::set<std::string> reached;
    int lives = 0;            // launches (the title's back key ends the app)
    int levelSelectChecks = 0;  // visits whose live count was compared
    double simulated = 0;     // seconds
    int videosAsked = 0;      // rewarded videos asked for (an offer's Yes)
    int unlocksStored = 0;    // unlocks written to the stored settings
};

class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, double seconds)
        : rng_(seed), seed_(seed), seconds_(seconds), settings_(stress::tempPath("random-" + std::to_string(seed))) {
        std::filesystem::remove(settings_);
        std::filesystem::remove(settings_ + ".corrupt");
        report_.seed = seed;
    }
    ~RandomPlayer() {
        std::error_code ec;
        std::filesystem::remove(settings_, ec);
    }

    RunReport play() {
        GameSession session(settings_, seed_);
        s_ = &session;
        baseline_ = eng::Ref::liveCount();
        while (simulated_ < seconds_ && !::testing::Test::HasFatalFailure()) {
            startLife();
            if (::testing::Test::HasFatalFailure()) break;
            while (simulated_ < seconds_ && !eng::Director::getInstance()->hasEnded()) {
                act();
                follow();
                if (::testing::Test::HasFailure()) break;
            }
            endLife();
            if (::testing::Test::HasFailure()) break;
        }
        report_.simulated = simulated_;
        s_ = nullptr;
        return report_;
    }

private:
    using Driver = eng::host::Driver;
    struct HintMemory {
        int next = 0;                // the next start to try
        std::optional<Vec2> winner;  // the start that worked
    };
    struct LastHint {
        std::string key, scene;
        Vec2 start;
    };
    Driver& d() { return s_->driver; }

    // ---- randomness
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }
    Vec2 jitter(Vec2 p, double sigma) {
        std::normal_distribution<double> n(0, sigma);
        return Vec2(static_cast<float>(p.x + n(rng_)), static_cast<float>(p.y + n(rng_)));
    }
    Vec2 anywhere() {
        return Vec2(static_cast<float>(uniform(0, stress::kDesignWidth)),
                    static_cast<float>(uniform(0, stress::kDesignHeight)));
    }

    // ---- time and input, counted
    void tick(int frames = 1) {
        for (int i = 0; i < frames && !eng::Director::getInstance()->hasEnded(); ++i) {
            d().tick();
            simulated_ += d().dt();
            follow();
        }
    }
    void wait(double seconds) { tick(Driver::framesFor(seconds, stress::kDt)); }
    void input() { lastInput_ = d().time(); }
    void tap(Vec2 p) {
        if (verbose_) std::cout << "    tap " << p.x << "," << p.y << std::endl;
        input();
        d().tap(p);
    }
    void drag(Vec2 from, Vec2 to, double seconds) {
        if (verbose_)
            std::cout << "    drag " << from.x << "," << from.y << " -> " << to.x << "," << to.y << " " << seconds
                      << std::endl;
        input();
        d().down(from);
        const int n = Driver::framesFor(seconds, stress::kDt);
        for (int i = 1; i <= n && !eng::Director::getInstance()->hasEnded(); ++i) {
            tick();
            input();
            const float f = static_cast<float>(i) / static_cast<float>(n);
            d().move(Vec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
        }
        if (n == 0) d().move(to);
        d().up(to);
    }
    // A drag to `to`, then on around it in a widening spiral (a finger
    // looking for the spot) for `around` seconds.
    void sweep(Vec2 from, Vec2 to, double seconds, double around) {
        input();
        d().down(from);
        continueDrag(from, to, seconds);
        d().up(spiral(to, around));
    }
    // Back and forth between two points for `seconds`, one move a frame.
    void rub(Vec2 a, Vec2 b, double seconds) {
        input();
        d().down(a);
        const int n = Driver::framesFor(seconds, stress::kDt);
        const int stroke = 8 + pick(20);
        for (int i = 1; i <= n && !eng::Director::getInstance()->hasEnded(); ++i) {
            tick();
            input();
            const int k = i % (2 * stroke);
            const float f = static_cast<float>(k < stroke ? k : 2 * stroke - k) / static_cast<float>(stroke);
            d().move(jitter(Vec2(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f), 3));
        }
        d().up(b);
    }
    void back() {
        input();
        d().back();
    }

    // ---- a life: one launch of the app until it ends (or the run's time is up)
    void startLife() {
        ++report_.lives;
        lastEvent_ = 0;
        lastInput_ = -1;  // the clock starts again with the app
        levelSelectAt_.reset();
        foreignSince_.reset();
        // Sometimes the interstitial is ready (a fast start bar), sometimes
        // not; sometimes there is no Java side at all.
        if (chance(0.7)) d().java().setAnswer("isLoadinterstitialAd", "YES");
        if (chance(0.1)) d().javaNone();
        // The Java side may report before the app has even run.
        if (chance(0.2)) postJavaEvents();
        ASSERT_TRUE(s_->launch()) << "the launch failed";
        simulated_ += d().dt();
        follow();
    }

    void endLife() {
        const auto& java = eng::host::ScriptedJava::instance();
        EXPECT_TRUE(java.faults().empty()) << "the game misused the Java side: " << java.faults().front();
        EXPECT_EQ(java.liveLocalRefs(), 0u) << "local references left by the game";
        EXPECT_EQ(java.liveStringChars(), 0u) << "string characters never released by the game";
        // The scripted Java side back, the seed of the next life and the
        // screen of another phone (the design space stays 768 x 1024).
        static const eng::Size kScreens[] = {{768, 1024}, {1080, 1920}, {720, 1280}, {1536, 2048}, {480, 800}};
        stress::DriverOptions o = d().options();
        o.scriptedJava = true;
        o.seed = seed_ + static_cast<std::uint32_t>(report_.lives);
        o.frame = kScreens[pick(5)];
        d().setOptions(o);
        d().reset();
        EXPECT_EQ(eng::Ref::liveCount(), baseline_)
            << "objects left alive once the run was torn down (life " << report_.lives << ")";
    }

    // ---- what happened: scenes reached, the level-select check, foreign scenes
    void follow() {
        const auto& events = d().recorder().events();
        for (; lastEvent_ < events.size(); ++lastEvent_) {
            const Event& e = events[lastEvent_];
            if (e.kind == EventKind::StoreInt) ++report_.unlocksStored;
            if (e.kind == EventKind::Java && e.name == "RewardVideoAD") ++report_.videosAsked;
            if (e.kind != EventKind::SceneRun && e.kind != EventKind::SceneReplace && e.kind != EventKind::ScenePush)
                continue;
            report_.reached.insert(e.name);
            if (e.name == "LevelScreen" && e.kind == EventKind::SceneReplace)
                levelSelectAt_ = LevelSelectVisit{e.time, e.fade};
        }
        if (events.size() > 50000) {
            d().recorder().clear();
            lastEvent_ = 0;
        }
    }

    // The level select's live count, compared at the same point of its
    // life as at its first visit; visits with input after their fade ended
    // before that point are not compared.
    void checkLevelSelect() {
        if (!levelSelectAt_) return;
        const LevelSelectVisit visit = *levelSelectAt_;
        levelSelectAt_.reset();
        const double at = visit.start + kLevelSelectSettle;
        if (d().time() > at - 1e-9 || lastInput_ > visit.start + visit.fade) return;
        while (d().time() < at - 1e-9 && d().sceneName() == "LevelScreen" && !eng::Director::getInstance()->hasEnded())
            tick();
        if (d().sceneName() != "LevelScreen" || eng::Director::getInstance()->isInTransition()) return;
        const std::size_t live = eng::Ref::liveCount();
        ++report_.levelSelectChecks;
        if (!levelSelectLive_) {
            levelSelectLive_ = live;
            levelSelectDump_ = d().dump();
            return;
        }
        EXPECT_EQ(live, *levelSelectLive_)
            << "the live-object count at the level select did not come back to its level (at "
            << d().time() << " s, life " << report_.lives << ")\nfirst visit:\n"
            << levelSelectDump_ << "this visit:\n"
            << d().dump();
    }

    // A first step of a later level (not part of this test): left for the
    // level select after a while, as the exit popup's Yes does.
    bool leaveForeignScene() {
        const std::string name = d().sceneName();
        if (name.empty() || stress::knownScenes().count(name) || eng::Director::getInstance()->isInTransition()) {
            foreignSince_.reset();
            return false;
        }
        if (!foreignSince_) foreignSince_ = d().time();
        if (d().time() - *foreignSince_ < kForeignSceneStay) return false;
        foreignSince_.reset();
        LEVEL_NO = 17;
        Gen.replaceScreen();
        return true;
    }

    // ---- the player
    void act() {
        checkLevelSelect();
        if (leaveForeignScene()) {
            tick();
            return;
        }
        const std::string scene = d().sceneName();
        if (dumpAt_ > 0 && d().time() >= dumpAt_) {
            std::cout << "  dump at " << d().time() << "\n" << d().dump() << std::flush;
            dumpAt_ = 0;
        }
        if (stress::isStepScene(scene) && (scene != belowPopupScene_ || d().time() > belowPopupAt_ + 2)) {
            belowPopup_ = stress::touchableNodes(d());
            belowPopupScene_ = scene;
            belowPopupAt_ = d().time();
        }

        const bool hint = !stress::hintHands(d()).empty();
        const bool title = scene == "HelloWorld";
        const bool levels = scene == "LevelScreen";
        const bool popup = scene == "Ad_Popup";
        struct Choice {
            double weight;
            void (RandomPlayer::*run)();
            const char* name;
        };
        const Choice choices[] = {
            {hint ? 150.0 : 0.0, &RandomPlayer::followHint, "followHint"},
            {levels ? 40.0 : 0.0, &RandomPlayer::chooseLevel, "chooseLevel"},
            {popup && !belowPopup_.empty() ? 10.0 : 0.0, &RandomPlayer::tapUnderPopup, "tapUnderPopup"},
            {25, &RandomPlayer::tapNode, "tapNode"},
            {8, &RandomPlayer::tapNearNode, "tapNearNode"},
            {4, &RandomPlayer::tapAnywhere, "tapAnywhere"},
            {8, &RandomPlayer::dragNodeToNode, "dragNodeToNode"},
            {3, &RandomPlayer::dragAnywhere, "dragAnywhere"},
            {3, &RandomPlayer::rubNode, "rubNode"},
            {12, &RandomPlayer::idle, "idle"},
            {title ? 3.0 : levels ? 3.0 : 0.8, &RandomPlayer::pressBack, "pressBack"},
            {title ? 0.2 : 0.3, &RandomPlayer::pressBackTwice, "pressBackTwice"},
            {1, &RandomPlayer::leaveAndReturn, "leaveAndReturn"},
            {3, &RandomPlayer::javaEvent, "javaEvent"},
            {2, &RandomPlayer::javaScript, "javaScript"},
            {2, &RandomPlayer::twoFingers, "twoFingers"},
            {0.7, &RandomPlayer::cancelledTouch, "cancelledTouch"},
            {0.7, &RandomPlayer::hitch, "hitch"},
            {0.3, &RandomPlayer::menuKey, "menuKey"},
        };
        double total = 0;
        for (const Choice& c : choices) total += c.weight;
        double r = uniform(0, total);
        for (const Choice& c : choices) {
            if (r < c.weight) {
                if (verbose_) std::cout << "  " << d().time() << " " << scene << " " << c.name << std::endl;
                (this->*c.run)();
                break;
            }
            r -= c.weight;
        }
        // Touches and keys while a fade runs reach no scene.
        if (eng::Director::getInstance()->isInTransition() && chance(0.5)) {
            for (int i = 0, n = 1 + pick(3); i < n; ++i) {
                if (chance(0.2)) back();
                else tap(anywhere());
                tick(pick(4));
            }
        }
    }

    // Nodes to aim at; on the level select the buttons of levels 3 to 5
    // are left alone (their scenes are not part of this test).
    std::vector<NodeInfo> targets() {
        std::vector<NodeInfo> nodes = stress::touchableNodes(d(), chance(0.15) ? kReach : 0);
        if (d().sceneName() == "LevelScreen") {
            std::vector<NodeInfo> kept;
            for (NodeInfo& n : nodes)
                if (!inLaterLevel(n.worldCenter)) kept.push_back(std::move(n));
            nodes.swap(kept);
        }
        return nodes;
    }
    // The level select's buttons of levels 3 to 5 (the third to fifth level
    // buttons in draw order).
    std::vector<eng::Rect> laterLevelBoxes() const {
        std::vector<eng::Rect> out;
        std::vector<NodeInfo> buttons = s_->driver.findByImage("NLvlDMY.png");
        for (std::size_t i = 2; i < buttons.size(); ++i) out.push_back(buttons[i].worldBox);
        return out;
    }
    bool inLaterLevel(Vec2 p) const {
        if (s_->driver.sceneName() != "LevelScreen") return false;
        for (const eng::Rect& r : laterLevelBoxes())
            if (r.containsPoint(p)) return true;
        return false;
    }
    // How much a child is drawn to a node: buttons and anything that looks
    // like one much more than the backdrop; the ways out of a level (the
    // level and home buttons, the exit popup's Yes) less.
    static double interest(const NodeInfo& n) {
        const std::string& f = n.image;
        auto has = [&](const char* w) { return f.find(w) != std::string::npos; };
        if (has("Indication")) return 0;
        if (has("UI_Level") || has("UI_Home") || has("blur_yes")) return 0.2;
        if (has("blur_no")) return 12;
        if (n.type == "Button" || n.type == "MenuItemImage") return 5;
        if ((has("close") || has("Close")) && !has("CloseNormal")) return 8;
        if (has("btn") || has("Btn") || has("button") || has("Button") || has("Next") || has("panel")) return 4;
        if (has("bg") || has("BG") || has("Bg")) return 0.3;
        return 1;
    }
    const NodeInfo& weighted(const std::vector<NodeInfo>& nodes) {
        std::vector<double> w;
        for (const NodeInfo& n : nodes) w.push_back(interest(n) + 1e-3);
        std::discrete_distribution<std::size_t> dist(w.begin(), w.end());
        return nodes[dist(rng_)];
    }
    void tapSafe(Vec2 p) {
        if (!inLaterLevel(p)) tap(p);
    }
    Vec2 inside(const NodeInfo& n) {
        const eng::Rect& b = n.worldBox;
        return Vec2(static_cast<float>(uniform(b.getMinX(), b.getMaxX())),
                    static_cast<float>(uniform(b.getMinY(), b.getMaxY())));
    }

    // A hand whose place fits a gesture already seen in this scene (the
    // same stage re-armed, or the same hand later in its cycle) is not
    // watched again.
    std::optional<stress::HintGesture> knownHint() {
        std::vector<stress::Hand> hands = stress::hintHands(d());
        if (hands.empty() || hintScene_ != d().sceneName()) return std::nullopt;
        const Vec2 p = hands.front().world;
        for (const stress::HintGesture& g : hints_) {
            // Gestures of several stages may end at one target: a hand
            // resting there is watched again.
            if (g.drag && p.distance(g.to) < 15) continue;
            const Vec2 ab = g.to - g.from;
            const float len2 = ab.x * ab.x + ab.y * ab.y;
            float t = len2 > 0 ? ((p.x - g.from.x) * ab.x + (p.y - g.from.y) * ab.y) / len2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            if (p.distance(Vec2(g.from.x + ab.x * t, g.from.y + ab.y * t)) <= 2) return g;
        }
        return std::nullopt;
    }

    void followHint() {
        std::optional<stress::HintGesture> g = knownHint();
        if (!g) {
            int ticked = 0;
            g = stress::watchHint(d(), 70, ticked);
            simulated_ += ticked * d().dt();
            follow();
            if (!g) return;
            if (hintScene_ != d().sceneName()) hints_.clear();
            hintScene_ = d().sceneName();
            hints_.push_back(*g);
        }
        if (verbose_)
            std::cout << "    hint " << (g->drag ? "drag " : "tap ") << g->from.x << "," << g->from.y << " -> " << g->to.x
                      << "," << g->to.y << std::endl;
        // The hand points where the tool or button is on the phone, whose
        // images are larger than the placeholders here: the player starts at
        // the hand or at one of the nodes nearest to it, trying them in turn,
        // and remembers what worked (the hand moved on to another gesture).
        const std::string key = hintKey(*g);
        if (lastHint_ && lastHint_->key != key && lastHint_->scene == d().sceneName())
            memory_[lastHint_->key].winner = lastHint_->start;
        HintMemory& mem = memory_[key];
        if (g->drag && chance(0.7) && grabAndDrag(*g, mem)) {
            lastHint_.reset();
            wait(uniform(0, 0.8));
            return;
        }
        Vec2 from;
        if (mem.winner && chance(0.85)) {
            from = jitter(*mem.winner, 3);
        } else {
            // The hand's own point first and most often, then the nodes
            // around it in turn.
            std::vector<Vec2> starts = nearTo(g->from);
            if (starts.empty() || chance(0.4)) from = g->from;
            else if (chance(0.8)) from = starts[static_cast<std::size_t>(mem.next++) % starts.size()];
            else from = starts[static_cast<std::size_t>(pick(static_cast<int>(starts.size())))];
            from = jitter(from, 4);
        }
        lastHint_ = LastHint{key, d().sceneName(), from};
        if (!g->drag) {
            tap(from);
        } else if (chance(0.1)) {
            // A drag that stops short or goes astray: the tool slides back.
            drag(from, anywhere(), uniform(0.05, 0.6));
        } else if (chance(0.15)) {
            rub(from, jitter(g->to, 4), uniform(1.0, 5.0));
        } else if (chance(0.45)) {
            sweep(from, jitter(g->to, 8), uniform(0.05, 0.6), uniform(0.5, 2.5));
        } else {
            drag(from, jitter(g->to, 8), uniform(0.05, 0.9));
        }
        wait(uniform(0, 0.8));
    }

    // World positions of the running scene's nodes (hint hands left out).
    std::map<const eng::Node*, Vec2> positions() const {
        std::map<const eng::Node*, Vec2> out;
        for (const NodeInfo& n : eng::host::allNodes(s_->driver.runningScene()))
            if (n.image != "Indication.png") out[n.node] = n.world;
        return out;
    }
    // A node that now sits at the finger and did not before: what the
    // finger has taken hold of.
    bool holding(const std::map<const eng::Node*, Vec2>& before, Vec2 finger) const {
        for (const auto& [node, at] : positions()) {
            if (at.distance(finger) > 5) continue;
            auto it = before.find(node);
            if (it == before.end() || it->second.distance(finger) > 5) return true;
        }
        return false;
    }
    // As a child looks for the tool the hand shows: touch where the hand
    // starts, or a node near it, move a little and see whether something
    // comes along; if not, let go and try the next place. Once something
    // is held it is dragged to where the hand goes (the place is
    // remembered for this gesture). False when nothing could be taken.
    bool grabAndDrag(const stress::HintGesture& g, HintMemory& mem) {
        std::vector<Vec2> starts;
        if (mem.winner) starts.push_back(*mem.winner);
        starts.push_back(g.from);
        for (const Vec2& p : nearTo(g.from)) starts.push_back(p);
        const std::string scene = d().sceneName();
        for (const Vec2& c : starts) {
            if (d().sceneName() != scene || eng::Director::getInstance()->hasEnded()) return true;
            if (stress::hintHands(d()).empty()) return true;  // taken by the last try after all
            const Vec2 start = jitter(c, 2);
            const auto before = positions();
            input();
            d().down(start);
            tick();
            const Vec2 probe(start.x + 10, start.y + 6);
            d().move(probe);
            if (holding(before, probe)) {
                mem.winner = c;
                if (verbose_) std::cout << "    holding at " << c.x << "," << c.y << std::endl;
                const Vec2 to = jitter(g.to, 8);
                const bool around = chance(0.5);
                if (verbose_) std::cout << "    to " << to.x << "," << to.y << (around ? " around" : "") << std::endl;
                const std::size_t mark = d().recorder().events().size();
                if (around) {
                    sweepFromHeld(probe, to, uniform(0.05, 0.6), uniform(0.5, 2.5));
                } else {
                    continueDrag(probe, to, uniform(0.05, 0.9));
                    d().up(to);
                }
                if (verbose_) {
                    const auto& ev = d().recorder().events();
                    for (std::size_t i = mark; i < ev.size(); ++i)
                        if (ev[i].kind == EventKind::SoundPlay) std::cout << "    sound " << ev[i].name << std::endl;
                }
                return true;
            }
            d().up(probe);
            tick();
        }
        return false;
    }
    // The rest of a drag whose finger is down at `from`.
    void continueDrag(Vec2 from, Vec2 to, double seconds) {
        const int n = std::max(1, Driver::framesFor(seconds, stress::kDt));
        for (int i = 1; i <= n && !eng::Director::getInstance()->hasEnded(); ++i) {
            tick();
            input();
            const float f = static_cast<float>(i) / static_cast<float>(n);
            d().move(Vec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
        }
    }
    void sweepFromHeld(Vec2 from, Vec2 to, double seconds, double around) {
        continueDrag(from, to, seconds);
        d().up(spiral(to, around));
    }
    // Moves around `to` in a widening spiral for `around` seconds; returns
    // where the finger ends.
    Vec2 spiral(Vec2 to, double around) {
        const int m = Driver::framesFor(around, stress::kDt);
        const double radius = uniform(40, 260);
        if (verbose_) std::cout << "    spiral " << m << " frames, radius " << radius << std::endl;
        Vec2 last = to;
        for (int i = 1; i <= m && !eng::Director::getInstance()->hasEnded(); ++i) {
            tick();
            input();
            const double f = static_cast<double>(i) / m;
            const double a = f * 6 * 3.14159265;
            last = Vec2(static_cast<float>(to.x + radius * f * std::cos(a)),
                        static_cast<float>(to.y + radius * f * std::sin(a)));
            d().move(last);
        }
        return last;
    }

    std::string hintKey(const stress::HintGesture& g) const {
        auto r = [](float v) { return std::to_string(static_cast<int>(std::lround(v / 4))); };
        return s_->driver.sceneName() + (g.drag ? " drag " : " tap ") + r(g.from.x) + "," + r(g.from.y) + " " +
               r(g.to.x) + "," + r(g.to.y);
    }

    // The centres of the few nodes nearest to `p` that a child can see
    // (not transparent, not a hit area behind the backdrop), nearest first,
    // one for each place.
    std::vector<Vec2> nearTo(Vec2 p) {
        struct Near {
            float distance;
            Vec2 centre;
        };
        std::vector<Near> near;
        for (const NodeInfo& n : stress::touchableNodes(d(), kReach)) {
            if (interest(n) < 1 || n.opacity == 0 || n.z <= -100) continue;
            const eng::Rect& b = n.worldBox;
            const float dx = std::max({b.getMinX() - p.x, 0.0f, p.x - b.getMaxX()});
            const float dy = std::max({b.getMinY() - p.y, 0.0f, p.y - b.getMaxY()});
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (dist <= 400) near.push_back({dist + 0.1f * n.worldCenter.distance(p), n.worldCenter});
        }
        std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
        std::vector<Vec2> out;
        for (const Near& n : near) {
            bool seen = n.centre.distance(p) < 20;
            for (const Vec2& o : out) seen = seen || o.distance(n.centre) < 30;
            if (!seen) out.push_back(n.centre);
            if (out.size() >= 10) break;
        }
        return out;
    }

    void chooseLevel() {
        std::vector<NodeInfo> buttons = d().findByImage("NLvlDMY.png");
        if (buttons.size() < 2) return idle();
        tap(jitter(buttons[static_cast<std::size_t>(pick(2))].worldCenter, 10));
        wait(uniform(0, 1));
    }

    void tapNode() {
        std::vector<NodeInfo> nodes = targets();
        if (nodes.empty()) return tapAnywhere();
        const NodeInfo& n = weighted(nodes);
        tapSafe(chance(0.5) ? jitter(n.worldCenter, 4) : inside(n));
        wait(uniform(0, 0.8));
    }
    void tapNearNode() {
        std::vector<NodeInfo> nodes = targets();
        if (nodes.empty()) return tapAnywhere();
        tapSafe(jitter(nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))].worldCenter, 40));
        wait(uniform(0, 0.5));
    }
    void tapAnywhere() {
        // Now and then far outside the screen too.
        tapSafe(chance(0.1) ? Vec2(static_cast<float>(uniform(-2000, 3000)), static_cast<float>(uniform(-2000, 3000)))
                            : anywhere());
        wait(uniform(0, 0.5));
    }
    void tapUnderPopup() {
        const NodeInfo& n = belowPopup_[static_cast<std::size_t>(pick(static_cast<int>(belowPopup_.size())))];
        tap(jitter(n.worldCenter, 6));
        wait(uniform(0, 0.5));
    }
    void dragNodeToNode() {
        std::vector<NodeInfo> nodes = targets();
        if (nodes.size() < 2) return dragAnywhere();
        const NodeInfo& a = weighted(nodes);
        const NodeInfo& b = nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
        if (inLaterLevel(a.worldCenter)) return;
        drag(jitter(a.worldCenter, 4), jitter(b.worldCenter, 10), uniform(0, 1.2));
        wait(uniform(0, 1));
    }
    void dragAnywhere() {
        const Vec2 from = anywhere();
        if (inLaterLevel(from)) return;
        drag(from, chance(0.1) ? Vec2(-500, 2000) : anywhere(), uniform(0, 1.5));
        wait(uniform(0, 0.5));
    }
    void rubNode() {
        std::vector<NodeInfo> nodes = targets();
        if (nodes.empty()) return;
        const NodeInfo& n = nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
        if (inLaterLevel(n.worldCenter)) return;
        rub(inside(n), inside(n), uniform(0.5, 5));
    }
    void idle() { wait(chance(0.8) ? uniform(0, 2) : uniform(2, 12)); }
    void pressBack() {
        back();
        wait(uniform(0, 1));
    }
    void pressBackTwice() {
        back();
        back();
        wait(uniform(0, 1));
    }
    void leaveAndReturn() {
        input();
        d().background();
        // While away the frame loop stands still; the Java side may still
        // post its events.
        if (chance(0.4)) javaEvent();
        for (int i = 0, n = pick(120); i < n; ++i) {
            d().tick();
            simulated_ += d().dt();
        }
        d().foreground();
        wait(uniform(0, 1));
    }
    // A second finger: two touches at once, moved together, lifted in
    // either order (the driver's own touches are one finger at a time, so
    // these go to the dispatcher directly, with ids of their own).
    void twoFingers() {
        std::vector<NodeInfo> nodes = targets();
        const Vec2 a = nodes.empty() ? anywhere() : jitter(weighted(nodes).worldCenter, 6);
        const Vec2 b = nodes.empty() ? anywhere() : jitter(weighted(nodes).worldCenter, 6);
        if (inLaterLevel(a) || inLaterLevel(b)) return;
        auto& events = eng::EventDispatcher::instance();
        const int ia = nextFinger_++, ib = nextFinger_++;
        input();
        events.dispatchTouchBegan(ia, a);
        if (chance(0.5)) tick();
        events.dispatchTouchBegan(ib, b);
        const Vec2 to = anywhere();
        for (int i = 1, n = pick(40); i <= n && !eng::Director::getInstance()->hasEnded(); ++i) {
            tick();
            input();
            const float f = static_cast<float>(i) / static_cast<float>(n);
            events.dispatchTouchMoved(ia, Vec2(a.x + (to.x - a.x) * f, a.y + (to.y - a.y) * f));
            events.dispatchTouchMoved(ib, jitter(b, 10));
        }
        if (chance(0.5)) {
            events.dispatchTouchEnded(ia, to);
            events.dispatchTouchEnded(ib, b);
        } else {
            events.dispatchTouchEnded(ib, b);
            events.dispatchTouchEnded(ia, to);
        }
        wait(uniform(0, 0.5));
    }
    // A touch the system takes away (a call comes in, a system gesture).
    void cancelledTouch() {
        std::vector<NodeInfo> nodes = targets();
        const Vec2 a = nodes.empty() ? anywhere() : jitter(weighted(nodes).worldCenter, 6);
        if (inLaterLevel(a)) return;
        auto& events = eng::EventDispatcher::instance();
        const int id = nextFinger_++;
        input();
        events.dispatchTouchBegan(id, a);
        for (int i = 0, n = pick(20); i < n; ++i) {
            tick();
            events.dispatchTouchMoved(id, jitter(a, 30));
        }
        events.dispatchTouchCancelled(id, a);
        wait(uniform(0, 0.5));
    }
    // One long frame, as after a hitch of the phone.
    void hitch() {
        const float dt = d().dt();
        d().setDt(static_cast<float>(uniform(0.05, 0.6)));
        tick();
        d().setDt(dt);
    }
    // The menu key, which the game does not use.
    void menuKey() {
        input();
        eng::EventDispatcher::instance().dispatchKeyPressed(eng::KeyCode::KEY_MENU);
        eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_MENU);
    }

    void postJavaEvents() {
        static const char* kinds[] = {"loaded", "failed", "earned"};
        input();
        d().javaEvent(kinds[pick(3)]);
        if (chance(0.2)) d().javaEvent(kinds[pick(3)]);  // two at once
    }
    void javaEvent() {
        postJavaEvents();
        if (chance(0.5)) tick(pick(3));
    }
    void javaScript() {
        auto& java = d().java();
        const double r = uniform(0, 1);
        if (r < 0.05) {
            d().javaNone();
            return;
        }
        if (r < 0.12) {
            d().javaScripted();
            return;
        }
        if (r < 0.15) {
            java.clearScript();
            return;
        }
        const std::vector<std::string>& methods = stress::javaMethods();
        const std::string& m = methods[static_cast<std::size_t>(pick(static_cast<int>(methods.size())))];
        static const std::vector<std::string> garbage = {
            "yes", "YES ", "NO", "-1", "0", "2147483648", "99999999999999999999", "12abc", " 40", "1e3",
            "\xc3\x9f\xe2\x82\xac", std::string(4000, 'Y'), "\t\n",
        };
        const double b = uniform(0, 1);
        if (b < 0.3) java.setAnswer(m, m == "bannerHeight" ? std::to_string(pick(300)) : "YES");
        else if (b < 0.45) java.setAnswer(m, "");
        else if (b < 0.6) java.setAnswer(m, garbage[static_cast<std::size_t>(pick(static_cast<int>(garbage.size())))]);
        else if (b < 0.75) java.setMissing(m);
        else if (b < 0.9) java.setThrows(m);
        else java.setPresent(m);
    }

    struct LevelSelectVisit {
        double start = 0;
        float fade = 0;
    };

    std::mt19937 rng_;
    std::uint32_t seed_;
    double seconds_;
    std::string settings_;
    GameSession* s_ = nullptr;
    RunReport report_;
    int nextFinger_ = 1000000;  // ids of the touches given to the dispatcher directly
    double simulated_ = 0;  // seconds ticked, also while in the background
    std::size_t baseline_ = 0;
    std::size_t lastEvent_ = 0;
    double lastInput_ = -1;
    std::optional<LevelSelectVisit> levelSelectAt_;
    std::optional<std::size_t> levelSelectLive_;
    std::string levelSelectDump_;
    std::optional<double> foreignSince_;
    std::vector<NodeInfo> belowPopup_;  // what the step scene under the exit popup shows
    std::string belowPopupScene_;
    double belowPopupAt_ = -1;
    std::map<std::string, HintMemory> memory_;  // by scene and gesture
    std::optional<LastHint> lastHint_;
    std::vector<stress::HintGesture> hints_;  // hands watched in the scene `hintScene_`
    std::string hintScene_;
    bool verbose_ = envNumber("STRESS_VERBOSE", 0) > 0;
    double dumpAt_ = envNumber("STRESS_DUMP_AT", 0);  // prints the scene's tree once, at this time
};

class RandomPlay : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        resetGameState();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        resetGameState();
        eng::UserDefault::resetForTests("");
    }
};

TEST_F(RandomPlay, EverySeedPlaysWithoutFaultOrLeakAndReachesTheFinale) {
    const int seeds = static_cast<int>(envNumber("STRESS_SEEDS", 6));
    const double seconds = envNumber("STRESS_MINUTES", 20) * 60;
    std::vector<std::uint32_t> list;
    if (const char* one = std::getenv("STRESS_SEED"); one && *one) {
        list.push_back(static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10)));
    } else {
        for (int i = 0; i < seeds; ++i) list.push_back(static_cast<std::uint32_t>(1000 + 7919 * i));
    }

    std::map<std::string, int> reach;  // scene -> runs that reached it
    int finales = 0;
    for (std::uint32_t seed : list) {
        SCOPED_TRACE("random play seed " + std::to_string(seed) + " (rerun: STRESS_SEED=" + std::to_string(seed) +
                     ")");
        RandomPlayer player(seed, seconds);
        const RunReport r = player.play();
        for (const std::string& s : r.reached) ++reach[s];
        finales += r.reached.count("Eat_View") ? 1 : 0;
        std::ostringstream line;
        line << "[ random   ] seed " << seed << ": " << r.simulated << " s simulated, " << r.lives << " launch(es), "
             << r.levelSelectChecks << " level-select check(s), " << r.videosAsked << " video(s) asked, "
             << r.unlocksStored << " unlock(s) stored, reached:";
        for (const std::string& s : r.reached) line << ' ' << s;
        std::cout << line.str() << std::endl;
        if (HasFailure()) break;
    }
    std::ostringstream summary;
    summary << "[ random   ] runs reaching each scene (of " << list.size() << "):";
    for (const auto& [scene, n] : reach) summary << ' ' << scene << '=' << n;
    std::cout << summary.str() << std::endl;
    // A player that never reaches the finale is not exploring the game.
    if (!HasFailure()) {
        EXPECT_GE(finales * 2, static_cast<int>(list.size())) << "too few runs reached Eat_View";
    }
}

}  // namespace
