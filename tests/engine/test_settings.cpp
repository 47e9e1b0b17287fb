// Stored settings: keys of any shape survive a restart, a crash between the
// temporary file and the rename leaves the previous contents, a damaged file
// is set aside, and a file that cannot be written keeps the values in memory
// with one line on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Observer.h"
#include "engine/Settings.h"

namespace {

namespace fs = std::filesystem;
using eng::UserDefault;

struct StoreEvents : eng::EngineObserver {
    std::vector<std::string> events;
    void storeInt(const std::string& key, int value) override {
        events.push_back("int " + key + "=" + std::to_string(value));
    }
    void storeBool(const std::string& key, bool value) override {
        events.push_back(std::string("bool ") + key + "=" + (value ? "true" : "false"));
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        if (c == '\n') ++n;
    return n;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        char tmpl[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/settings.txt";
        UserDefault::resetForTests(file_);
        eng::setObserver(&events_);
    }
    void TearDown() override {
        eng::setObserver(nullptr);
        UserDefault::resetForTests("");  // memory only: never the user's real file
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
        eng::Director::getInstance()->reset();
    }
    // What a restart of the game would see.
    static void restart(const std::string& path) { UserDefault::resetForTests(path); }

    StoreEvents events_;
    std::string dir_, file_;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("MUSIC", 1), 1);
    EXPECT_FALSE(ud->getBoolForKey("LockManage"));
    EXPECT_TRUE(ud->getBoolForKey("LockManage", true));
    EXPECT_FALSE(ud->hasKey("MUSIC"));
    EXPECT_FALSE(fs::exists(file_));  // reading alone creates nothing
}

struct KeyCase {
    const char* name;
    std::string key;
};

class SettingsKeys : public SettingsTest, public ::testing::WithParamInterface<KeyCase> {};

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
    EXPECT_EQ(ud->getIntegerForKey(key, 99), -123456);
    EXPECT_TRUE(ud->getBoolForKey(key + "#flag", false));
    EXPECT_EQ(ud->getIntegerForKey("before"), 7);
    EXPECT_EQ(ud->getIntegerForKey("after"), INT_MIN);
    EXPECT_FALSE(fs::exists(file_ + ".corrupt"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsKeys,
    ::testing::Values(KeyCase{"empty", ""}, KeyCase{"plain", "LEVEL_NO"}, KeyCase{"blanks", " two  blanks "},
                      KeyCase{"equals", "k=v=w"}, KeyCase{"newline", "first\nsecond\n"},
                      KeyCase{"carriage_return", "a\r\nb"}, KeyCase{"tab", "a\tb"},
                      KeyCase{"percent", "%41%zz%"}, KeyCase{"looks_like_a_line", "i other 5"},
                      KeyCase{"end_marker", "end"}, KeyCase{"header", "icecream-game settings 1"},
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
    EXPECT_EQ(ud->getIntegerForKey("zero", 5), 0);
    EXPECT_TRUE(ud->getBoolForKey("yes"));
    EXPECT_FALSE(ud->getBoolForKey("no", true));
}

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
    std::string first = readFile(file_);
    ud->setIntegerForKey("a", 2);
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
    EXPECT_EQ(events_.events, (std::vector<std::string>{"int MUSIC=0", "int MUSIC=0", "bool LockManage=true"}));
}

TEST_F(SettingsTest, MissingDirectoriesAreCreated) {
    std::string nested = dir_ + "/a/b/c/settings.txt";
    restart(nested);
    UserDefault::getInstance()->setIntegerForKey("x", 3);
    EXPECT_TRUE(fs::exists(nested));
    restart(nested);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("x"), 3);
}

TEST_F(SettingsTest, CrashBeforeTheRenameLeavesThePreviousContents) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("LEVEL_NO", 3);
    ud->setBoolForKey("unlocked", true);
    std::string good = readFile(file_);
    // The next write died half way through the temporary file.
    ud->setIntegerForKey("LEVEL_NO", 4);
    std::string next = readFile(file_);
    writeFile(file_, good);
    writeFile(file_ + ".tmp", next.substr(0, next.size() / 2));

