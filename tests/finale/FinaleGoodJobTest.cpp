// The Good-Job popup and the back key, played through the driver: Next
// fades to the between-levels scene in 1 s (and is not there after the last
// level), Replay routes to the level just played, Level to the level
// select; only one of them acts, once; the back key goes to the level select
// in 0.5 s whenever input is on, and does nothing once a switch has started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/finale/FinalePlaySupport.h"

namespace {

using finaletest::Event;
using finaletest::EventKind;
using finaletest::FinalePlayTest;
using finaletest::kDt;
using finaletest::kEps;
using finaletest::kTol;

// Back stands for the key and has no button on the popup; the other three are buttons.
enum class Press { Level, Replay, Next, Back };

class FinaleGoodJob : public FinalePlayTest {
protected:
    // Eats the product of `level` and waits until the popup has grown.
    double finishEating(int level) {
        // Returns the time of the finish, while the clock already stands 0.6 s later. A test that
        // measures from its own press has to take now() again. EXPECT is used because gtest's
        // ASSERT macros cannot be used in a function that returns a value.
        startEating(level);
        const double at = eatToFinish();
        EXPECT_GE(at, 0);
        until(at + 0.6);
        return at;
    }
    // Gives null for the back key, so a caller has to deal with that case first, as press() does.
    // The buttons are looked up in the current view on each call.
    eng::Node* buttonFor(Press p) const {
        switch (p) {
            case Press::Level: return view()->popupLevelButton();
            case Press::Replay: return view()->popupReplayButton();
            case Press::Next: return view()->nextButton();
            case Press::Back: return nullptr;
        }
        return nullptr;
    }
    // Sends the input without advancing a frame, which lets a test place two presses in the same
    // one.
    void press(Press p) {
        if (p == Press::Back)
            driver.back();
        else
            driver.tap(centreOf(buttonFor(p)));
    }
    // Null as long as no replace has been recorded, so tests check it before reading the event.
    const Event* lastReplace() const { return driver.recorder().last(EventKind::SceneReplace); }
    std::vector<Event> replacesSince(double t) const {
        std::vector<Event> out;
        // The small margin keeps an event stamped exactly at t from being lost to rounding.
        // Replaces from opening the finale are earlier and drop out.
        for (const Event& e : driver.recorder().ofKind(EventKind::SceneReplace))
            if (e.time >= t - 1e-9) out.push_back(e);
        return out;
    }
};

TEST_F(FinaleGoodJob, NextFadesToTheBetweenLevelsSceneInOneSecond) {
    LEVEL = 2;
    WHICHLEVEL_NO = 1;
    finishEating(2);
    Eat_View* v = view();
    // Next does not go through the router, so the route must come out unchanged; it is compared
    // with this value at the end.
    const int routeBefore = LEVEL_NO;
    const double at = now();
    driver.tap(centreOf(v->nextButton()));
    EXPECT_EQ(played("Other button.mp3"), 1u);
    // Next marks its own sprite with 254, while Level and Replay mark the whole popup.
    EXPECT_EQ(v->nextButton()->getOpacity(), 254);
    EXPECT_TRUE(v->leaving());
    // The touch only requests the switch; the replace is recorded at the following update.
    driver.tick();
    const Event* e = lastReplace();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "LoadingScreen");
    EXPECT_FLOAT_EQ(e->fade, 1.0f);
    EXPECT_NEAR(e->time, at, kTol);
    EXPECT_EQ(LEVEL_NO, routeBefore);  // left as it was
    EXPECT_EQ(LEVEL, 2);
    until(at + 1.05);
    EXPECT_EQ(driver.sceneName(), "LoadingScreen");
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
}

