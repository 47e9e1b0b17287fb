// What the scenes of levels 1 and 2 and the finale cost on this machine,
// each beside the 16.7 ms frame of a 60 fps phone:
//   - BM_SceneFrame/NAME: one frame of the scene at its busiest moment. The
//     busiest moment is found by playing the tour scenario once and weighing
//     every frame by what the engine has to update (running actions and
//     nodes in the scene); the benchmark then plays the tour again to the
//     start of the scene's heaviest half second and times those 30 frames.
//     The finale is also timed while a child eats it (a bite every 0.25 s).
//   - BM_SceneCreate/NAME: createScene and the first frame of the scene
//     (which releases the scene it replaces).
//   - BM_EatBake: the finale's frame that bakes the product into the new
//     screen-sized eating canvas (after the eat button).
//   - BM_EatCanvasAlone: of that, the new canvas alone (made and let go).
//     A canvas takes over the buffer the last one of its size left and
//     clears only what was drawn on it; only the first of a process gets
//     fresh memory from the system, which is what first_us of BM_EatBake
//     shows when it runs on its own.
//   - BM_Bite: one bite of the finale's eating (the touch, its crumbs and
//     the erasing of the canvas), without the frame.
//   - BM_StoreFrame/with_store, /without_store: a frame of the level select
//     with a stored setting in it (as an unlock stores one) and the same
//     frame without, the settings kept in a real file: the write happens on
//     the settings writer's thread, so the two cost the same.
//   - BM_TourPeakMemory: the peak resident memory of game-host playing the
//     whole tour (snapshots included), measured on a process of its own
//     (started by a small shell, so it inherits none of this program's).
// The driver keeps no log of events or Java calls here (as game-host keeps
// none): the figures are the game's, not a growing log's.
// Counters: budget_pct is the mean time per iteration as a percentage of
// 16.7 ms; first_us the first iteration (cold), max_us and p99_us the
// slowest single iteration and the 99th percentile.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "finale/Eat_View.h"
#include "frame/GameState.h"
#include "levels/level12/R1V1.h"
#include "levels/level12/R1V2.h"
#include "levels/level12/R1V3.h"
#include "levels/level12/R2View2.h"
#include "levels/level12/R2View3.h"
#include "menus/LevelScreen.h"
#include "tests/stress/GameDrive.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using stress::GameSession;

constexpr double kFrameBudget = 1.0 / 60;  // seconds
constexpr int kWindow = 30;                // frames timed per scene
// From the finale's opening: the eat button is in at 1.6 s; input is back
// 1.25 s after the tap.
constexpr double kEatReady = 1.6;
constexpr double kEatingStarts = 1.25;
constexpr int kBiteEvery = 15;  // frames between a child's bites

std::string tourPath() { return stress::sourcePath("tests/scenarios/tour.script"); }

// A session that keeps no log: what is timed is the game's work alone.
std::unique_ptr<GameSession> quietSession(std::optional<std::string> settings = std::string()) {
    auto s = std::make_unique<GameSession>(std::move(settings));
    s->driver.recorder().setKeeping(false);
    eng::host::ScriptedJava::instance().setLogging(false);
    return s;
}

// What the engine has to update in a frame: its running actions and the
// nodes of the running scene.
std::size_t load(const eng::host::Driver& d) {
    std::size_t nodes = 0;
    if (eng::Node* scene = d.runningScene()) scene->visitInDrawOrder([&](eng::Node*) { ++nodes; });
    return eng::ActionManager::instance().size() + nodes;
}

