// Stored settings: keys of any shape survive a restart, a crash between the
// temporary file and the rename leaves the previous contents, a damaged file
// is set aside, a file that cannot be written keeps the values in memory
// with one line on standard error, a file that cannot be used (unreadable,
// not a regular file, too large) is left untouched, links are written
// through, and the writes happen on a writer thread of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Observer.h"
#include "engine/Settings.h"
#include "engine/SettingsTestSeam.h"

namespace {

namespace fs = std::filesystem;
using eng::UserDefault;

// The app these tests stand for: its folder name and its file's first line.
const std::string kApp = "settings-test-app";
// The value is "settings-test-app settings 1". It is built from kApp during static initialisation,
// which runs in order of definition within a source file, so it has to stay below kApp.
const std::string kHeader = kApp + " settings 1";

// Turns observer calls into short texts such as "int a=1" so a test can compare a whole sequence
// at once. Both lists use the same wording, which lets a test compare them with each other
// directly. Nothing here locks the vectors, and the tests look at the unsaved list after a
// flush(), when the write has finished reporting.
struct StoreEvents : eng::EngineObserver {
    std::vector<std::string> events;
    std::vector<std::string> unsaved;
    void storeInt(const std::string& key, int value) override {
        events.push_back("int " + key + "=" + std::to_string(value));
    }
    void storeBool(const std::string& key, bool value) override {
        events.push_back(std::string("bool ") + key + "=" + (value ? "true" : "false"));
    }
    void storeUnsaved(const std::string& key, bool isBool, int value) override {
        // A bool arrives as an int together with its kind, so 1 with isBool set becomes "bool
        // b=true" and 1 without it becomes "int b=1".
        unsaved.push_back(isBool ? "bool " + key + "=" + (value ? "true" : "false")
                                 : "int " + key + "=" + std::to_string(value));
    }
};

// A file that is missing or cannot be opened gives an empty string, the same as an empty file, so
// tests that care about the difference also ask fs::exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Overwrites in place, without a temporary file, so a test can plant any bytes it likes. The
// parent directory has to exist already, and a failure to open is not reported. The stream closes
// on return, so the bytes are there for the next reader.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. The tests
// use it to require that a message is one finished line.
int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        if (c == '\n') ++n;
    return n;
}

// Gives each test its own temporary directory and a freshly loaded store. UserDefault, the
// observer and the write hook are shared by the whole process, so what SetUp or a test installs
// has to be taken out again in TearDown.
class SettingsTest : public ::testing::Test {
protected:
    // The identity has to be set before restart(), because loading compares the file's first line
    // with it. The observer goes in last, so events_ holds what the test itself caused.
    void SetUp() override {
        eng::Director::getInstance()->reset();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/settings.txt";
        UserDefault::setAppIdentity(kApp, kHeader);
        restart(file_);
        eng::setObserver(&events_);
    }
    void TearDown() override {
        // The observer is a member of the fixture and is registered by address, so it is detached
        // while it still exists.
        eng::setObserver(nullptr);
        // Hooks set by the tests capture local variables by reference, and those are gone once the
        // test body has returned. The hook is dropped before the calls below can touch the store
        // again.
        eng::settings_seam::setBeforeWrite(nullptr);
        UserDefault::resetForTests("");  // memory only: never the user's real file
        UserDefault::setAppIdentity("", "");
        // The overloads that take an error code report failure through it instead of throwing, so
        // cleaning up does not turn into a test failure of its own.
        std::error_code ec;
        // Removing entries needs write and search permission on the directory that holds them, so
        // these are put back before the removal.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
        eng::Director::getInstance()->reset();
    }
    // What a restart of the game would see (the file read at once).
    static void restart(const std::string& path) {
        // Several tests call restart() straight after a set, with no flush(), and still expect the
        // value in the file. Sets that are waiting therefore have to reach the disk before the old
        // state is dropped.
        UserDefault::resetForTests(path);
        // The result is thrown away: the call is there to make the load happen now. Tests capture
        // standard error around restart() alone and expect the load's message inside that span.
        UserDefault::getFilePath();
    }
    // Every set so far written.
    static void flush() { UserDefault::getInstance()->flush(); }

    // Holds what the current test caused; gtest builds a new fixture object for each test, so
    // nothing carries over from the one before.
    StoreEvents events_;
    std::string dir_, file_;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("MUSIC", 1), 1);
    EXPECT_FALSE(ud->getBoolForKey("LockManage"));
    EXPECT_TRUE(ud->getBoolForKey("LockManage", true));
    // Asking with a default must not store that default: MUSIC was read with 1 a moment ago and
    // still counts as absent.
    EXPECT_FALSE(ud->hasKey("MUSIC"));
    EXPECT_FALSE(fs::exists(file_));  // reading alone creates nothing
}

// The name becomes the end of the test's name, so it is limited to letters, digits and underscores
// and has to be unique in the list. The key is a std::string, not a C string, because one case
// holds a zero byte.
struct KeyCase {
    const char* name;
    std::string key;
};