TEST_F(FinaleGoodJob, AfterTheLastLevelThereIsNoNextAndItsPlaceDoesNothing) {
    // This value, and not LEVEL, is what the test sets to make it the last level.
    WHICHLEVEL_NO = 5;
    finishEating(5);
    Eat_View* v = view();
    EXPECT_FALSE(v->nextButton()->isVisible());
    const double at = now();
    driver.tap(centreOf(v->nextButton()));
    // Longer than the 1 s fade that Next would start, so a hidden button that still worked would
    // have changed the scene by now.
    until(at + 1.5);
    EXPECT_EQ(played("Other button.mp3"), 0u);
    EXPECT_TRUE(replacesSince(at).empty());
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    EXPECT_FALSE(v->leaving());
    // The other two buttons are there as usual.
    driver.tap(centreOf(v->popupLevelButton()));
    driver.tick();
    ASSERT_NE(lastReplace(), nullptr);
    EXPECT_EQ(lastReplace()->name, "LevelScreen");
}

struct ReplayCase {
    const char* name;
    int level;
    // The scene the router opens first for the level. It is not unique: levels 1 and 2 both begin
    // with R1V1, which is why LEVEL is checked as well.
    const char* firstStep;
};

class FinaleReplay : public FinaleGoodJob, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(FinaleReplay, RestartsTheLevelJustPlayedThroughTheRouter) {
    const ReplayCase& c = GetParam();
    finishEating(c.level);
    Eat_View* v = view();
    const double at = now();
    driver.tap(centreOf(v->popupReplayButton()));
    // The touch writes the level into the route and the router reads it at the next update. For
    // level 3 that is LEVEL_NO = 3, then a replace by R3V1.
    EXPECT_EQ(LEVEL_NO, c.level);
    EXPECT_EQ(v->goodJobPopup()->getOpacity(), 254);
    EXPECT_EQ(played("Other button.mp3"), 1u);
    // The router runs at the next update, not inside the touch.
    EXPECT_TRUE(replacesSince(at).empty());
    driver.tick();
    const auto replaces = replacesSince(at);
    ASSERT_EQ(replaces.size(), 1u);
    EXPECT_EQ(replaces[0].name, c.firstStep);
    // The router switches without a fade, unlike Next with 1 s and Level with 0.5 s.
    EXPECT_FLOAT_EQ(replaces[0].fade, 0.0f);
    EXPECT_EQ(LEVEL, c.level);
}

