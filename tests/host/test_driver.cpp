// The headless driver: boot, fixed ticks, input delivery, the recorder and
// its trace, node queries, the script interpreter and the host runner, all
// against a small test application.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Jni.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "host/driver/Driver.h"
#include "host/driver/Host.h"
#include "host/driver/Query.h"
#include "host/driver/Script.h"
#include "host/driver/ScriptedJava.h"
#include "host/driver/Trace.h"

namespace drvtest {

using eng::Vec2;
using eng::host::Driver;
using eng::host::DriverOptions;
using eng::host::Event;
using eng::host::EventKind;

// Frame length the tests calculate with. DriverTest's SetUp never hands it to the driver, so tests
// that use it depend on the driver's default tick being 1/60 s as well.
constexpr double kDt = 1.0 / 60;

// ---- what the test scenes saw ---------------------------------------------
struct TouchSeen {
    std::string phase;  // began, moved, ended
    Vec2 at;
    unsigned long long frame;  // Director::getTotalFrames when it arrived
};
// Process-wide, like the counters below, because listener lambdas and application callbacks write
// to it. resetSeen clears them all before each fixture test, otherwise counts would carry over.
std::vector<TouchSeen> g_touches;
int g_backKeys = 0;
int g_backgrounds = 0;
int g_foregrounds = 0;
// Raised by stateText on each call, so the number in a state line tells how often the state hook
// has run.
int g_stateCalls = 0;

// Wraps the layer in a plain scene. The traces still expect the layer's class name, such as "scene
// DrvTickLayer". A null layer gives a null scene, so a failed layer creation passes through as
// null.
eng::Scene* sceneWith(eng::Layer* layer) {
    if (!layer) return nullptr;
    eng::Scene* s = eng::Scene::create();
    if (s) s->addChild(layer);
    return s;
}

// Records every touch and back key it gets.
void listenToInput(eng::Layer* layer) {
    auto* touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    // Stores the frame count with each touch, so that a test can tell whether a tick ran between
    // two phases.
    auto seen = [](const char* phase, eng::Touch* t) {
        g_touches.push_back({phase, t->getLocation(), eng::Director::getInstance()->getTotalFrames()});
    };
    // Returning true claims the touch. The moved and ended callbacks below depend on that claim.
    touch->onTouchBegan = [seen](eng::Touch* t, eng::Event*) {
        seen("began", t);
        return true;
    };
    touch->onTouchMoved = [seen](eng::Touch* t, eng::Event*) { seen("moved", t); };
    touch->onTouchEnded = [seen](eng::Touch* t, eng::Event*) { seen("ended", t); };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer);
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [](eng::KeyCode k, eng::Event*) {
        // Other keys are ignored, so g_backKeys counts releases of the back key alone.
        if (k == eng::KeyCode::KEY_BACK) ++g_backKeys;
    };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
}

// ---- the timeline scenes: first -> (fade) second -> push popup -> pop ------
class DrvPopupLayer : public eng::Layer {
public:
    // Closes itself a quarter of a second after it starts running. The timeline test expects the
    // pop 0.25 s after the push.
    bool init() override {
        if (!Layer::init()) return false;
        scheduleOnce([](float) { eng::Director::getInstance()->popScene(); }, 0.25f, "close");
        return true;
    }
};

class DrvSecondLayer : public eng::Layer {
public:
    // Schedules two steps: one event of each of several kinds straight away, then the popup half a
    // second later. Doing the effects in init itself would record them while the scene is still
    // being built, ahead of its own scene line.
    bool init() override {
        if (!Layer::init()) return false;
        scheduleOnce(
            [](float) {
                // The five calls here each leave one trace line, in this order: sound, store int,
                // store bool, url, log. The expected list in the timeline test repeats that order,
                // so moving a call means changing the list.
                eng::AudioEngine::play2d("whoosh.wav", false, 0.5f);
                eng::UserDefault::getInstance()->setIntegerForKey("drv_score", 3);
                eng::UserDefault::getInstance()->setBoolForKey("drv_done", true);
                eng::openURL("https://example.com/more");
                eng::logLine(eng::LogPriority::Info, "drv", "second scene");
            },
            0.0f, "effects");
        scheduleOnce(
            [](float) {
                // The popup is built when it is pushed and not in init, so its own 0.25 s timer
                // belongs to the pushed scene.
                auto* popup = eng::createAutoreleased<DrvPopupLayer>();
                eng::Director::getInstance()->pushScene(sceneWith(popup));
            },
            0.5f, "popup");
        return true;
    }
};

class DrvFirstLayer : public eng::Layer {
public:
    // Starts the chain: after half a second it replaces itself with the second scene behind a
    // fade.
    bool init() override {
        if (!Layer::init()) return false;
        scheduleOnce(
            [](float) {
                auto* next = sceneWith(eng::createAutoreleased<DrvSecondLayer>());
                // The replacing scene is wrapped in a transition, yet the trace is expected to
                // read "scene DrvSecondLayer fade=0.25": the name comes from the scene inside and
                // the duration from the wrapper.
                eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.25f, next));
            },
            0.5f, "next");
        return true;
    }
};

// ---- a scene that only listens ---------------------------------------------
class DrvTouchLayer : public eng::Layer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        listenToInput(this);
        return true;
    }
};

// ---- a scene that logs every second -----------------------------------------
class DrvTickLayer : public eng::Layer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        // The counter is raised before it is printed, so the first line, one second in, reads
        // "tick 1".
        schedule([this](float) { eng::logLine(eng::LogPriority::Info, "drv", "tick " + std::to_string(++n_)); },
                 "tick", 1.0f);
        return true;
    }

private:
    int n_ = 0;
};

// ---- a scene of things to query ----------------------------------------------
class DrvQueryLayer : public eng::Layer {
public:
    // Builds one node of each sort that the query tests look up. Positions, tags, names and z
    // orders here are repeated as expected values in those tests, so the two must change together.
    bool init() override {
        if (!Layer::init()) return false;
        auto* ball = eng::Sprite::create("ball.png");
        ball->setPosition(100, 200);
        ball->setScale(2);
        ball->setTag(7);
        ball->setName("ball");
        addChild(ball, 2);

        // Hidden holder with a visible child: it gives the queries a node whose own visible flag
        // and effective visibility differ.
        auto* holder = eng::Node::create();
        holder->setPosition(300, 300);
        holder->setTag(8);
        holder->setName("holder");
        holder->setVisible(false);
        addChild(holder, -1);
        auto* leaf = eng::Sprite::create("leaf.png");
        // Relative to the holder at (300,300), so the leaf's world position is (310,320).
        leaf->setPosition(10, 20);
        leaf->setRotation(90);
        leaf->setOpacity(128);
        holder->addChild(leaf);

        auto* button = eng::ui::Button::create("btn.png", "btn_down.png");
        // The held-button test presses at exactly this point, the button's position.
        button->setPosition(Vec2(600, 200));
        button->setTag(11);
        addChild(button, 1);

        auto* label = eng::Label::createWithTTF("Score: 5", "fonts/arial.ttf", 24);
        label->setName("score");
        label->setPosition(384, 900);
        addChild(label, 3);

        // The timer has no image of its own; a query is expected to report the image of the sprite
        // it wraps.
        auto* bar = eng::ProgressTimer::create(eng::Sprite::create("bar.png"));
        bar->setPercentage(40);
        bar->setTag(9);
        bar->setPosition(384, 100);
        addChild(bar, 3);

        auto* skel = eng::SkeletonAnimation::createWithJsonFile("test_skeleton.json", "test_skeleton.atlas", 1.0f);
        // Two tracks play at once, so that the query has to list more than one track and animation
        // pair.
        skel->setAnimation(0, "Walk", true);
        skel->setAnimation(1, "Idle", false);
        skel->setTag(10);
        addChild(skel, 3);

        auto* item = eng::MenuItemImage::create("item.png", "item_sel.png", [](eng::Ref*) {});
        auto* menu = eng::Menu::create(item);
        addChild(menu, 4);
        return true;
    }
};

