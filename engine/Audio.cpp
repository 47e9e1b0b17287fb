// The headless audio engine. Nothing is heard: the engine keeps, per id, what
// a real mixer would know (file, loop, volume, state) and how long a one-shot
// effect has left, and reports every call to the observer.
//
// Sounds that have ended are dropped from the table; an id that was issued and
// is no longer in the table reads as STOPPED, so memory stays bounded however
// long the game runs while every issued id keeps a meaningful state.
//
// Like the rest of the engine it is used from the engine thread only (work
// from other threads comes through the engine-thread queue), so it takes no
// lock of its own.
#include "engine/Audio.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "engine/Assets.h"
#include "engine/Observer.h"

namespace eng {
namespace {

// A one-shot effect ends in the first tick where its elapsed time reaches its
// duration, with the same tolerance the rest of the engine's timing uses.
constexpr double kTimeEpsilon = 1e-6;

struct Sound {
    std::string file;
    bool loop = false;
    float volume = 1.0f;
    bool paused = false;
    double remaining = 0.0;  // one-shots only: seconds left to play
};

struct AudioState {
    std::map<int, Sound> sounds;  // playing or paused; ordered by id
    int nextId = 1;
};

AudioState& state() {
    // Never destroyed: a sound stopped from a destructor at exit still finds it.
    static AudioState* s = new AudioState();
    return *s;
}

float sanitizedVolume(float v) {
    if (!std::isfinite(v) || v < 0.0f) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    int id = INVALID_AUDIO_ID;
    if (!file.empty()) {
        Sound s;
        s.file = file;
        s.loop = loop;
        s.volume = sanitizedVolume(volume);
        if (!loop) {
            // Without a listed duration the effect lasts until the next tick.
            std::optional<float> d = assets::soundDuration(file);
            if (d && std::isfinite(*d) && *d > 0.0f) s.remaining = *d;
        }
        AudioState& st = state();
        if (st.nextId > 0) {  // stays positive: after INT_MAX plays, plays fail
            id = st.nextId;
            st.nextId = (st.nextId == std::numeric_limits<int>::max()) ? -1 : st.nextId + 1;
            st.sounds.emplace(id, std::move(s));
        }
    }
    observer()->soundPlay(file, loop, volume, id);
    return id;
}

void AudioEngine::stop(int id) {
    {
        AudioState& st = state();
        st.sounds.erase(id);
    }
    observer()->soundStop(id);
}

void AudioEngine::stopAll() {
    {
        AudioState& st = state();
        st.sounds.clear();
    }
    observer()->soundStopAll();
}

void AudioEngine::pauseAll() {
    {
        AudioState& st = state();
        for (auto& [id, s] : st.sounds) s.paused = true;
    }
    observer()->soundPauseAll();
}

void AudioEngine::resumeAll() {
    {
        AudioState& st = state();
        for (auto& [id, s] : st.sounds) s.paused = false;
    }
    observer()->soundResumeAll();
}

void AudioEngine::pause(int id) {
    AudioState& st = state();
    auto it = st.sounds.find(id);
    if (it != st.sounds.end()) it->second.paused = true;
    observer()->soundPause(id);
}

void AudioEngine::resume(int id) {
    AudioState& st = state();
    auto it = st.sounds.find(id);
    if (it != st.sounds.end()) it->second.paused = false;
    observer()->soundResume(id);
}

AudioEngine::State AudioEngine::getState(int id) {
    AudioState& st = state();
    auto it = st.sounds.find(id);
    if (it != st.sounds.end()) return it->second.paused ? State::PAUSED : State::PLAYING;
    bool issued = id > 0 && (st.nextId < 0 || id < st.nextId);
    return issued ? State::STOPPED : State::ERROR;
}

std::string AudioEngine::getFile(int id) {
    AudioState& st = state();
    auto it = st.sounds.find(id);
    return it != st.sounds.end() ? it->second.file : std::string();
}

bool AudioEngine::isLoop(int id) {
    AudioState& st = state();
    auto it = st.sounds.find(id);
    return it != st.sounds.end() && it->second.loop;
}

float AudioEngine::getVolume(int id) {
    AudioState& st = state();
    auto it = st.sounds.find(id);
    return it != st.sounds.end() ? it->second.volume : 0.0f;
}

std::size_t AudioEngine::playingCount() {
    AudioState& st = state();
    std::size_t n = 0;
    for (const auto& [id, s] : st.sounds)
        if (!s.paused) ++n;
    return n;
}

void AudioEngine::update(float dt) {
    double step = std::isfinite(dt) && dt > 0.0f ? static_cast<double>(dt) : 0.0;
    AudioState& st = state();
    for (auto it = st.sounds.begin(); it != st.sounds.end();) {
        Sound& s = it->second;
        if (!s.loop && !s.paused) {
            s.remaining -= step;
            if (s.remaining <= kTimeEpsilon) {
                it = st.sounds.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void AudioEngine::reset() {
    AudioState& st = state();
    st.sounds.clear();
}

}  // namespace eng