    testing::internal::CaptureStderr();
    restart(file_);
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_NO"), 3);
    EXPECT_TRUE(ud->getBoolForKey("unlocked"));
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
    std::string whole = readFile(file_);
    ASSERT_GT(whole.size(), 10u);
    // Every proper prefix (an empty file holds no settings, so start at 1)
    // is either set aside or, never, read with a wrong value.
    for (std::size_t n = 1; n < whole.size(); ++n) {
        writeFile(file_, whole.substr(0, n));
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

struct GarbageCase {
    const char* name;
    std::string text;
};

class SettingsGarbage : public SettingsTest, public ::testing::WithParamInterface<GarbageCase> {};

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
    EXPECT_NE(err.find(file_), std::string::npos) << err;
    EXPECT_EQ(readFile(file_ + ".corrupt"), garbage);
    EXPECT_FALSE(fs::exists(file_));

    // Later sets write a fresh file and leave the set-aside one alone, silently.
    testing::internal::CaptureStderr();
    ud->setIntegerForKey("MUSIC", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    restart(file_);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("MUSIC", 1), 0);
    EXPECT_EQ(readFile(file_ + ".corrupt"), garbage);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsGarbage,
    ::testing::Values(GarbageCase{"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                      GarbageCase{"other_format", "<map><entry key=\"MUSIC\">1</entry></map>\n"},
                      GarbageCase{"key_value_lines", "MUSIC=1\nLEVEL_NO=2\n"},
                      GarbageCase{"bad_number", "icecream-game settings 1\ni MUSIC one\nend\n"},
                      GarbageCase{"number_too_big", "icecream-game settings 1\ni MUSIC 99999999999\nend\n"},
                      GarbageCase{"bad_bool", "icecream-game settings 1\nb MUSIC 2\nend\n"},
                      GarbageCase{"bad_escape", "icecream-game settings 1\ni MU%4 1\nend\n"},
                      GarbageCase{"unknown_kind", "icecream-game settings 1\ns MUSIC 1\nend\n"},
                      GarbageCase{"after_end", "icecream-game settings 1\nend\ni MUSIC 1\n"},
                      GarbageCase{"no_end", "icecream-game settings 1\ni MUSIC 1\n"}),
    [](const ::testing::TestParamInfo<GarbageCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsTest, EachDamagedFileIsKeptAsideNoneReplacesAnEarlierOne) {
    // Three damaged files in a row: each one is set aside under its own name.
    const std::string garbage[] = {"first\n", "second\n", "third\n"};
    const std::string aside[] = {file_ + ".corrupt", file_ + ".corrupt.1", file_ + ".corrupt.2"};
    for (int i = 0; i < 3; ++i) {
        writeFile(file_, garbage[i]);
        testing::internal::CaptureStderr();
        restart(file_);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_NE(err.find(aside[i]), std::string::npos) << err;
        EXPECT_FALSE(UserDefault::getInstance()->hasKey("MUSIC"));
    }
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

TEST_P(SettingsUnwritable, KeepsValuesInMemoryAndSaysSoOnce) {
    std::string path;
    switch (GetParam().block) {
    case Block::ParentIsAFile:
        writeFile(dir_ + "/plain-file", "x");
        path = dir_ + "/plain-file/settings.txt";
        break;
    case Block::TemporaryIsADirectory:
        path = file_;
        fs::create_directory(file_ + ".tmp");
        break;
    case Block::ReadOnlyDirectory:
        if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
        fs::create_directory(dir_ + "/ro");
        fs::permissions(dir_ + "/ro", fs::perms::owner_read | fs::perms::owner_exec);
        path = dir_ + "/ro/settings.txt";
        break;
    }
    testing::internal::CaptureStderr();
    restart(path);
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("LEVEL_NO", 2);
    ud->setIntegerForKey("LEVEL_NO", 3);
    ud->setBoolForKey("flag", true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_NO"), 3);
    EXPECT_TRUE(ud->getBoolForKey("flag"));
    // The observer still sees every set.
    EXPECT_EQ(events_.events, (std::vector<std::string>{"int LEVEL_NO=2", "int LEVEL_NO=3", "bool flag=true"}));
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
    fs::remove(file_ + ".tmp");
    ud->setIntegerForKey("b", 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    restart(file_);
    // The value kept in memory during the failure is written with the next success.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("a"), 1);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("b"), 2);
}

TEST_F(SettingsTest, ReloadReadsTheFileAgain) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("a", 1);
    std::string saved = readFile(file_);
    ud->setIntegerForKey("a", 2);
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
    EXPECT_TRUE(fs::is_empty(dir_));
}

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        const char* v = getenv(name);
        had_ = v != nullptr;
        if (v) old_ = v;
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    void set(const char* v) {
        if (v) setenv(name_, v, 1);
        else unsetenv(name_);
    }

private:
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

TEST_P(SettingsDefaultPath, FollowsTheUsersDataDirectory) {
    const PathCase& c = GetParam();
    ScopedEnv xdg("XDG_DATA_HOME"), home("HOME");
    xdg.set(c.xdg);
    home.set(c.home);
    EXPECT_EQ(UserDefault::defaultFilePath(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsDefaultPath,
    ::testing::Values(PathCase{"xdg", "/data/x", "/home/u", "/data/x/icecream-game/settings.txt"},
                      PathCase{"home", nullptr, "/home/u", "/home/u/.local/share/icecream-game/settings.txt"},
                      PathCase{"empty_xdg", "", "/home/u", "/home/u/.local/share/icecream-game/settings.txt"},
                      PathCase{"relative_xdg", "rel/dir", "/home/u", "/home/u/.local/share/icecream-game/settings.txt"}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

}  // namespace