class SettingsKeys : public SettingsTest, public ::testing::WithParamInterface<KeyCase> {};

// Each odd key is used twice, once as it is for an int and once with "#flag" added for a bool, and
// sits between two ordinary entries. A key written without proper escaping would spoil its own
// line or one of its neighbours.
TEST_P(SettingsKeys, IntAndBoolSurviveARestart) {
    const std::string& key = GetParam().key;
    UserDefault* ud = UserDefault::getInstance();
    // A few neighbours so that a key that breaks the format would disturb them.
    ud->setIntegerForKey("before", 7);
    ud->setIntegerForKey(key, -123456);
    ud->setBoolForKey(key + "#flag", true);
    ud->setIntegerForKey("after", INT_MIN);
    restart(file_);
    ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->hasKey(key));
    // The fallback 99 differs from the stored number, so a lost entry cannot pass for a stored
    // one.
    EXPECT_EQ(ud->getIntegerForKey(key, 99), -123456);
    EXPECT_TRUE(ud->getBoolForKey(key + "#flag", false));
    EXPECT_EQ(ud->getIntegerForKey("before"), 7);
    EXPECT_EQ(ud->getIntegerForKey("after"), INT_MIN);
    // One line that does not parse makes the loader set the whole file aside, so the missing
    // .corrupt file shows that every line was accepted.
    EXPECT_FALSE(fs::exists(file_ + ".corrupt"));
}

// Several keys imitate the format's own lines: an entry, the end marker and the header. The
// control_bytes key gives its length, 6, because it contains a zero byte that would otherwise end
// it after "a". The utf8 literal is split before "e", since "e" is a hex digit and would be taken
// into the escape \xa7.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsKeys,
    ::testing::Values(KeyCase{"empty", ""}, KeyCase{"plain", "LEVEL_NO"}, KeyCase{"blanks", " two  blanks "},
                      KeyCase{"equals", "k=v=w"}, KeyCase{"newline", "first\nsecond\n"},
                      KeyCase{"carriage_return", "a\r\nb"}, KeyCase{"tab", "a\tb"},
                      KeyCase{"percent", "%41%zz%"}, KeyCase{"looks_like_a_line", "i other 5"},
                      KeyCase{"end_marker", "end"}, KeyCase{"header", kHeader},
                      KeyCase{"punctuation", "!\"#$&'()*+,-./:;<>?@[\\]^_`{|}~"},
                      KeyCase{"utf8", "gla\xc3\xa7" "e \xf0\x9f\x8d\xa6"},
                      KeyCase{"control_bytes", std::string("a\0b\x01\x7f\xff", 6)},
                      KeyCase{"long", std::string(5000, 'k')}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, ExtremeIntegersAndBoolsRoundTrip) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("max", INT_MAX);
    ud->setIntegerForKey("min", INT_MIN);
    ud->setIntegerForKey("zero", 0);
    ud->setBoolForKey("yes", true);
    ud->setBoolForKey("no", false);
    restart(file_);
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(ud->getIntegerForKey("min"), INT_MIN);
    // The fallbacks 5 here and true for "no" are the opposite of what was stored, so a zero or a
    // false that got lost would show.
    EXPECT_EQ(ud->getIntegerForKey("zero", 5), 0);
    EXPECT_TRUE(ud->getBoolForKey("yes"));
    EXPECT_FALSE(ud->getBoolForKey("no", true));
}

// A key holds one value whatever its kind. After 5 and then false, the integer read gives 0, which
// is neither the old 5 nor the fallback 9: the bool replaced the int and is converted on reading.
TEST_F(SettingsTest, ALaterSetReplacesTheValueAndItsKind) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("k", 5);
    ud->setBoolForKey("k", false);
    restart(file_);
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey("k", true));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k", 9), 0);
}

TEST_F(SettingsTest, EverySetIsWrittenAtOnceWithoutLeavingATemporaryFile) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("a", 1);
    // Without this flush the two sets could be merged into one write, and there would be no first
    // version of the file to compare with.
    flush();
    std::string first = readFile(file_);
    ud->setIntegerForKey("a", 2);
    flush();
    EXPECT_NE(readFile(file_), first);
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
    restart(file_);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("a"), 2);
}

TEST_F(SettingsTest, EverySetReachesTheObserver) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("MUSIC", 0);
    ud->setIntegerForKey("MUSIC", 0);  // unchanged values are reported too
    ud->setBoolForKey("LockManage", true);
    // There is no flush before this check, so the observer has to be told during the set itself
    // and not when the write is done.
    EXPECT_EQ(events_.events, (std::vector<std::string>{"int MUSIC=0", "int MUSIC=0", "bool LockManage=true"}));
}

TEST_F(SettingsTest, MissingDirectoriesAreCreated) {
    std::string nested = dir_ + "/a/b/c/settings.txt";
    // None of a, b and c exists yet. Loading from such a path counts as having no settings, and
    // the directories are made by the write that follows.
    restart(nested);
    UserDefault::getInstance()->setIntegerForKey("x", 3);
    flush();
    EXPECT_TRUE(fs::exists(nested));
    restart(nested);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("x"), 3);
}

