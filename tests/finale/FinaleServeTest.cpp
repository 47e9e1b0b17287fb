// Serving, played through the driver: the product shrinks below its home
// point and the character walks in; after one "Idle_EB" the hint hand
// shows the way; the player drags the product by its back part; at the
// character it is handed over with "Thank You.mp3" and carried off, and the
// serving finish follows; a product let go before that slides back and the
// hint starts again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Skeleton.h"
#include "tests/finale/FinalePlaySupport.h"

namespace {

using finaletest::Event;
using finaletest::FinalePlayTest;
using finaletest::kDt;
using finaletest::kEps;
using finaletest::kTol;

std::string trackOf(eng::SkeletonAnimation* s) {
    const eng::TrackEntry* e = s ? s->getCurrent(0) : nullptr;
    return e ? e->animation : std::string();
}

// ---- the serve choice --------------------------------------------------------------

struct WalkInCase {
    const char* name;
    int level;
    eng::Vec2 parked;  // where the product waits before the choice
    eng::Vec2 stand;   // where serving puts it: 60 below the home point
};

class FinaleWalkIn : public FinalePlayTest, public ::testing::WithParamInterface<WalkInCase> {};

TEST_P(FinaleWalkIn, ShrinksTheProductBelowItsHomeAndLetsTheCharacterWalkIn) {
    const WalkInCase& c = GetParam();
    LEVEL = c.level;
    openFinale();
    Eat_View* v = view();
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) EXPECT_NODE_AT(part, c.parked);
    const double tap = tapServe();
    EXPECT_TRUE(v->serveMode());
    EXPECT_TRUE(v->dragLocked());
    EXPECT_TRUE(inputOn());  // serving keeps input on