INSTANTIATE_TEST_SUITE_P(Levels, FinaleReplay,
                         ::testing::Values(ReplayCase{"Level1", 1, "R1V1"}, ReplayCase{"Level2", 2, "R1V1"},
                                           ReplayCase{"Level3", 3, "R3V1"}, ReplayCase{"Level4", 4, "R4V1"},
                                           ReplayCase{"Level5", 5, "R5V1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the route is set to 17 and the switch has a fade, during which the old scene has to keep
// running for the pulse to be seen.
TEST_F(FinaleGoodJob, LevelGoesToTheLevelSelectWithAPressPulse) {
    finishEating(1);
    Eat_View* v = view();
    eng::Sprite* button = v->popupLevelButton();
    const double at = now();
    driver.tap(centreOf(button));
    EXPECT_EQ(LEVEL_NO, 17);
    EXPECT_EQ(v->goodJobPopup()->getOpacity(), 254);
    driver.tick();
    const Event* e = lastReplace();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "LevelScreen");
    EXPECT_FLOAT_EQ(e->fade, 0.5f);
    // The finale goes on showing through the fade: the button pulses to
    // 1.1 and back to 1.0 (no ratio), 0.2 s each.
    until(at + 0.2);
    // Looser than kEps because the top of the pulse falls between two frames or close to one, so
    // the sampled scale may lie slightly below 1.1.
    EXPECT_NEAR(button->getScaleX(), 1.1f, 0.01f);
    until(at + 0.41);
    EXPECT_NEAR(button->getScaleX(), 1.0f, kEps);
    until(at + 0.55);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
}

TEST_F(FinaleGoodJob, ThePopupsButtonsAnswerWhileItIsStillGrowing) {
    startEating(1);
    const double finish = eatToFinish();
    ASSERT_GE(finish, 0);
    until(finish + 0.05);
    // These two guards make sure that the tap really comes in the middle of the growth; without
    // them a faster popup would let the test pass without testing it.
    ASSERT_GT(view()->goodJobPopup()->getScaleX(), 0.0f);
    ASSERT_LT(view()->goodJobPopup()->getScaleX(), 1.0f);
    driver.tap(centreOf(view()->popupLevelButton()));
    EXPECT_EQ(LEVEL_NO, 17);
}

// Both modes end in the same popup, so one button is enough to show that its routing works after
// serving as well.
TEST_F(FinaleGoodJob, ServingLeadsToThePopupToo) {
    startServing(3);
    const double handOver = serveToFinish();
    ASSERT_TRUE(view()->finished());
    until(handOver + 6.1);
    driver.tap(centreOf(view()->popupReplayButton()));
    driver.tick();
    ASSERT_NE(lastReplace(), nullptr);
    EXPECT_EQ(lastReplace()->name, "R3V1");
}

// ---- one switch only ---------------------------------------------------------------------------

struct TwoPressCase {
    const char* name;
    Press first, second;
    const char* scene;  // the scene that follows: the first press's
    // Next and the back key write no route, so their cases carry 0. It is a marker and not an
    // expected value.
    int route;          // LEVEL_NO afterwards (0: as before)
};

class FinaleOneSwitch : public FinaleGoodJob, public ::testing::WithParamInterface<TwoPressCase> {};

// For ReplayThenLevel the first press writes route 2 and leads to R1V1; if the second were
// accepted, the route would be 17 and the scene LevelScreen. Scene, route and number of replaces
// are all compared for that reason.
TEST_P(FinaleOneSwitch, TheFirstPressStandsAndTheSecondDoesNothing) {
    const TwoPressCase& c = GetParam();
    WHICHLEVEL_NO = 1;
    finishEating(2);
    const int routeBefore = LEVEL_NO;
    const double at = now();
    // Both in the same frame: the first one's switch is still pending.
    press(c.first);
    press(c.second);
    until(at + 0.3);
    // And once more a frame later, while the fade runs (input is blocked
    // then anyway).
    const auto replaces = replacesSince(at);
    ASSERT_EQ(replaces.size(), 1u);
    EXPECT_EQ(replaces[0].name, c.scene);
    EXPECT_EQ(LEVEL_NO, c.route == 0 ? routeBefore : c.route);
    // An upper limit is enough here: a second sound would mean that the second press had acted.
    EXPECT_LE(played("Other button.mp3"), 1u);
    // Outlasts the longest fade, the 1 s of Next, and counts the replaces again in case the second
    // switch was only postponed.
    until(at + 1.2);
    EXPECT_EQ(driver.sceneName(), c.scene);
    EXPECT_EQ(replacesSince(at).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FinaleOneSwitch,
    ::testing::Values(TwoPressCase{"LevelThenReplay", Press::Level, Press::Replay, "LevelScreen", 17},
                      TwoPressCase{"ReplayThenLevel", Press::Replay, Press::Level, "R1V1", 2},
                      TwoPressCase{"LevelThenNext", Press::Level, Press::Next, "LevelScreen", 17},
                      TwoPressCase{"NextThenLevel", Press::Next, Press::Level, "LoadingScreen", 0},
                      TwoPressCase{"NextThenReplay", Press::Next, Press::Replay, "LoadingScreen", 0},
                      TwoPressCase{"ReplayThenNext", Press::Replay, Press::Next, "R1V1", 2},
                      TwoPressCase{"NextTwice", Press::Next, Press::Next, "LoadingScreen", 0},
                      TwoPressCase{"ReplayTwice", Press::Replay, Press::Replay, "R1V1", 2},
                      TwoPressCase{"NextThenBackKey", Press::Next, Press::Back, "LoadingScreen", 0},
                      TwoPressCase{"ReplayThenBackKey", Press::Replay, Press::Back, "R1V1", 2},
                      TwoPressCase{"BackKeyThenNext", Press::Back, Press::Next, "LevelScreen", 0},
                      TwoPressCase{"BackKeyThenReplay", Press::Back, Press::Replay, "LevelScreen", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the back key -------------------------------------------------------------------------------

enum class Moment { ServeReady, Dragging, WalkingOff, CardOpen, Finished };

// Each moment is a state of the finale in which something else is going on and which must not hold
// the back key up.
struct BackKeyCase {
    const char* name;
    Moment moment;
};

class FinaleBackKey : public FinaleGoodJob, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(FinaleBackKey, GoesToTheLevelSelectInHalfASecond) {
    const BackKeyCase& c = GetParam();
    // Stands for the route before the key is pressed and is compared at the end, since the back
    // key goes to the level select without using the router.
    LEVEL_NO = 16;
    switch (c.moment) {
        case Moment::ServeReady: startServing(2); break;
        case Moment::Dragging:
            startServing(2);
            driver.down(world(view()->backPart()->getPosition()));
            // One frame between press and move, so that the drag starts as it would with a real
            // finger.
            driver.tick();
            driver.move(world(600, 300));
            ASSERT_TRUE(view()->dragging());
            break;
        case Moment::WalkingOff: {
            startServing(2);
            driver.down(world(view()->backPart()->getPosition()));
            driver.tick();
            // Released on the hand-over point, which turns the drag into a delivery. Two seconds
            // later the product counts as delivered.
            driver.move(world(Eat_View::kHandOverPoint));
            driver.up(world(Eat_View::kHandOverPoint));
            until(now() + 2.0);
            ASSERT_TRUE(view()->delivered());
            break;
        }
        case Moment::CardOpen:
            startEating(1);
            driver.tap(centreOf(view()->recipeButton()));
            until(now() + 3.05);
            ASSERT_TRUE(view()->recipeOpen());
            // The back key is ignored while input is off, so the wait above has to reach the
            // moment it comes back. The check tells a wait that was too short from a key that does
            // not work.
            ASSERT_TRUE(inputOn());
            break;
        case Moment::Finished: finishEating(1); break;
    }
    const double at = now();
    driver.back();
    driver.tick();
    const Event* e = lastReplace();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "LevelScreen");
    EXPECT_FLOAT_EQ(e->fade, 0.5f);
    EXPECT_NEAR(e->time, at, kTol);
    EXPECT_EQ(LEVEL_NO, 16);  // no route written
    // The level select replaces the finale. A push would leave the finished scene underneath on
    // the stack.
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::ScenePush).empty());
    until(at + 0.55);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
}

INSTANTIATE_TEST_SUITE_P(Moments, FinaleBackKey,
                         ::testing::Values(BackKeyCase{"ServingReady", Moment::ServeReady},
                                           BackKeyCase{"DuringADrag", Moment::Dragging},
                                           BackKeyCase{"DuringTheWalkOff", Moment::WalkingOff},
                                           BackKeyCase{"WithTheRecipeCardOpen", Moment::CardOpen},
                                           BackKeyCase{"AfterTheFinish", Moment::Finished}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinaleGoodJob, OtherKeysDoNothing) {
    startServing(1);
    const double at = now();
    // Sent through the dispatcher directly, since the view listens there and has to tell the keys
    // apart itself.
    eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_MENU);
    until(at + 0.6);
    EXPECT_TRUE(replacesSince(at).empty());
    EXPECT_FALSE(view()->leaving());
}

TEST_F(FinaleGoodJob, TheBackKeyBeforeTheChoiceAlsoLeaves) {
    LEVEL = 1;
    openFinale();
    // Before any mode is chosen there is neither canvas nor hand-over target, so leaving must not
    // depend on either of them.
    until(t0 + 1.2);
    driver.back();
    driver.tick();
    ASSERT_NE(lastReplace(), nullptr);
    EXPECT_EQ(lastReplace()->name, "LevelScreen");
}

}  // namespace