TEST_F(SettingsTest, CrashBeforeTheRenameLeavesThePreviousContents) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("LEVEL_NO", 3);
    ud->setBoolForKey("unlocked", true);
    flush();
    std::string good = readFile(file_);
    // The next write died half way through the temporary file.
    ud->setIntegerForKey("LEVEL_NO", 4);
    flush();
    std::string next = readFile(file_);
    writeFile(file_, good);
    // Rebuilds what a crash leaves behind: the old file in place and the first half of a real
    // newer file under the temporary name. Taking the text from an actual write keeps the test in
    // step with the format.
    writeFile(file_ + ".tmp", next.substr(0, next.size() / 2));

    testing::internal::CaptureStderr();
    restart(file_);
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_NO"), 3);
    EXPECT_TRUE(ud->getBoolForKey("unlocked"));
    // A leftover temporary file is no damage to the settings, so the load passes over it without a
    // message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(file_ + ".corrupt"));

    // The next set replaces the stale temporary file and lands whole.
    ud->setIntegerForKey("LEVEL_NO", 5);
    restart(file_);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("LEVEL_NO"), 5);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("unlocked"));
}

TEST_F(SettingsTest, AFileCutOffAnywhereIsNeverTakenForComplete) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("alpha", 12);
    ud->setIntegerForKey("beta", 34);
    flush();
    std::string whole = readFile(file_);
    // Guards the loop below, which would prove nothing if the write had left an empty or tiny
    // file.
    ASSERT_GT(whole.size(), 10u);
    // Every proper prefix (an empty file holds no settings, so start at 1)
    // is either set aside or, never, read with a wrong value.
    for (std::size_t n = 1; n < whole.size(); ++n) {
        writeFile(file_, whole.substr(0, n));
        // Clears the result of the round before. Otherwise this round's file would go to
        // .corrupt.1, and the check below would be met by the old .corrupt file.
        fs::remove(file_ + ".corrupt");
        testing::internal::CaptureStderr();
        restart(file_);
        std::string err = testing::internal::GetCapturedStderr();
        ud = UserDefault::getInstance();
        EXPECT_FALSE(ud->hasKey("alpha")) << "prefix of " << n << " bytes";
        EXPECT_FALSE(ud->hasKey("beta")) << "prefix of " << n << " bytes";
        EXPECT_TRUE(fs::exists(file_ + ".corrupt")) << "prefix of " << n << " bytes";
        EXPECT_EQ(lineCount(err), 1) << err;
    }
}

// The text is a std::string so that the binary case can hold zero bytes. The name becomes the end
// of the test's name.
struct GarbageCase {
    const char* name;
    std::string text;
};

class SettingsGarbage : public SettingsTest, public ::testing::WithParamInterface<GarbageCase> {};

