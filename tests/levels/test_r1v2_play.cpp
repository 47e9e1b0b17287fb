// R1V2 played end to end through the driver.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/levels/test_r1v2_support.h"

namespace {

using steptest::R1V2Test;
using steptest::NodeInfo;

TEST_F(R1V2Test, PlaysThroughToTheDecorationStep) {
    enter();
    ASSERT_NE(step(), nullptr);
    reachStage(R1V2::kStageCount);
    driver.advance(4.1);
    EXPECT_EQ(LEVEL_NO, 11);
    driver.advance(2.1);
    EXPECT_EQ(driver.sceneName(), "R1V3");
}

// Stages run in strict order: a tap or drag meant for a later stage does
// nothing while an earlier one is current.
struct OutOfTurnCase {
    int current;
    int attempted;
};
class R1V2OutOfTurn : public R1V2Test, public ::testing::WithParamInterface<OutOfTurnCase> {};

TEST_P(R1V2OutOfTurn, OnlyTheCurrentStageReacts) {
    enter();
    reachStage(GetParam().current);
    R1V2* s = step();
    const std::size_t from = mark();
    const eng::Vec2 trayAt = s->tray()->getPosition();
    playStage(GetParam().attempted);
    driver.advance(0.2);
    EXPECT_FALSE(s->stages().done(GetParam().attempted));
    EXPECT_FALSE(s->stages().done(GetParam().current));
    EXPECT_EQ(s->stages().current(), GetParam().current);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_TRUE(plays("fridgeclose.mp3", from).empty());
    EXPECT_TRUE(near(s->tray()->getPosition(), trayAt));
    EXPECT_TRUE(hintShown());
}

INSTANTIATE_TEST_SUITE_P(Stages, R1V2OutOfTurn,
                         ::testing::Values(OutOfTurnCase{R1V2::kBowlStage, R1V2::kMachineOnStage},
                                           OutOfTurnCase{R1V2::kFridgeOpenStage, R1V2::kTrayInStage},
                                           OutOfTurnCase{R1V2::kTrayInStage, R1V2::kFridgeCloseStage}));

// A tool released off its target slides back in 0.5 s and its stage takes a
// pick again 0.5 s after the release, the hint hand 0.1 s after that; until
// then a touch on the tool does nothing. One case per slide-back row.
struct SlideBackCase {
    const char* what;
    int stage;
    // The node the finger picks, and where it lets go (design units).
    std::function<eng::Node*(R1V2*)> picked;
    eng::Vec2 away;
    // The node that follows the finger, and where it lies once it has slid
    // back (layer space).
    std::function<eng::Node*(R1V2*)> dragged;
    std::function<eng::Vec2(R1V2*)> home;
};
void PrintTo(const SlideBackCase& c, std::ostream* os) { *os << c.what; }
class R1V2SlideBack : public R1V2Test, public ::testing::WithParamInterface<SlideBackCase> {};

TEST_P(R1V2SlideBack, ReArmsHalfASecondAfterTheRelease) {
    const SlideBackCase& c = GetParam();
    enter();
    reachStage(c.stage);
    R1V2* s = step();
    ASSERT_EQ(s->stages().current(), c.stage);
    const eng::Vec2 pick = centre(c.picked(s));
    driver.down(pick);
    ASSERT_TRUE(s->stages().picked(c.stage));
    const eng::Node* dragged = c.dragged(s);
    ASSERT_NE(dragged, nullptr);
    const eng::Vec2 away = world(design(c.away.x, c.away.y));
    driver.move(away);
    ASSERT_FALSE(s->stages().done(c.stage));
    const double t0 = driver.time();
    driver.up(away);

    // Busy while it slides: a touch on where it was picked is ignored.
    until(t0, 0.5 - kSlack);
    EXPECT_TRUE(s->stages().busy());
    std::size_t from = mark();
    driver.tap(pick);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_FALSE(s->stages().picked(c.stage));

    // Back home at 0.5 s, and the stage re-armed with it.
    until(t0, 0.5 + kSlack);
    EXPECT_TRUE(near(dragged->getPosition(), c.home(s))) << dragged->getPosition().x << "," << dragged->getPosition().y;
    EXPECT_FALSE(s->stages().busy());
    EXPECT_FALSE(s->stages().slideBackPending());
    EXPECT_FALSE(hintShown());
    until(t0, 0.6 + kSlack);
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(s->stages().current(), c.stage);

    // It is picked again from there.
    from = mark();
    driver.down(centre(c.picked(s)));
    EXPECT_EQ(plays("Tap Button.mp3", from).size(), 1u);
    EXPECT_TRUE(s->stages().picked(c.stage));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, R1V2SlideBack,
    ::testing::Values(
        SlideBackCase{"bowl", R1V2::kBowlStage, [](R1V2* s) -> eng::Node* { return s->bowlBack(); }, {380, 150},
                      [](R1V2* s) -> eng::Node* { return s->bowlBack(); }, [](R1V2*) { return step::scaled(200, 289); }},
        SlideBackCase{"spoon", R1V2::kSpoonStage, [](R1V2* s) -> eng::Node* { return s->spoon(); }, {600, 150},
                      [](R1V2* s) -> eng::Node* { return s->spoon(); }, [](R1V2*) { return step::scaled(685, 580); }},
        SlideBackCase{"tray in", R1V2::kTrayInStage, [](R1V2* s) -> eng::Node* { return s->tray(); }, {300, 120},
                      [](R1V2* s) -> eng::Node* { return s->tray(); }, [](R1V2*) { return step::scaled(127, 237); }},
        SlideBackCase{"frozen tray", R1V2::kTrayOutStage, [](R1V2* s) -> eng::Node* { return s->trayInFridge(); }, {600, 150},
                      [](R1V2* s) -> eng::Node* { return s->tray(); },
                      [](R1V2* s) {
                          return s->fridge()->convertToWorldSpace(s->trayInFridge()->getPosition());
                      }},
        SlideBackCase{"scrape", R1V2::kScrape1Stage, [](R1V2* s) -> eng::Node* { return s->scoopPanel(); }, {600, 600},
                      [](R1V2* s) -> eng::Node* { return s->scoop(); }, [](R1V2* s) { return s->scoopPanel()->getPosition(); }},
        SlideBackCase{"ball", R1V2::kBall1Stage, [](R1V2* s) -> eng::Node* { return s->scoop(); }, {700, 150},
                      [](R1V2* s) -> eng::Node* { return s->scoop(); }, [](R1V2*) { return step::scaled(302, 206); }}),
    [](const ::testing::TestParamInfo<SlideBackCase>& info) { return "Stage" + std::to_string(info.param.stage); });

}  // namespace