// Which scene the test application starts with.
std::function<eng::Layer*()> g_firstLayer;

class DrvApp : public eng::Application {
public:
    // Sets up the view, starts the music, then runs the first scene. The order shows in the trace:
    // the sound line comes before the scene line.
    bool applicationDidFinishLaunching() override {
        eng::Director* d = eng::Director::getInstance();
        // A view the director already has is kept; a new one is made only if there is none.
        if (!d->getOpenGLView()) d->setOpenGLView(eng::GLView::create("Test"));
        // Fixes the design space at 768 by 1024 whatever the frame size, so node positions mean
        // the same in tests that choose another frame.
        if (eng::GLView* v = d->getOpenGLView())
            v->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::EXACT_FIT);
        eng::AudioEngine::play2d("drv_music.mp3", true, 1.0f);
        eng::Layer* first = g_firstLayer ? g_firstLayer() : nullptr;
        // Reports failure to the launcher. The failed-launch test of the host runner gets here
        // with a factory that returns null.
        if (!first) return false;
        d->runWithScene(sceneWith(first));
        return true;
    }
    void applicationDidEnterBackground() override {
        // The counter proves that the callback ran; the pause is what puts "sound pauseall" into
        // the trace.
        ++g_backgrounds;
        eng::AudioEngine::pauseAll();
    }
    void applicationWillEnterForeground() override {
        ++g_foregrounds;
        eng::AudioEngine::resumeAll();
    }
};

// The one owner of the test application. appInit fills it and the reset or teardown hook empties
// it, so a null pointer here shows that the hook has run.
std::unique_ptr<DrvApp> g_app;

// Hook that stands in for the game's start-up. Its log line is the first event of a boot trace.
void appInit() {
    eng::logLine(eng::LogPriority::Debug, "main", "drv init");
    // Destroys the earlier application first. With the assignment alone, the new one would be
    // built while the old one still exists.
    g_app.reset();
    g_app = std::make_unique<DrvApp>();
}

template <class L>
std::function<eng::Layer*()> layerOf() {
    // Returns a factory and not a layer, so the autoreleased layer is created only while the
    // application launches, after the fixture has reset the engine.
    return [] { return static_cast<eng::Layer*>(eng::createAutoreleased<L>()); };
}

// Has a side effect on purpose: every call raises the number, so an extra or a missing state line
// shifts all the later ones and shows up in a comparison.
std::string stateText() { return "calls=" + std::to_string(++g_stateCalls); }

void resetSeen() {
    g_touches.clear();
    g_backKeys = g_backgrounds = g_foregrounds = g_stateCalls = 0;
}

// A trace body without the sound id (ids are never reused, so they depend on
// what ran before).
std::string withoutId(const std::string& body) { return std::regex_replace(body, std::regex(" id=-?[0-9]+$"), ""); }

// Calls a static Java method through the engine's JNI utility, as game code does.
std::string callJavaText(const char* method) {
    eng::jni::MethodInfo info;
    // The lookup fails when no Java side is installed or the method is marked missing. The marker
    // text keeps that case apart from a method that answers with an empty string.
    if (!eng::jni::getStaticMethodInfo(info, "com/test/Bridge", method, "()Ljava/lang/String;")) return "<skipped>";
    jobject r = info.env->CallStaticObjectMethod(info.classID, info.methodID);
    std::string text = eng::jni::jstringToString(info.env, static_cast<jstring>(r));
    // The returned string and the class are local references that have to be released here; a null
    // result has none to delete.
    if (r) info.env->DeleteLocalRef(r);
    info.env->DeleteLocalRef(info.classID);
    return text;
}

void callJavaVoid(const char* method, int a, int b) {
    eng::jni::MethodInfo info;
    // A failed lookup ends the call quietly. A test sees the difference only in the recorder, not
    // in a return value.
    if (!eng::jni::getStaticMethodInfo(info, "com/test/Bridge", method, "(II)V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(a), static_cast<jint>(b));
    // JNI allows few calls while an exception is pending, so it is cleared before the reference is
    // deleted.
    eng::jni::checkAndClearException(info.env);
    info.env->DeleteLocalRef(info.classID);
}

// Fixture for tests that use the driver directly. Each test gets a new driver with the hooks in
// place, but chooses and launches its first scene itself, usually through launchWith.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        resetSeen();
        DriverOptions o;
        o.settingsFile = "";  // in memory only
        // A fixed seed keeps random numbers the same from run to run.
        o.seed = 1;
        driver = std::make_unique<Driver>(o);
        driver->setAppInitHook(appInit);
        driver->setStateHook(stateText);
        // Frees the application on every driver reset, so none outlives the engine state it was
        // started with.
        driver->setResetHook([] { g_app.reset(); });
        // Comes after the hooks are set, so this reset already runs the hook that frees an
        // application left over from before.
        driver->reset();
    }
    void TearDown() override {
        // The driver is reset while it and its hooks still exist, which frees g_app; only then is
        // the driver destroyed. What follows cleans state that lives outside the driver and would
        // otherwise reach the next test.
        driver->reset();
        driver.reset();
        eng::host::ScriptedJava::instance().reset();
        eng::host::ScriptedJava::instance().uninstall();
        g_firstLayer = nullptr;
        eng::UserDefault::resetForTests("");
    }

    // Sets the factory before launching, because the launch calls it. When it returns, one tick
    // has already passed, so time checks have to allow for that frame. A failed ASSERT_TRUE leaves
    // only this helper, not the calling test.
    void launchWith(std::function<eng::Layer*()> first) {
        g_firstLayer = std::move(first);
        ASSERT_TRUE(driver->launch());
        driver->tick();  // the first scene takes effect
    }

    // Event texts without times or sound ids, so that whole traces can be compared for equality.
    // Times are checked separately, with a tolerance.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const Event& e : driver->recorder().events()) out.push_back(withoutId(eng::host::formatEventBody(e)));
        return out;
    }

    std::unique_ptr<Driver> driver;
};

// ---- boot and the recorder ---------------------------------------------------------
TEST_F(DriverTest, BootRecordsInitLogMusicAndFirstSceneThenItsState) {
    launchWith(layerOf<DrvTickLayer>());
    EXPECT_EQ(bodies(), (std::vector<std::string>{"log main drv init", "sound play drv_music.mp3 loop=1 volume=1",
                                                  "scene DrvTickLayer fade=0", "state calls=1"}));
    // Before the first tick at time 0; the first scene in the first tick.
    const auto& ev = driver->recorder().events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_DOUBLE_EQ(ev[0].time, 0.0);
    EXPECT_DOUBLE_EQ(ev[1].time, 0.0);
    // The scene may be recorded at any time up to the end of the first frame; the small extra
    // absorbs rounding.
    EXPECT_LE(ev[2].time, kDt + 1e-6);
    EXPECT_DOUBLE_EQ(ev[3].time, ev[2].time);
    EXPECT_EQ(driver->sceneName(), "DrvTickLayer");
    ASSERT_NE(eng::Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView()->getFrameSize(), eng::Size(768, 1024));
}

TEST_F(DriverTest, LaunchWithoutApplicationFails) {
    // Without the init hook no DrvApp is ever built, so there is nothing to launch.
    driver->setAppInitHook(nullptr);
    EXPECT_FALSE(driver->launch());
    EXPECT_FALSE(driver->launched());
}

TEST_F(DriverTest, FrameSizeOptionReachesTheView) {
    // Starts from the current options, which keeps the seed and settings chosen in SetUp, and
    // changes the frame alone. This has to come before the launch, where the view is made.
    DriverOptions o = driver->options();
    o.frame = eng::Size(320, 480);
    driver->setOptions(o);
    launchWith(layerOf<DrvTickLayer>());
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView()->getFrameSize(), eng::Size(320, 480));
    EXPECT_EQ(driver->framePixels(), eng::Size(320, 480));
}

