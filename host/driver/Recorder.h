#pragma once
// The recorder: the one engine observer of a driven run. It keeps every
// observable effect as an event, in the order it happened, stamped with the
// simulated time of the director (Director::getTotalTime).
//
// After every scene change (run, replace, push, pop) it also records a
// "state" event whose text comes from a caller-supplied hook (the engine
// knows nothing of the game; the game reports its own navigation state).
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Observer.h"

namespace eng::host {

enum class EventKind {
    SceneRun,      // runWithScene took effect
    SceneReplace,  // replaceScene took effect (fade in seconds, 0 for none)
    ScenePush,
    ScenePop,
    State,         // text from the state hook, after a scene change
    SoundPlay,
    SoundStop,
    SoundStopAll,
    SoundPauseAll,
    SoundResumeAll,
    Java,      // a static Java call (made or skipped)
    StoreInt,  // a stored setting written
    StoreBool,
    Unsaved,  // a stored setting that did not reach the file (boolValue: it is a bool)
    Url,  // an address opened
    Log,
    End,   // the director ended
    Dump,  // a node dump asked for by the host (text: the dump lines)
};

struct Event {
    EventKind kind = EventKind::Log;
    double time = 0;  // simulated seconds

    // Scene name, sound file, Java method, settings key, URL, log tag or
    // state text, depending on the kind.
    std::string name;
    // Log text, Java answer, dump text.
    std::string text;

    float fade = 0;       // SceneReplace
    bool loop = false;    // SoundPlay
    float volume = 1;     // SoundPlay
    int soundId = 0;      // SoundPlay, SoundStop
    int intValue = 0;     // StoreInt
    bool boolValue = false;  // StoreBool
    int priority = 0;     // Log

    std::string javaClass;        // Java
    std::vector<long long> args;  // Java: numeric arguments
    bool returnsText = false;     // Java: the method returns a string
    bool skipped = false;         // Java: no Java side answered
};

class Recorder : public EngineObserver {
public:
    using StateHook = std::function<std::string()>;
    using Sink = std::function<void(const Event&)>;

    // The text after "state " for the event recorded after each scene
    // change; without a hook no state event is recorded.
    void setStateHook(StateHook hook) { stateHook_ = std::move(hook); }
    // Called with every event as it is recorded (e.g. to stream the trace).
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Whether events are kept for the queries below (default true). A run
    // that only streams its trace keeps none, so its memory stays flat.
    void setKeeping(bool keep) { keeping_ = keep; }
    bool keeping() const { return keeping_; }

    // Appends an event stamped with the current simulated time.
    void add(Event e);
    // Everything recorded since the last clear.
    const std::vector<Event>& events() const { return events_; }
    void clear();

    // ---- queries (in recorded order)
    std::vector<Event> ofKind(EventKind kind) const;
    // Sounds played with this file.
    std::vector<Event> soundsPlayed(const std::string& file) const;
    // Java calls to this method (in any class).
    std::vector<Event> javaCalls(const std::string& method) const;
    // Log lines with this tag.
    std::vector<Event> logs(const std::string& tag) const;
    // Names of the scenes run, replaced in or pushed, in order.
    std::vector<std::string> sceneNames() const;
    // The last event of a kind, or null.
    const Event* last(EventKind kind) const;
    // The trace line of every event (see Trace.h), in order.
    std::vector<std::string> lines() const;
    // True when some event's trace line (without its time) is `line` or
    // starts with `line` followed by a blank.
    bool has(const std::string& line) const;

    // ---- EngineObserver
    void sceneRun(const std::string& name) override;
    void sceneReplace(const std::string& name, float fade) override;
    void scenePush(const std::string& name) override;
    void scenePop() override;
    void sceneChanged() override;
    void soundPlay(const std::string& file, bool loop, float volume, int id) override;
    void soundStop(int id) override;
    void soundStopAll() override;
    void soundPauseAll() override;
    void soundResumeAll() override;
    void javaCall(const std::string& cls, const std::string& method, const std::vector<long long>& args,
                  bool returnsText, const std::string& answer, bool skipped) override;
    void storeInt(const std::string& key, int value) override;
    void storeBool(const std::string& key, bool value) override;
    void storeUnsaved(const std::string& key, bool isBool, int value) override;
    void urlOpened(const std::string& url) override;
    void log(int priority, const std::string& tag, const std::string& text) override;
    void ended() override;

private:
    void addKind(EventKind kind, const std::string& name);
    // Calls the state hook once a scene event was recorded. A change that
    // only finishes a fade records no state of its own.
    void emitState();
    StateHook stateHook_;
    Sink sink_;
    std::vector<Event> events_;
    bool keeping_ = true;
    bool sceneEventPending_ = false;
    std::recursive_mutex mutex_;
};

}  // namespace eng::host
