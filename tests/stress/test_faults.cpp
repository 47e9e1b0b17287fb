// Faults from outside the game: a settings file that cannot be written, or
// that is corrupt or cut short; a kill while the settings are written; the
// app sent to the background or ended with a write on its way;
// rewarded-video callbacks that come late or twice; a Java side that throws
// from any of its methods. The game must play on in every case, losing
// nothing it can keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/SettingsTestSeam.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "host/driver/Trace.h"
#include "menus/LoadingScreen.h"
#include "tests/stress/GameDrive.h"
#include "toolkit/GeneratorClass.h"

namespace {

namespace fs = std::filesystem;
using eng::host::Event;
using eng::host::EventKind;
using stress::GameSession;
using stress::NodeInfo;
using stress::Vec2;

std::string readFile(const fs::path& p) { return stress::readText(p.string()); }
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}
int countLines(const std::string& text, const std::string& containing) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(containing) != std::string::npos;
    return n;
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        resetGameState();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = stress::tempPath("faults-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        resetGameState();
        eng::UserDefault::resetForTests("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // ---- playing up to a locked flavour's video offer -------------------------
    // The level select with a rewarded video reported loaded (lock badges
    // show in the scenes set up from then on), then level 1's first step
    // with its flavour list in.
    static void toFlavourList(GameSession& s) {
        ASSERT_TRUE(s.toLevelSelect());
        s.driver.javaEvent("loaded");
        s.driver.tick();
        ASSERT_TRUE(LockManage);
        enterLevel1(s);
    }
    static void enterLevel1(GameSession& s) {
        std::vector<NodeInfo> levels = s.driver.findByImage("NLvlDMY.png");
        ASSERT_FALSE(levels.empty());
        s.driver.tap(levels.front().worldCenter);
        ASSERT_TRUE(s.runUntilScene("R1V1", 5));
        // The intro popup's close button is up 3 s after set-up; the list
        // is in 3 s after the close.
        s.driver.advance(3.1);
        std::optional<NodeInfo> close = s.driver.firstByImage("common_popup_close.png");
        ASSERT_TRUE(close.has_value());
        s.driver.tap(close->worldCenter);
        s.driver.advance(3.1);
    }
    // Whether flavour `n` shows its lock badge; where its button is.
    static bool locked(GameSession& s, int n, Vec2* at = nullptr) {
        std::optional<NodeInfo> button = s.driver.firstByImage("common_flavor_panel_" + std::to_string(n) + ".png");
        if (!button) return false;
        if (at) *at = button->worldCenter;
        for (eng::Node* child : button->node->getChildren()) {
            const NodeInfo badge = eng::host::describe(child);
            if (badge.image == "videoadbtn.png" && badge.effectiveVisible) return true;
        }
        return false;
    }
    // The first flavour on the screen that shows a lock badge: its number
    // (0 when none) and where it is.
    static int lockedFlavour(GameSession& s, Vec2* at = nullptr) {
        for (int n = 1; n <= 8; ++n) {
            Vec2 p;
            if (locked(s, n, &p) && stress::onScreen(p)) {
                if (at) *at = p;
                return n;
            }
        }
        return 0;
    }
    // Taps the locked flavour, then the offer's Yes once the card is up;
    // returns the flavour's number.
    static int acceptOffer(GameSession& s) {
        Vec2 at;
        const int n = lockedFlavour(s, &at);
        EXPECT_NE(n, 0) << "no locked flavour on the screen";
        if (n == 0) return 0;
        s.driver.tap(at);
        s.driver.advance(1.0);
        std::optional<NodeInfo> yes = s.driver.firstByImage("WVidAdPopBtnY.png");
        EXPECT_TRUE(yes.has_value());
        if (!yes) return 0;
        s.driver.tap(yes->worldCenter);
        EXPECT_EQ(s.driver.recorder().javaCalls("RewardVideoAD").size(), 1u) << "the Yes asked for no video";
        return n;
    }
    static std::string flavourKey(int n) { return "R1V1_flavor_key_" + std::to_string(n); }
    static int storesOf(const GameSession& s, const std::string& key) {
        int count = 0;
        for (const Event& e : s.driver.recorder().ofKind(EventKind::StoreInt)) count += e.name == key;
        return count;
    }

    std::string dir;
};

// ---- the settings file ---------------------------------------------------------

// The settings path lies under a regular file, so its directory can never
// be made (this holds for root too, unlike a directory without write
// permission).
TEST_F(Faults, SettingsThatCannotBeWrittenLeaveTheGamePlayingAndTheUnlockKeptForTheRun) {
    const fs::path blocker = fs::path(dir) / "file";
    writeFile(blocker, "not a directory\n");
    const std::string path = (blocker / "settings.txt").string();

    ::testing::internal::CaptureStderr();
    int n = 0;
    {
        GameSession s(path);
        toFlavourList(s);
        n = acceptOffer(s);
        ASSERT_NE(n, 0);
        s.driver.advance(1.0);
        s.driver.javaEvent("earned");
        s.driver.tick();
        EXPECT_EQ(storesOf(s, flavourKey(n)), 1) << "the reward was not stored";
        // Kept for the run: the stored settings answer it although no file
        // could take it.
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(flavourKey(n)), 1);
        EXPECT_EQ(s.driver.sceneName(), "R1V1");
        // The game plays on: the unlocked flavour is chosen and the mixing
        // starts (its first hint hand comes out).
        EXPECT_FALSE(locked(s, n));
        std::optional<NodeInfo> flavour = s.driver.firstByImage("common_flavor_panel_" + std::to_string(n) + ".png");
        ASSERT_TRUE(flavour.has_value());
        s.driver.tap(flavour->worldCenter);
        bool hint = false;
        for (int i = 0; i < 60 * 8 && !hint; ++i) {
            s.driver.tick();
            hint = !stress::hintHands(s.driver).empty();
        }
        EXPECT_TRUE(hint) << "the mixing did not start after the unlocked flavour";
        EXPECT_EQ(flavor_no, n);
        // Back at the level select and into level 1 again: the flavour
        // still shows no badge.
        s.driver.back();
        s.driver.advance(1);
        std::optional<NodeInfo> yes = s.driver.firstByImage("blur_yes.png");
        ASSERT_TRUE(yes.has_value());
        s.driver.tap(yes->worldCenter);
        ASSERT_TRUE(s.runUntilScene("LevelScreen", 3));
        s.driver.advance(1);
        enterLevel1(s);
        int others = 0;
        for (int k = 1; k <= 8; ++k) others += k != n && locked(s, k);
        EXPECT_GT(others, 0) << "the other flavours lost their locks";
        EXPECT_FALSE(locked(s, n)) << "flavour " << n << " shows its lock again in the same run";
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(countLines(err, "settings:"), 1) << "standard error:\n" << err;
    EXPECT_EQ(countLines(err, path), 1) << "the line does not name the file:\n" << err;
}

struct BadFile {
    const char* name;
    std::string text;
};

class FaultsBadSettingsFile : public Faults, public ::testing::WithParamInterface<BadFile> {};

// A file that does not parse is set aside (FILE.corrupt, its contents
// kept), one line on standard error says so, and the game starts with the
// defaults: a first launch, every item locked; the next write makes a good
// file again.
TEST_P(FaultsBadSettingsFile, IsSetAsideAndTheGameStartsWithDefaults) {
    const fs::path path = fs::path(dir) / "settings.txt";
    writeFile(path, GetParam().text);

    ::testing::internal::CaptureStderr();
    std::string written;
    {
        GameSession s(path.string());
        toFlavourList(s);
        // Defaults: the start scene saw a first launch (it stores the flag
        // again) and the stored unlock in the bad file is not used.
        EXPECT_FALSE(RateUsManage);
        EXPECT_EQ(s.driver.recorder().ofKind(EventKind::StoreBool).size(), 1u);
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(flavourKey(3)), 0);
        EXPECT_EQ(s.driver.sceneName(), "R1V1");
        EXPECT_NE(lockedFlavour(s), 0) << "no flavour is locked: the bad file's unlock was used";
        eng::UserDefault::getInstance()->flush();
        written = readFile(path);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    const fs::path aside = path.string() + ".corrupt";
    ASSERT_TRUE(fs::exists(aside)) << "the bad file was not set aside";
    if (fs::is_regular_file(aside)) {
        EXPECT_EQ(readFile(aside), GetParam().text);
    }
    EXPECT_EQ(countLines(err, "settings:"), 1) << "standard error:\n" << err;
    EXPECT_EQ(countLines(err, path.string()), 1) << err;
    // The game's own write made a complete file again.
    EXPECT_EQ(written.rfind("icecream-game settings 1\n", 0), 0u) << written;
    EXPECT_NE(written.find("FirstTimeRateUs 1\n"), std::string::npos) << written;
    EXPECT_GE(written.size(), 4u);
    EXPECT_EQ(written.substr(written.size() - 4), "end\n") << written;
}

const std::string kGoodStart = "icecream-game settings 1\nb FirstTimeRateUs 1\ni R1V1_flavor_key_3 1\n";

INSTANTIATE_TEST_SUITE_P(
    Stress, FaultsBadSettingsFile,
    ::testing::Values(BadFile{"Garbage", "hello, this is not a settings file\n"},
                      BadFile{"CutBeforeItsEnd", kGoodStart},
                      BadFile{"CutMidLine", kGoodStart + "i R1V1_fla"},
                      BadFile{"Binary", std::string("\x00\xff\x10\x7f icecream\x00\n", 15)},
                      BadFile{"BadValue", "icecream-game settings 1\ni R1V1_flavor_key_3 one\nend\n"},
                      BadFile{"ValueTooLarge", "icecream-game settings 1\ni R1V1_flavor_key_3 99999999999\nend\n"},
                      BadFile{"TextAfterItsEnd", kGoodStart + "end\ni R1V1_flavor_key_4 1\n"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A process killed at any moment while it stores: the file is always the
// old or a new complete version. Each child counts on from what the file
// holds, storing as fast as it can, until it is killed at a random moment.
TEST_F(Faults, AKillWhileStoringLeavesTheOldOrANewValidFile) {
    const std::string path = (fs::path(dir) / "settings.txt").string();
    std::mt19937 random(20240917u);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    int last = 0, kills = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            eng::setObserver(nullptr);
            eng::UserDefault::resetForTests(path);
            eng::UserDefault* ud = eng::UserDefault::getInstance();
            int n = ud->getIntegerForKey("n");
            for (;;) {
                ++n;
                ud->setIntegerForKey("n", n);
                ud->setBoolForKey("odd", n % 2 == 1);
                ud->setIntegerForKey("k" + std::string(static_cast<std::size_t>(n % 40), 'x'), n);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        kills += WIFSIGNALED(status) ? 1 : 0;

        ::testing::internal::CaptureStderr();
        eng::UserDefault::resetForTests(path);
        const int n = eng::UserDefault::getInstance()->getIntegerForKey("n");
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(err, "") << "round " << round;
        ASSERT_FALSE(fs::exists(path + ".corrupt")) << "round " << round;
        ASSERT_GE(n, last) << "round " << round << ": an older version came back";
        if (n > 0) {
            // A version a child made: the state after one of its sets. The
            // flag set after "n" holds its value for n or for n - 1; the
            // key of n holds n or a value set for that key before.
            eng::UserDefault* ud = eng::UserDefault::getInstance();
            const bool odd = ud->getBoolForKey("odd");
            EXPECT_TRUE(odd == (n % 2 == 1) || odd == ((n - 1) % 2 == 1)) << "round " << round;
            const int k = ud->getIntegerForKey("k" + std::string(static_cast<std::size_t>(n % 40), 'x'));
            EXPECT_TRUE(k == 0 || (k <= n && k % 40 == n % 40)) << "round " << round << ": " << k << " for " << n;
        }
        last = n;
    }
    eng::UserDefault::resetForTests("");
    EXPECT_EQ(kills, 40);
    EXPECT_GT(last, 0) << "no child ever saved a value";
}

// A write on its way (a slow disk) when the app goes to the background or
// ends: the settings are on disk when the app's call returns.
struct Leaving {
    const char* name;
    bool background;  // else the director ends
};
class FaultsLeavingWithAWriteOnItsWay : public Faults, public ::testing::WithParamInterface<Leaving> {};

TEST_P(FaultsLeavingWithAWriteOnItsWay, FlushesTheSettings) {
    const fs::path path = fs::path(dir) / "settings.txt";
    GameSession s(path.string());
    ASSERT_TRUE(s.launch());
    s.driver.advance(1);
    eng::settings_seam::setBeforeWrite([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    eng::UserDefault::getInstance()->setIntegerForKey(flavourKey(4), 1);
    if (GetParam().background) s.driver.background();
    else eng::Director::getInstance()->end();
    const std::string text = readFile(path);
    eng::settings_seam::setBeforeWrite(nullptr);
    EXPECT_NE(text.find("i " + flavourKey(4) + " 1\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Stress, FaultsLeavingWithAWriteOnItsWay,
                         ::testing::Values(Leaving{"Background", true}, Leaving{"End", false}),
                         [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

// ---- rewards that come late or twice ------------------------------------------------

// The video was asked for in R1V1; the player left for the level select
// before it ended. The reward reaches no scene: nothing stored, no crash,
// no listener left behind.
TEST_F(Faults, ARewardAfterItsSceneHasGoneIsDropped) {
    GameSession s;
    toFlavourList(s);
    const int n = acceptOffer(s);
    ASSERT_NE(n, 0);
    s.driver.back();
    s.driver.advance(1);
    std::optional<NodeInfo> yes = s.driver.firstByImage("blur_yes.png");
    ASSERT_TRUE(yes.has_value());
    s.driver.tap(yes->worldCenter);
    ASSERT_TRUE(s.runUntilScene("LevelScreen", 3));
    EXPECT_EQ(pelvranothRewardListener, nullptr) << "the gone scene is still registered";
    s.driver.javaEvent("earned");
    s.driver.javaEvent("loaded");
    s.driver.javaEvent("failed");
    s.driver.advance(1);
    EXPECT_EQ(storesOf(s, flavourKey(n)), 0);
    EXPECT_EQ(s.driver.recorder().ofKind(EventKind::StoreInt).size(), 0u);
    EXPECT_EQ(s.driver.sceneName(), "LevelScreen");
    // And the game goes on: level 1 again.
    enterLevel1(s);
    EXPECT_EQ(s.driver.sceneName(), "R1V1");
}

// The reward is posted and the app is torn down before the next frame: the
// work left in the engine-thread queue must not reach the next run.
TEST_F(Faults, ARewardPostedAsTheAppIsTornDownReachesNothing) {
    GameSession s;
    toFlavourList(s);
    const int n = acceptOffer(s);
    ASSERT_NE(n, 0);
    s.driver.javaEvent("earned");
    s.driver.reset();
    ASSERT_TRUE(s.launch());
    s.driver.advance(2);
    EXPECT_EQ(storesOf(s, flavourKey(n)), 0);
    EXPECT_EQ(s.driver.sceneName(), "LoadingScreenStart");
}

struct Twice {
    const char* name;
    double gap;  // seconds between the two rewards (0: posted in one frame)
};
class FaultsRewardTwice : public Faults, public ::testing::WithParamInterface<Twice> {};

// The Java side reports one reward twice: it is stored once.
TEST_P(FaultsRewardTwice, IsStoredOnce) {
    GameSession s;
    toFlavourList(s);
    const int n = acceptOffer(s);
    ASSERT_NE(n, 0);
    s.driver.advance(0.5);
    s.driver.javaEvent("earned");
    s.driver.advance(GetParam().gap);
    s.driver.javaEvent("earned");
    s.driver.advance(1);
    EXPECT_EQ(storesOf(s, flavourKey(n)), 1);
    EXPECT_EQ(s.driver.recorder().ofKind(EventKind::StoreInt).size(), 1u);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(flavourKey(n)), 1);
    EXPECT_EQ(s.driver.sceneName(), "R1V1");
}

INSTANTIATE_TEST_SUITE_P(Stress, FaultsRewardTwice,
                         ::testing::Values(Twice{"InOneFrame", 0}, Twice{"NextFrame", 1.0 / 60},
                                           Twice{"SecondsApart", 5}),
                         [](const ::testing::TestParamInfo<Twice>& info) { return std::string(info.param.name); });

// ---- a Java side that throws -----------------------------------------------------------

// One play through the menus and both levels (the tour scenario), then what
// the tour leaves out: a video offer accepted and rewarded, the exit popup's
// more-games button, the level select's, and the between-levels scene of a
// later launch (its review prompt). With `method` throwing (the call
// leaves a Java exception) or missing (the lookup fails) as `missing` says.
std::vector<std::string> playEverywhere(const std::string& method, bool missing, const fs::path& settings,
                                        std::string* fault, int* threw) {
    std::error_code ec;
    fs::remove(settings, ec);
    GameSession s(settings.string());
    auto& java = s.driver.java();
    auto apply = [&] {
        if (missing) java.setMissing(method);
        else java.setThrows(method);
    };
    apply();
    // Launched as game-host launches, so the tour's times hold.
    if (!s.driver.launch()) {
        *fault = "the launch failed";
        return {};
    }
    // The tour, with its own Java script for this method left out.
    eng::host::ParsedScript tour = eng::host::parseScript(stress::readText(stress::sourcePath("tests/scenarios/tour.script")));
    if (tour.error) {
        *fault = "tour.script: " + tour.error->describe();
        return {};
    }
    using Op = eng::host::ScriptCommand::Op;
    std::vector<eng::host::ScriptCommand> commands;
    for (const auto& c : tour.commands) {
        const bool javaRule = c.op == Op::JavaAnswer || c.op == Op::JavaPresent || c.op == Op::JavaMissing ||
                              c.op == Op::JavaThrows;
        if (c.op == Op::Snapshot || c.op == Op::Dump || (javaRule && c.word == method)) continue;
        commands.push_back(c);
    }
    eng::host::runScript(s.driver, commands);

    // From wherever the tour ended: the level select (through the router,
    // as the exit popup's Yes goes there), its more-games button, a video offer in
    // level 1 and its reward, the exit popup's more-games button and No.
    auto tapImage = [&](const std::string& image) {
        if (auto n = s.driver.firstByImage(image)) s.driver.tap(n->worldCenter);
    };
    LEVEL_NO = 17;
    Gen.replaceScreen();
    s.driver.advance(2);
    if (s.driver.sceneName() == "LevelScreen") {
        tapImage("UI_MoreGames.png");
        s.driver.advance(0.5);
        s.driver.javaEvent("loaded");
        s.driver.tick();
        if (auto levels = s.driver.findByImage("NLvlDMY.png"); !levels.empty()) {
            s.driver.tap(levels.front().worldCenter);
            s.driver.advance(3.6);
            tapImage("common_popup_close.png");
            s.driver.advance(3.1);
            for (int n = 3; n <= 8; ++n) {
                auto f = s.driver.firstByImage("common_flavor_panel_" + std::to_string(n) + ".png");
                if (f && stress::onScreen(f->worldCenter)) {
                    s.driver.tap(f->worldCenter);
                    break;
                }
            }
            s.driver.advance(1);
            tapImage("WVidAdPopBtnY.png");
            s.driver.advance(1);
            s.driver.javaEvent("earned");
            s.driver.tick();
            s.driver.back();
            s.driver.advance(1);
            tapImage("blur_more.png");
            s.driver.advance(0.5);
            tapImage("blur_no.png");
            s.driver.advance(1);
        }
    }
    // The between-levels scene, as the finale's Next opens it, on a second
    // launch (it may ask for a review then).
    RateUsManage = true;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(1, LoadingScreen::createScene()));
    s.driver.advance(8);

    const auto& sj = eng::host::ScriptedJava::instance();
    if (!sj.faults().empty()) *fault = sj.faults().front();
    else if (sj.liveLocalRefs() != 0) *fault = std::to_string(sj.liveLocalRefs()) + " local reference(s) never deleted";
    else if (sj.liveStringChars() != 0) *fault = "string characters never released";
    if (sj.exceptionPending() && fault->empty()) *fault = "a Java exception is left pending";
    *threw = 0;
    for (const auto& c : sj.callsTo(method)) *threw += c.threw ? 1 : 0;
    // What the player sees and hears, and what is stored: every event but
    // the Java calls themselves.
    // Sound ids count on over the process: they are numbered per run.
    std::map<int, int> ids;
    auto id = [&](int raw) { return ids.emplace(raw, static_cast<int>(ids.size()) + 1).first->second; };
    std::vector<std::string> lines;
    for (Event e : s.driver.recorder().events()) {
        if (e.kind == EventKind::Java || e.kind == EventKind::Dump) continue;
        if (e.kind == EventKind::SoundPlay || e.kind == EventKind::SoundStop) e.soundId = id(e.soundId);
        lines.push_back(eng::host::formatEvent(e));
    }
    lines.push_back("end in " + s.driver.sceneName());
    return lines;
}

class FaultsJavaThrows : public Faults, public ::testing::WithParamInterface<std::string> {};

// A method that throws is a method that failed: the exception is cleared
// (no later JNI call finds it pending, nothing leaks) and the game does
// exactly what it does when the method cannot be found at all.
TEST_P(FaultsJavaThrows, IsClearedAndTreatedAsFailed) {
    const std::string method = GetParam();
    std::string fault, baseFault;
    int threw = 0, unused = 0;
    const fs::path settings = fs::path(dir) / "settings.txt";
    const std::vector<std::string> thrown = playEverywhere(method, false, settings, &fault, &threw);
    EXPECT_EQ(fault, "") << "with " << method << " throwing";
    EXPECT_GT(threw, 0) << method << " was never called";
    const std::vector<std::string> failed = playEverywhere(method, true, settings, &baseFault, &unused);
    ASSERT_EQ(baseFault, "");
    // The tour went through the levels (else this checks only the menus).
    auto reached = [&](const std::string& scene) {
        for (const std::string& l : failed)
            if (l.find(" scene " + scene + " ") != std::string::npos || l.find(" push " + scene) != std::string::npos)
                return true;
        return false;
    };
    if (method != "isLoadinterstitialAd") {
        EXPECT_TRUE(reached("R1V3") && reached("R2View3") && reached("Eat_View") && reached("LoadingScreen") &&
                    reached("Ad_Popup"))
            << "the play no longer reaches every scene of levels 1 and 2";
    }
    // Same play, event for event.
    const std::size_t n = std::min(thrown.size(), failed.size());
    std::size_t i = 0;
    while (i < n && thrown[i] == failed[i]) ++i;
    EXPECT_EQ(thrown.size(), failed.size()) << "first difference at event " << i;
    if (std::getenv("STRESS_VERBOSE"))
        for (const std::string& l : failed) std::cout << l << "\n";
    if (i < n) ADD_FAILURE() << "first difference at event " << i << ":\n  throwing: " << thrown[i] << "\n  missing:  " << failed[i];
}

INSTANTIATE_TEST_SUITE_P(Stress, FaultsJavaThrows, ::testing::ValuesIn(stress::javaMethods()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
