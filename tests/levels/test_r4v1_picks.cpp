// R4V1's pick tests as a player meets them: in every stage only that stage's
// own test reacts, wherever else the player touches; a tool let go off its
// target slides home and is re-armed by the reset (the eggs and the sugar
// 0.5 s after the release, the others 0.51 s); the three spoons that wait
// rotated just off the left edge are taken only once their slide-in has
// started.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/levels/test_r4v1_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R4V1Test;
using Engine = step::ToolStateStageEngine;

constexpr double kTol = R4V1Test::kTol;

// The layer's point (x, y) where the player touches it: the layer is
// squeezed to 0.85 of its height about the screen's middle.
eng::Vec2 onScreen(float x, float y) { return eng::Vec2(x, 512 + (y - 512) * 0.85f); }

// ---- only the current stage reacts -------------------------------------------------------

TEST_F(R4V1Test, EachTouchFiresOnlyTheCurrentStagesOwnPick) {
    enter();
    waitForHint();
    int touched = 0;
    for (int stage = R4V1::kEgg1; stage <= R4V1::kButton; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(step()->stage(), stage);
        const R4V1::PickNo own = pickOf(stage);
        // The box the stage's own pick tests: a touch there fires it, rightly.
        const eng::Rect ownBox = nodeOf(own).worldBox;
        // Every other pick's tool, and the left edge where the parked spoons
        // reach onto the screen.
        std::vector<eng::Vec2> spots;
        for (int p = 0; p < R4V1::kPickCount; ++p)
            if (p != own) spots.push_back(spotOf(static_cast<R4V1::PickNo>(p)));
        spots.push_back(onScreen(10, 300));
        for (const eng::Vec2 spot : spots) {
            if (spot.x < 0 || spot.x > 768 || spot.y < 0 || spot.y > 1024) continue;  // off screen
            if (ownBox.containsPoint(spot)) continue;
            ++touched;
            const std::size_t from = mark();
            driver.tap(spot);
            EXPECT_TRUE(plays("Tap Button.mp3", from).empty()) << "a touch at " << spot.x << "," << spot.y;
            EXPECT_TRUE(hintShown()) << spot.x << "," << spot.y;
            for (int t = 0; t < R4V1::kToolCount; ++t)
                EXPECT_NE(step()->toolState(static_cast<R4V1::ToolNo>(t)), Engine::kHeld) << "tool " << t;
        }
        EXPECT_EQ(step()->stage(), stage);
        if (stage == R4V1::kButton) break;
        playStage(stage);
    }
    // The walk touched every tool on the screen in every stage.
    EXPECT_GT(touched, 40);
    const std::size_t from = mark();
    playStage(R4V1::kButton);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(step()->stage(), R4V1::kRunning);
}

// ---- a tool let go off its target ---------------------------------------------------------

