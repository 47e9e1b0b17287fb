// R4V1 played through the driver: every stage in order as a player plays
// it, with the sounds, the praise bursts and the next stage's hint; only the
// current stage's pick test reacting to a touch; the blender run and the end
// of the step with its cheer and route 9.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/ProgressTimer.h"
#include "tests/levels/test_r4v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R4V1Test;

constexpr double kTol = R4V1Test::kTol;

struct TimedSound {
    double at;         // seconds after the go
    const char* file;  // "praise" for a random "vac_snd_N.mp3" at volume 1
};

// The hint a stage shows: a drag from a tool to a target, or a tap.
struct HintShape {
    bool tap;
    eng::Vec2 from;  // the tap point, or where the drag starts (design units)
    eng::Vec2 to;    // where the drag ends
};

struct GoCase {
    const char* name;
    int stage;
    int go;                          // which go of the stage (1: the first)
    std::vector<TimedSound> sounds;  // every sound until the next hint shows
    double praiseAt;                 // < 0: no burst at the bowl
    int nextStage;
    double nextHint;  // when the next hint is asked for (it shows 0.1 s later)
    HintShape hint;
};

void PrintTo(const GoCase& c, std::ostream* os) { *os << c.name; }

class R4V1Goes : public R4V1Test, public ::testing::WithParamInterface<GoCase> {
protected:
    // The bursts at the bowl now (each lives for its 1 s).
    std::vector<eng::Node*> burstsAtBowl() const {
        std::vector<eng::Node*> out;
        for (const NodeInfo& p : all("ToolFin_5.plist"))
            if (near(p.position, eng::Vec2(384, 262)) && p.z == 0) out.push_back(p.node);
        return out;
    }
    // Ticks on to `t` seconds after `t0`, counting the bursts at the bowl
    // that appear on the way.
    int burstsAppearing(double t0, double t) {
        std::vector<eng::Node*> seen = burstsAtBowl();
        int n = 0;
        while (driver.time() + 1e-9 < t0 + t) {
            driver.tick();
            const std::vector<eng::Node*> now = burstsAtBowl();
            for (eng::Node* b : now)
                if (std::find(seen.begin(), seen.end(), b) == seen.end()) ++n;
            seen = now;
        }
        return n;
    }
};

TEST_P(R4V1Goes, PlayAsTheStepSays) {
    const GoCase& c = GetParam();
    enter();
    reachStage(c.stage);
    for (int g = 1; g < c.go; ++g) {
        playOnce(c.stage);
        if (c.stage == R4V1::kCutting)
            driver.advance(kCutTime + kTol);
        else
            waitForHint();
    }
    ASSERT_EQ(step()->stage(), c.stage);
    // Stage 5 shows its hint only before the first cut.
    EXPECT_EQ(hintShown(), c.go == 1 || c.stage != R4V1::kCutting);
    const std::size_t from = mark();
    const double t0 = driver.time();
    playOnce(c.stage);
    EXPECT_FALSE(hintShown()) << "the hint goes at the pick or tap";

    if (c.praiseAt >= 0) {
        EXPECT_EQ(burstsAppearing(t0, c.praiseAt - kTol), 0);
        EXPECT_EQ(burstsAppearing(t0, c.praiseAt + kTol), 1) << "the praise burst at the bowl";
    }
    until(t0, c.nextHint + 0.1 - kTol);
    EXPECT_FALSE(hintShown());
    while (!hintShown() && driver.time() < t0 + c.nextHint + 1.0) driver.tick();
    ASSERT_TRUE(hintShown());
    EXPECT_NEAR(driver.time() - t0, c.nextHint + 0.1, kTol);
    EXPECT_EQ(step()->stage(), c.nextStage);
    ASSERT_EQ(hands().size(), 1u);
    const NodeInfo hand = hands()[0];
    const eng::Vec2 start = step::scaled(c.hint.from.x, c.hint.from.y);
    if (c.hint.tap) {
        EXPECT_TRUE(near(hand.position, start, 0.05f)) << hand.position.x << "," << hand.position.y;
    } else {
        // A drag hint starts at the tool (it may have set off within this
        // frame) and reaches the target in 0.8 s.
        const eng::Vec2 end = step::scaled(c.hint.to.x, c.hint.to.y);
        const float perFrame = start.distance(end) / 0.8f / 60.0f;
        EXPECT_LE(hand.position.distance(start), perFrame + 0.05f) << hand.position.x << "," << hand.position.y;
        driver.advance(0.8);
        EXPECT_TRUE(near(hands()[0].position, end, 0.05f));
    }

    // Every sound, at its time, and no other.
    std::vector<Event> played;
    const auto& events = driver.recorder().events();
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].kind == EventKind::SoundPlay && events[i].time <= t0 + c.nextHint + kTol)
            played.push_back(events[i]);
    std::vector<bool> used(played.size(), false);
    for (const TimedSound& want : c.sounds) {
        bool found = false;
        for (std::size_t i = 0; i < played.size() && !found; ++i) {
            if (used[i] || std::abs(played[i].time - (t0 + want.at)) > kTol) continue;
            const bool praise = std::string(want.file) == "praise";
            const bool match = praise ? (played[i].name.rfind("vac_snd_", 0) == 0 && played[i].volume == 1.0f)
                                      : (played[i].name == want.file && played[i].volume == 1.0f);
            if (match) used[i] = found = true;
        }
        EXPECT_TRUE(found) << want.file << " at +" << want.at;
    }
    for (std::size_t i = 0; i < played.size(); ++i)
        EXPECT_TRUE(used[i]) << "unexpected " << played[i].name << " at +" << played[i].time - t0;
}

