// Start-up and life cycle: the app-init hook, the launch, the JNI load hook,
// background and foreground, and what the host reads of the state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Jni.h"
#include "frame/AppDelegate.h"
#include "frame/Boot.h"
#include "frame/GameState.h"
#include "frame/VideoChannel.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using frametest::FrameTest;

// Boots the game the way the host does and checks what the launch leaves in the engine, the audio
// and the shared state. The fixture takes the view away first, so that the boot makes its own
// unless a test supplies one, and puts the default frame size back afterwards. Tests set the frame
// size, the sound switch or a host view before bootGame(), because the launch reads them, and tick
// once afterwards to let the start scene run. Later tests drive the application object through
// background and foreground, enter through the JNI load hook, and check the state line and the
// channel setting.
class FrameStartUp : public FrameTest {
protected:
    // The base set-up runs first because it resets the director; the view is cleared after that.
    // The default frame size is static and outlives a director reset, hence the saved copy.
    void SetUp() override {
        FrameTest::SetUp();
        eng::Director::getInstance()->setOpenGLView(nullptr);
        savedFrame = eng::GLView::getDefaultFrameSize();
    }
    // The base tear-down comes last: it checks for leaked Java references and then uninstalls the
    // Java side, so the application and the view must be gone by then.
    void TearDown() override {
        destroyAppDelegate();
        eng::Director::getInstance()->reset();  // also frees the view
        eng::GLView::setDefaultFrameSize(savedFrame);
        FrameTest::TearDown();
    }
    eng::Size savedFrame;
};

TEST_F(FrameStartUp, BootLogsLaunchesAndRunsTheStartScene) {
    // Must come before the boot, which creates the view with the default frame size.
    eng::GLView::setDefaultFrameSize(eng::Size(1080, 1920));
    ASSERT_TRUE(bootGame());
    // Stops the test before events[0] and events[1] are read from a list that is too short.
    ASSERT_GE(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0], "log 3 main appInitHook");
    // Recorded before the first tick, so the music starts in the launch itself and not in the
    // start scene.
    EXPECT_EQ(rec.events[1], "sound play QVBGSound.mp3 loop=1 volume=1");
    tick();
    // The plain run of a first scene is recorded with fade=0; there is no scene to replace yet.
    EXPECT_EQ(rec.with("scene "), std::vector<std::string>{"scene LoadingScreenStart fade=0"});
    EXPECT_EQ(eng::Director::getInstance()->getRunningSceneName(), "LoadingScreenStart");

    const eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getName(), "Demo");
    EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(768, 1024));
    EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::EXACT_FIT);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(eng::GLView::getGLContextAttrs(), (eng::GLContextAttrs{8, 8, 8, 8, 24, 8, 0}));

    // Exact fit: whatever the screen, the ratios are 1 and no tall device.
    EXPECT_FLOAT_EQ(SCALE_RATIO_X, 1.0f);
    EXPECT_FLOAT_EQ(SCALE_RATIO_Y, 1.0f);
    EXPECT_FLOAT_EQ(SCALE_RATIO, 1.0f);
    EXPECT_FALSE(iPhone5);
    // After the launch BGMUSIC holds the id of the playing sound, so it can be used to look up the
    // file and the loop flag.
    EXPECT_EQ(eng::AudioEngine::getFile(BGMUSIC), "QVBGSound.mp3");
    EXPECT_TRUE(eng::AudioEngine::isLoop(BGMUSIC));
    EXPECT_EQ(eng::Application::getInstance(), appDelegate());
}

// Exact fit makes the visible size the design size on every screen, tall
// devices' screens included: the ratios are 1 and the tall flag stays off.
class FrameStartUpScreens : public FrameStartUp, public ::testing::WithParamInterface<eng::Size> {};

TEST_P(FrameStartUpScreens, RatiosComeFromTheVisibleSizeNotTheScreen) {
    eng::GLView::setDefaultFrameSize(GetParam());
    ASSERT_TRUE(bootGame());
    // The view keeps the real screen size as its frame size, and the ratios must not use it: 640 x
    // 1136 would give 640/768, about 0.83, and set the tall flag.
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView()->getFrameSize(), GetParam());
    EXPECT_EQ(eng::Director::getInstance()->getVisibleSize(), eng::Size(768, 1024));
    EXPECT_FLOAT_EQ(SCALE_RATIO_X, 1.0f);
    EXPECT_FLOAT_EQ(SCALE_RATIO_Y, 1.0f);
    EXPECT_FLOAT_EQ(SCALE_RATIO, 1.0f);
    EXPECT_FALSE(iPhone5);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameStartUpScreens,
                         ::testing::Values(eng::Size(1080, 1920), eng::Size(640, 1136), eng::Size(1536, 2048),
                                           eng::Size(1136, 640), eng::Size(2048, 1536), eng::Size(768, 1024)));

TEST_F(FrameStartUp, NoMusicAtLaunchWhileSoundIsOff) {
    MUSIC = 0;
    // 42 is a marker: with sound off the launch must neither play anything nor store a new id.
    BGMUSIC = 42;
    ASSERT_TRUE(bootGame());
    EXPECT_TRUE(rec.with("sound ").empty());
    EXPECT_EQ(BGMUSIC, 42);
}

TEST_F(FrameStartUp, AViewTheHostMadeIsKept) {
    eng::GLView* host = eng::GLView::create("host");
    // Installed before the boot, so the launch finds a view and does not create one, yet still
    // applies its exact-fit policy to it.
    eng::Director::getInstance()->setOpenGLView(host);
    ASSERT_TRUE(bootGame());
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), host);
    EXPECT_EQ(host->getResolutionPolicy(), eng::ResolutionPolicy::EXACT_FIT);
}

