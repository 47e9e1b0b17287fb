/*
 * Runs the application under a simulated clock and feeds it input, Java events and life-cycle
 * calls from a script or test. launch() prepares the engine and starts the app; after that, time
 * moves only when tick() runs the director's main loop, directly or through advance() and drag().
 * Touches go straight to the event dispatcher between ticks, and one touch id tracks the finger
 * that is down. The recorder observes the engine throughout, and reset() brings the process back
 * to a state from which launch() can run again.
 */
#include "host/driver/Driver.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"
#include "engine/Observer.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "host/driver/ScriptedJava.h"

namespace eng::host {
namespace {

// NaN, infinity, zero and negative values are refused, since framesFor divides by the tick length
// and simulated time must move forward.
bool validDt(float dt) { return std::isfinite(dt) && dt > 0; }

std::optional<NodeInfo> first(std::vector<NodeInfo> v) {
    // front() on an empty vector is undefined, so no match is answered before it is reached.
    if (v.empty()) return std::nullopt;
    return std::move(v.front());
}

}  // namespace

Driver::Driver(DriverOptions options) : options_(std::move(options)) {
    // Nothing earlier exists to fall back on here, so a bad tick length becomes 1/60; setDt
    // instead keeps the value already in use.
    if (!validDt(options_.dt)) options_.dt = 1.0f / 60;
    setObserver(&recorder_);
}

Driver::~Driver() {
    // Another driver may have installed its own recorder since; only this driver's is taken out,
    // so the engine is not left pointing at a destroyed object.
    if (observer() == &recorder_) setObserver(nullptr);
}

void Driver::setOptions(const DriverOptions& options) {
    // The old tick length is put back after the copy so that setDt decides: a valid new one
    // replaces it, an invalid one leaves it as it was.
    const float dt = options_.dt;
    options_ = options;
    options_.dt = dt;
    setDt(options.dt);
}

void Driver::setStateHook(StateHook hook) { recorder_.setStateHook(std::move(hook)); }

void Driver::setJavaEventHook(const std::string& event, Hook hook) {
    // An empty hook unregisters the event, so hasJavaEventHook answers false for it afterwards.
    if (hook) javaEvents_[event] = std::move(hook);
    else javaEvents_.erase(event);
}

bool Driver::hasJavaEventHook(const std::string& event) const { return javaEvents_.count(event) > 0; }

bool Driver::javaEvent(const std::string& event) {
    auto it = javaEvents_.find(event);
    if (it == javaEvents_.end() || !it->second) return false;
    Hook hook = it->second;  // the hook may register hooks itself
    hook();
    return true;
}

// ---- boot ------------------------------------------------------------------
bool Driver::launch() {
    // Installed again because another driver may have replaced or removed the observer since
    // construction.
    setObserver(&recorder_);
    if (options_.seed) seedRandom(*options_.seed);
    if (options_.assetDirectory) assets::setAssetDirectory(*options_.assetDirectory);
    if (options_.settingsFile) UserDefault::setFilePath(*options_.settingsFile);
    if (options_.scriptedJava) javaScripted();
    else javaNone();
    Director::getInstance()->setAnimationInterval(options_.dt);

    if (appInit_) appInit_();
    GLView::setDefaultFrameSize(options_.frame);
    Application* app = Application::getInstance();
    if (!app) return false;
    launched_ = app->run();
    return launched_;
}

// ---- time --------------------------------------------------------------------
int Driver::framesFor(double seconds, double dt) {
    if (!std::isfinite(seconds) || !std::isfinite(dt) || seconds <= 0 || dt <= 0) return 0;
    // The small subtraction absorbs rounding: a quotient of 3.0000000000000004 gives 3 frames, not
    // 4, while 2.5 still rounds up to 3. A duration below a billionth of a tick gives 0.
    const double n = std::ceil(seconds / dt - 1e-9);
    if (n <= 0) return 0;
    // Capped before the cast, as a larger double might not fit an int.
    if (n > 1e9) return 1000000000;
    return static_cast<int>(n);
}

void Driver::tick(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(options_.dt);
}

int Driver::advance(double seconds) {
    const int n = framesFor(seconds, options_.dt);
    tick(n);
    return n;
}

double Driver::time() const { return Director::getInstance()->getTotalTime(); }

void Driver::setDt(float dt) {
    if (!validDt(dt)) return;
    options_.dt = dt;
    Director::getInstance()->setAnimationInterval(dt);
}

// ---- input ---------------------------------------------------------------------
bool Driver::tap(Vec2 p) {
    // No tick runs between down and up, so both fall at the same simulated time. The result of the
    // up is ignored.
    const bool got = down(p);
    up(p);
    return got;
}

// Id 0 means no finger is down. A touch left over from an earlier down is ended at the new point,
// not at its own last position, before the new id is taken.
bool Driver::down(Vec2 p) {
    // A touch still down is finished first: one finger at a time.
    if (touchId_ != 0) up(p);
    touchId_ = nextTouchId_++;
    if (nextTouchId_ <= 0) nextTouchId_ = 1;
    return EventDispatcher::instance().dispatchTouchBegan(touchId_, p);
}

bool Driver::move(Vec2 p) {
    if (touchId_ == 0) return false;
    return EventDispatcher::instance().dispatchTouchMoved(touchId_, p);
}

bool Driver::up(Vec2 p) {
    if (touchId_ == 0) return false;
    const int id = touchId_;
    // Cleared before the dispatch, so a listener that calls down() from its handler starts a new
    // touch instead of ending this one a second time.
    touchId_ = 0;
    return EventDispatcher::instance().dispatchTouchEnded(id, p);
}

void Driver::drag(Vec2 from, Vec2 to, double seconds) {
    down(from);
    const int n = framesFor(seconds, options_.dt);
    if (n == 0) {
        move(to);
    } else {
        for (int i = 1; i <= n; ++i) {
            // Time moves before the finger does: a drag from x = 0 to 100 over 4 frames ticks,
            // moves to 25, ticks, moves to 50, and so on up to 100.
            tick();
            const float f = static_cast<float>(static_cast<double>(i) / n);
            // The last move uses the target itself, so float rounding in the interpolation cannot
            // leave the drag short of it.
            move(i == n ? to : Vec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
        }
    }
    up(to);
}

bool Driver::back() { return EventDispatcher::instance().dispatchKeyReleased(KeyCode::KEY_BACK); }

void Driver::background() {
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void Driver::foreground() {
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

// ---- Java side -------------------------------------------------------------------
ScriptedJava& Driver::java() { return ScriptedJava::instance(); }

void Driver::javaNone() { ScriptedJava::instance().uninstall(); }

void Driver::javaScripted() {
    if (!ScriptedJava::instance().installed()) ScriptedJava::instance().install();
}

bool Driver::javaInstalled() const { return ScriptedJava::instance().installed(); }

// ---- queries -----------------------------------------------------------------------
Node* Driver::runningScene() const { return Director::getInstance()->getRunningScene(); }

std::string Driver::sceneName() const { return Director::getInstance()->getRunningSceneName(); }

std::vector<NodeInfo> Driver::findByImage(const std::string& file) const {
    return host::findByImage(runningScene(), file);
}
std::vector<NodeInfo> Driver::findByTag(int tag) const { return host::findByTag(runningScene(), tag); }
std::vector<NodeInfo> Driver::findByName(const std::string& name) const {
    return host::findByName(runningScene(), name);
}
std::optional<NodeInfo> Driver::findByPath(const std::string& path) const {
    return host::findByPath(runningScene(), path);
}
std::optional<NodeInfo> Driver::firstByImage(const std::string& file) const { return first(findByImage(file)); }
std::optional<NodeInfo> Driver::firstByTag(int tag) const { return first(findByTag(tag)); }
std::optional<NodeInfo> Driver::firstByName(const std::string& name) const { return first(findByName(name)); }

std::string Driver::dump() const { return dumpTree(runningScene()); }

void Driver::recordDump() {
    Event e;
    e.kind = EventKind::Dump;
    e.name = sceneName();
    e.text = dump();
    recorder_.add(std::move(e));
}

std::size_t Driver::liveObjects() { return Ref::liveCount(); }

Size Driver::framePixels() const {
    if (GLView* view = Director::getInstance()->getOpenGLView()) return view->getFrameSize();
    return options_.frame;
}

std::string Driver::snapshot(const std::string& name, std::string* error) {
    // Gives each failure the same shape, an empty path plus a reason if the caller wants one; on
    // success the caller's error string is left untouched.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    // A slash would turn the name into a path with directories that are not created here.
    if (name.empty() || name.find('/') != std::string::npos) return fail("bad snapshot name");
    if (!snapshotsOn()) return fail("no snapshot directory");
    Node* scene = runningScene();
    if (!scene) return fail("no running scene");
    const std::filesystem::path dir = options_.snapshotDirectory;
    // The overloads taking an error code report a failure through it instead of throwing, so it
    // can be returned as text.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
    const std::filesystem::path file = dir / (name + ".png");
    // A kill mid-write leaves at most the temporary file, never a partial
    // PNG under the final name.
    const std::filesystem::path tmp = dir / ("." + name + ".png.tmp");
    const Size px = framePixels();
    const int w = static_cast<int>(std::lround(px.width));
    const int h = static_cast<int>(std::lround(px.height));
    if (!snapshotToPNG(scene, w, h, tmp.string())) {
        std::filesystem::remove(tmp, ec);
        return fail("cannot write " + tmp.string());
    }
    // The temporary file lies in the same directory, so the rename stays on one file system and
    // replaces an earlier snapshot of that name.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return fail("cannot rename " + tmp.string() + " to " + file.string());
    }
    return file.string();
}

// ---- reset ---------------------------------------------------------------------------
void Driver::reset() {
    Director::getInstance()->reset();
    AudioEngine::reset();
    ScriptedJava::instance().reset();
    if (options_.scriptedJava) javaScripted();
    else javaNone();
    // Runs after the director's reset because the hook may destroy the application object and the
    // game state, as the teardown in host/GameBinding.h does.
    if (resetHook_) resetHook_();
    // Cleared only now, so events recorded while the old run was being taken down do not show up
    // in the next one.
    recorder_.clear();
    setObserver(&recorder_);
    Director::getInstance()->setAnimationInterval(options_.dt);
    launched_ = false;
    // Otherwise the first down() of the next run would begin by ending a touch from this one. The
    // id counter is left to run on.
    touchId_ = 0;
}

}  // namespace eng::host
