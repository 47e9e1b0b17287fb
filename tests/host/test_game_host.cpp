// game-host under bad input and faults, run as people run it (the built
// binary, with its standard streams wired as each case needs), and the
// host runner in-process where what it keeps in memory is the question.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Observer.h"
#include "engine/Settings.h"
#include "host/GameBinding.h"
#include "host/driver/Host.h"
#include "host/driver/Recorder.h"
#include "host/driver/ScriptedJava.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// How a standard stream of the child is wired.
enum class In { File, Closed, Directory };
enum class Out { File, Closed, FullDisk };

struct HostRun {
    int status = -1;  // exit status, or -1 when it did not exit
    std::string out, err;
};

class GameHostBinary : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/game-host-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "cwd");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs game-host with `args` in a folder of its own; `script` is its
    // standard input when `in` is File.
    HostRun run(std::vector<std::string> args, const std::string& script = "", In in = In::File, Out out = Out::File) {
        const fs::path inFile = dir / "stdin", outFile = dir / "stdout", errFile = dir / "stderr";
        writeFile(inFile, script);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        switch (in) {
        case In::File: posix_spawn_file_actions_addopen(&fa, 0, inFile.c_str(), O_RDONLY, 0); break;
        case In::Closed: posix_spawn_file_actions_addclose(&fa, 0); break;
        case In::Directory: posix_spawn_file_actions_addopen(&fa, 0, dir.c_str(), O_RDONLY, 0); break;
        }
        switch (out) {
        case Out::File: posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); break;
        case Out::Closed: posix_spawn_file_actions_addclose(&fa, 1); break;
        case Out::FullDisk: posix_spawn_file_actions_addopen(&fa, 1, "/dev/full", O_WRONLY, 0); break;
        }
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&fa, (dir / "cwd").c_str());
        args.insert(args.begin(), GAME_HOST_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        HostRun r;
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, GAME_HOST_PATH, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << GAME_HOST_PATH;
            return r;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.out = readFile(outFile);
        r.err = readFile(errFile);
        return r;
    }

    fs::path dir;
};

// A line of standard error that a person can read: printable ASCII only.
bool printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7f); });
}

struct BadInput {
    const char* name;
    std::vector<std::string> args;  // "DIR" stands for the test's folder
    std::string script;             // standard input
    In in;
    Out out;
    int status;
    std::string says;               // on standard error
};

class GameHostBadInput : public GameHostBinary, public ::testing::WithParamInterface<BadInput> {};

// Each fails with its own exit status and one line that says why, runs
// nothing it cannot finish, and echoes no token whole or raw.
TEST_P(GameHostBadInput, FailsWithAStatusAndAMessage) {
    const BadInput& c = GetParam();
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a == "DIR") a = dir.string();
        args.push_back(a);
    }
    args.insert(args.end(), {"--settings", ""});
    const HostRun r = run(args, c.script, c.in, c.out);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(printable(r.err)) << r.err;
    EXPECT_LT(r.err.size(), 1200u) << r.err.substr(0, 400);
    if (c.status == 2) {
        EXPECT_EQ(r.out, "") << "it ran before it checked";
    }
}

const std::string kHugeNumber(1 << 20, '7');