TEST_F(FrameStartUp, RerunningTheHookLeavesOneApplicationObject) {
    appInitHook(nullptr);
    AppDelegate* first = appDelegate();
    ASSERT_NE(first, nullptr);
    appInitHook(nullptr);
    // The object is fetched again and not compared with the first one: what counts is that the
    // engine and appDelegate() agree on a single current object.
    ASSERT_NE(appDelegate(), nullptr);
    EXPECT_EQ(eng::Application::getInstance(), appDelegate());
    EXPECT_EQ(rec.with("log "), (std::vector<std::string>{"log 3 main appInitHook", "log 3 main appInitHook"}));
    // The tear-down calls this once more, so destroying when no object is left has to be harmless.
    destroyAppDelegate();
    EXPECT_EQ(eng::Application::getInstance(), nullptr);
}

TEST_F(FrameStartUp, BackgroundStopsTheLoopAndAllSoundAndForegroundKeepsTheMusicOff) {
    ASSERT_TRUE(bootGame());
    tick();
    const int musicId = BGMUSIC;
    rec.clear();
    appDelegate()->applicationDidEnterBackground();
    // The order matters: the last event is a stop, so no paused sound is left for the resume at
    // the return to the foreground.
    EXPECT_EQ(rec.with("sound "),
              (std::vector<std::string>{"sound stopall", "sound resumeall", "sound stopall"}));
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    const double before = eng::Director::getInstance()->getTotalTime();
    tick(30);
    // Exact equality holds because nothing is added to the total while the loop is stopped,
    // although mainLoop is called 30 times.
    EXPECT_EQ(eng::Director::getInstance()->getTotalTime(), before);  // the frame loop stands still

    rec.clear();
    appDelegate()->applicationWillEnterForeground();
    EXPECT_EQ(rec.with("sound "), std::vector<std::string>{"sound resumeall"});
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
    // Resuming revives paused sounds only; a stopped one keeps its state, and BGMUSIC goes on
    // naming it.
    EXPECT_EQ(eng::AudioEngine::getState(musicId), eng::AudioEngine::State::STOPPED);
    EXPECT_EQ(BGMUSIC, musicId);
    // The scene goes on from where it stood; the music stays off.
    rec.clear();
    tick(30);
    // 30 ticks add 0.5 s and no more, so the time spent in the background is not caught up.
    EXPECT_NEAR(eng::Director::getInstance()->getTotalTime(), before + 30 * kDt, 1e-6);
    EXPECT_TRUE(rec.with("sound play QVBGSound.mp3").empty());
    EXPECT_EQ(eng::AudioEngine::getState(musicId), eng::AudioEngine::State::STOPPED);
}

TEST_F(FrameStartUp, BackgroundWhileSoundsArePausedLeavesNothingOnReturn) {
    ASSERT_TRUE(bootGame());
    tick();
    // A sound that is merely paused would come back with the resume on return, so going to the
    // background has to stop it.
    eng::AudioEngine::pauseAll();  // as the exit popup does
    appDelegate()->applicationDidEnterBackground();
    appDelegate()->applicationWillEnterForeground();
    EXPECT_EQ(eng::AudioEngine::getState(BGMUSIC), eng::AudioEngine::State::STOPPED);
}

TEST_F(FrameStartUp, JniLoadHookHandsOverTheVmAndRunsTheAppInitHook) {
    // Called with the scripted VM as the Java runtime would on loading the library; the return
    // value is the JNI version the library asks for.
    const jint version = JNI_OnLoad(java().vm(), nullptr);
    EXPECT_GE(version, JNI_VERSION_1_6);
    EXPECT_EQ(eng::jni::getJavaVM(), java().vm());
    EXPECT_NE(appDelegate(), nullptr);
    EXPECT_EQ(rec.with("log "), std::vector<std::string>{"log 3 main appInitHook"});
}

TEST(FrameStateLine, ShowsTheRouteLevelAndRecordedLevel) {
    // This test has no fixture, so it resets the shared state itself, before and after.
    resetGameState();
    EXPECT_EQ(gameStateLine(), "LEVEL_NO=0 LEVEL=1 WHICHLEVEL_NO=1");
    LEVEL_NO = 17;
    LEVEL = 4;
    WHICHLEVEL_NO = -3;
    EXPECT_EQ(gameStateLine(), "LEVEL_NO=17 LEVEL=4 WHICHLEVEL_NO=-3");
    resetGameState();
}

TEST(FrameVideoChannel, TheSettingOverridesTheBuiltInAddress) {
    const char* saved = std::getenv(kVideoChannelAddressVariable);
    // Copied because the pointer from getenv may no longer be valid once the variable changes;
    // afterwards saved only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    unsetenv(kVideoChannelAddressVariable);
    EXPECT_EQ(videoChannelAddress(), kDefaultVideoChannelAddress);
    // A variable that is set but empty counts as not set.
    setenv(kVideoChannelAddressVariable, "", 1);
    EXPECT_EQ(videoChannelAddress(), kDefaultVideoChannelAddress);
    setenv(kVideoChannelAddressVariable, "https://example.org/channel", 1);
    EXPECT_EQ(videoChannelAddress(), "https://example.org/channel");
    // A variable that was absent before is removed again rather than left empty, so the
    // environment ends as it began.
    if (saved)
        setenv(kVideoChannelAddressVariable, keep.c_str(), 1);
    else
        unsetenv(kVideoChannelAddressVariable);
}

}  // namespace
