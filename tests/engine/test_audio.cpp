// The headless audio engine: ids, pause/resume of everything, how long
// one-shot effects count as playing, and what reaches the observer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Observer.h"

namespace {

using eng::AudioEngine;
using State = eng::AudioEngine::State;

// Plays sounds on the audio engine, moves its clock by hand and checks the state of each id and
// the calls an observer receives. The engine is static, so the fixture resets it before and after
// a test and points the assets at a temporary directory that lists two durations. SoundEvents
// turns each observer call into a line of text, such as "play music.mp3 loop 7", which lets a test
// compare a whole sequence at once. Only ticks() lets time pass: between two calls to it no sound
// gets older.
struct SoundEvents : eng::EngineObserver {
    std::vector<std::string> events;
    void soundPlay(const std::string& file, bool loop, float, int id) override {
        events.push_back("play " + file + (loop ? " loop " : " once ") + std::to_string(id));
    }
    void soundStop(int id) override { events.push_back("stop " + std::to_string(id)); }
    void soundStopAll() override { events.push_back("stopAll"); }
    void soundPauseAll() override { events.push_back("pauseAll"); }
    void soundResumeAll() override { events.push_back("resumeAll"); }
    void soundPause(int id) override { events.push_back("pause " + std::to_string(id)); }
    void soundResume(int id) override { events.push_back("resume " + std::to_string(id)); }
};

constexpr float kTick = 1.0f / 60.0f;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        AudioEngine::reset();
        // Set after both resets, so whatever they may report does not end up in this test's list.
        eng::setObserver(&events_);
        // An asset directory of our own, listing two sound durations.
        char tmpl[] = "/tmp/audio-test-XXXXXX";
        // mkdtemp writes the final name into the array it is given, which is why the template is a
        // local array and not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        FILE* f = std::fopen((dir_ + "/sound-durations.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("half.mp3 0.5\ntwo.mp3 2\n", f);
        std::fclose(f);
        // Read before it is replaced, so that TearDown can put it back. The cache is cleared after
        // the switch, otherwise data loaded from the previous directory could still be used.
        previousAssets_ = eng::assets::assetDirectory();
        eng::assets::setAssetDirectory(dir_);
        eng::assets::clearCache();
    }
    void TearDown() override {
        eng::assets::setAssetDirectory(previousAssets_);
        eng::assets::clearCache();
        // events_ is a member of the test object and is destroyed with it, so the engine must not
        // keep its address. Clearing it before the resets also keeps them out of the list.
        eng::setObserver(nullptr);
        AudioEngine::reset();
        eng::Director::getInstance()->reset();
        // With an error code remove_all does not throw for a file system error, so a directory
        // that cannot be deleted does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) AudioEngine::update(kTick);
    }

    SoundEvents events_;
    std::string dir_, previousAssets_;
};

TEST_F(AudioTest, EmptyFileNameFailsWithMinusOneAndIsStillReported) {
    EXPECT_EQ(AudioEngine::play2d("", false, 1.0f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d("", true, 1.0f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::playingCount(), 0u);
    // The two spaces in each line surround the empty file name. The failed plays carry -1 as their
    // id, the same value play2d returned.
    EXPECT_EQ(events_.events, (std::vector<std::string>{"play  once -1", "play  loop -1"}));
    EXPECT_EQ(AudioEngine::getState(-1), State::ERROR);
}

TEST_F(AudioTest, IdsStartAtOneAndAreNeverReused) {
    // Whatever happens to the earlier sounds (stopped, ended, forgotten by
    // reset), a new play gets a new id.
    std::vector<int> ids;
    ids.push_back(AudioEngine::play2d("a.mp3", true));
    AudioEngine::stop(ids.back());
    ids.push_back(AudioEngine::play2d("b.mp3"));
    // b.mp3 has no listed duration and does not loop, so the first tick ends it.
    ticks(1);  // b ends
    ids.push_back(AudioEngine::play2d("c.mp3", true));
    AudioEngine::stopAll();
    ids.push_back(AudioEngine::play2d("d.mp3", true));
    // The reset forgets the sounds but must not set the id counter back, or e.mp3 would get an id
    // already given out above.
    AudioEngine::reset();
    ids.push_back(AudioEngine::play2d("e.mp3", true));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Positive rather than a fixed number: the counter goes on through reset, so the first id
        // here depends on the tests run before.
        EXPECT_GT(ids[i], 0);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << "id reused: " << ids[i];
    }
    // Issued ids that no longer play read as stopped, never as playing, and
    // an id never issued is an error.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) EXPECT_EQ(AudioEngine::getState(ids[i]), State::STOPPED);
    EXPECT_EQ(AudioEngine::getState(ids.back()), State::PLAYING);
    // e.mp3 was the last play, so the next number has not been given out yet. This is how an
    // unknown id differs from one that has ended, which reads as STOPPED.
    EXPECT_EQ(AudioEngine::getState(ids.back() + 1), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(0), State::ERROR);
}

TEST_F(AudioTest, SoundKeepsFileLoopAndVolume) {
    int id = AudioEngine::play2d("music.mp3", true, 0.0f);
    EXPECT_EQ(AudioEngine::getFile(id), "music.mp3");
    EXPECT_TRUE(AudioEngine::isLoop(id));
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);  // a silent play still plays
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
}

// Both counts start at the play, and the first must be smaller than the second. With one tick
// between them, a case pins the end of the sound to a single tick.
struct OneShotCase {
    const char* name;
    const char* file;
    int ticksStillPlaying;  // after this many ticks it still plays
    int ticksEnded;         // after this many it has ended
};