TEST_F(DriverTest, SceneChangesEffectsAndStatesAreRecordedInOrderWithSimulatedTimes) {
    launchWith(layerOf<DrvFirstLayer>());
    // Long enough for the whole chain: replace at about 0.5 s, push at about 1.0 s, pop at about
    // 1.25 s.
    driver->advance(1.5);
    eng::Director::getInstance()->popScene();  // the last scene: the director ends
    driver->tick();

    const std::vector<std::string> want = {
        "log main drv init",
        "sound play drv_music.mp3 loop=1 volume=1",
        "scene DrvFirstLayer fade=0",
        "state calls=1",
        "scene DrvSecondLayer fade=0.25",
        "state calls=2",
        "sound play whoosh.wav loop=0 volume=0.5",
        "store int drv_score 3",
        "store bool drv_done true",
        "url https://example.com/more",
        "log drv second scene",
        "push DrvPopupLayer",
        "state calls=3",
        "pop",
        "state calls=4",
        "end",
    };
    EXPECT_EQ(bodies(), want);

    // Times: the replace half a second in, its effects at once after it,
    // the push half a second after the replace, the pop a quarter later.
    const auto& ev = driver->recorder().events();
    ASSERT_EQ(ev.size(), want.size());
    // Two frames, about 0.033 s. A timer can fire only on a tick, so an event may come slightly
    // after its nominal time, and two such events are compared with each other.
    const double tol = 2 * kDt + 1e-9;
    EXPECT_NEAR(ev[4].time, 0.5, tol);
    EXPECT_NEAR(ev[6].time, ev[4].time, tol);
    EXPECT_NEAR(ev[11].time, ev[4].time + 0.5, tol);
    EXPECT_NEAR(ev[13].time, ev[11].time + 0.25, tol);
    // Equal neighbours are allowed, since several events can fall in one tick.
    for (std::size_t i = 1; i < ev.size(); ++i) EXPECT_LE(ev[i - 1].time, ev[i].time) << i;
    // A state follows each scene event with the same time stamp.
    for (std::size_t i = 0; i < ev.size(); ++i)
        if (ev[i].kind == EventKind::State) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(ev[i].time, ev[i - 1].time);
        }
}

TEST_F(DriverTest, RecorderQueriesPickEventsByFileMethodTagAndKind) {
    launchWith(layerOf<DrvFirstLayer>());
    // One second reaches the push of the popup but not the end of the director, which is why the
    // End query below finds nothing.
    driver->advance(1.0);
    const eng::host::Recorder& r = driver->recorder();
    ASSERT_EQ(r.soundsPlayed("whoosh.wav").size(), 1u);
    EXPECT_FALSE(r.soundsPlayed("whoosh.wav")[0].loop);
    EXPECT_FLOAT_EQ(r.soundsPlayed("whoosh.wav")[0].volume, 0.5f);
    EXPECT_TRUE(r.soundsPlayed("nothing.wav").empty());
    ASSERT_EQ(r.logs("drv").size(), 1u);
    EXPECT_EQ(r.logs("drv")[0].text, "second scene");
    // Run, replaced and pushed scenes all count, in the order they appeared.
    EXPECT_EQ(r.sceneNames(), (std::vector<std::string>{"DrvFirstLayer", "DrvSecondLayer", "DrvPopupLayer"}));
    ASSERT_NE(r.last(EventKind::StoreInt), nullptr);
    EXPECT_EQ(r.last(EventKind::StoreInt)->intValue, 3);
    EXPECT_EQ(r.last(EventKind::End), nullptr);
    EXPECT_TRUE(r.has("store bool drv_done true"));
    // The start of an event's text is enough: volume and id follow in the real line but are left
    // out here. A wrong value inside the given part, as in the next check, does not match.
    EXPECT_TRUE(r.has("sound play whoosh.wav loop=0"));
    EXPECT_FALSE(r.has("sound play whoosh.wav loop=1"));
}

TEST_F(DriverTest, EventTimeIsTheDirectorsSimulatedTime) {
    launchWith(layerOf<DrvTickLayer>());
    driver->advance(2.0);
    // Played between two ticks, by the test itself and not from a scene callback; the event still
    // carries the director's current time.
    eng::AudioEngine::play2d("now.wav");
    const Event* e = driver->recorder().last(EventKind::SoundPlay);
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->time, eng::Director::getInstance()->getTotalTime());
    EXPECT_NEAR(e->time, 2.0 + kDt, 1e-5);  // the launch tick plus 120
    // 121 frames of 1/60 s make 2.01667 s, which rounds to 2.017.
    EXPECT_EQ(eng::host::formatTime(e->time), "2.017");
}

TEST_F(DriverTest, JavaCallsAreRecordedWithArgumentsAnswersOrSkipped) {
    launchWith(layerOf<DrvTickLayer>());
    // The quotes inside the answer check that the trace escapes them, while the caller gets the
    // text unescaped.
    driver->java().setAnswer("greeting", "hi \"you\"");
    EXPECT_EQ(callJavaText("greeting"), "hi \"you\"");
    callJavaVoid("show", 3, -4);
    // From here on the method lookup fails. The attempt is still recorded, as "skipped".
    driver->javaNone();
    EXPECT_EQ(callJavaText("greeting"), "<skipped>");
    std::vector<std::string> java;
    for (const Event& e : driver->recorder().ofKind(EventKind::Java)) java.push_back(eng::host::formatEventBody(e));
    EXPECT_EQ(java, (std::vector<std::string>{"java greeting() -> \"hi \\\"you\\\"\"", "java show(3,-4)",
                                              "java greeting() skipped"}));
    ASSERT_EQ(driver->recorder().javaCalls("show").size(), 1u);
    EXPECT_EQ(driver->recorder().javaCalls("show")[0].javaClass, "com/test/Bridge");
}

TEST_F(DriverTest, JavaOptionOffLaunchesWithoutAJavaSide) {
    DriverOptions o = driver->options();
    // Must be set before the launch. The Java side is then absent until javaScripted brings it in
    // below.
    o.scriptedJava = false;
    driver->setOptions(o);
    launchWith(layerOf<DrvTickLayer>());
    EXPECT_FALSE(driver->javaInstalled());
    EXPECT_EQ(callJavaText("greeting"), "<skipped>");
    driver->javaScripted();
    // A method with no scripted answer returns empty text, unlike the "<skipped>" of an absent
    // Java side.
    EXPECT_EQ(callJavaText("greeting"), "");
}

TEST_F(DriverTest, ResetGivesAFreshEngine) {
    launchWith(layerOf<DrvFirstLayer>());
    // Stops after the scene change at half a second but before the popup, so the reset has a
    // running scene, a pending timer and looping music to clear away.
    driver->advance(0.7);
    driver->java().setAnswer("greeting", "x");
    // Takes the Java side away, so that the check further down proves the reset puts it back.
    driver->javaNone();
    driver->reset();
    EXPECT_TRUE(driver->recorder().events().empty());
    EXPECT_EQ(driver->runningScene(), nullptr);
    EXPECT_EQ(driver->sceneName(), "");
    EXPECT_EQ(driver->time(), 0.0);
    EXPECT_EQ(g_app, nullptr);  // the reset hook ran
    EXPECT_TRUE(driver->javaInstalled());
    EXPECT_EQ(callJavaText("greeting"), "");  // the old answer is gone
    EXPECT_EQ(eng::AudioEngine::playingCount(), 0u);
}

// ---- time ---------------------------------------------------------------------------
struct FramesCase {
    // Both are doubles, so that a float tick length can be passed with its rounding error intact.
    double seconds, dt;
    int frames;
};

TEST(DriverFrames, AdvanceTicksCeilOfSecondsOverDt) {
    // Kept as a float because it is slightly larger than the exact 1/60 once widened: 1.0 divided
    // by it is just under 60, and rounding up gives exactly 60 frames and not 61.
    const float sixtieth = 1.0f / 60;
    // Part of a frame counts as a whole one: 0.001 s gives 1 frame, and 0.25 s at 0.1 s gives 2.5,
    // so 3. Negative, NaN or infinite times and a zero tick length give 0 frames, so none of them
    // can start an endless loop.
    const FramesCase cases[] = {
        {1.0, sixtieth, 60},      {0.5, sixtieth, 30},    {0.0, sixtieth, 0},     {0.001, sixtieth, 1},
        {-1.0, sixtieth, 0},      {sixtieth, sixtieth, 1}, {0.25, 0.1, 3},        {0.3, 0.1, 3},
        {NAN, sixtieth, 0},       {INFINITY, sixtieth, 0}, {1.0, 0.0, 0},         {10.0, sixtieth, 600},
    };
    for (const FramesCase& c : cases)
        EXPECT_EQ(Driver::framesFor(c.seconds, c.dt), c.frames) << c.seconds << " / " << c.dt;
}