// Per scene, the time at which its heaviest 30-frame window of the tour
// starts (a window lies inside one scene, with no fade running).
const std::map<std::string, double>& busiest() {
    static const std::map<std::string, double> found = [] {
        std::map<std::string, double> start;
        std::map<std::string, std::size_t> best;
        std::unique_ptr<GameSession> session = quietSession();
        GameSession& s = *session;
        if (!s.driver.launch()) return start;
        eng::host::ParsedScript tour = eng::host::parseScript(stress::readText(tourPath()));
        struct Frame {
            std::string scene;
            double time;
            std::size_t load;
        };
        std::deque<Frame> window;
        std::size_t sum = 0;
        auto sample = [&] {
            const bool fading = eng::Director::getInstance()->isInTransition();
            Frame f{fading ? std::string() : s.driver.sceneName(), s.driver.time(), load(s.driver)};
            if (!window.empty() && window.back().scene != f.scene) {
                window.clear();
                sum = 0;
            }
            window.push_back(f);
            sum += f.load;
            if (window.size() > static_cast<std::size_t>(kWindow)) {
                sum -= window.front().load;
                window.pop_front();
            }
            if (window.size() == static_cast<std::size_t>(kWindow) && !f.scene.empty() && sum > best[f.scene]) {
                best[f.scene] = sum;
                start[f.scene] = window.front().time;
            }
        };
        using Op = eng::host::ScriptCommand::Op;
        for (const auto& c : tour.commands) {
            if (c.op == Op::Snapshot || c.op == Op::Dump) continue;
            if (c.op == Op::Wait && !c.numbers.empty()) {
                for (int i = eng::host::Driver::framesFor(c.numbers[0], stress::kDt); i > 0; --i) {
                    sample();
                    s.driver.tick();
                }
            } else {
                eng::host::runScript(s.driver, {c});
            }
        }
        return start;
    }();
    return found;
}

// A fresh game played along the tour until the clock reads `t`.
std::unique_ptr<GameSession> tourTo(double t) {
    auto s = quietSession();
    if (!s->driver.launch()) return nullptr;
    if (!stress::runScriptUntil(s->driver, tourPath(), t)) return nullptr;
    return s;
}

Eat_View* finale(const GameSession& s) {
    eng::Node* scene = s.driver.runningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* v = dynamic_cast<Eat_View*>(child)) return v;
    return nullptr;
}