class OneShotDuration : public AudioTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotDuration, PlaysUntilItsDurationOrTheNextTick) {
    const OneShotCase& c = GetParam();
    int id = AudioEngine::play2d(c.file, false, 1.0f);
    ASSERT_GT(id, 0);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);  // right after the play
    ticks(c.ticksStillPlaying);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING) << c.name;
    // Only the difference is run, since the earlier ticks have already passed: 30 - 29 = 1 for
    // half.mp3. For the unlisted file the first call runs no tick at all and this one runs the
    // first.
    ticks(c.ticksEnded - c.ticksStillPlaying);
    EXPECT_EQ(AudioEngine::getState(id), State::STOPPED) << c.name;
    EXPECT_EQ(AudioEngine::playingCount(), 0u);
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Audio, OneShotDuration,
    ::testing::Values(OneShotCase{"unlisted", "click.mp3", 0, 1},
                      // 0.5 s at 60 ticks a second: still playing after 29 ticks, over at 30
                      OneShotCase{"half", "half.mp3", 29, 30},
                      OneShotCase{"two", "two.mp3", 119, 120}),
    [](const ::testing::TestParamInfo<OneShotCase>& i) { return std::string(i.param.name); });

TEST_F(AudioTest, LoopsPlayUntilStopped) {
    int id = AudioEngine::play2d("half.mp3", true);
    // 600 ticks are 10 s, twenty times the listed half second, so the duration does not end a
    // looping sound.
    ticks(600);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), State::STOPPED);
}

TEST_F(AudioTest, PausedOneShotDoesNotAgeWhilePaused) {
    int id = AudioEngine::play2d("half.mp3");
    ticks(10);
    AudioEngine::pauseAll();
    // Far more than the 30 ticks the sound lasts. Only 10 + 19 = 29 unpaused ticks have passed by
    // the next PLAYING check, and one more ends it.
    ticks(600);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    AudioEngine::resumeAll();
    ticks(19);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    ticks(1);
    EXPECT_EQ(AudioEngine::getState(id), State::STOPPED);
}

TEST_F(AudioTest, PauseAllThenResumeAllBringsBackOnlyWhatWasPlaying) {
    int music = AudioEngine::play2d("music.mp3", true);
    int stopped = AudioEngine::play2d("loop2.mp3", true);
    AudioEngine::stop(stopped);
    int ended = AudioEngine::play2d("click.mp3");
    // Ends click.mp3, which is unlisted. The pause below then meets one playing sound, one stopped
    // by hand and one that ended by itself.
    ticks(1);

    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(music), State::PAUSED);
    EXPECT_EQ(AudioEngine::getState(stopped), State::STOPPED);
    EXPECT_EQ(AudioEngine::getState(ended), State::STOPPED);
    // A sound started while the rest is paused plays, and resumeAll leaves it playing.
    int later = AudioEngine::play2d("later.mp3", true);
    EXPECT_EQ(AudioEngine::getState(later), State::PLAYING);

    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(later), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(stopped), State::STOPPED);
    EXPECT_EQ(AudioEngine::getState(ended), State::STOPPED);
}

TEST_F(AudioTest, ResumeAllAfterStopAllBringsNothingBack) {
    // Going to the background: stop everything, resume what is paused, stop
    // everything; coming back: resume what is paused. Nothing is left.
    int music = AudioEngine::play2d("music.mp3", true);
    AudioEngine::pauseAll();
    // The music is paused at this point and not playing. stopAll has to end it all the same, or
    // the resumeAll after it would bring it back.
    AudioEngine::stopAll();
    AudioEngine::resumeAll();
    AudioEngine::stopAll();
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), State::STOPPED);
    EXPECT_EQ(AudioEngine::playingCount(), 0u);
}

TEST_F(AudioTest, StoppingAnUnknownOrStoppedIdIsHarmless) {
    int id = AudioEngine::play2d("music.mp3", true);
    AudioEngine::stop(id);
    AudioEngine::stop(id);
    AudioEngine::stop(-1);
    // Beyond the ids given out so far. The later check for ERROR shows that stopping such an id
    // does not make it known.
    AudioEngine::stop(id + 1000);
    EXPECT_EQ(AudioEngine::getState(id), State::STOPPED);
    EXPECT_EQ(AudioEngine::getState(id + 1000), State::ERROR);
}

TEST_F(AudioTest, EveryCallIsReportedInOrder) {
    int a = AudioEngine::play2d("music.mp3", true);
    int b = AudioEngine::play2d("click.mp3", false);
    AudioEngine::pauseAll();
    AudioEngine::resumeAll();
    AudioEngine::pause(a);
    AudioEngine::resume(a);
    AudioEngine::stop(a);
    // click.mp3 has had no tick and has not been stopped, yet the list holds a single "stopAll"
    // and no "stop" for its id. Calls that act on everything are reported once, not once per
    // sound.
    AudioEngine::stopAll();
    EXPECT_EQ(events_.events, (std::vector<std::string>{
                                  "play music.mp3 loop " + std::to_string(a),
                                  "play click.mp3 once " + std::to_string(b),
                                  "pauseAll",
                                  "resumeAll",
                                  "pause " + std::to_string(a),
                                  "resume " + std::to_string(a),
                                  "stop " + std::to_string(a),
                                  "stopAll",
                              }));
}

}  // namespace