TEST_F(DriverTest, AdvanceMovesSimulatedTimeByWholeFrames) {
    launchWith(layerOf<DrvTickLayer>());
    const double t0 = driver->time();
    EXPECT_EQ(driver->advance(0.5), 30);
    EXPECT_NEAR(driver->time() - t0, 0.5, 1e-5);
    driver->setDt(0.1f);
    // 0.25 s at 0.1 s a tick takes 3 whole frames, which is 0.3 s. Added to the earlier 0.5 s that
    // makes the 0.8 s checked below.
    EXPECT_EQ(driver->advance(0.25), 3);
    EXPECT_NEAR(driver->time() - t0, 0.8, 1e-5);
}

// ---- input --------------------------------------------------------------------------
TEST_F(DriverTest, TapDeliversDownAndUpAtThePointBetweenTicks) {
    launchWith(layerOf<DrvTouchLayer>());
    // Taken before the tap. Both touches must carry this same count, which shows that no tick ran
    // between down and up.
    const auto frame = eng::Director::getInstance()->getTotalFrames();
    EXPECT_TRUE(driver->tap(100, 200));
    ASSERT_EQ(g_touches.size(), 2u);
    EXPECT_EQ(g_touches[0].phase, "began");
    EXPECT_EQ(g_touches[1].phase, "ended");
    for (const TouchSeen& t : g_touches) {
        EXPECT_EQ(t.at, Vec2(100, 200));
        EXPECT_EQ(t.frame, frame);
    }
}

TEST_F(DriverTest, DragMovesOncePerFrameAlongTheLine) {
    launchWith(layerOf<DrvTouchLayer>());
    const auto frame = eng::Director::getInstance()->getTotalFrames();
    // Three frames at 1/60 s, so each move covers a third of the way, (20,10). The down comes
    // first, then each move after one tick, and the up follows the last move with no further tick.
    driver->drag(Vec2(0, 0), Vec2(60, 30), 3 * kDt);
    ASSERT_EQ(g_touches.size(), 5u);
    const std::vector<std::string> phases = {"began", "moved", "moved", "moved", "ended"};
    const std::vector<Vec2> at = {{0, 0}, {20, 10}, {40, 20}, {60, 30}, {60, 30}};
    const std::vector<unsigned long long> frames = {frame, frame + 1, frame + 2, frame + 3, frame + 3};
    for (std::size_t i = 0; i < g_touches.size(); ++i) {
        EXPECT_EQ(g_touches[i].phase, phases[i]) << i;
        // Compared with a small tolerance because the points in between are calculated in floating
        // point.
        EXPECT_NEAR(g_touches[i].at.x, at[i].x, 1e-3) << i;
        EXPECT_NEAR(g_touches[i].at.y, at[i].y, 1e-3) << i;
        EXPECT_EQ(g_touches[i].frame, frames[i]) << i;
    }
}

TEST_F(DriverTest, DragOfNoTimeIsDownOneMoveUp) {
    launchWith(layerOf<DrvTouchLayer>());
    // No time means no frames, but one move to the end point is still sent, so a listener sees the
    // movement before the up.
    driver->drag(Vec2(5, 5), Vec2(50, 70), 0);
    ASSERT_EQ(g_touches.size(), 3u);
    EXPECT_EQ(g_touches[1].phase, "moved");
    EXPECT_EQ(g_touches[1].at, Vec2(50, 70));
    EXPECT_EQ(g_touches[2].at, Vec2(50, 70));
}

TEST_F(DriverTest, DownMoveUpFormOneTouch) {
    launchWith(layerOf<DrvTouchLayer>());
    driver->down(10, 10);
    // The touch has to stay down across a tick.
    driver->tick();
    driver->move(20, 30);
    // Lifts at a point no move has visited; the ended phase carries this point and not that of the
    // last move.
    driver->up(25, 35);
    EXPECT_FALSE(driver->move(1, 1));  // no touch down any more
    ASSERT_EQ(g_touches.size(), 3u);
    EXPECT_EQ(g_touches[0].phase, "began");
    EXPECT_EQ(g_touches[1].phase, "moved");
    EXPECT_EQ(g_touches[2].phase, "ended");
    EXPECT_EQ(g_touches[2].at, Vec2(25, 35));
}

TEST_F(DriverTest, BackKeyAndLifeCycleReachTheApp) {
    launchWith(layerOf<DrvTouchLayer>());
    EXPECT_TRUE(driver->back());
    EXPECT_EQ(g_backKeys, 1);
    driver->background();
    driver->foreground();
    EXPECT_EQ(g_backgrounds, 1);
    EXPECT_EQ(g_foregrounds, 1);
    EXPECT_TRUE(driver->recorder().has("sound pauseall"));
    EXPECT_TRUE(driver->recorder().has("sound resumeall"));
}

TEST_F(DriverTest, JavaEventHooksAreCalledByName) {
    int loaded = 0;
    // Registered without a launch: the hooks are kept by name in the driver and need no running
    // application.
    driver->setJavaEventHook("loaded", [&] { ++loaded; });
    EXPECT_TRUE(driver->javaEvent("loaded"));
    // A name with no hook returns false and calls nothing.
    EXPECT_FALSE(driver->javaEvent("earned"));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(driver->hasJavaEventHook("loaded"));
    // Setting a null function removes the hook.
    driver->setJavaEventHook("loaded", nullptr);
    EXPECT_FALSE(driver->hasJavaEventHook("loaded"));
}

// ---- queries ----------------------------------------------------------------------------
TEST_F(DriverTest, FindByImageGivesGeometryInParentAndWorldSpace) {
    launchWith(layerOf<DrvQueryLayer>());
    auto balls = driver->findByImage("ball.png");
    ASSERT_EQ(balls.size(), 1u);
    const eng::host::NodeInfo& b = balls[0];
    EXPECT_EQ(b.type, "Sprite");
    EXPECT_EQ(b.tag, 7);
    EXPECT_EQ(b.z, 2);
    EXPECT_EQ(b.name, "ball");
    EXPECT_EQ(b.position, Vec2(100, 200));
    EXPECT_EQ(b.world, Vec2(100, 200));
    // The size is the unscaled one; the scale is reported separately and enters only the world
    // box.
    EXPECT_EQ(b.size, eng::Size(100, 100));
    EXPECT_FLOAT_EQ(b.scaleX, 2);
    EXPECT_EQ(b.worldCenter, Vec2(100, 200));
    // The ball is 100 by 100 at scale 2, so 200 by 200 in the world. Centred on (100,200), its
    // lower left corner is at (0,100).
    EXPECT_EQ(b.worldBox, eng::Rect(0, 100, 200, 200));
    EXPECT_TRUE(b.effectiveVisible);

    auto leaves = driver->findByImage("leaf.png");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].position, Vec2(10, 20));
    // The holder's (300,300) plus the leaf's own (10,20).
    EXPECT_EQ(leaves[0].world, Vec2(310, 320));
    EXPECT_FLOAT_EQ(leaves[0].rotation, 90);
    EXPECT_EQ(leaves[0].opacity, 128);
    EXPECT_TRUE(leaves[0].visible);
    EXPECT_FALSE(leaves[0].effectiveVisible);  // its parent is hidden
    EXPECT_TRUE(driver->findByImage("nothing.png").empty());
}

TEST_F(DriverTest, ButtonsAndMenuItemsStandForTheirImageSprites) {
    launchWith(layerOf<DrvQueryLayer>());
    auto buttons = driver->findByImage("btn.png");
    // One hit, not two: the sprite inside the button that draws the image must not be counted
    // beside the button itself.
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].type, "Button");
    EXPECT_EQ(buttons[0].currentImage, "btn.png");
    auto items = driver->findByImage("item.png");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, "MenuItemImage");
    // A menu item is found by its normal image only, not by the one for its selected state.
    EXPECT_TRUE(driver->findByImage("item_sel.png").empty());
}