// Level 1's finale in eating mode, input back: the tour to the finale,
// then the eat button. Null when the finale was not reached.
std::unique_ptr<GameSession> eatingFinale() {
    auto s = quietSession();
    if (!s->driver.launch()) return nullptr;
    // The tour up to the finale of level 1 (its snapshot there).
    if (!stress::runScriptUntil(s->driver, tourPath(), 0, "16-level1-finale")) return nullptr;
    if (!s->runUntilScene("Eat_View", 5)) return nullptr;
    const double opened = s->driver.time();
    s->until(opened + kEatReady);
    Eat_View* v = finale(*s);
    if (!v || !v->eatButton()) return nullptr;
    const eng::Size size = v->eatButton()->getContentSize();
    s->driver.tap(v->eatButton()->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    s->driver.advance(kEatingStarts);
    return v->modeChosen() ? std::move(s) : nullptr;
}
// Where a bite lands: the middle of the product.
eng::Vec2 bitePoint(Eat_View* v) {
    eng::Sprite* p = v->middlePart();
    if (!p) return eng::Vec2(384, 400);
    const eng::Size size = p->getContentSize();
    return p->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

// Times of single iterations, for the slowest one and the 99th percentile.
struct Times {
    std::vector<double> all;
    double total = 0;
    void add(double dt) {
        all.push_back(dt);
        total += dt;
    }
};

void report(benchmark::State& state, Times& t) {
    const double per = t.all.empty() ? 0 : t.total / static_cast<double>(t.all.size());
    state.counters["budget_pct"] = per / kFrameBudget * 100;
    if (t.all.empty()) return;
    state.counters["first_us"] = t.all.front() * 1e6;
    std::sort(t.all.begin(), t.all.end());
    state.counters["max_us"] = t.all.back() * 1e6;
    state.counters["p99_us"] = t.all[std::min(t.all.size() - 1, t.all.size() * 99 / 100)] * 1e6;
}

template <class Fn>
void timed(benchmark::State& state, Fn&& fn) {
    Times t;
    for (auto _ : state) {
        const auto a = Clock::now();
        fn();
        t.add(std::chrono::duration<double>(Clock::now() - a).count());
    }
    report(state, t);
}

// ---- one frame of a scene at its busiest ------------------------------------------------
void BM_SceneFrame(benchmark::State& state, const std::string& scene) {
    const auto& points = busiest();
    auto it = points.find(scene);
    if (it == points.end()) {
        state.SkipWithError(("the tour never shows " + scene).c_str());
        return;
    }
    std::unique_ptr<GameSession> s = tourTo(it->second);
    if (!s || s->driver.sceneName() != scene) {
        state.SkipWithError(("the tour did not reach " + scene + " again").c_str());
        return;
    }
    state.SetLabel("from " + std::to_string(it->second) + " s of the tour");
    timed(state, [&] { s->driver.tick(); });
}

// The finale while a child eats it: a bite every quarter of a second.
void BM_SceneFrameEating(benchmark::State& state) {
    std::unique_ptr<GameSession> s = eatingFinale();
    Eat_View* v = s ? finale(*s) : nullptr;
    if (!v) {
        state.SkipWithError("the tour did not reach level 1's finale");
        return;
    }
    const eng::Vec2 at = bitePoint(v);
    int frame = 0;
    timed(state, [&] {
        if (frame++ % kBiteEvery == 0) s->driver.tap(at);
        s->driver.tick();
    });
}

// ---- creating a scene ----------------------------------------------------------------------
void BM_SceneCreate(benchmark::State& state, eng::Scene* (*create)(), int level, int route) {
    std::unique_ptr<GameSession> session = quietSession();
    GameSession& s = *session;
    if (!s.toLevelSelect()) {
        state.SkipWithError("the level select was not reached");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    timed(state, [&] {
        LEVEL = level;
        LEVEL_NO = route;
        director->replaceScene(create());
        s.driver.tick();
    });
}

// ---- the eat button: the frame that bakes the eating canvas ----------------------------------
// After the tap on the eat button the product slides home and, in one
// frame, is baked into a new screen-sized canvas: that frame is timed (a
// fresh finale is opened for each, untimed).
void BM_EatBake(benchmark::State& state, int level) {
    std::unique_ptr<GameSession> session = quietSession();
    GameSession& s = *session;
    if (!s.toLevelSelect()) {
        state.SkipWithError("the level select was not reached");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    Times t;
    for (auto _ : state) {
        LEVEL = level;
        LEVEL_NO = 16;
        director->replaceScene(Eat_View::createScene());
        s.driver.advance(kEatReady + 0.1);
        Eat_View* v = finale(s);
        if (!v || !v->eatButton()) {
            state.SkipWithError("no eat button");
            return;
        }
        const eng::Size size = v->eatButton()->getContentSize();
        s.driver.tap(v->eatButton()->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
        double baking = -1;
        for (int i = 0; i < 600 && !v->canvas(); ++i) {
            const auto a = Clock::now();
            s.driver.tick();
            baking = std::chrono::duration<double>(Clock::now() - a).count();
        }
        if (!v->canvas()) {
            state.SkipWithError("the eating canvas was never baked");
            return;
        }
        state.SetIterationTime(baking);
        t.add(baking);
    }
    report(state, t);
}

// What of the baking frame is the new canvas itself: a screen-sized render
// texture made and let go.
void BM_EatCanvasAlone(benchmark::State& state) {
    eng::Director::getInstance()->reset();
    for (auto _ : state) {
        eng::RenderTexture* canvas = eng::RenderTexture::create(768, 1024);
        benchmark::DoNotOptimize(canvas);
        eng::AutoreleasePool::instance().drain();
    }
    eng::Director::getInstance()->reset();
}

// ---- a bite ------------------------------------------------------------------------------
void BM_Bite(benchmark::State& state) {
    std::unique_ptr<GameSession> s = eatingFinale();
    Eat_View* v = s ? finale(*s) : nullptr;
    if (!v) {
        state.SkipWithError("the tour did not reach level 1's finale");
        return;
    }
    const eng::Vec2 at = bitePoint(v);
    int n = 0;
    Times t;
    for (auto _ : state) {
        const auto a = Clock::now();
        s->driver.tap(at);
        t.add(std::chrono::duration<double>(Clock::now() - a).count());
        // The crumbs of earlier bites are let go now and then, untimed.
        if (++n % 60 == 0) {
            state.PauseTiming();
            s->driver.advance(2);
            state.ResumeTiming();
        }
    }
    report(state, t);
    if (v->finished()) state.SetLabel("the eating finished during the run");
}

// ---- a frame with a store ----------------------------------------------------------------
void BM_StoreFrame(benchmark::State& state, bool store) {
    const std::string file = stress::tempPath("bench-store-settings.txt");
    std::error_code ec;
    std::filesystem::remove(file, ec);
    {
        std::unique_ptr<GameSession> session = quietSession(file);
        GameSession& s = *session;
        if (!s.toLevelSelect()) {
            state.SkipWithError("the level select was not reached");
            return;
        }
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        int n = 0;
        timed(state, [&] {
            if (store) settings->setIntegerForKey("R1V1_flavor_key_3", ++n);
            s.driver.tick();
        });
        settings->flush();
    }
    std::filesystem::remove(file, ec);
}

// ---- the tour's peak memory ---------------------------------------------------------------
// game-host beside this program plays the tour; its peak resident set comes
// back with its exit. A child started from this process would count this
// process's memory as its own (the memory it was started from), so a shell
// starts game-host in the background and leaves; this process, the
// subreaper of its descendants, then reaps game-host itself.
void BM_TourPeakMemory(benchmark::State& state) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path host = self.parent_path() / "game-host";
    if (ec || !std::filesystem::exists(host)) {
        state.SkipWithError("no game-host beside the benchmarks");
        return;
    }
    const std::string snapshots = stress::tempPath("bench-tour-snapshots");
    const std::string script = tourPath();
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (auto _ : state) {
        std::vector<std::string> args = {"/bin/sh", "-c", "\"$@\" >/dev/null 2>&1 &", "sh", host.string(),
                                         "--script", script, "--settings", "", "--seed", "1",
                                         "--snapshots", snapshots};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t shell = 0;
        if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("game-host could not be started");
            return;
        }
        int status = 0;
        ::waitpid(shell, &status, 0);
        rusage usage{};
        const pid_t played = wait4(-1, &status, 0, &usage);  // game-host, handed over to this process
        if (played <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("game-host did not play the tour to its end");
            return;
        }
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    std::filesystem::remove_all(snapshots, ec);
}

}  // namespace

BENCHMARK(BM_TourPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_SceneFrame, LevelScreen, std::string("LevelScreen"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, R1V1, std::string("R1V1"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, R1V2, std::string("R1V2"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, R1V3, std::string("R1V3"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, R2View2, std::string("R2View2"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, R2View3, std::string("R2View3"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, Eat_View, std::string("Eat_View"))
    ->Iterations(kWindow)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameEating)->Name("BM_SceneFrame/Eat_View_eating")
    ->Iterations(120)->Repetitions(5)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_SceneCreate, R1V1_street, &R1V1::createScene, 1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, R1V1_beach, &R1V1::createScene, 2, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, R1V2, &R1V2::createScene, 1, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, R1V3, &R1V3::createScene, 1, 11)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, R2View2, &R2View2::createScene, 2, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, R2View3, &R2View3::createScene, 2, 12)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, Eat_View_level1, &Eat_View::createScene, 1, 16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneCreate, Eat_View_level2, &Eat_View::createScene, 2, 16)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_StoreFrame, without_store, false)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoreFrame, with_store, true)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_EatBake, level1, 1)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EatBake, level2, 2)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EatCanvasAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bite)->Unit(benchmark::kMicrosecond);