constexpr eng::Vec2 kBowl{384, 262};
constexpr eng::Vec2 kSide{677, 269};
constexpr eng::Vec2 kOverFilter{386, 409};
const char* const kTap = "Tap Button.mp3";
const char* const kEntry = "entry_sfx.mp3";
const char* const kExit = "exit_sfx.mp3";
const char* const kBurst = "ParticleSound2.mp3";

INSTANTIATE_TEST_SUITE_P(
    Batter, R4V1Goes,
    ::testing::Values(
        GoCase{"Egg1",
               R4V1::kEgg1,
               1,
               {{0, kTap}, {0.7, "EggSound.mp3"}, {2.4, "drop.mp3"}, {2.8, kBurst}, {2.8, "praise"}},
               2.8,
               R4V1::kEgg2,
               3.8,
               {false, {687, 250}, kBowl}},
        GoCase{"Egg2",
               R4V1::kEgg2,
               1,
               {{0, kTap}, {0.7, "EggSound.mp3"}, {2.4, "drop.mp3"}, {2.8, kBurst}, {2.8, "praise"}, {3.8, kEntry}},
               2.8,
               R4V1::kSugar,
               4.3,
               {false, {105, 248}, kBowl}},
        GoCase{"Sugar",
               R4V1::kSugar,
               1,
               {{0, kTap}, {0.7, "PowderSound.mp3"}, {3.0, kBurst}, {3.0, "praise"}, {3.0, kEntry}, {3.0, kEntry}},
               3.0,
               R4V1::kKnife,
               3.5,
               {false, {658, 179}, kSide}},
        GoCase{"KnifeOntoTheButter", R4V1::kKnife, 1, {{0, kTap}}, -1, R4V1::kCutting, 0, {true, kSide, {}}},
        GoCase{"SeventhCut", R4V1::kCutting, 7, {{0, kTap}}, -1, R4V1::kButter, 1.2, {false, {650, 222}, kBowl}},
        GoCase{"Butter",
               R4V1::kButter,
               1,
               {{0, kTap}, {1.8, "drop_in_bowl.mp3"}, {2.6, kBurst}, {2.6, "praise"}, {2.6, kEntry}, {2.6, kEntry}},
               2.6,
               R4V1::kCardamom,
               3.1,
               {false, {31, 400}, kBowl}},
        GoCase{"Cardamom",
               R4V1::kCardamom,
               1,
               {{0, kTap}, {0.8, "drop_in_bowl.mp3"}, {2.31, kBurst}, {2.31, "praise"}, {2.31, kExit}, {3.11, kEntry}},
               2.31,
               R4V1::kFlavour,
               3.61,
               {false, {126, 299}, kBowl}},
        GoCase{"Flavour",
               R4V1::kFlavour,
               1,
               {{0, kTap},
                {1.0, "drop.mp3"},
                {2.5, "drop.mp3"},
                {3.0, kBurst},
                {3.0, "praise"},
                {3.3, kExit},
                {3.5, kEntry},
                {3.5, kEntry}},
               3.0,
               R4V1::kCornstarch,
               4.0,
               {false, {31, 400}, kBowl}},
        GoCase{"FirstCornstarch",
               R4V1::kCornstarch,
               1,
               {{0, kTap}, {0.8, "drop_in_bowl.mp3"}},
               -1,
               R4V1::kCornstarch,
               2.31,
               {false, {31, 400}, kBowl}},
        GoCase{"SecondCornstarch",
               R4V1::kCornstarch,
               2,
               {{0, kTap},
                {0.8, "drop_in_bowl.mp3"},
                {2.31, kExit},
                {2.31, kBurst},
                {2.31, "praise"},
                {3.31, kEntry},
                {3.81, kEntry},
                {3.81, kEntry}},
               2.31,
               R4V1::kFlour,
               4.31,
               {false, {20, 383}, kOverFilter}},
        GoCase{"FirstFlour",
               R4V1::kFlour,
               1,
               {{0, kTap}, {0.3, "PowderSound.mp3"}},
               -1,
               R4V1::kFlour,
               2.31,
               {false, {20, 383}, kOverFilter}},
        GoCase{"SecondFlour",
               R4V1::kFlour,
               2,
               {{0, kTap}, {0.3, "PowderSound.mp3"}},
               -1,
               R4V1::kFlour,
               2.31,
               {false, {20, 383}, kOverFilter}},
        GoCase{"ThirdFlour",
               R4V1::kFlour,
               3,
               {{0, kTap}, {0.3, "PowderSound.mp3"}, {2.31, kExit}},
               -1,
               R4V1::kFilter,
               2.81,
               {true, kOverFilter, {}}},
        GoCase{"FilterShake",
               R4V1::kFilter,
               1,
               {{0, kTap}, {5.0, kExit}, {5.5, kBurst}, {5.5, "praise"}, {5.5, kEntry}},
               5.5,
               R4V1::kBlender,
               6.0,
               {false, {104, 442}, kBowl}},
        GoCase{"BlenderOntoTheBowl",
               R4V1::kBlender,
               1,
               {{0, kTap}, {0.5, "drop.mp3"}, {0.5, kEntry}},
               -1,
               R4V1::kButton,
               0.5,
               {true, {428, 440}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