TEST_F(DriverTest, ButtonShowsItsPressedImageWhileHeld) {
    launchWith(layerOf<DrvQueryLayer>());
    driver->down(600, 200);
    // Looked up by the normal image even while pressed, so a script can find the button in either
    // state; currentImage tells what is on screen.
    auto held = driver->firstByImage("btn.png");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->currentImage, "btn_down.png");
    // The release has to come before the last check, which expects the normal image again.
    driver->up(600, 200);
    EXPECT_EQ(driver->firstByImage("btn.png")->currentImage, "btn.png");
}

TEST_F(DriverTest, LabelsProgressAndSkeletonsReportWhatTheyShow) {
    launchWith(layerOf<DrvQueryLayer>());
    auto score = driver->firstByName("score");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->type, "Label");
    ASSERT_TRUE(score->text);
    EXPECT_EQ(*score->text, "Score: 5");

    auto bar = driver->firstByTag(9);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->type, "ProgressTimer");
    EXPECT_EQ(bar->image, "bar.png");
    // The percentage is optional, so its presence is checked before it is read.
    ASSERT_TRUE(bar->percent);
    EXPECT_FLOAT_EQ(*bar->percent, 40);

    auto skel = driver->firstByTag(10);
    ASSERT_TRUE(skel);
    EXPECT_EQ(skel->type, "SkeletonAnimation");
    EXPECT_EQ(skel->tracks, (std::vector<std::pair<int, std::string>>{{0, "Walk"}, {1, "Idle"}}));
}

TEST_F(DriverTest, PathsWalkIndexesTagsAndNames) {
    launchWith(layerOf<DrvQueryLayer>());
    // Read from the scene down: child 0 is the layer, "#8" is that layer's child with tag 8, and
    // the last 0 is the first child of that one.
    auto byTag = driver->findByPath("0/#8/0");
    ASSERT_TRUE(byTag);
    EXPECT_EQ(byTag->image, "leaf.png");
    auto byName = driver->findByPath("0/holder/0");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->node, byTag->node);
    // Feeds a reported path back in, which must lead to the same node. This also avoids writing
    // down the holder's index, which would change with the order of the children.
    auto byIndex = driver->findByPath(byTag->path);
    ASSERT_TRUE(byIndex);
    EXPECT_EQ(byIndex->node, byTag->node);
    // An empty path stands for the running scene itself.
    auto root = driver->findByPath("");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->type, "Scene");
    // In turn: an index past the end, an unknown tag, an unknown name, a step below a node without
    // children, an empty step, and a tag that is not a number. Each must give no result.
    for (const char* bad : {"9", "0/#99", "0/nobody", "0/holder/0/0", "0//1", "0/#x"})
        EXPECT_FALSE(driver->findByPath(bad)) << bad;
}

TEST_F(DriverTest, TagAndNameSearchesCoverTheWholeTree) {
    launchWith(layerOf<DrvQueryLayer>());
    EXPECT_EQ(driver->findByTag(8).size(), 1u);
    EXPECT_EQ(driver->findByName("holder")[0].tag, 8);
    // An empty name matches nothing, although the tree holds unnamed nodes such as the leaf.
    EXPECT_TRUE(driver->findByName("").empty());
    EXPECT_FALSE(driver->firstByTag(12345));
    EXPECT_GT(Driver::liveObjects(), 0u);
}

TEST_F(DriverTest, DumpListsOneNodeALineIndentedByDepth) {
    launchWith(layerOf<DrvQueryLayer>());
    std::istringstream in(driver->dump());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 and getting 0 means "starts with"; the rest of the line
    // is left open.
    EXPECT_EQ(lines[0].rfind("Scene \"\" tag=-1 z=0 pos=(0,0)", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("  DrvQueryLayer", 0), std::string::npos);  // the type name, not the class
    EXPECT_EQ(lines[1].rfind("  Layer \"\"", 0), 0u) << lines[1];
    // Four blanks for depth two: scene, layer, ball. The line is compared whole, so a new or moved
    // field in the dump breaks this test.
    const std::string ball =
        "    Sprite \"ball.png\" tag=7 z=2 pos=(100,200) world=(100,200) size=(100,100) scale=(2,2) rot=0 "
        "opacity=255 visible=1 name=\"ball\"";
    // Shows visible=1 although the holder is hidden, because the dump prints the node's own flag.
    // A node without a name ends here, with no name field.
    const std::string leaf =
        "      Sprite \"leaf.png\" tag=-1 z=0 pos=(10,20) world=(310,320) size=(100,100) scale=(1,1) rot=90 "
        "opacity=128 visible=1";
    EXPECT_NE(std::find(lines.begin(), lines.end(), ball), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), leaf), lines.end());
    bool label = false;
    // The label is recognised by two parts of its line, which leaves its measured size out of the
    // test.
    for (const std::string& l : lines) label = label || (l.find("Label \"\"") != std::string::npos &&
                                                             l.find("text=\"Score: 5\"") != std::string::npos);
    EXPECT_TRUE(label);
    // A button's image sprite is not listed on its own.
    for (const std::string& l : lines) EXPECT_EQ(l.find("\"btn_down.png\""), std::string::npos) << l;
}

TEST_F(DriverTest, SnapshotWritesAPngOfTheFramesPixelSize) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("drv_snap_" + std::to_string(::getpid()));
    // Removes leftovers and does not create the directory again, so the snapshot call has to do
    // that itself.
    std::filesystem::remove_all(dir);
    DriverOptions o = driver->options();
    o.frame = eng::Size(300, 400);
    o.snapshotDirectory = dir.string();
    driver->setOptions(o);
    launchWith(layerOf<DrvQueryLayer>());
    std::string why;
    const std::string path = driver->snapshot("first", &why);
    ASSERT_FALSE(path.empty()) << why;
    EXPECT_EQ(std::filesystem::path(path), dir / "first.png");
    std::ifstream png(path, std::ios::binary);
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type, then width at offset 16 and height at 20.
    std::vector<unsigned char> head(24);
    png.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(png);
    EXPECT_EQ(head[1], 'P');
    // PNG stores numbers with the highest byte first. A width of 300 is the bytes 0, 0, 1, 44,
    // which is 256 + 44.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 300);
    EXPECT_EQ(be32(20), 400);
    std::filesystem::remove_all(dir);
}

// The next snapshot of a name replaces the file through a rename: whoever
// holds the earlier file keeps it whole, and no temporary file is left.
TEST_F(DriverTest, SnapshotReplacesItsFileWholeAndLeavesNoTemporaryFile) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("drv_snap_rename_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    DriverOptions o = driver->options();
    o.frame = eng::Size(64, 80);
    o.snapshotDirectory = dir.string();
    driver->setOptions(o);
    launchWith(layerOf<DrvQueryLayer>());
    std::string why;
    const std::string path = driver->snapshot("shot", &why);
    ASSERT_FALSE(path.empty()) << why;
    // A second name for the same file on disk. Writing into the file would change what "kept"
    // shows, while a rename over shot.png leaves it alone.
    fs::create_hard_link(path, dir / "kept");
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string first = bytes(path);
    // The same name must give the same path again, not a numbered one.
    ASSERT_EQ(driver->snapshot("shot", &why), path) << why;
    // Compares the identity of the files, not their content, so it fails if both names still lead
    // to one file, even with equal bytes.
    EXPECT_FALSE(fs::equivalent(path, dir / "kept")) << "the snapshot was rewritten in place";
    EXPECT_EQ(bytes(dir / "kept"), first);
    std::vector<std::string> names;
    // Lists everything in the directory, so a temporary file left behind would appear as an extra
    // name.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "shot.png"}));
    fs::remove_all(dir);
}