// Runs the whole course of a damaged file: load, one message, move aside with the bytes unchanged,
// defaults in use, then a fresh file written at the original path.
TEST_P(SettingsGarbage, IsSetAsideAndDefaultsAreUsed) {
    const std::string& garbage = GetParam().text;
    writeFile(file_, garbage);
    testing::internal::CaptureStderr();
    restart(file_);
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("MUSIC", 1), 1);
    EXPECT_FALSE(ud->hasKey("MUSIC"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    // The message names the settings path, so the user can tell which file was affected.
    EXPECT_NE(err.find(file_), std::string::npos) << err;
    EXPECT_EQ(readFile(file_ + ".corrupt"), garbage);
    // The damaged file is moved and not copied, which leaves the path free for the next write.
    EXPECT_FALSE(fs::exists(file_));

    // Later sets write a fresh file and leave the set-aside one alone, silently.
    testing::internal::CaptureStderr();
    ud->setIntegerForKey("MUSIC", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    restart(file_);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("MUSIC", 1), 0);
    EXPECT_EQ(readFile(file_ + ".corrupt"), garbage);
}

// The cases from bad_number to no_end have the right header and break one rule each. For example,
// 99999999999 is above INT_MAX (2147483647), and %4 has one hex digit where an escape needs two.
// The last case is well formed but starts with another app's header. A single bad line rejects the
// whole file, so no entry before it is used either.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsGarbage,
    ::testing::Values(GarbageCase{"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                      GarbageCase{"other_format", "<map><entry key=\"MUSIC\">1</entry></map>\n"},
                      GarbageCase{"key_value_lines", "MUSIC=1\nLEVEL_NO=2\n"},
                      GarbageCase{"bad_number", kHeader + "\ni MUSIC one\nend\n"},
                      GarbageCase{"number_too_big", kHeader + "\ni MUSIC 99999999999\nend\n"},
                      GarbageCase{"bad_bool", kHeader + "\nb MUSIC 2\nend\n"},
                      GarbageCase{"bad_escape", kHeader + "\ni MU%4 1\nend\n"},
                      GarbageCase{"unknown_kind", kHeader + "\ns MUSIC 1\nend\n"},
                      GarbageCase{"after_end", kHeader + "\nend\ni MUSIC 1\n"},
                      GarbageCase{"no_end", kHeader + "\ni MUSIC 1\n"},
                      GarbageCase{"another_apps_file", "other-app settings 1\ni MUSIC 1\nend\n"}),
    [](const ::testing::TestParamInfo<GarbageCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, EachDamagedFileIsKeptAsideNoneReplacesAnEarlierOne) {
    // Three damaged files in a row: each one is set aside under its own name.
    const std::string garbage[] = {"first\n", "second\n", "third\n"};
    // The first free name is taken: .corrupt, then .corrupt.1, then .corrupt.2.
    const std::string aside[] = {file_ + ".corrupt", file_ + ".corrupt.1", file_ + ".corrupt.2"};
    for (int i = 0; i < 3; ++i) {
        writeFile(file_, garbage[i]);
        testing::internal::CaptureStderr();
        restart(file_);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        // For the first round this also matches longer names, since ".corrupt" is the start of
        // ".corrupt.1". The loop at the end settles which text went where.
        EXPECT_NE(err.find(aside[i]), std::string::npos) << err;
        EXPECT_FALSE(UserDefault::getInstance()->hasKey("MUSIC"));
    }
    // Read after all three rounds, so a later file that had replaced an earlier one would show up
    // here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readFile(aside[i]), garbage[i]) << aside[i];
}

// Ways to make the settings file impossible to write, that hold even for a
// user who may write everywhere.
enum class Block { ParentIsAFile, TemporaryIsADirectory, ReadOnlyDirectory };

struct BlockCase {
    const char* name;
    Block block;
};

class SettingsUnwritable : public SettingsTest, public ::testing::WithParamInterface<BlockCase> {};

// Each case prepares a path that can be loaded from or found absent but not written, then makes
// three sets. The values have to stay readable, the message has to come once, and each set has to
// be reported as unsaved.
TEST_P(SettingsUnwritable, KeepsValuesInMemoryAndSaysSoOnce) {
    std::string path;
    switch (GetParam().block) {
    case Block::ParentIsAFile:
        // A regular file stands where a directory is needed, so nothing can be created below it
        // whoever the user is.
        writeFile(dir_ + "/plain-file", "x");
        path = dir_ + "/plain-file/settings.txt";
        break;
    case Block::TemporaryIsADirectory:
        path = file_;
        // The writer cannot open its temporary file because a directory has that name.
        fs::create_directory(file_ + ".tmp");
        break;
    case Block::ReadOnlyDirectory:
        // The superuser passes permission checks, so the write would succeed and the case would
        // test nothing.
        if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
        fs::create_directory(dir_ + "/ro");
        // Read and execute let the directory be listed and entered; without write permission no
        // file can be created in it.
        fs::permissions(dir_ + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
        path = dir_ + "/ro/settings.txt";
        break;
    }
    // The capture spans the load, the sets and the flush, so one line is the total however many
    // attempts failed.
    testing::internal::CaptureStderr();
    restart(path);
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("LEVEL_NO", 2);
    ud->setIntegerForKey("LEVEL_NO", 3);
    ud->setBoolForKey("flag", true);
    flush();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_NO"), 3);
    EXPECT_TRUE(ud->getBoolForKey("flag"));
    // The observer still sees every set, and then that none was saved.
    EXPECT_EQ(events_.events, (std::vector<std::string>{"int LEVEL_NO=2", "int LEVEL_NO=3", "bool flag=true"}));
    // The replaced value LEVEL_NO=2 is reported as well: the reports follow the sets made, not the
    // values left at the end.
    EXPECT_EQ(events_.unsaved, events_.events);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsUnwritable,
                         ::testing::Values(BlockCase{"parent_is_a_file", Block::ParentIsAFile},
                                           BlockCase{"temporary_is_a_directory", Block::TemporaryIsADirectory},
                                           BlockCase{"read_only_directory", Block::ReadOnlyDirectory}),
                         [](const ::testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, WritingWorksAgainOnceTheObstacleIsGone) {
    fs::create_directory(file_ + ".tmp");
    UserDefault* ud = UserDefault::getInstance();
    testing::internal::CaptureStderr();
    ud->setIntegerForKey("a", 1);
    flush();
    // The directory is empty, so a plain remove is enough to clear the way for the next write.
    fs::remove(file_ + ".tmp");
    ud->setIntegerForKey("b", 2);
    flush();
    std::string err = testing::internal::GetCapturedStderr();
    // The line comes from the failed first write; the write that succeeds adds nothing.
    EXPECT_EQ(lineCount(err), 1) << err;
    restart(file_);
    // The value kept in memory during the failure is written with the next success.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("a"), 1);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("b"), 2);
}

TEST_F(SettingsTest, ReloadReadsTheFileAgain) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("a", 1);
    flush();
    std::string saved = readFile(file_);
    ud->setIntegerForKey("a", 2);
    // The second write has to be finished before the file is replaced by hand, or it could land on
    // top of the older text and reload() would read 2.
    flush();
    writeFile(file_, saved);
    ud->reload();
    EXPECT_EQ(ud->getIntegerForKey("a"), 1);
}

TEST_F(SettingsTest, MemoryOnlyModeTouchesNoFile) {
    restart("");
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("a", 4);
    EXPECT_EQ(ud->getIntegerForKey("a"), 4);
    EXPECT_EQ(UserDefault::getFilePath(), "");
    // The directory is new from SetUp, where the load created nothing, so an entry found here
    // could come only from this test.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Remembers an environment variable on construction and puts it back on destruction, also when a
// test leaves early through a failed assertion. Being unset and being set to nothing are kept
// apart by had_.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        const char* v = getenv(name);
        had_ = v != nullptr;
        // The text is copied because a later setenv or unsetenv may change or invalidate what
        // getenv returned.
        if (v) old_ = v;
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    // A null pointer unsets the variable, matching the null entries in the table of path cases.
    void set(const char* v) {
        if (v) setenv(name_, v, 1);
        else unsetenv(name_);
    }

private:
    // The pointer is kept and not the text, so the name has to outlive the object; the tests pass
    // literals.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

struct PathCase {
    const char* name;
    const char* xdg;  // null: unset
    const char* home;
    std::string expected;
};

class SettingsDefaultPath : public SettingsTest, public ::testing::WithParamInterface<PathCase> {};

// The folder is the app's name, as the app gave it.
TEST_P(SettingsDefaultPath, FollowsTheUsersDataDirectory) {
    const PathCase& c = GetParam();
    // Both objects save the old values before either variable is changed, and restore them when
    // the test returns.
    ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
    xdg.set(c.xdg);
    home.set(c.home);
    EXPECT_EQ(UserDefault::defaultFilePath(), c.expected);
}

// An absolute XDG_DATA_HOME is used as it is. An unset, empty or relative one falls back to
// .local/share under HOME, so "rel/dir" with "/home/u" gives a path below "/home/u/.local/share".
// The result is a computed string, so these directories need not exist.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsDefaultPath,
    ::testing::Values(PathCase{"xdg", "/data/x", "/home/u", "/data/x/" + kApp + "/settings.txt"},
                      PathCase{"home", nullptr, "/home/u", "/home/u/.local/share/" + kApp + "/settings.txt"},
                      PathCase{"empty_xdg", "", "/home/u", "/home/u/.local/share/" + kApp + "/settings.txt"},
                      PathCase{"relative_xdg", "rel/dir", "/home/u", "/home/u/.local/share/" + kApp + "/settings.txt"}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });


// ---- the app's identity ----------------------------------------------------------

TEST_F(SettingsTest, TheFileStartsWithTheAppsOwnFirstLine) {
    UserDefault::getInstance()->setIntegerForKey("a", 1);
    flush();
    // Pins the format byte for byte: the header, one "i key value" line for each int, and "end"
    // with its newline.
    EXPECT_EQ(readFile(file_), kHeader + "\ni a 1\nend\n");
    // Another app's first line: its file is not this app's.
    UserDefault::setAppIdentity("other-app", "other-app settings 1");
    testing::internal::CaptureStderr();
    restart(file_);
    // The file is intact, but its first line belongs to another identity, so it is handled like a
    // damaged one, with one message.
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1);
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("a"));
}

