// The finale's top bar and recipe card, played through the driver: the
// level button clicks, pulses and pushes the exit popup 0.2 s later, and is
// ready again once the finale runs again; the recipe button opens the card
// (input off for 3 s while it comes in), its close button closes it (input
// off for 2 s while it goes), and every opening makes a new card in place
// of the last one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/finale/FinalePlaySupport.h"

namespace {

using finaletest::Event;
using finaletest::EventKind;
using finaletest::FinalePlayTest;
using finaletest::kDt;
using finaletest::kEps;
using finaletest::kTol;

const eng::Vec2 kTools[] = {{228, 749}, {228, 686}, {226, 590}, {227, 509}, {222, 438}, {223, 369}};
const eng::Vec2 kIngredients[] = {{364, 740}, {376, 656}, {352, 585}, {389, 506}, {354, 430}, {378, 352}};

std::size_t countOf(const std::vector<finaletest::NodeInfo>& nodes) { return nodes.size(); }

// ---- level button ------------------------------------------------------------------

TEST_F(FinalePlayTest, TheLevelButtonClicksPulsesAndPushesTheExitPopupAFifthOfASecondLater) {
    startServing(2);
    Eat_View* v = view();
    eng::Sprite* button = v->levelButton();
    const int route = LEVEL_NO;
    const double at = now();
    driver.tap(centreOf(button));
    const auto click = driver.recorder().soundsPlayed("Other button.mp3");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_NEAR(click[0].time, at, kTol);
    EXPECT_EQ(button->getOpacity(), 254);
    // Pressed: a second tap does nothing.
    driver.tick();
    driver.tap(centreOf(button));
    EXPECT_EQ(played("Other button.mp3"), 1u);
    until(at + 0.1);
    EXPECT_NEAR(button->getScaleX(), 0.9f, 0.01f);
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::ScenePush).empty());
    until(at + 0.22);
    const auto pushes = driver.recorder().ofKind(EventKind::ScenePush);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].name, "Ad_Popup");
    EXPECT_NEAR(pushes[0].time, at + 0.2, kTol);
    EXPECT_NEAR(button->getScaleX(), 1.0f, kEps);
    EXPECT_EQ(LEVEL_NO, route);  // the route is not touched

    // While the popup is up the finale waits, the button still pressed.
    until(at + 2.0);
    EXPECT_EQ(button->getOpacity(), 254);
    EXPECT_EQ(driver.sceneName(), "Ad_Popup");
    driver.back();  // the popup's back key closes it
    driver.tick();
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    const double back = now();
    until(back + 0.15);
    EXPECT_EQ(button->getOpacity(), 255);
    driver.tap(centreOf(button));
    EXPECT_EQ(played("Other button.mp3"), 2u);
}

TEST_F(FinalePlayTest, ABackKeyBeforeThePopupIsPushedLeavesWithoutIt) {
    startServing(1);
    const double at = now();
    driver.tap(centreOf(view()->levelButton()));
    driver.tick(3);
    driver.back();
    until(at + 1.0);
    EXPECT_TRUE(driver.recorder().ofKind(EventKind::ScenePush).empty());
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
}

TEST_F(FinalePlayTest, TheRecipeButtonStillOpensTheCardWhileALevelPressIsUnderWay) {
    startServing(1);
    Eat_View* v = view();
    const double at = now();
    driver.tap(centreOf(v->levelButton()));
    driver.tick(3);
    // The level button acted on the earlier touch, not on this one.
    driver.tap(centreOf(v->recipeButton()));
    ASSERT_TRUE(v->recipeOpen());
    ASSERT_NE(v->recipeCloseButton(), nullptr);
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(played("Other button.mp3"), 2u);
    // The exit popup comes all the same, and switches input on.
    until(at + 0.25);
    EXPECT_EQ(driver.sceneName(), "Ad_Popup");
    EXPECT_TRUE(inputOn());
    driver.back();
    driver.tick();
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    // The card goes on coming in where it stopped, and can be closed.
    until(now() + 3.0);
    EXPECT_TRUE(v->recipeOpen());
    EXPECT_NEAR(v->recipeCloseButton()->getScaleX(), 1.0f, kEps);
    EXPECT_NODE_AT(v->recipeBoard(), eng::Vec2(384, 538));
    EXPECT_TRUE(inputOn());
    driver.tap(centreOf(v->recipeCloseButton()));
    EXPECT_FALSE(v->recipeOpen());
}

