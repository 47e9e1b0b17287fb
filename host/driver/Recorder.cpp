/*
 * Turns engine callbacks into events and answers queries about them later. The observer methods
 * fill in an Event and pass it to add, which stamps the time, stores the event while keeping is on
 * and hands it to the sink. The scene methods also raise sceneEventPending_, which the next
 * sceneChanged consumes to record one State event when a hook is set. The queries scan events_, so
 * events recorded while keeping was off do not appear in them.
 */
#include "host/driver/Recorder.h"

#include "engine/Director.h"
#include "host/driver/Trace.h"

namespace eng::host {

void Recorder::add(Event e) {
    // Held through the sink call, so the sink sees events in the order they are stored. The mutex
    // is recursive, so a callback that comes back here on the same thread does not block itself.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Overwrites whatever time the caller put in the event.
    e.time = Director::getInstance()->getTotalTime();
    // With keeping off the sink still gets the event; it is just not stored.
    if (!keeping_) {
        if (sink_) sink_(e);
        return;
    }
    events_.push_back(std::move(e));
    // The sink gets the stored element because e has just been moved from.
    if (sink_) sink_(events_.back());
}

// Forgets the events but leaves the hook, the sink and the keeping flag as they are.
void Recorder::clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    events_.clear();
    // Otherwise a scene change from before the clear could still produce a State event after it.
    sceneEventPending_ = false;
}

void Recorder::addKind(EventKind kind, const std::string& name) {
    Event e;
    e.kind = kind;
    e.name = name;
    add(std::move(e));
}

// Returns copies, so the result stays valid after later adds or a clear.
std::vector<Event> Recorder::ofKind(EventKind kind) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<Event> Recorder::soundsPlayed(const std::string& file) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == EventKind::SoundPlay && e.name == file) out.push_back(e);
    return out;
}

std::vector<Event> Recorder::javaCalls(const std::string& method) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == EventKind::Java && e.name == method) out.push_back(e);
    return out;
}

std::vector<Event> Recorder::logs(const std::string& tag) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind == EventKind::Log && e.name == tag) out.push_back(e);
    return out;
}

// Pops are left out: run A, push B, pop gives A, B and not A, B, A.
std::vector<std::string> Recorder::sceneNames() const {
    std::vector<std::string> out;
    for (const Event& e : events_)
        if (e.kind == EventKind::SceneRun || e.kind == EventKind::SceneReplace || e.kind == EventKind::ScenePush)
            out.push_back(e.name);
    return out;
}

// Searches from the newest event back. The pointer leads into events_, so use it before another
// event is stored or the list is cleared.
const Event* Recorder::last(EventKind kind) const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

std::vector<std::string> Recorder::lines() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const Event& e : events_) out.push_back(formatEvent(e));
    return out;
}

// Formats events one by one until a body matches, so a miss costs a pass over the whole list.
bool Recorder::has(const std::string& line) const {
    for (const Event& e : events_)
        if (bodyMatches(formatEventBody(e), line)) return true;
    return false;
}

// ---- EngineObserver ------------------------------------------------------
void Recorder::sceneRun(const std::string& name) {
    addKind(EventKind::SceneRun, name);
    sceneEventPending_ = true;
}

void Recorder::sceneReplace(const std::string& name, float fade) {
    Event e;
    e.kind = EventKind::SceneReplace;
    e.name = name;
    e.fade = fade;
    add(std::move(e));
    sceneEventPending_ = true;
}

void Recorder::scenePush(const std::string& name) {
    addKind(EventKind::ScenePush, name);
    sceneEventPending_ = true;
}

void Recorder::scenePop() {
    addKind(EventKind::ScenePop, "");
    sceneEventPending_ = true;
}

void Recorder::sceneChanged() { emitState(); }

void Recorder::emitState() {
    if (!sceneEventPending_) return;
    // Lowered before the hook runs, so a sceneChanged raised from inside the hook returns at the
    // first test instead of recursing. It is lowered without a hook too, so a hook set later does
    // not report an old change.
    sceneEventPending_ = false;
    if (!stateHook_) return;
    // The hook runs outside the lock: it may log, which records again.
    std::string text = stateHook_();
    addKind(EventKind::State, text);
}

void Recorder::soundPlay(const std::string& file, bool loop, float volume, int id) {
    Event e;
    e.kind = EventKind::SoundPlay;
    e.name = file;
    e.loop = loop;
    e.volume = volume;
    e.soundId = id;
    add(std::move(e));
}

void Recorder::soundStop(int id) {
    Event e;
    e.kind = EventKind::SoundStop;
    e.soundId = id;
    add(std::move(e));
}

void Recorder::soundStopAll() { addKind(EventKind::SoundStopAll, ""); }
void Recorder::soundPauseAll() { addKind(EventKind::SoundPauseAll, ""); }
void Recorder::soundResumeAll() { addKind(EventKind::SoundResumeAll, ""); }

void Recorder::javaCall(const std::string& cls, const std::string& method, const std::vector<long long>& args,
                        bool returnsText, const std::string& answer, bool skipped) {
    Event e;
    e.kind = EventKind::Java;
    e.javaClass = cls;
    // The method goes into name, which is what javaCalls compares; the class is kept apart in
    // javaClass.
    e.name = method;
    e.args = args;
    e.returnsText = returnsText;
    e.text = answer;
    e.skipped = skipped;
    add(std::move(e));
}

void Recorder::storeInt(const std::string& key, int value) {
    Event e;
    e.kind = EventKind::StoreInt;
    e.name = key;
    e.intValue = value;
    add(std::move(e));
}

void Recorder::storeBool(const std::string& key, bool value) {
    Event e;
    e.kind = EventKind::StoreBool;
    e.name = key;
    e.boolValue = value;
    add(std::move(e));
}

void Recorder::storeUnsaved(const std::string& key, bool isBool, int value) {
    Event e;
    e.kind = EventKind::Unsaved;
    e.name = key;
    // Holds the type and not the value: a bool setting that is false gives boolValue true and
    // intValue 0.
    e.boolValue = isBool;
    e.intValue = value;
    add(std::move(e));
}

void Recorder::urlOpened(const std::string& url) { addKind(EventKind::Url, url); }

void Recorder::log(int priority, const std::string& tag, const std::string& text) {
    Event e;
    e.kind = EventKind::Log;
    e.name = tag;
    e.text = text;
    e.priority = priority;
    add(std::move(e));
}

void Recorder::ended() { addKind(EventKind::End, ""); }

}  // namespace eng::host