TEST_F(SettingsTest, WithoutAnAppNameThereIsNoDefaultFile) {
    ScopedEnv xdg("XDG_DATA_HOME");
    // A data directory is given for both checks, so the app's name is the one thing that differs
    // between them.
    xdg.set(dir_.c_str());
    UserDefault::setAppIdentity("", "");
    EXPECT_EQ(UserDefault::defaultFilePath(), "");
    UserDefault::setAppIdentity(kApp, kHeader);
    EXPECT_EQ(UserDefault::defaultFilePath(), dir_ + "/" + kApp + "/settings.txt");
}

// ---- what is at the path ---------------------------------------------------------

// What a path is, without following links, and what it leads to.
struct PathState {
    // exists comes from lstat and targetExists from stat. A dangling link or a loop of links
    // therefore has the first true and the second false.
    bool exists = false, targetExists = false;
    struct stat link {}, target {};
    std::string linkText;
    bool operator==(const PathState& o) const {
        // The access time is left out, since merely reading a file may move it. A file that was
        // replaced shows in the inode number, and one rewritten in place shows in the size or the
        // modification time.
        auto same = [](const struct stat& a, const struct stat& b) {
            return a.st_mode == b.st_mode && a.st_ino == b.st_ino && a.st_size == b.st_size &&
                   a.st_rdev == b.st_rdev && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
                   a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
        };
        // A stat structure is compared only if its call succeeded, because a failed call leaves
        // nothing meaningful in it.
        return exists == o.exists && targetExists == o.targetExists && linkText == o.linkText &&
               (!exists || same(link, o.link)) && (!targetExists || same(target, o.target));
    }
};