INSTANTIATE_TEST_SUITE_P(
    GameHost, GameHostBadInput,
    ::testing::Values(
        BadInput{"trace_to_a_full_disk", {"--script", "-"}, "wait 1\n", In::File, Out::FullDisk, 3,
                 "cannot write the trace: No space left on device"},
        BadInput{"trace_to_a_closed_output", {"--script", "-"}, "wait 1\n", In::File, Out::Closed, 3,
                 "cannot write the trace: standard output is closed"},
        BadInput{"script_is_a_directory", {"--script", "DIR"}, "", In::File, Out::File, 2, "Is a directory"},
        BadInput{"missing_script", {"--script", "DIR/none.script"}, "", In::File, Out::File, 2,
                 "none.script': No such file or directory"},
        BadInput{"closed_standard_input", {"--script", "-"}, "", In::Closed, Out::File, 2,
                 "cannot read script <stdin>: standard input is closed"},
        BadInput{"standard_input_is_a_directory", {"--script", "-"}, "", In::Directory, Out::File, 2,
                 "cannot read script <stdin>: Is a directory"},
        BadInput{"endless_wait", {"--script", "-"}, "wait 1\nwait 1e308\n", In::File, Out::File, 2,
                 "line 2: a wait of 1e+308 s needs"},
        BadInput{"endless_drag", {"--script", "-"}, "drag 0 0 10 10 1e308\n", In::File, Out::File, 2,
                 "line 1: a drag of 1e+308 s needs"},
        BadInput{"tiny_dt_without_a_script", {"--dt", "1e-45"}, "", In::File, Out::File, 2,
                 "--dt too small for the run without a script"},
        BadInput{"tiny_dt_for_a_wait", {"--dt", "1e-45", "--script", "-"}, "wait 0.5\n", In::File, Out::File, 2,
                 "at most 1000000 frames a command"},
        BadInput{"tap_beyond_the_float_range", {"--script", "-"}, "tap 1e39 1e39\n", In::File, Out::File, 2,
                 "line 1: coordinate out of range: '1e39'"},
        BadInput{"huge_number", {"--script", "-"}, "wait " + kHugeNumber + "\n", In::File, Out::File, 2,
                 "'7777777777777777777777777777777777777777'... (1048576 bytes)"},
        BadInput{"raw_bytes", {"--script", "-"}, "tap \x01\xff\x1b[2J 1\n", In::File, Out::File, 2,
                 "'\\x01\\xFF\\x1B[2J'"},
        BadInput{"huge_option_value", {"--frame", std::string(100000, '9')}, "", In::File, Out::File, 2,
                 "... (100000 bytes)"}),
    [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

// An empty standard input is an empty script: it runs nothing and ends well.
TEST_F(GameHostBinary, AnEmptyScriptOnStandardInputRunsNothing) {
    const HostRun r = run({"--script", "-", "--settings", ""}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("0.000 log main appInitHook\n", 0), 0u) << r.out;
}

// --snapshots '' plays without snapshots: nothing is written anywhere.
TEST_F(GameHostBinary, EmptySnapshotFolderMeansNoSnapshots) {
    const HostRun r = run({"--script", "-", "--settings", "", "--snapshots", ""}, "wait 0.5\nsnapshot start\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("snapshot"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "cwd"));
}

// One name, one file: NAME.png, whatever NAME ends in.
TEST_F(GameHostBinary, SnapshotsGoUnderTheirNamePlusPng) {
    const fs::path shots = dir / "shots";
    const HostRun r = run({"--script", "-", "--settings", "", "--snapshots", shots.string()},
                          "wait 0.5\nsnapshot a\nsnapshot a.png\nsnapshot a.b\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.b.png", "a.png", "a.png.png"}));  // no temporary file left
}

// The trace says which stores did not reach the settings file: at once when
// the file cannot be used, after the failed write when it cannot be written.
struct Unsaved {
    const char* name;
    bool directoryAtThePath;  // else the path lies under a regular file
};
class GameHostUnsaved : public GameHostBinary, public ::testing::WithParamInterface<Unsaved> {};

TEST_P(GameHostUnsaved, TheTraceSaysWhatWasNotSaved) {
    fs::path settings;
    if (GetParam().directoryAtThePath) {
        settings = dir / "settings.txt";
        fs::create_directory(settings);
    } else {
        writeFile(dir / "file", "x");
        settings = dir / "file" / "settings.txt";
    }
    // The start scene stores its first-launch flag at 60.5 s.
    const HostRun r = run({"--script", "-", "--settings", settings.string()}, "wait 61\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t stored = r.out.find(" store bool FirstTimeRateUs true\n");
    const std::size_t unsaved = r.out.find(" unsaved bool FirstTimeRateUs true\n");
    EXPECT_NE(stored, std::string::npos) << r.out;
    ASSERT_NE(unsaved, std::string::npos) << r.out;
    EXPECT_LT(stored, unsaved);
    EXPECT_EQ(r.err.rfind("settings: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(settings.string()), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(GameHost, GameHostUnsaved,
                         ::testing::Values(Unsaved{"file_cannot_be_used", true},
                                           Unsaved{"file_cannot_be_written", false}),
                         [](const ::testing::TestParamInfo<Unsaved>& i) { return std::string(i.param.name); });

// ---- in-process: what a run keeps ---------------------------------------------

// A run that only prints its trace keeps no event and no Java call: its
// memory does not grow with the length of the play. Checked from inside the
// run, at every scene change of many round trips through the menus.
TEST(GameHostMemory, ARunKeepsNeitherItsEventsNorItsJavaCalls) {
    eng::Director::getInstance()->reset();
    eng::host::GameBinding game = eng::host::gameBinding();
    std::size_t keptEvents = 0, keptCalls = 0;
    int states = 0;
    const auto stateLine = game.stateLine;
    game.stateLine = [&] {
        ++states;
        if (auto* recorder = dynamic_cast<eng::host::Recorder*>(eng::observer()))
            keptEvents = std::max(keptEvents, recorder->events().size());
        keptCalls = std::max(keptCalls, eng::host::ScriptedJava::instance().calls().size());
        return stateLine();
    };
    const fs::path script = fs::temp_directory_path() / ("memory-" + std::to_string(::getpid()) + ".script");
    // To the level select, then the back key and the title's play button,
    // over and over.
    std::string text = "java answer isLoadinterstitialAd YES\nwait 22\ntap 365 100\nwait 2\n";
    for (int i = 0; i < 20; ++i) text += "back\nwait 6\ntap 365 100\nwait 2\n";
    writeFile(script, text);
    eng::host::HostOptions options;
    options.script = script.string();
    options.settings = "";
    options.seed = 1;
    options.snapshots = "";
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(eng::host::runHost(options, game, in, out, err), 0) << err.str();
    fs::remove(script);
    EXPECT_GT(states, 20) << out.str().substr(0, 2000);
    EXPECT_EQ(keptEvents, 0u);
    EXPECT_EQ(keptCalls, 0u);
    EXPECT_NE(out.str().find(" java "), std::string::npos) << "the run made no Java call";
    eng::host::ScriptedJava::instance().reset();
    eng::host::ScriptedJava::instance().uninstall();
    eng::UserDefault::resetForTests("");
    eng::Director::getInstance()->reset();
}

}  // namespace