TEST_F(DriverTest, WithoutASnapshotDirectoryNoSnapshotIsWritten) {
    DriverOptions o = driver->options();
    o.snapshotDirectory = "";
    driver->setOptions(o);
    launchWith(layerOf<DrvQueryLayer>());
    std::string why;
    // The failure is an empty path, with the reason in the second argument.
    EXPECT_EQ(driver->snapshot("x", &why), "");
    EXPECT_FALSE(why.empty());
    // In a script the same situation is no error: the command is passed over, the status stays 0
    // and no snapshot is listed. A script with snapshots can therefore run without a directory.
    const eng::host::ScriptOutcome out = eng::host::runScriptText(*driver, "snapshot x\n");
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.snapshots.empty());
}

TEST_F(DriverTest, SnapshotWithoutSceneFails) {
    // Nothing has been launched, so there is no scene to draw.
    std::string why;
    EXPECT_EQ(driver->snapshot("x", &why), "");
    EXPECT_FALSE(why.empty());
}

// ---- trace format -------------------------------------------------------------------------
struct NumberCase {
    double v;
    const char* text;
};

TEST(DriverTrace, NumbersArePrintedCompactly) {
    // At most four decimals, without trailing zeros or an exponent. 0.3f is a little more than 0.3
    // as a double and still prints "0.3"; -0.00001 rounds to zero and must lose its minus sign.
    const NumberCase cases[] = {{1, "1"},         {0, "0"},          {0.5, "0.5"},   {0.3f, "0.3"},
                                {-12.25, "-12.25"}, {1.0 / 3, "0.3333"}, {-0.00001, "0"}, {1e6, "1000000"},
                                {384.5, "384.5"}, {0.0625, "0.0625"}};
    for (const NumberCase& c : cases) EXPECT_EQ(eng::host::formatNumber(c.v), c.text) << c.v;
    EXPECT_EQ(eng::host::formatTime(0), "0.000");
    // 31 frames are 0.51667 s, rounded to 0.517.
    EXPECT_EQ(eng::host::formatTime(1.0 / 60 * 31), "0.517");
    // Rounds to zero, and as above the minus sign must not remain.
    EXPECT_EQ(eng::host::formatTime(-0.0001), "0.000");
}

// Builds an event with a fixed time of 1.5 and lets the callback fill in the fields a case is
// about. All others keep their defaults, and some cases below test exactly those, such as fade=0
// or loop=0.
Event ev(EventKind k, const std::function<void(Event&)>& set = nullptr) {
    Event e;
    e.kind = k;
    e.time = 1.5;
    if (set) set(e);
    return e;
}

TEST(DriverTrace, EveryEventKindHasItsLine) {
    struct Case {
        Event e;
        const char* line;
    };
    // One line for each form an event can take. A line break in a log text is written as \n so
    // that the event stays on one line. A dump instead starts its text on a new line, keeps the
    // breaks and drops the last one.
    const Case cases[] = {
        {ev(EventKind::SceneRun, [](Event& e) { e.name = "HelloWorld"; }), "1.500 scene HelloWorld fade=0"},
        {ev(EventKind::SceneReplace, [](Event& e) { e.name = "LevelScreen"; e.fade = 0.5f; }),
         "1.500 scene LevelScreen fade=0.5"},
        {ev(EventKind::SceneReplace, [](Event& e) { e.name = "X"; }), "1.500 scene X fade=0"},
        {ev(EventKind::ScenePush, [](Event& e) { e.name = "Ad_Popup"; }), "1.500 push Ad_Popup"},
        {ev(EventKind::ScenePop), "1.500 pop"},
        {ev(EventKind::State, [](Event& e) { e.name = "LEVEL_NO=0 LEVEL=1"; }), "1.500 state LEVEL_NO=0 LEVEL=1"},
        {ev(EventKind::SoundPlay,
            [](Event& e) { e.name = "a.mp3"; e.loop = true; e.volume = 1; e.soundId = 4; }),
         "1.500 sound play a.mp3 loop=1 volume=1 id=4"},
        {ev(EventKind::SoundPlay, [](Event& e) { e.name = "b c.wav"; e.volume = 0; e.soundId = -1; }),
         "1.500 sound play b c.wav loop=0 volume=0 id=-1"},
        {ev(EventKind::SoundStop, [](Event& e) { e.soundId = 4; }), "1.500 sound stop id=4"},
        {ev(EventKind::SoundStopAll), "1.500 sound stopall"},
        {ev(EventKind::SoundPauseAll), "1.500 sound pauseall"},
        {ev(EventKind::SoundResumeAll), "1.500 sound resumeall"},
        {ev(EventKind::Java, [](Event& e) { e.name = "showBanner"; e.args = {1, 0, 2}; }),
         "1.500 java showBanner(1,0,2)"},
        {ev(EventKind::Java, [](Event& e) { e.name = "getAnswer"; e.returnsText = true; e.text = "ok"; }),
         "1.500 java getAnswer() -> \"ok\""},
        {ev(EventKind::Java, [](Event& e) { e.name = "getAnswer"; e.returnsText = true; e.text = ""; }),
         "1.500 java getAnswer() -> \"\""},
        {ev(EventKind::Java, [](Event& e) { e.name = "getAnswer"; e.returnsText = true; e.skipped = true; }),
         "1.500 java getAnswer() skipped"},
        {ev(EventKind::StoreInt, [](Event& e) { e.name = "MUSIC"; e.intValue = -3; }), "1.500 store int MUSIC -3"},
        {ev(EventKind::StoreBool, [](Event& e) { e.name = "k"; e.boolValue = true; }), "1.500 store bool k true"},
        {ev(EventKind::StoreBool, [](Event& e) { e.name = "k"; }), "1.500 store bool k false"},
        {ev(EventKind::Url, [](Event& e) { e.name = "market://x"; }), "1.500 url market://x"},
        {ev(EventKind::Log, [](Event& e) { e.name = "main"; e.text = "two\nlines"; }),
         "1.500 log main two\\nlines"},
        {ev(EventKind::End), "1.500 end"},
        {ev(EventKind::Dump, [](Event& e) { e.name = "S"; e.text = "Scene\n  Layer\n"; }),
         "1.500 dump S\nScene\n  Layer"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::host::formatEvent(c.e), c.line);
}

// ---- expectations ---------------------------------------------------------------------------
std::vector<Event> sampleTrace() {
    std::vector<Event> v;
    // Fills only the fields the expectations look at. The volume is left at its default, which
    // prints as 1.
    auto add = [&](double t, EventKind k, const std::string& name) {
        Event e;
        e.kind = k;
        e.time = t;
        e.name = name;
        if (k == EventKind::SoundPlay) {
            e.loop = true;
            // An arbitrary id. No expectation below mentions it, because matching the start of the
            // line is enough.
            e.soundId = 17;
        }
        v.push_back(e);
    };
    add(0, EventKind::Log, "main");
    add(0, EventKind::SoundPlay, "music.mp3");
    add(0, EventKind::SceneRun, "Start");
    // The next two names share the beginning "Title" and the same time, to check that "scene
    // Title" does not match "scene TitleBar".
    add(3.0, EventKind::SceneReplace, "Title");
    add(3.0, EventKind::SceneReplace, "TitleBar");
    return v;
}

TEST(DriverExpect, MatchesInOrderByPrefixAtWordsAndWithinTolerance) {
    struct Case {
        const char* expect;
        bool ok;
        const char* messagePart;
    };
    // Two frames, about 0.033 s. So 3.02 is accepted for an event at 3.0, while 3.1 is refused.
    const double tol = 2 * kDt;
    // Expectations may skip events but not go back, and one event can satisfy only one of them, so
    // "scene Start" twice fails. The message tells an event that came too early ("out of order")
    // from one that is nowhere in the trace ("never happened").
    const Case cases[] = {
        {"sound play music.mp3 loop=1 volume=1\nscene Start fade=0\n", true, ""},
        {"# comment\n\n0.000 scene Start fade=0\n3.02 scene Title fade=0\n", true, ""},
        {"scene Title\nscene TitleBar", true, ""},
        {"scene TitleBar\nscene Title", false, "line 2"},
        {"scene Start\nscene Start", false, "never happened"},
        {"scene Tit", false, "line 1"},
        {"3.1 scene Title", false, "at 3.000 instead"},
        {"scene Title\nsound play music.mp3", false, "out of order"},
        {"sound play music.mp3 loop=0", false, "never happened"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        auto r = eng::host::matchTrace(sampleTrace(), eng::host::parseExpectations(c.expect), tol);
        EXPECT_EQ(r.ok, c.ok) << c.expect << " -> " << r.message;
        EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << r.message;
    }
}

TEST(DriverExpect, ParsesOptionalTimes) {
    auto e = eng::host::parseExpectations("  1.250 scene A fade=0  \nscene B\n# x\n12 log main hi\n.5 pop\n");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].line, 1);
    ASSERT_TRUE(e[0].time);
    EXPECT_DOUBLE_EQ(*e[0].time, 1.25);
    EXPECT_EQ(e[0].body, "scene A fade=0");
    EXPECT_FALSE(e[1].time);
    EXPECT_EQ(e[1].body, "scene B");
    EXPECT_EQ(e[2].line, 4);
    EXPECT_DOUBLE_EQ(*e[2].time, 12);
    EXPECT_DOUBLE_EQ(*e[3].time, 0.5);
}