PathState pathState(const std::string& path) {
    PathState p;
    p.exists = ::lstat(path.c_str(), &p.link) == 0;
    p.targetExists = ::stat(path.c_str(), &p.target) == 0;
    if (p.exists && S_ISLNK(p.link.st_mode)) {
        char buf[4096];
        // readlink does not add a terminating zero, so the text is taken by the returned length.
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n > 0) p.linkText.assign(buf, static_cast<std::size_t>(n));
    }
    return p;
}

// The names are sorted because directory iteration has no fixed order, and two listings have to
// compare equal when nothing changed. Subdirectories are listed but not entered.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Things at the settings path that cannot be used as the settings file.
enum class Unusable {
    IoError, PermissionDenied, Directory, Fifo, DeviceLink, DeviceNode, EndlessDevice, TooLarge, SizeSaysNothing,
    LinkLoop,
};

struct UnusableCase {
    const char* name;
    Unusable what;
    const char* says;  // what the line on standard error says
};

class SettingsUnusable : public SettingsTest, public ::testing::WithParamInterface<UnusableCase> {
protected:
    // A std::thread destroyed while still joinable ends the program, so the FIFO case has to be
    // joined here. The base TearDown runs last because it deletes the FIFO.
    void TearDown() override {
        if (fifoReader_.joinable()) {
            // Releases the watchdog below if nothing opened the FIFO.
            int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK);
            fifoReader_.join();
            if (fd >= 0) ::close(fd);
        }
        SettingsTest::TearDown();
    }
    std::thread fifoReader_;
};

// The file is left as it is, one line on standard error says why, every
// value set in the run is kept in memory and reported as not saved.
TEST_P(SettingsUnusable, IsLeftUntouchedAndTheRunKeepsItsValuesInMemory) {
    const UnusableCase& c = GetParam();
    // A perfectly valid file with LEVEL_NO 7, so that finding the key absent shows the file really
    // was not read.
    const std::string good = kHeader + "\ni LEVEL_NO 7\nend\n";
    switch (c.what) {
    case Unusable::IoError:
        // A regular file whose every read fails (EIO at offset 0).
        fs::create_symlink("/proc/self/mem", file_);
        break;
    case Unusable::PermissionDenied:
        if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
        writeFile(file_, good);
        fs::permissions(file_, fs::perms::none);
        break;
    case Unusable::Directory:
        fs::create_directory(file_);
        writeFile(file_ + "/inside", "x");
        break;
    case Unusable::Fifo: {
        ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0);
        // Should anything open the FIFO to read, this writer lets it go on
        // (at its end of file) instead of blocking the test for ever.
        const std::string fifo = file_;
        // Opening a FIFO for writing blocks until somebody opens it for reading, so this thread
        // waits in the background. It works on its own copy of the path and touches nothing in the
        // fixture.
        fifoReader_ = std::thread([fifo] {
            int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd >= 0) ::close(fd);
        });
        break;
    }
    case Unusable::DeviceLink:
        // Reading this device gives an empty file, which would pass for having no settings. The
        // kind of file has to be checked, as its contents give no hint.
        fs::create_symlink("/dev/null", file_);
        break;
    case Unusable::DeviceNode:
        // Making a device node usually takes privileges, so the case is skipped where the call is
        // refused.
        if (::mknod(file_.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node";
        break;
    case Unusable::EndlessDevice:
        // This device never reaches an end of file, so reading to the end would not return.
        fs::create_symlink("/dev/zero", file_);
        break;
    case Unusable::TooLarge: {
        // Each added line is 13 bytes, so the loop stops 1 to 13 bytes above the limit. The text
        // is well formed and gets its end marker, which leaves the size as the one reason to
        // refuse it.
        std::string big = kHeader + "\n";
        while (big.size() <= UserDefault::kMaxFileSize) big += "i LEVEL_NO 7\n";
        writeFile(file_, big + "end\n");
        break;
    }
    case Unusable::SizeSaysNothing:
        // A regular file of size 0 that reads on for gigabytes.
        fs::create_symlink("/proc/self/pagemap", file_);
        break;
    case Unusable::LinkLoop:
        // settings.txt leads to b and b leads back. Both names are relative and resolve inside the
        // test's directory, so following them fails with the system's error for too many links.
        fs::create_symlink("b", file_);
        fs::create_symlink("settings.txt", dir_ + "/b");
        break;
    }
    // Both snapshots are taken before the load, so a change made by loading is caught as well as
    // one made by writing.
    const PathState before = pathState(file_);
    const std::vector<std::string> names = entries(dir_);

    testing::internal::CaptureStderr();
    restart(file_);
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_FALSE(ud->hasKey("LEVEL_NO"));
    ud->setIntegerForKey("LEVEL_NO", 2);
    ud->setBoolForKey("unlocked", true);
    flush();
    std::string err = testing::internal::GetCapturedStderr();

    // The load has already said why the file cannot be used, so the sets that follow must not add
    // a second line.
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find(file_), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_NO"), 2);
    EXPECT_TRUE(ud->getBoolForKey("unlocked"));
    EXPECT_EQ(events_.unsaved, (std::vector<std::string>{"int LEVEL_NO=2", "bool unlocked=true"}));
    EXPECT_TRUE(pathState(file_) == before) << "the thing at the settings path was changed";
    // A .corrupt or .tmp file beside the path would show up as an extra name.
    EXPECT_EQ(entries(dir_), names) << "a file was moved aside or written beside it";
    if (c.what == Unusable::TooLarge) {
        fs::permissions(file_, fs::perms::owner_all);
        EXPECT_EQ(fs::file_size(file_), before.link.st_size);
    }
}