TEST_F(FinalePlayTest, TheTopBarWaitsForTheModeChoiceAndGoesAtTheFinish) {
    LEVEL = 1;
    openFinale();
    Eat_View* v = view();
    until(t0 + 1.6);
    driver.tap(centreOf(v->levelButton()));
    driver.tap(centreOf(v->recipeButton()));
    EXPECT_EQ(played("Other button.mp3"), 0u);
    EXPECT_FALSE(v->recipeOpen());
}

// ---- recipe card -------------------------------------------------------------------------

TEST_F(FinalePlayTest, TheRecipeCardComesInWithInputOffForThreeSeconds) {
    startEating(1);
    Eat_View* v = view();
    const double at = now();
    driver.tap(centreOf(v->recipeButton()));
    EXPECT_TRUE(v->recipeOpen());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(played("Other button.mp3"), 1u);
    const auto entry = driver.recorder().soundsPlayed("entry_sfx.mp3");
    ASSERT_EQ(entry.size(), 2u);  // the slide home, then the card
    EXPECT_NEAR(entry[1].time, at, kTol);

    eng::Sprite* board = v->recipeBoard();
    eng::Sprite* close = v->recipeCloseButton();
    eng::Sprite* plate = v->recipeNamePlate();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(imageOf(board), "com_board.png");
    EXPECT_EQ(imageOf(close), "CamClose.png");
    EXPECT_EQ(imageOf(plate), "com_name.png");
    EXPECT_NODE_AT(board, eng::Vec2(-500, 538));
    EXPECT_NODE_AT(plate, eng::Vec2(-500, 843));
    EXPECT_FLOAT_EQ(board->getScaleX(), 1.15f);
    EXPECT_FLOAT_EQ(board->getScaleY(), 1.0f);
    EXPECT_EQ(board->getLocalZOrder(), 11);
    EXPECT_EQ(plate->getLocalZOrder(), 11);
    EXPECT_EQ(close->getParent(), board);
    EXPECT_NODE_AT(close, eng::Vec2(390, 741));
    EXPECT_FLOAT_EQ(close->getScaleX(), 0.0f);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(v->recipeTool(i), nullptr);
        ASSERT_NE(v->recipeIngredient(i), nullptr);
        EXPECT_EQ(imageOf(v->recipeTool(i)), "R1_reciepe_tool_" + std::to_string(i) + ".png");
        EXPECT_EQ(imageOf(v->recipeIngredient(i)), "R1_reciepe_use_" + std::to_string(i) + ".png");
        EXPECT_NODE_AT(v->recipeTool(i), eng::Vec2(225, 1200));
        EXPECT_NODE_AT(v->recipeIngredient(i), eng::Vec2(1000, kIngredients[i - 1].y));
        EXPECT_EQ(v->recipeTool(i)->getLocalZOrder(), 11);
    }
    EXPECT_EQ(v->recipeTool(0), nullptr);
    EXPECT_EQ(v->recipeIngredient(7), nullptr);

    until(at + 0.45);
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 255);  // faded in over 0.4 s
    until(at + 0.47);
    EXPECT_NODE_AT(v->recipeIngredient(1), eng::Vec2(1000, kIngredients[0].y));  // waits 0.5 s
    until(at + 0.52);
    EXPECT_NODE_AT(board, eng::Vec2(384, 538));
    EXPECT_NODE_AT(plate, eng::Vec2(384, 843));
    until(at + 0.97);
    for (int i = 1; i <= 6; ++i) EXPECT_NODE_AT(v->recipeTool(i), eng::Vec2(225, 1200));  // waits 1.0 s
    EXPECT_NODE_AT(v->smallCopy(), eng::Vec2(1100, 312));
    EXPECT_TRUE(driver.recorder().soundsPlayed("drop.mp3").empty());
    until(at + 1.02);
    for (int i = 1; i <= 6; ++i) EXPECT_NODE_AT(v->recipeIngredient(i), kIngredients[i - 1]);
    const auto drop = driver.recorder().soundsPlayed("drop.mp3");
    ASSERT_EQ(drop.size(), 1u);
    EXPECT_NEAR(drop[0].time, at + 1.0, kTol);
    until(at + 1.52);
    for (int i = 1; i <= 6; ++i) EXPECT_NODE_AT(v->recipeTool(i), kTools[i - 1]);
    EXPECT_NODE_AT(v->smallCopy(), eng::Vec2(579, 312));
    until(at + 1.98);
    EXPECT_FLOAT_EQ(close->getScaleX(), 0.0f);
    until(at + 2.52);
    EXPECT_NEAR(close->getScaleX(), 1.0f, kEps);
    EXPECT_FALSE(inputOn());
    // Nothing gets through while it comes in.
    driver.back();
    until(at + 2.97);
    EXPECT_FALSE(inputOn());
    until(at + 3.03);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(driver.sceneName(), "Eat_View");
}