// ---- scripts --------------------------------------------------------------------------------
TEST(DriverScript, ParsesEveryCommand) {
    // Also covers what the parser must tolerate: comments, empty lines, leading blanks and a
    // carriage return before the line break.
    const std::string text =
        "# a tour\n"
        "\n"
        "wait 1.5\n"
        "  tap 10 20\n"
        "down 1 2\r\n"
        "move 3 4\n"
        "up 5 6\n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 0.25\n"
        "back\n"
        "background\n"
        "foreground\n"
        "java answer getText  two words \n"
        "java answer getText\n"
        "java present a\n"
        "java missing b\n"
        "java throws c\n"
        "java none\n"
        "java event earned\n"
        "dump\n"
        "snapshot shot_1.png\n";
    auto p = eng::host::parseScript(text);
    ASSERT_FALSE(p.error) << p.error->describe();
    using Op = eng::host::ScriptCommand::Op;
    const std::vector<Op> ops = {Op::Wait,        Op::Tap,        Op::Down,       Op::Move,       Op::Up,
                                 Op::Drag,        Op::Drag,       Op::Back,       Op::Background, Op::Foreground,
                                 Op::JavaAnswer,  Op::JavaAnswer, Op::JavaPresent, Op::JavaMissing, Op::JavaThrows,
                                 Op::JavaNone,    Op::JavaEvent,  Op::Dump,       Op::Snapshot};
    ASSERT_EQ(p.commands.size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(p.commands[i].op, ops[i]) << i;
    // The comment and the empty line are counted, so that error messages match the line shown in
    // an editor.
    EXPECT_EQ(p.commands[0].line, 3);
    EXPECT_EQ(p.commands[0].numbers, (std::vector<double>{1.5}));
    EXPECT_EQ(p.commands[2].numbers, (std::vector<double>{1, 2}));
    // A drag without a duration gets 0.5 s as its fifth number, so the interpreter sees five
    // either way.
    EXPECT_EQ(p.commands[5].numbers, (std::vector<double>{1, 2, 3, 4, 0.5}));
    EXPECT_EQ(p.commands[6].numbers, (std::vector<double>{1, 2, 3, 4, 0.25}));
    EXPECT_EQ(p.commands[10].word, "getText");
    // One blank ends the method name and the rest is kept as it is, including the second blank and
    // the one at the end.
    EXPECT_EQ(p.commands[10].text, " two words ");
    EXPECT_EQ(p.commands[11].text, "");
    EXPECT_EQ(p.commands[16].word, "earned");
    EXPECT_EQ(p.commands[18].word, "shot_1.png");
}

TEST(DriverScript, MalformedLinesAreNamedByNumber) {
    struct Case {
        const char* line;
        const char* messagePart;
    };
    // Numbers are stricter than the C library's: nan and hexadecimal are refused. Commands are
    // case sensitive, extra words are errors, and a snapshot name may not contain a path such as
    // "../x".
    const Case cases[] = {
        {"wait", "wait SECONDS"},          {"wait abc", "not a number"},   {"wait -1", "negative"},
        {"wait nan", "not a number"},      {"wait 1 2", "wait SECONDS"},   {"tap 1", "tap X Y"},
        {"tap 1 2 3", "tap X Y"},          {"tap 1 0x10", "not a number"}, {"drag 1 2 3", "drag X1 Y1 X2 Y2"},
        {"drag 1 2 3 4 -1", "negative"},   {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command"},    {"back now", "expected: back"}, {"java", "expected: java"},
        {"java event paid", "unknown java event 'paid'"}, {"java event", "java event loaded"},
        {"java answer", "java answer METHOD"}, {"java none x", "java none"}, {"java fly x", "unknown java command"},
        {"java missing", "java missing METHOD"}, {"snapshot", "snapshot NAME"}, {"snapshot ../x", "bad snapshot name"},
        {"snapshot a b", "snapshot NAME"}, {"dump all", "expected: dump"},
    };
    for (const Case& c : cases) {
        const std::string text = "# header\n\n  wait 1\n" + std::string(c.line) + "\ntap 1 2\n";
        auto p = eng::host::parseScript(text);
        ASSERT_TRUE(p.error) << c.line;
        EXPECT_EQ(p.error->line, 4) << c.line;
        EXPECT_NE(p.error->message.find(c.messagePart), std::string::npos) << c.line << " -> " << p.error->message;
        EXPECT_EQ(p.error->describe().rfind("line 4: ", 0), 0u);
        // The valid lines around the bad one are dropped as well, so a caller cannot run half a
        // script by mistake.
        EXPECT_TRUE(p.commands.empty());
    }
}

TEST_F(DriverTest, ScriptRunsInputWaitsAndJavaCommands) {
    launchWith(layerOf<DrvTouchLayer>());
    int earned = 0;
    driver->setJavaEventHook("earned", [&] { ++earned; });
    const double t0 = driver->time();
    auto out = eng::host::runScriptText(*driver,
                                        "tap 10 20\n"
                                        "wait 0.5\n"
                                        "back\n"
                                        "drag 0 0 30 0 0.05\n"
                                        "java answer greeting hello there\n"
                                        "java event earned\n");
    EXPECT_EQ(out.status, 0) << (out.error ? out.error->describe() : "");
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(g_backKeys, 1);
    // Two from the tap, then five from the drag: down, three moves and up.
    ASSERT_EQ(g_touches.size(), 2u + 5u);
    EXPECT_EQ(g_touches[0].at, Vec2(10, 20));
    EXPECT_EQ(g_touches.back().at, Vec2(30, 0));
    // Only the wait and the drag take time: 30 frames and then 3. The tap, the back key and the
    // Java commands run between ticks.
    EXPECT_NEAR(driver->time() - t0, 0.5 + 3 * kDt, 1e-5);
    EXPECT_EQ(callJavaText("greeting"), "hello there");
}

TEST_F(DriverTest, MalformedScriptRunsNothing) {
    launchWith(layerOf<DrvTouchLayer>());
    auto out = eng::host::runScriptText(*driver, "tap 1 2\nwait 1\nbogus\n");
    EXPECT_EQ(out.status, 2);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->line, 3);
    EXPECT_TRUE(g_touches.empty());
}

TEST_F(DriverTest, ScriptStopsAtAJavaEventWithoutHandler) {
    launchWith(layerOf<DrvTouchLayer>());
    auto out = eng::host::runScriptText(*driver, "tap 1 2\njava event loaded\ntap 3 4\n");
    EXPECT_EQ(out.status, 2);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->line, 2);
    EXPECT_EQ(g_touches.size(), 2u);  // the second tap never ran
}