// Each text is a part of the expected line. The two size cases share a wording although one of
// them reports a size of 0, so the limit has to hold for the bytes actually read and not just for
// the reported size.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsUnusable,
    ::testing::Values(UnusableCase{"io_error", Unusable::IoError, "cannot be read (Input/output error)"},
                      UnusableCase{"permission_denied", Unusable::PermissionDenied, "cannot be read (Permission denied)"},
                      UnusableCase{"directory", Unusable::Directory, "is a directory, not a regular file"},
                      UnusableCase{"fifo", Unusable::Fifo, "is a FIFO, not a regular file"},
                      UnusableCase{"link_to_a_device", Unusable::DeviceLink, "is a device, not a regular file"},
                      UnusableCase{"device_node", Unusable::DeviceNode, "is a device, not a regular file"},
                      UnusableCase{"endless_device", Unusable::EndlessDevice, "is a device, not a regular file"},
                      UnusableCase{"too_large", Unusable::TooLarge, "is larger than 1048576 bytes"},
                      UnusableCase{"size_says_nothing", Unusable::SizeSaysNothing, "is larger than 1048576 bytes"},
                      UnusableCase{"link_loop", Unusable::LinkLoop, "Too many levels of symbolic links"}),
    [](const ::testing::TestParamInfo<UnusableCase>& i) { return std::string(i.param.name); });

// ---- symbolic links ----------------------------------------------------------------

enum class Link { Absolute, Relative, Chain, Dangling };
struct LinkCase {
    const char* name;
    Link link;
};
class SettingsLink : public SettingsTest, public ::testing::WithParamInterface<LinkCase> {};

// The file the link names is read and written (its temporary file beside
// it, renamed over it); the link stays a link.
TEST_P(SettingsLink, IsWrittenThrough) {
    fs::create_directory(dir_ + "/real");
    const std::string target = dir_ + "/real/target.txt";
    const Link link = GetParam().link;
    // In the dangling case the target is left out, but its directory exists, so the first write
    // can create it through the link.
    if (link != Link::Dangling) writeFile(target, kHeader + "\ni LEVEL_NO 4\nend\n");
    switch (link) {
    case Link::Absolute:
    case Link::Dangling:
        fs::create_symlink(target, file_);
        break;
    case Link::Relative:
        // A relative link is resolved from the directory that holds it, here dir_, and not from
        // the working directory.
        fs::create_symlink("real/target.txt", file_);
        break;
    case Link::Chain:
        // Two steps: settings.txt leads to real/middle, and that leads to target.txt beside it.
        // The second step starts from dir_/real, so resolving it from dir_ would end at the wrong
        // file.
        fs::create_symlink("target.txt", dir_ + "/real/middle");
        fs::create_symlink("real/middle", file_);
        break;
    }
    const std::string linkText = fs::read_symlink(file_).string();
    testing::internal::CaptureStderr();
    restart(file_);
    UserDefault* ud = UserDefault::getInstance();
    // A dangling link counts as no file yet, so the default 0 is returned and no message is
    // printed.
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_NO"), link == Link::Dangling ? 0 : 4);
    ud->setIntegerForKey("LEVEL_NO", 5);
    flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(fs::is_symlink(file_));
    // The link's text is compared as well, since a link that was removed and made again towards
    // another place would still be a link.
    EXPECT_EQ(fs::read_symlink(file_).string(), linkText);
    // symlink_status does not follow links, so the target itself has to be a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(readFile(target), kHeader + "\ni LEVEL_NO 5\nend\n");
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    // The temporary file belongs beside the target, so neither place may have one left over.
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
    EXPECT_TRUE(events_.unsaved.empty());
    restart(file_);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("LEVEL_NO"), 5);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsLink,
                         ::testing::Values(LinkCase{"absolute", Link::Absolute}, LinkCase{"relative", Link::Relative},
                                           LinkCase{"chain", Link::Chain}, LinkCase{"dangling", Link::Dangling}),
                         [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

// A damaged file behind a link is set aside beside itself; the link then
// leads to the fresh file the next write makes.
TEST_F(SettingsTest, ADamagedFileBehindALinkIsSetAsideBesideItself) {
    fs::create_directory(dir_ + "/real");
    const std::string target = dir_ + "/real/target.txt";
    writeFile(target, "garbage\n");
    fs::create_symlink(target, file_);
    testing::internal::CaptureStderr();
    restart(file_);
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1);
    // The new name comes from the target and not from the link. Moving the target away leaves the
    // link dangling, and the next set writes through it again.
    EXPECT_EQ(readFile(target + ".corrupt"), "garbage\n");
    UserDefault::getInstance()->setIntegerForKey("a", 1);
    flush();
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(readFile(target), kHeader + "\ni a 1\nend\n");
}