TEST_F(FinalePlayTest, TheCloseButtonTakesTheCardAwayWithInputOffForTwoSeconds) {
    startEating(1);
    Eat_View* v = view();
    driver.tap(centreOf(v->recipeButton()));
    until(now() + 3.05);
    eng::Sprite* board = v->recipeBoard();
    eng::Sprite* close = v->recipeCloseButton();
    eng::Sprite* plate = v->recipeNamePlate();

    // While the card is open the product does not bite and the top bar
    // does not answer.
    driver.tap(world(v->homePoint()));
    EXPECT_EQ(played("eat.mp3"), 0u);
    driver.tap(centreOf(v->levelButton()));
    EXPECT_TRUE(driver.recorder().soundsPlayed("Other button.mp3").size() == 1u);

    const double at = now();
    driver.tap(centreOf(close));
    EXPECT_FALSE(v->recipeOpen());
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(played("Other button.mp3"), 2u);
    const auto exits = [&] { return driver.recorder().soundsPlayed("exit_sfx.mp3"); };
    ASSERT_EQ(exits().size(), 1u);
    EXPECT_NEAR(exits()[0].time, at, kTol);
    until(at + 0.1);
    EXPECT_NEAR(close->getScaleX(), 0.9f, 0.01f);
    until(at + 0.52);
    EXPECT_NEAR(close->getScaleX(), 1.0f, kEps);
    EXPECT_NODE_AT(v->smallCopy(), eng::Vec2(1100, 312));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NODE_AT(v->recipeTool(i), eng::Vec2(225, 1200));
        EXPECT_NODE_AT(v->recipeIngredient(i), eng::Vec2(1000, kIngredients[i - 1].y));
    }
    EXPECT_NODE_AT(board, eng::Vec2(384, 538));  // waits 1 s
    until(at + 0.97);
    EXPECT_GT(v->goodJobBackdrop()->getOpacity(), 0);
    until(at + 1.03);
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 0);  // faded out over 1 s
    ASSERT_EQ(exits().size(), 2u);
    EXPECT_NEAR(exits()[1].time, at + 1.0, kTol);
    until(at + 1.52);
    EXPECT_NODE_AT(board, eng::Vec2(-500, 538));
    EXPECT_NODE_AT(plate, eng::Vec2(-500, 843));
    EXPECT_FALSE(inputOn());
    until(at + 1.97);
    EXPECT_FALSE(inputOn());
    until(at + 2.03);
    EXPECT_TRUE(inputOn());
    // The card's sprites stay off screen until the next opening.
    EXPECT_EQ(board->getParent(), v);

    // Bites again.
    driver.tap(world(v->homePoint()));
    EXPECT_EQ(played("eat.mp3"), 1u);
}

TEST_F(FinalePlayTest, OpeningTheCardAgainReplacesThePreviousCardsSprites) {
    startEating(1);
    Eat_View* v = view();
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        driver.tap(centreOf(v->recipeButton()));
        until(now() + 3.05);
        ASSERT_TRUE(v->recipeOpen());
        EXPECT_EQ(countOf(nodes("com_board.png")), 1u);
        EXPECT_EQ(countOf(nodes("CamClose.png")), 1u);
        EXPECT_EQ(countOf(nodes("com_name.png")), 1u);
        EXPECT_EQ(countOf(nodes("R1_reciepe_tool_3.png")), 1u);
        EXPECT_EQ(countOf(nodes("R1_reciepe_use_6.png")), 1u);
        EXPECT_NODE_AT(v->recipeBoard(), eng::Vec2(384, 538));
        driver.tap(centreOf(v->recipeCloseButton()));
        until(now() + 2.05);
        ASSERT_FALSE(v->recipeOpen());
    }
}

TEST_F(FinalePlayTest, TheCardBlocksTheDragAndTheTouchThatClosesItDoesNothingElse) {
    startServing(2);
    Eat_View* v = view();
    driver.tap(centreOf(v->recipeButton()));
    until(now() + 3.05);
    driver.down(world(v->backPart()->getPosition()));
    driver.up(world(v->backPart()->getPosition()));
    EXPECT_FALSE(v->dragging());
    EXPECT_EQ(played("Tap Button.mp3"), 0u);
    driver.tap(centreOf(v->recipeCloseButton()));
    EXPECT_FALSE(v->dragging());
    until(now() + 2.05);
    driver.down(world(v->backPart()->getPosition()));
    EXPECT_TRUE(v->dragging());
}