struct ReleaseCase {
    const char* name;
    int stage;
    R4V1::ToolNo tool;
    const char* dragged;    // the image of the node that follows the finger
    eng::Vec2 home;         // where it is 0.5 s after the release (design units)
    bool hidesAtHome;       // it hides there
    const char* reappears;  // the node shown again 0.5 s after the release (null: none)
    int resetFrames;        // frames from the release to the reset
    eng::Vec2 hintFrom;     // where the re-armed stage's drag hint starts (design units)
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class R4V1Release : public R4V1Test, public ::testing::WithParamInterface<ReleaseCase> {
protected:
    // Off every target, in the layer: (600, 650).
    static eng::Vec2 offTarget() { return onScreen(600, 650); }
    NodeInfo dragged(const ReleaseCase& c) const {
        if (c.tool == R4V1::kKnifeTool) return knife();
        if (c.tool == R4V1::kBlenderTool) return blender();
        return one(c.dragged);
    }
};

TEST_P(R4V1Release, SlidesHomeAndIsReArmedByTheReset) {
    const ReleaseCase& c = GetParam();
    enter();
    reachStage(c.stage);
    const eng::Vec2 spot = spotOf(pickOf(c.stage));
    std::size_t from = mark();
    driver.down(spot);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    driver.move(offTarget());
    EXPECT_EQ(step()->toolState(c.tool), Engine::kHeld);
    EXPECT_TRUE(near(dragged(c).world, offTarget(), 0.05f));
    driver.up(offTarget());
    EXPECT_EQ(step()->toolState(c.tool), Engine::kReleased);
    EXPECT_EQ(step()->stage(), c.stage);

    // While it slides home it cannot be taken again.
    driver.tick(20);
    from = mark();
    driver.tap(spot);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(step()->toolState(c.tool), Engine::kReleased);
    if (c.reappears) {
        EXPECT_FALSE(one(c.reappears).visible);
    }

    driver.tick(30 - 20);  // 0.5 s
    EXPECT_TRUE(near(dragged(c).position, step::scaled(c.home.x, c.home.y), 0.05f))
        << dragged(c).position.x << "," << dragged(c).position.y;
    EXPECT_EQ(dragged(c).visible, !c.hidesAtHome);
    if (c.reappears) {
        EXPECT_TRUE(one(c.reappears).visible);
    }
    if (c.resetFrames > 30) {
        driver.tick(c.resetFrames - 1 - 30);
        EXPECT_EQ(step()->toolState(c.tool), Engine::kReleased);
        EXPECT_FALSE(hintShown());
        driver.tick();
    }
    EXPECT_EQ(step()->toolState(c.tool), Engine::kIdle);
    EXPECT_EQ(step()->stage(), c.stage);

    // The same stage's hint, from the tool back home.
    waitForHint(0.2);
    ASSERT_EQ(hands().size(), 1u);
    EXPECT_LE(hands()[0].position.distance(step::scaled(c.hintFrom.x, c.hintFrom.y)), 10.0f)
        << hands()[0].position.x << "," << hands()[0].position.y;
    // And it can be taken again.
    from = mark();
    driver.down(spotOf(pickOf(c.stage)));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(step()->toolState(c.tool), Engine::kHeld);
    driver.up(offTarget());
}

INSTANTIATE_TEST_SUITE_P(
    Tools, R4V1Release,
    ::testing::Values(
        ReleaseCase{"Egg1", R4V1::kEgg1, R4V1::kEggTool, "com_egg_use_1.png", {636, 219}, true, "com_egg_1.png", 30,
                    {636, 219}},
        ReleaseCase{"Egg2", R4V1::kEgg2, R4V1::kEggTool, "com_egg_use_1.png", {687, 250}, true, "com_egg_2.png", 30,
                    {687, 250}},
        ReleaseCase{"Sugar", R4V1::kSugar, R4V1::kSugarTool, "com_sugar_use_ani_1.png", {105, 248}, true,
                    "com_sugar_panel_1.png", 30, {105, 248}},
        ReleaseCase{"Knife", R4V1::kKnife, R4V1::kKnifeTool, nullptr, {665, 183}, false, nullptr, 31, {658, 179}},
        ReleaseCase{"ButterPlate", R4V1::kButter, R4V1::kPlateTool, "v4_butter_plate.png", {650, 222}, false, nullptr,
                    31, {650, 222}},
        ReleaseCase{"CardamomSpoon", R4V1::kCardamom, R4V1::kCardamomTool, "v4_spoon_used.png", {31, 400}, false,
                    nullptr, 31, {31, 400}},
        ReleaseCase{"Dropper", R4V1::kFlavour, R4V1::kDropperTool, "com_fav_2_metre_1.png", {113, 329}, true, nullptr,
                    31, {126, 299}},
        ReleaseCase{"CornstarchSpoon", R4V1::kCornstarch, R4V1::kCornstarchTool, "v4_conscrach_spoon.png", {31, 400},
                    false, nullptr, 31, {31, 400}},
        ReleaseCase{"FlourSpoon", R4V1::kFlour, R4V1::kFlourTool, "v4_spoon_flour.png", {20, 383}, false, nullptr, 31,
                    {20, 383}},
        ReleaseCase{"Blender", R4V1::kBlender, R4V1::kBlenderTool, nullptr, {104, 442}, false, nullptr, 31,
                    {104, 442}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(R4V1Test, AReleasedKnifeGoesAndItsPanelComesBack) {
    enter();
    reachStage(R4V1::kKnife);
    driver.down(spotOf(R4V1::kPickKnifePanel));
    EXPECT_TRUE(near(one("v4_panel_knife.png").position, eng::Vec2(1000, 1000)));
    driver.move(onScreen(600, 650));
    driver.up(onScreen(600, 650));
    driver.tick(31);
    EXPECT_TRUE(near(knife().position, eng::Vec2(10000, 10000)));
    EXPECT_TRUE(near(one("v4_panel_knife.png").position, eng::Vec2(658, 179)));
}

TEST_F(R4V1Test, AReleasedDropperGivesThePanelItsPictureBack) {
    enter();
    reachStage(R4V1::kFlavour);
    driver.down(spotOf(R4V1::kPickFlavourPanel));
    EXPECT_FALSE(all("com_panel_fav_9_1.png").empty());
    EXPECT_TRUE(one("com_fav_2_metre_1.png").visible);
    driver.move(onScreen(600, 650));
    driver.up(onScreen(600, 650));
    driver.tick(29);
    EXPECT_TRUE(all("com_panel_fav_9.png").empty());
    driver.tick();
    EXPECT_FALSE(all("com_panel_fav_9.png").empty());
}

// ---- the parked spoons -----------------------------------------------------------------------

// A point of the layer's left edge that the three parked spoons' boxes reach.
constexpr eng::Vec2 kLeftEdge{10, 300};

TEST_F(R4V1Test, ParkedSpoonsAtTheLeftEdgeTakeNoTouch) {
    enter();
    reachStage(R4V1::kEgg1);
    const eng::Vec2 edge = onScreen(kLeftEdge.x, kLeftEdge.y);
    for (const char* spoon : {"v4_spoon_used.png", "v4_conscrach_spoon.png", "v4_spoon_flour.png"}) {
        EXPECT_TRUE(one(spoon).worldBox.containsPoint(edge)) << spoon << " does not reach the edge";
        EXPECT_LT(one(spoon).position.x, 0) << spoon;
    }
    EXPECT_FALSE(step()->slidIn(R4V1::kCardamomTool));
    EXPECT_FALSE(step()->slidIn(R4V1::kCornstarchTool));
    EXPECT_FALSE(step()->slidIn(R4V1::kFlourTool));

    const std::size_t from = mark();
    driver.tap(edge);
    // A drag from the edge over both targets takes nothing either.
    driver.down(edge);
    driver.move(bowlTarget().worldCenter);
    driver.move(sideTarget().worldCenter);
    driver.up(sideTarget().worldCenter);
    driver.advance(3.0);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    for (R4V1::ToolNo t : {R4V1::kCardamomTool, R4V1::kCornstarchTool, R4V1::kFlourTool})
        EXPECT_EQ(step()->toolState(t), Engine::kIdle) << t;
    EXPECT_EQ(step()->flourCount(), 0);
    EXPECT_EQ(step()->cornstarchCount(), 0);
    EXPECT_EQ(step()->stage(), R4V1::kEgg1);
    EXPECT_TRUE(hintShown());
    // The step goes on as usual.
    playStage(R4V1::kEgg1);
    EXPECT_EQ(step()->stage(), R4V1::kEgg2);
}

TEST_F(R4V1Test, TakingTheCardamomSpoonTakesOnlyIt) {
    enter();
    reachStage(R4V1::kCardamom);
    // The parked flour spoon's box reaches over the cardamom spoon here.
    const eng::Vec2 p = onScreen(40, 380);
    ASSERT_TRUE(one("v4_spoon_used.png").worldBox.containsPoint(p));
    ASSERT_TRUE(one("v4_spoon_flour.png").worldBox.containsPoint(p));
    const eng::Vec2 flourAt = one("v4_spoon_flour.png").position;
    const std::size_t from = mark();
    driver.down(p);
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(step()->toolState(R4V1::kCardamomTool), Engine::kHeld);
    EXPECT_EQ(step()->toolState(R4V1::kFlourTool), Engine::kIdle);
    driver.move(bowlTarget().worldCenter);
    driver.up(bowlTarget().worldCenter);
    EXPECT_EQ(step()->toolState(R4V1::kCardamomTool), Engine::kDropped);
    EXPECT_TRUE(near(one("v4_spoon_flour.png").position, flourAt));
}

struct SlideInCase {
    const char* name;
    int stage;            // the stage whose end sends the spoon in
    R4V1::ToolNo tool;
    const char* spoon;
    double startsAt;      // after the stage's last go
    eng::Vec2 restsAt;    // design units, 0.5 s later
};

void PrintTo(const SlideInCase& c, std::ostream* os) { *os << c.name; }

class R4V1SlideIn : public R4V1Test, public ::testing::WithParamInterface<SlideInCase> {};

TEST_P(R4V1SlideIn, MarksTheSpoonSlidInAsItStarts) {
    const SlideInCase& c = GetParam();
    enter();
    reachStage(c.stage);
    for (int g = 1; g < goesOf(c.stage); ++g) {
        playOnce(c.stage);
        waitForHint();
    }
    const double t0 = driver.time();
    playOnce(c.stage);
    until(t0, c.startsAt - kTol);
    EXPECT_FALSE(step()->slidIn(c.tool));
    const eng::Vec2 parked = one(c.spoon).position;
    until(t0, c.startsAt + kTol);
    EXPECT_TRUE(step()->slidIn(c.tool));
    EXPECT_LT(one(c.spoon).position.x, 0);
    EXPECT_EQ(one(c.spoon).position.y, parked.y);
    until(t0, c.startsAt + 0.5 + kTol);
    EXPECT_TRUE(near(one(c.spoon).position, step::scaled(c.restsAt.x, c.restsAt.y)));
    EXPECT_FLOAT_EQ(one(c.spoon).rotation, c.tool == R4V1::kFlourTool ? 50 : 60);
}

INSTANTIATE_TEST_SUITE_P(
    Spoons, R4V1SlideIn,
    ::testing::Values(
        SlideInCase{"Cardamom", R4V1::kButter, R4V1::kCardamomTool, "v4_spoon_used.png", 2.6, {31, 400}},
        SlideInCase{"Cornstarch", R4V1::kFlavour, R4V1::kCornstarchTool, "v4_conscrach_spoon.png", 3.5, {31, 400}},
        SlideInCase{"Flour", R4V1::kCornstarch, R4V1::kFlourTool, "v4_spoon_flour.png", 2.31 + 1.5, {20, 383}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(R4V1Test, TheCardamomSpoonCanBeTakenWhileItSlidesIn) {
    enter();
    reachStage(R4V1::kButter);
    const double t0 = driver.time();
    playOnce(R4V1::kButter);
    until(t0, 2.6 + 0.25);
    ASSERT_EQ(step()->stage(), R4V1::kButter);
    ASSERT_FALSE(hintShown());
    const std::size_t from = mark();
    driver.down(spotOf(R4V1::kPickCardamomSpoon));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_EQ(step()->toolState(R4V1::kCardamomTool), Engine::kHeld);
    EXPECT_TRUE(one("v4_spoon_cardomom.png").visible);
    driver.move(bowlTarget().worldCenter);
    driver.up(bowlTarget().worldCenter);
    EXPECT_EQ(step()->toolState(R4V1::kCardamomTool), Engine::kDropped);
    const double dropped = driver.time();

    // The slide's end still opens stage 7 with its hint, which stays.
    until(t0, 3.1 + 0.1 + kTol);
    EXPECT_EQ(step()->stage(), R4V1::kCardamom);
    EXPECT_TRUE(hintShown());
    // The drop works as in stage 7: the cardamom goes into the bowl and the
    // reset completes the spoon.
    until(dropped, 1.0 + kTol);
    EXPECT_FLOAT_EQ(one("v4_cardamom_in_bowl.png").scaleX, 1);
    until(dropped, 2.31 - kTol);
    EXPECT_TRUE(near(one("v4_spoon_used.png").position, eng::Vec2(31, 400), 0.05f));
    until(dropped, 2.31 + kTol);
    EXPECT_EQ(step()->toolState(R4V1::kCardamomTool), Engine::kDone);
    until(dropped, 3.61 + 0.1 + kTol);
    EXPECT_EQ(step()->stage(), R4V1::kFlavour);
    EXPECT_EQ(hands().size(), 1u);
}

// ---- a held or dropped tool ------------------------------------------------------------------------

TEST_F(R4V1Test, ADroppedToolNoLongerFollowsTheFinger) {
    enter();
    reachStage(R4V1::kButter);
    driver.down(spotOf(R4V1::kPickButterPlate));
    driver.move(bowlTarget().worldCenter);
    EXPECT_EQ(step()->toolState(R4V1::kPlateTool), Engine::kDropped);
    driver.tick();
    const eng::Vec2 at = one("v4_butter_plate.png").position;
    driver.move(onScreen(700, 800));
    EXPECT_TRUE(near(one("v4_butter_plate.png").position, at));
    driver.up(onScreen(700, 800));
    EXPECT_EQ(step()->toolState(R4V1::kPlateTool), Engine::kDropped);
}

TEST_F(R4V1Test, EveryTouchIsClaimed) {
    enter();
    reachStage(R4V1::kEgg1);
    EXPECT_TRUE(driver.tap(onScreen(300, 800)));
    EXPECT_TRUE(driver.tap(onScreen(20, 20)));
}

}  // namespace