// ---- the writer thread -------------------------------------------------------------

TEST_F(SettingsTest, TheFileIsWrittenOffTheCallingThread) {
    // Starts as true, so the test also fails if the hook is never called. It is atomic because the
    // writer thread sets it and this thread reads it.
    std::atomic<bool> sameThread{true};
    const std::thread::id caller = std::this_thread::get_id();
    eng::settings_seam::setBeforeWrite([&] { sameThread = std::this_thread::get_id() == caller; });
    UserDefault::getInstance()->setIntegerForKey("a", 1);
    flush();
    EXPECT_FALSE(sameThread);
    EXPECT_EQ(readFile(file_), kHeader + "\ni a 1\nend\n");
}

// A slow disk: the set returns at once with the value in memory, and the
// file is written once flush() returns.
TEST_F(SettingsTest, ASetReturnsBeforeTheWriteAndFlushWaitsForIt) {
    std::atomic<bool> release{false};
    // Holds the writer just before it touches the disk until the test lets it go. The hook uses a
    // local variable by reference, so the test has to flush before it returns.
    eng::settings_seam::setBeforeWrite([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("a", 1);  // would never return if it wrote itself
    EXPECT_EQ(ud->getIntegerForKey("a"), 1);
    // The writer is still held in the hook, so the value came from memory.
    EXPECT_FALSE(fs::exists(file_));
    // This thread has to do the releasing, because the test's own thread is about to block in
    // flush(), which would otherwise wait for ever.
    std::thread disk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    flush();
    EXPECT_EQ(readFile(file_), kHeader + "\ni a 1\nend\n");
    disk.join();
}

TEST_F(SettingsTest, SetsDuringAWriteAreCoalescedIntoTheNextWrite) {
    std::atomic<bool> release{false};
    eng::settings_seam::setBeforeWrite([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The count runs on over the whole process, so the test works with the difference.
    const int before = eng::settings_seam::writesStarted();
    UserDefault* ud = UserDefault::getInstance();
    // The writer cannot finish a write during this loop, so a hundred sets meet at most one write
    // in progress.
    for (int i = 1; i <= 100; ++i) ud->setIntegerForKey("n", i);
    release = true;
    flush();
    const int writes = eng::settings_seam::writesStarted() - before;
    // Both counts are correct, depending on when the writer thread gets its turn: one write if it
    // picks up its values after the last set, two if it starts sooner.
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 2);  // the one that was running, then one with the latest values
    EXPECT_EQ(readFile(file_), kHeader + "\ni n 100\nend\n");
}

// A write that fails (a full disk, here a directory in the temporary
// file's place) reports each store it carried as unsaved, once.
TEST_F(SettingsTest, AFailedWriteReportsWhatWasNotSaved) {
    fs::create_directory(file_ + ".tmp");
    UserDefault* ud = UserDefault::getInstance();
    testing::internal::CaptureStderr();
    ud->setIntegerForKey("a", 1);
    ud->setBoolForKey("b", true);
    flush();
    // The two sets may travel in one failed write or in two; the reports and their order are the
    // same either way.
    EXPECT_EQ(events_.unsaved, (std::vector<std::string>{"int a=1", "bool b=true"}));
    ud->setIntegerForKey("c", 3);
    flush();
    // The second failure has a and b in memory too but reports just c, as the earlier two have had
    // their report.
    EXPECT_EQ(events_.unsaved, (std::vector<std::string>{"int a=1", "bool b=true", "int c=3"}));
    fs::remove(file_ + ".tmp");
    ud->setIntegerForKey("d", 4);
    flush();
    // The text is not checked here; the call is needed to end the capture.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(events_.unsaved.size(), 3u);  // the last write saved everything
    restart(file_);
    // A report of unsaved is not final: c stayed in memory and reached the file with the write
    // that carried d.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("c"), 3);
}

TEST_F(SettingsTest, SettingsLargerThanTheBoundAreNotWritten) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("small", 1);
    flush();
    const std::string saved = readFile(file_);
    testing::internal::CaptureStderr();
    // The key alone is as long as the limit, so with the header and the rest of its line the text
    // is sure to exceed it.
    ud->setIntegerForKey(std::string(UserDefault::kMaxFileSize, 'k'), 1);
    flush();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    // A file above the limit would be refused at the next start, which would cost the user the
    // small value as well.
    EXPECT_EQ(readFile(file_), saved);  // what can be read back stays
    // The single report is for the long key, as the earlier value had already been written.
    EXPECT_EQ(events_.unsaved.size(), 1u);
}

}  // namespace