    ASSERT_NE(v->handOverTarget(), nullptr);
    EXPECT_EQ(imageOf(v->handOverTarget()), "CloseNormal.png");
    EXPECT_NODE_AT(v->handOverTarget(), eng::Vec2(253, 506));
    EXPECT_FLOAT_EQ(v->handOverTarget()->getScaleX(), 2.0f);
    EXPECT_EQ(v->handOverTarget()->getLocalZOrder(), -110);
    ASSERT_NE(v->fingerProbe(), nullptr);
    EXPECT_EQ(imageOf(v->fingerProbe()), "CloseNormal.png");
    EXPECT_EQ(v->fingerProbe()->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(v->fingerProbe()->getLocalZOrder(), -100);

    until(tap + 0.55);
    EXPECT_FLOAT_EQ(v->middlePart()->getScaleX(), 1.0f);
    EXPECT_TRUE(driver.recorder().soundsPlayed("entry_sfx.mp3").empty());
    until(tap + 0.65);
    const auto entry = driver.recorder().soundsPlayed("entry_sfx.mp3");
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_NEAR(entry[0].time, tap + 0.6, kTol);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()})
        EXPECT_NEAR(part->getScaleX(), 0.7f, kEps);
    until(tap + 1.05);
    EXPECT_NODE_AT(v->character(), eng::Vec2(-200, 50));  // waits 0.5 s before it walks
    EXPECT_EQ(trackOf(v->character()), "Walk");
    until(tap + 1.12);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) EXPECT_NODE_AT(part, c.stand);
    EXPECT_GT(v->character()->getPositionX(), -200.0f);

    until(tap + 5.05);
    EXPECT_NE(v->character()->getPositionX(), 240.0f);
    until(tap + 5.12);
    EXPECT_NODE_AT(v->character(), eng::Vec2(240, 50));
    EXPECT_EQ(trackOf(v->character()), "Idle_EB");
    EXPECT_TRUE(v->character()->getCurrent(0)->loop);
    EXPECT_TRUE(v->dragLocked());
    EXPECT_FALSE(v->hintHand()->isVisible());

    // One "Idle_EB" later (1.5 s in the fixture skeleton) the hint starts
    // at the home point and the drag is unlocked.
    until(tap + 6.55);
    EXPECT_TRUE(v->dragLocked());
    until(tap + 6.65);
    EXPECT_FALSE(v->dragLocked());
    EXPECT_TRUE(v->hintHand()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Levels, FinaleWalkIn,
                         ::testing::Values(WalkInCase{"Level2Cone1", 2, {1300, 490}, {384, 430}},
                                           WalkInCase{"Level4", 4, {1300, 336}, {384, 327}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalePlayTest, TheServingHintLoopsFromTheHomePointToTheCharacter) {
    const double tap = startServing(1);
    Eat_View* v = view();
    const double start = tap + 6.6;  // one "Idle_EB" after the arrival
    eng::Sprite* hand = v->hintHand();
    const eng::Vec2 home = v->homePoint();
    auto fromHome = [&] { return std::hypot(hand->getPositionX() - home.x, hand->getPositionY() - home.y); };
    until(start + 0.02);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(fromHome(), 25.0);
    EXPECT_EQ(hand->getLocalZOrder(), 5);
    until(start + 0.72);
    EXPECT_NODE_AT(hand, eng::Vec2(253, 506));  // waits there 0.2 s
    EXPECT_TRUE(hand->isVisible());
    // Then it is hidden, put back on the home point and shown again for the
    // next round.
    until(start + 0.92);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(fromHome(), 25.0);
}

class FinaleNoIdle : public FinalePlayTest {
protected:
    // A character skeleton that has no "Idle_EB".
    void prepareAssets() override {
        writeAsset("brother_cross_sit.json",
                   "{\"animations\": {\"Walk\": {\"bones\": {\"root\": {\"translate\": [{\"time\": 1.0}]}}},"
                   " \"Take and Walk\": {\"bones\": {\"root\": {\"translate\": [{\"time\": 1.0}]}}}}}\n");
    }
};

TEST_F(FinaleNoIdle, ACharacterWithoutIdleEBLetsTheServingGoOnAtOnce) {
    LEVEL = 1;
    openFinale();
    Eat_View* v = view();
    ASSERT_FALSE(v->character()->hasAnimation("Idle_EB"));
    const double tap = tapServe();
    until(tap + 5.05);
    EXPECT_TRUE(v->dragLocked());
    until(tap + 5.15);
    EXPECT_FALSE(v->dragLocked());
    EXPECT_TRUE(v->hintHand()->isVisible());
    EXPECT_EQ(v->character()->getCurrent(0), nullptr);
    // And the drag works as usual.
    driver.down(world(v->backPart()->getPosition()));
    EXPECT_TRUE(v->dragging());
}

// ---- the drag --------------------------------------------------------------------------------

struct FourthPartCase {
    const char* name;
    int level;
    bool fourthStaysWhileDragged;
};

class FinaleDrag : public FinalePlayTest, public ::testing::WithParamInterface<FourthPartCase> {};

TEST_P(FinaleDrag, TakesTheProductByItsBackPartAndSlidesItHomeWhenLetGo) {
    const FourthPartCase& c = GetParam();
    startServing(c.level);
    Eat_View* v = view();
    const eng::Vec2 home = v->homePoint();
    ASSERT_TRUE(v->fourthPart()->isVisible());

    // Grab: the product jumps under the finger, the hint stops.
    const eng::Vec2 grab(v->backPart()->getPositionX() + 10, v->backPart()->getPositionY() - 10);
    driver.down(world(grab));
    ASSERT_TRUE(v->dragging());
    EXPECT_EQ(played("Tap Button.mp3"), 1u);
    EXPECT_FALSE(v->hintHand()->isVisible());
    EXPECT_EQ(v->hintHand()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(v->fourthPart()->isVisible(), c.fourthStaysWhileDragged);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) EXPECT_NODE_AT(part, grab);

    // Move away from the character: the product follows, nothing is handed over.
    const eng::Vec2 away(620, 300);
    driver.tick();
    driver.move(world(away));
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) EXPECT_NODE_AT(part, away);
    EXPECT_NODE_AT(v->fingerProbe(), away);
    EXPECT_FALSE(v->delivered());

    // Let go: back to the home point itself in 0.5 s.
    const double release = now();
    driver.up(world(away));
    EXPECT_FALSE(v->dragging());
    EXPECT_TRUE(v->snappingBack());
    EXPECT_TRUE(v->dragLocked());
    // A touch on the product while it slides back starts nothing.
    driver.tick(6);
    driver.down(world(v->backPart()->getPosition()));
    driver.up(world(v->backPart()->getPosition()));
    EXPECT_EQ(played("Tap Button.mp3"), 1u);
    until(release + 0.52);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) EXPECT_NODE_AT(part, home);
    EXPECT_TRUE(v->fourthPart()->isVisible());
    EXPECT_TRUE(v->dragLocked());  // until the hint comes back, 0.1 s later
    until(release + 0.63);
    EXPECT_FALSE(v->dragLocked());
    EXPECT_FALSE(v->snappingBack());
    EXPECT_TRUE(v->hintHand()->isVisible());

    // Re-armed: a new drag starts.
    driver.down(world(home));
    EXPECT_TRUE(v->dragging());
    EXPECT_EQ(played("Tap Button.mp3"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Levels, FinaleDrag,
                         ::testing::Values(FourthPartCase{"Level1CupTopStays", 1, true},
                                           FourthPartCase{"Level2", 2, false}, FourthPartCase{"Level3", 3, false},
                                           FourthPartCase{"Level4", 4, false}, FourthPartCase{"Level5", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalePlayTest, ATapOnTheBackPartIsAGrabAndARelease) {
    startServing(2);
    Eat_View* v = view();
    const eng::Vec2 at(v->backPart()->getPositionX() - 20, v->backPart()->getPositionY() + 20);
    driver.tap(world(at));
    EXPECT_EQ(played("Tap Button.mp3"), 1u);
    EXPECT_NODE_AT(v->backPart(), at);
    EXPECT_TRUE(v->snappingBack());
    until(now() + 0.55);
    EXPECT_NODE_AT(v->backPart(), v->homePoint());
}

TEST_F(FinalePlayTest, ATouchThatStartsOffTheBackPartNeverMovesTheProduct) {
    startServing(2);
    Eat_View* v = view();
    const eng::Vec2 start = v->backPart()->getPosition();
    const eng::Vec2 off(start.x + 200, start.y);
    driver.down(world(off));
    driver.tick();
    driver.move(world(start));
    driver.tick();
    driver.move(world(start.x - 30, start.y + 10));
    driver.up(world(start.x - 30, start.y + 10));
    EXPECT_NODE_AT(v->backPart(), start);
    EXPECT_FALSE(v->dragging());
    EXPECT_EQ(played("Tap Button.mp3"), 0u);
}

TEST_F(FinalePlayTest, NoDragBeforeTheHint) {
    LEVEL = 2;
    openFinale();
    Eat_View* v = view();
    const double tap = tapServe();
    until(tap + 2.0);
    driver.down(world(v->backPart()->getPosition()));
    EXPECT_FALSE(v->dragging());
    EXPECT_EQ(played("Tap Button.mp3"), 0u);
}

TEST_F(FinalePlayTest, AServedProductIsNeverBitten) {
    startServing(1);
    Eat_View* v = view();
    driver.tap(world(v->middlePart()->getPosition()));
    EXPECT_EQ(played("eat.mp3"), 0u);
    EXPECT_EQ(v->biteCount(), 0);
}

// ---- the hand-over -----------------------------------------------------------------------------

struct HandOverCase {
    const char* name;
    int level;
    float k;  // scale in the hold (times SCALE_RATIO)
    float h;  // rise above the hold point (design units)
};

class FinaleHandOver : public FinalePlayTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(FinaleHandOver, AtTheCharacterThankYouAndTheWalkOffThenTheServingFinish) {
    const HandOverCase& c = GetParam();
    startServing(c.level);
    Eat_View* v = view();
    driver.down(world(v->backPart()->getPosition()));
    driver.tick();
    // Half way the boxes do not meet yet.
    driver.move(world(560, 430));
    EXPECT_FALSE(v->delivered());
    const double at = now();
    driver.move(world(Eat_View::kHandOverPoint));
    EXPECT_TRUE(v->delivered());
    const auto thanks = driver.recorder().soundsPlayed("Thank You.mp3");
    ASSERT_EQ(thanks.size(), 1u);
    EXPECT_NEAR(thanks[0].time, at, kTol);
    EXPECT_TRUE(v->upperTable()->isVisible());
    // Lifting the finger, or moving on, changes nothing now.
    driver.move(world(600, 200));
    driver.up(world(600, 200));
    EXPECT_NODE_AT(v->frontPart(), Eat_View::kHandOverPoint);
    EXPECT_FALSE(v->snappingBack());

    const eng::Vec2 hold(295, 458 + c.h);
    until(at + 0.5 - kDt / 2);  // the hand-over move has just ended
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) {
        EXPECT_NEAR(part->getPositionX(), hold.x, 0.05f);
        EXPECT_NEAR(part->getPositionY(), hold.y, 0.05f);
        EXPECT_NEAR(part->getScaleX(), c.k, kEps);
    }
    EXPECT_EQ(trackOf(v->character()), "Take and Walk");
    EXPECT_TRUE(v->character()->getCurrent(0)->loop);
    if (c.level != 1) {
        EXPECT_FALSE(v->fourthPart()->isVisible());
    }

    until(at + 5.45);
    EXPECT_FALSE(v->finished());
    until(at + 5.52);
    EXPECT_NODE_AT(v->character(), eng::Vec2(240 + 700, 50));
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()})
        EXPECT_NODE_AT(part, eng::Vec2(hold.x + 700, hold.y));
    EXPECT_TRUE(v->finished());
    EXPECT_EQ(v->biteCount(), 0);  // only the eating finish sets the count
    const auto zoom = driver.recorder().soundsPlayed("ZInOut.mp3");
    ASSERT_EQ(zoom.size(), 3u);
    EXPECT_NEAR(zoom[2].time, at + 5.5, kTol);
    EXPECT_EQ(v->levelButton()->getPosition(), eng::Vec2(100000, 100000));
    EXPECT_EQ(v->recipeButton()->getPosition(), eng::Vec2(100000, 100000));
    until(at + 6.05);
    EXPECT_NEAR(v->goodJobPopup()->getScaleX(), 1.0f, kEps);  // smaller than after eating
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 255);
    until(at + 6.52);
    EXPECT_EQ(played("ParticleSound2.mp3"), 1u);
    EXPECT_FALSE(v->hintHand()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Levels, FinaleHandOver,
                         ::testing::Values(HandOverCase{"Level1", 1, 0.4f, 0}, HandOverCase{"Level2", 2, 0.2f, 30},
                                           HandOverCase{"Level3", 3, 0.4f, 50}, HandOverCase{"Level4", 4, 0.4f, 0},
                                           HandOverCase{"Level5", 5, 0.4f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalePlayTest, TheFingerProbeKeepsItsPlaceBetweenDrags) {
    startServing(2);
    Eat_View* v = view();
    driver.down(world(v->backPart()->getPosition()));
    driver.tick();
    driver.move(world(600, 300));
    driver.up(world(600, 300));
    EXPECT_NODE_AT(v->fingerProbe(), eng::Vec2(600, 300));
    until(now() + 0.7);
    driver.down(world(v->backPart()->getPosition()));
    EXPECT_NODE_AT(v->fingerProbe(), eng::Vec2(600, 300));  // a grab does not move it
    driver.tick();
    driver.move(world(610, 320));
    EXPECT_NODE_AT(v->fingerProbe(), eng::Vec2(610, 320));
}

TEST_F(FinalePlayTest, ABackKeyRightAfterTheServeChoiceLeavesAtOnce) {
    LEVEL = 2;
    openFinale();
    const double tap = tapServe();
    driver.tick();
    driver.back();
    until(tap + 0.6);
    const Event* e = driver.recorder().last(finaletest::EventKind::SceneReplace);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "LevelScreen");
    EXPECT_FLOAT_EQ(e->fade, 0.5f);
}

}  // namespace