// Serving with the card open when the serving finish comes.
class FinaleCardAtFinish : public FinalePlayTest {
protected:
    // Serves in level 2, hands over, and opens the card during the
    // walk-off; returns the hand-over time.
    double openCardThroughTheServingFinish() {
        startServing(2);
        Eat_View* v = view();
        driver.down(world(v->backPart()->getPosition()));
        driver.tick();
        const double handOver = now();
        driver.move(world(Eat_View::kHandOverPoint));
        driver.up(world(Eat_View::kHandOverPoint));
        until(handOver + 1.0);
        driver.tap(centreOf(v->recipeButton()));
        return handOver;
    }
};

TEST_F(FinaleCardAtFinish, ClosingTheCardAfterTheServingFinishFadesTheBackdropOutWhileThePopupStays) {
    const double handOver = openCardThroughTheServingFinish();
    Eat_View* v = view();
    ASSERT_TRUE(v->recipeOpen());
    until(handOver + 5.6);
    ASSERT_TRUE(v->finished());  // the finish came while the card was open
    until(handOver + 6.1);
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 255);
    const double at = now();
    driver.tap(centreOf(v->recipeCloseButton()));
    ASSERT_FALSE(v->recipeOpen());
    until(at + 0.5);
    EXPECT_GT(v->goodJobBackdrop()->getOpacity(), 0);
    EXPECT_LT(v->goodJobBackdrop()->getOpacity(), 255);
    until(at + 1.03);
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 0);  // faded out over 1 s
    until(at + 2.05);
    EXPECT_EQ(v->goodJobBackdrop()->getOpacity(), 0);
    EXPECT_NEAR(v->goodJobPopup()->getScaleX(), 1.0f, kEps);
    EXPECT_TRUE(v->goodJobPopup()->isVisible());
    // And the popup answers as usual.
    driver.tap(centreOf(v->popupLevelButton()));
    EXPECT_EQ(LEVEL_NO, 17);
}

// A board tall and narrow enough that its close button lies on the Good-Job
// popup's Replay button once the serving finish has grown the popup.
class FinaleCloseOverReplay : public FinaleCardAtFinish {
protected:
    void prepareAssets() override {
        std::ofstream table(assets_ / "image-sizes.txt", std::ios::app);
        table << "\ncom_board.png 450 1784\n";
    }
};

TEST_F(FinaleCloseOverReplay, TheTouchThatClosesTheCardAfterTheFinishAlsoReachesThePopup) {
    const double handOver = openCardThroughTheServingFinish();
    Eat_View* v = view();
    ASSERT_TRUE(v->recipeOpen());
    until(handOver + 6.1);
    ASSERT_TRUE(v->finished());
    ASSERT_TRUE(inputOn());
    const eng::Vec2 close = centreOf(v->recipeCloseButton());
    const eng::Vec2 replay = centreOf(v->popupReplayButton());
    ASSERT_NEAR(close.x, replay.x, 5.0f);
    ASSERT_NEAR(close.y, replay.y, 5.0f);
    const double at = now();
    driver.tap(close);
    EXPECT_FALSE(v->recipeOpen());  // the close test acted
    const auto exits = driver.recorder().soundsPlayed("exit_sfx.mp3");
    ASSERT_FALSE(exits.empty());
    EXPECT_NEAR(exits.back().time, at, kTol);
    EXPECT_EQ(LEVEL_NO, 2);  // and then the popup's Replay
    EXPECT_EQ(v->goodJobPopup()->getOpacity(), 254);
    driver.tick();
    const Event* e = driver.recorder().last(EventKind::SceneReplace);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "R1V1");
}

TEST_F(FinalePlayTest, TheRecipeButtonPulsesWithTheRatio) {
    startEating(1);
    Eat_View* v = view();
    const double at = now();
    driver.tap(centreOf(v->recipeButton()));
    until(at + 0.2);
    EXPECT_NEAR(v->recipeButton()->getScaleX(), 1.1f, 0.01f);
    until(at + 0.41);
    EXPECT_NEAR(v->recipeButton()->getScaleX(), 1.0f, kEps);
}

}  // namespace
