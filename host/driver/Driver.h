#pragma once
// The headless driver: runs the application here the way the phone runs it.
//
// The host owns the frame loop. The driver boots the app (the caller's
// app-init hook makes the application object; the driver sets the frame
// size and runs the application: GL attributes, then launch), ticks the
// director in fixed frames of simulated time, delivers touches, the back key
// and life-cycle events between ticks, scripts the Java side and fires the
// Java-side events the caller registers, and records every observable effect
// through its Recorder, which it installs as the engine's observer for as
// long as it lives.
//
// Everything runs on the calling thread; there is no wall clock anywhere.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "host/driver/Query.h"
#include "host/driver/Recorder.h"

namespace eng {
class Node;
}

namespace eng::host {

class ScriptedJava;

struct DriverOptions {
    Size frame{768, 1024};      // frame size in pixels
    float dt = 1.0f / 60;       // one tick of simulated time
    std::optional<std::uint32_t> seed;         // seeds the engine's random source at launch
    std::optional<std::string> assetDirectory;  // the asset directory (unset: keep the engine's)
    // The stored-settings file: unset keeps the engine's, "" keeps the
    // settings in memory only (nothing read or written).
    std::optional<std::string> settingsFile;
    std::string snapshotDirectory = "snapshots";  // "": no snapshots
    // At launch the scripted Java side is installed (true) or there is no
    // Java side at all (false).
    bool scriptedJava = true;
};

class Driver {
public:
    using Hook = std::function<void()>;
    using StateHook = std::function<std::string()>;

    explicit Driver(DriverOptions options = {});
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    const DriverOptions& options() const { return options_; }
    // Options take effect at the next launch (dt at once).
    void setOptions(const DriverOptions& options);

    // ---- hooks
    // Makes the application object (e.g. the game's app-init hook).
    void setAppInitHook(Hook hook) { appInit_ = std::move(hook); }
    // The text of the "state" event recorded after every scene change.
    void setStateHook(StateHook hook);
    // A Java-side event by name ("loaded", "failed", "earned" for the game):
    // the hook calls the exported native entry point.
    void setJavaEventHook(const std::string& event, Hook hook);
    bool hasJavaEventHook(const std::string& event) const;
    // Calls the event's hook; false when none is registered.
    bool javaEvent(const std::string& event);
    // Runs at every reset(), after the engine is reset (e.g. to destroy the
    // application object and reset the game's state).
    void setResetHook(Hook hook) { resetHook_ = std::move(hook); }

    // ---- boot
    // Applies the options (seed, asset directory, settings file, Java
    // side), calls the app-init hook, sets the default frame size, then runs
    // the application. False when there is no application object or its
    // launch fails.
    bool launch();
    bool launched() const { return launched_; }

    // ---- time
    void tick(int frames = 1);
    // Ticks ceil(seconds / dt - 1e-9) frames (none for seconds <= 0 or not
    // finite); returns how many.
    int advance(double seconds);
    static int framesFor(double seconds, double dt);
    // The director's simulated time (it stands still while the frame loop is
    // stopped).
    double time() const;
    float dt() const { return options_.dt; }
    void setDt(float dt);

    // ---- input, in design coordinates (y up), delivered at once
    // Down then up at one point; true when the down reached a listener.
    bool tap(Vec2 p);
    bool tap(float x, float y) { return tap(Vec2(x, y)); }
    bool down(Vec2 p);  // starts a new touch
    bool move(Vec2 p);  // moves the current touch
    bool up(Vec2 p);    // ends the current touch
    bool down(float x, float y) { return down(Vec2(x, y)); }
    bool move(float x, float y) { return move(Vec2(x, y)); }
    bool up(float x, float y) { return up(Vec2(x, y)); }
    // Down at `from`, then for each of framesFor(seconds) frames a tick and a
    // move along the straight line (the last one at `to`), then up at `to`.
    // With no frames: down, one move to `to`, up.
    void drag(Vec2 from, Vec2 to, double seconds = 0.5);
    bool back();  // the back key, released
    void background();  // applicationDidEnterBackground
    void foreground();  // applicationWillEnterForeground

    // ---- the Java side
    ScriptedJava& java();
    // No Java side: every lookup fails, every call is skipped.
    void javaNone();
    // The scripted Java side, installed (its script kept).
    void javaScripted();
    bool javaInstalled() const;

    // ---- what happened
    Recorder& recorder() { return recorder_; }
    const Recorder& recorder() const { return recorder_; }

    // ---- queries on the running scene
    Node* runningScene() const;
    std::string sceneName() const;  // Director::getRunningSceneName
    std::vector<NodeInfo> findByImage(const std::string& file) const;
    std::vector<NodeInfo> findByTag(int tag) const;
    std::vector<NodeInfo> findByName(const std::string& name) const;
    std::optional<NodeInfo> findByPath(const std::string& path) const;
    // The first match, or nothing.
    std::optional<NodeInfo> firstByImage(const std::string& file) const;
    std::optional<NodeInfo> firstByTag(int tag) const;
    std::optional<NodeInfo> firstByName(const std::string& name) const;
    std::string dump() const;  // dumpTree of the running scene
    // Records a dump event (name: the running scene's name).
    void recordDump();
    static std::size_t liveObjects();  // Ref::liveCount

    // Pixel size of the frame (the view's, or the option's before launch).
    Size framePixels() const;
    // Writes a PNG of the running scene at the frame's pixel size into the
    // snapshot directory as NAME.png: a temporary file beside it, renamed
    // over it once complete. Returns the path written, or "" on failure
    // (`error` says why; also when there is no snapshot directory).
    std::string snapshot(const std::string& name, std::string* error = nullptr);
    // Whether there is a snapshot directory.
    bool snapshotsOn() const { return !options_.snapshotDirectory.empty(); }

    // Fresh engine: Director::reset, the recorder cleared, audio reset, the
    // scripted Java side reset (and installed or not as the options say),
    // then the reset hook. The hooks stay registered.
    void reset();

private:
    DriverOptions options_;
    Recorder recorder_;
    Hook appInit_, resetHook_;
    std::map<std::string, Hook> javaEvents_;
    bool launched_ = false;
    int touchId_ = 0;   // the current touch
    int nextTouchId_ = 1;
};

}  // namespace eng::host
