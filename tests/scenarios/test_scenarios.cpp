// End-to-end scenarios: every NAME.script in this directory that has a
// NAME.expect beside it is played through the same code game-host runs
// (the driver's runHost with the game's binding), in-process. The expected
// events must all appear in the trace, in order, timed ones within two
// frames; the first one missing or out of order fails the scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Director.h"
#include "engine/Settings.h"
#include "host/GameBinding.h"
#include "host/driver/Host.h"
#include "host/driver/ScriptedJava.h"
#include "host/driver/Trace.h"

namespace {

namespace fs = std::filesystem;

fs::path scenarioDir() { return fs::path(GAME_SOURCE_DIR) / "tests" / "scenarios"; }

// Scenario names (files NAME.script with a NAME.expect), sorted.
std::vector<std::string> scenarioNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(scenarioDir(), ec)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".script") continue;
        fs::path expect = p;
        expect.replace_extension(".expect");
        if (fs::exists(expect, ec)) names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// gtest parameter names allow letters, digits and underscores only.
std::string testName(const std::string& scenario) {
    std::string out;
    for (char c : scenario) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return out;
}

class Scenario : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { eng::Director::getInstance()->reset(); }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::host::ScriptedJava::instance().reset();
        eng::host::ScriptedJava::instance().uninstall();
        eng::UserDefault::resetForTests("");
    }
};

TEST_P(Scenario, PlaysAsExpected) {
    const std::string name = GetParam();
    const fs::path script = scenarioDir() / (name + ".script");
    const fs::path expectFile = scenarioDir() / (name + ".expect");

    eng::host::HostOptions options;
    options.script = script.string();
    options.settings = "";  // a first launch: nothing stored, nothing written to disk
    options.seed = 1;
    // A directory of this process's own: test runs of other checkouts may
    // play the same scenario at the same time.
    options.snapshots = (fs::temp_directory_path() /
                         ("scenario_snapshots_" + testName(name) + "_" + std::to_string(::getpid())))
                            .string();

    std::istringstream noInput;
    std::ostringstream out, err;
    std::vector<eng::host::Event> events;
    const int status = eng::host::runHost(options, eng::host::gameBinding(), noInput, out, err, &events);
    std::error_code ec;
    fs::remove_all(options.snapshots, ec);
    ASSERT_EQ(status, 0) << err.str();

    const auto expected = eng::host::parseExpectations(readFile(expectFile));
    ASSERT_FALSE(expected.empty()) << expectFile << " lists no events";
    const auto result = eng::host::matchTrace(events, expected, 2.0 * options.dt + 1e-6);
    EXPECT_TRUE(result.ok) << name << ".expect: " << result.message << "\n--- trace ---\n" << out.str();
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);
INSTANTIATE_TEST_SUITE_P(Scenarios, Scenario, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return testName(info.param); });

// The directory holds at least the launch scenario, so an empty suite
// (a wrong path) cannot pass silently.
TEST(ScenarioFiles, LaunchScenarioIsPresent) {
    const auto names = scenarioNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "launch"), names.end()) << scenarioDir();
}

}  // namespace