TEST_F(DriverTest, ScriptJavaNoneSkipsCallsAndAnswerBringsTheJavaSideBack) {
    launchWith(layerOf<DrvTouchLayer>());
    ASSERT_EQ(eng::host::runScriptText(*driver, "java none\n").status, 0);
    EXPECT_EQ(callJavaText("greeting"), "<skipped>");
    // Giving an answer installs the Java side again after "java none"; no separate command is
    // needed.
    ASSERT_EQ(eng::host::runScriptText(*driver, "java answer greeting back\n").status, 0);
    EXPECT_EQ(callJavaText("greeting"), "back");
    // Marks a single method as not found. The caller sees the same result as with no Java side at
    // all.
    ASSERT_EQ(eng::host::runScriptText(*driver, "java missing greeting\n").status, 0);
    EXPECT_EQ(callJavaText("greeting"), "<skipped>");
}

TEST_F(DriverTest, ScriptDumpIsRecordedAndStopsOnceTheDirectorEnded) {
    launchWith(layerOf<DrvQueryLayer>());
    auto out = eng::host::runScriptText(*driver, "dump\n");
    EXPECT_EQ(out.status, 0);
    const Event* d = driver->recorder().last(EventKind::Dump);
    ASSERT_NE(d, nullptr);
    // The dump event is named after the scene it shows, under the name the scene lines use.
    EXPECT_EQ(d->name, "DrvQueryLayer");
    EXPECT_NE(d->text.find("ball.png"), std::string::npos);

    eng::Director::getInstance()->popScene();
    // The pop takes effect in the next tick; only then has the director ended.
    driver->tick();
    ASSERT_TRUE(eng::Director::getInstance()->hasEnded());
    out = eng::host::runScriptText(*driver, "tap 1 1\n");
    // A script that still has commands after the end stops without an error: the flag is set and
    // the status stays 0.
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, 0);
}

// ---- the host runner ---------------------------------------------------------------------------
TEST(DriverHostArgs, ParsesOptionsAndRejectsBadOnes) {
    auto ok = eng::host::parseHostArgs({"--script", "a.script", "--frame", "320x480", "--dt", "0.02", "--seed",
                                        "7", "--settings", "s.txt", "--assets", "dir", "--snapshots", "out"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.script, "a.script");
    EXPECT_EQ(ok.options.frame, eng::Size(320, 480));
    EXPECT_FLOAT_EQ(ok.options.dt, 0.02f);
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_EQ(ok.options.settings, "s.txt");
    EXPECT_EQ(ok.options.assets, "dir");
    EXPECT_EQ(ok.options.snapshots, "out");

    auto def = eng::host::parseHostArgs({});
    ASSERT_EQ(def.error, "");
    EXPECT_FALSE(def.options.script);
    EXPECT_EQ(def.options.frame, eng::Size(768, 1024));
    EXPECT_FLOAT_EQ(def.options.dt, 1.0f / 60);
    EXPECT_FALSE(def.options.settings);
    // A lone dash is accepted as the script's name although it begins like an option; the host
    // fixture uses it to read the script from the input stream.
    EXPECT_EQ(eng::host::parseHostArgs({"--script", "-"}).options.script, "-");

    // Covers values outside their range, incomplete or non-numeric ones, an unknown option, an
    // option without its value and a stray word. Only the presence of an error is checked, not its
    // wording.
    const std::vector<std::vector<std::string>> bad = {
        {"--frame", "0x10"}, {"--frame", "10"},   {"--frame", "10x"},  {"--frame", "99999x10"},
        {"--dt", "0"},       {"--dt", "2"},       {"--dt", "abc"},     {"--dt", "nan"},
        {"--seed", "-1"},    {"--seed", "99999999999"}, {"--bogus"},   {"--script"},
        {"extra"},           {"--script", ""},
    };
    for (const auto& args : bad) EXPECT_NE(eng::host::parseHostArgs(args).error, "") << args[0];
}

// Fixture for the host runner as a whole: runHost gets the test application through a GameBinding,
// reads and writes string streams, and does its own launch and teardown. No Driver is created
// here.
class DriverHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        resetSeen();
        game.appInit = [] {
            // Chosen inside the hook because runHost does the launching. A test that needs another
            // first layer replaces the whole hook.
            g_firstLayer = layerOf<DrvTickLayer>();
            appInit();
        };
        game.stateLine = stateText;
        game.teardown = [] { g_app.reset(); };
        options.settings = "";
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::host::ScriptedJava::instance().reset();
        eng::host::ScriptedJava::instance().uninstall();
        g_firstLayer = nullptr;
        // Detaches whatever still observes the engine, so calls made by later tests do not reach
        // an observer left from this run.
        eng::setObserver(nullptr);
    }
    // Runs a script as if it came from standard input and returns the exit status. The trace lands
    // in out, messages in err and the events themselves in events.
    int run(const std::string& script) {
        options.script = "-";
        std::istringstream in(script);
        return eng::host::runHost(options, game, in, out, err, &events);
    }
    eng::host::HostOptions options;
    eng::host::GameBinding game;
    std::ostringstream out, err;
    std::vector<Event> events;
};

TEST_F(DriverHostTest, PrintsTheTraceOfAScriptedRun) {
    // 1.1 s is enough for the first one-second tick line but not for a second one.
    EXPECT_EQ(run("wait 1.1\n"), 0) << err.str();
    std::vector<std::string> bodies;
    std::vector<double> times;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) {
        // The first blank separates the time from the event text, which may contain blanks of its
        // own.
        const std::size_t blank = l.find(' ');
        ASSERT_NE(blank, std::string::npos) << l;
        times.push_back(std::stod(l.substr(0, blank)));
        bodies.push_back(withoutId(l.substr(blank + 1)));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"log main drv init", "sound play drv_music.mp3 loop=1 volume=1",
                                                "scene DrvTickLayer fade=0", "state calls=1", "log drv tick 1"}));
    ASSERT_EQ(times.size(), 5u);
    EXPECT_EQ(times[0], 0.0);
    EXPECT_NEAR(times[4] - times[2], 1.0, 0.0011);  // printed with three decimals
    // One printed line for each recorded event, with nothing else in the output.
    EXPECT_EQ(events.size(), bodies.size());
    EXPECT_EQ(g_app, nullptr);  // torn down after the run
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(DriverHostTest, WithoutAScriptRunsTenSecondsOfGameTime) {
    std::istringstream in;
    EXPECT_EQ(eng::host::runHost(options, game, in, out, err, &events), 0);
    // Tick 9 must appear and tick 11 must not. Tick 10 falls right at the end of the ten seconds
    // and may land on either side, so it is not checked.
    EXPECT_NE(out.str().find("log drv tick 9\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("log drv tick 11"), std::string::npos);
}

TEST_F(DriverHostTest, MalformedScriptExitsWithTwoBeforeRunning) {
    EXPECT_EQ(run("wait 1\n\nfly away\n"), 2);
    EXPECT_NE(err.str().find("line 3"), std::string::npos) << err.str();
    // No output and no application: the script is parsed before the init hook is called.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(g_app, nullptr);
}

TEST_F(DriverHostTest, UnreadableScriptExitsWithTwo) {
    options.script = "/nonexistent/dir/none.script";
    std::istringstream in;
    // Called without the optional event list, which the runner has to accept.
    EXPECT_EQ(eng::host::runHost(options, game, in, out, err), 2);
    EXPECT_NE(err.str().find("cannot read script"), std::string::npos);
}

TEST_F(DriverHostTest, FailedLaunchExitsWithOne) {
    game.appInit = [] {
        // The factory itself exists but gives no layer, so the application starts, plays its music
        // and then reports failure.
        g_firstLayer = [] { return static_cast<eng::Layer*>(nullptr); };
        appInit();
    };
    EXPECT_EQ(run("wait 1\n"), 1);
    EXPECT_NE(err.str().find("launch failed"), std::string::npos);
}

TEST_F(DriverHostTest, ScriptCommandThatFailsNamesItsLine) {
    EXPECT_EQ(run("wait 0.1\njava event loaded\n"), 2);
    EXPECT_NE(err.str().find("line 2"), std::string::npos) << err.str();
    // The trace up to the failing command is still printed.
    EXPECT_NE(out.str().find("scene DrvTickLayer"), std::string::npos);
}

}  // namespace drvtest
