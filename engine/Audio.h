#pragma once
// The audio engine (headless): keeps the state of every sound by id and
// reports every call to the observer. Ids start at 1 and are never reused;
// -1 means the play failed (an empty file name). One-shot effects count as
// playing until their duration (from the asset table) has passed, or, when no
// duration is listed, until the next tick. Loops play until stopped.
#include <string>

namespace eng {

class AudioEngine {
public:
    enum class State { ERROR = -1, INITIALIZING, PLAYING, PAUSED, STOPPED };
    static constexpr int INVALID_AUDIO_ID = -1;

    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    static void stop(int id);
    static void stopAll();
    static void pauseAll();   // pauses what plays
    static void resumeAll();  // resumes what is paused
    static void pause(int id);
    static void resume(int id);
    static State getState(int id);  // ERROR for an unknown id
    static std::string getFile(int id);
    static bool isLoop(int id);
    static float getVolume(int id);
    static std::size_t playingCount();
    // Advances time for one-shot effects (called by the director each tick).
    static void update(float dt);
    static void reset();  // forgets every sound (ids keep increasing)
};

}  // namespace eng
