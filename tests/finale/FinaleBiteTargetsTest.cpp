// The fifty hidden bite targets of the finale: targets 1 to 30 laid over the
// product's shape (one layout per level, per cone in level 2, per cup in
// level 3), targets 31 to 50 left at the layer origin, and no placement at
// all for a level, cone or cup the layouts do not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "finale/EatViewData.h"
#include "tests/finale/FinaleTestSupport.h"

namespace {

using finaletest::FinaleTest;
using finaletest::kEps;
using finaletest::NodeInfo;

// Targets are numbered from 1, so the loops below run from 1 up to and including this number.
constexpr int kTargets = 50;

// A layout as the finale shows it: where targets 1, 2, 16 and 30 stand
// (design units, ratios 1).
struct LayoutCase {
    const char* name;
    int level, cone, cup;
    eng::Vec2 first, second, sixteenth, last;
};

// Joins the finale fixture with a table row, so each layout runs as a test of its own with its own
// set-up.
class FinaleLayouts : public FinaleTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FinaleLayouts, PlaceTargetsOneToThirtyOnTheProductsShape) {
    const LayoutCase& c = GetParam();
    // The product is chosen through globals. They are set before the route to the finale is
    // walked, so the view finds them in place when it is built.
    LEVEL = c.level;
    R2CONE_NO = c.cone;
    RM_CUP_NO = c.cup;
    routeToFinale();
    Eat_View* v = view();
    // The lines below go through this pointer, so a missing view has to end the test here.
    ASSERT_NE(v, nullptr);
    const std::pair<int, eng::Vec2> expected[] = {{1, c.first}, {2, c.second}, {16, c.sixteenth}, {30, c.last}};
    for (const auto& [number, at] : expected) {
        SCOPED_TRACE(number);
        ASSERT_NE(v->biteTarget(number), nullptr);
        EXPECT_NEAR(v->biteTarget(number)->getPositionX(), at.x, kEps);
        EXPECT_NEAR(v->biteTarget(number)->getPositionY(), at.y, kEps);
    }
    // Exact comparison, unlike the placed targets above: these are not moved from the origin, so
    // there is no rounding to allow for.
    for (int n = 31; n <= kTargets; ++n) EXPECT_EQ(v->biteTarget(n)->getPosition(), eng::Vec2(0, 0)) << n;
}

// Each row picks one level together with the cone or cup that matters there; the other number is
// filler. The generator at the end turns the row's name into part of the test's name, which is why
// the names hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FinaleLayouts,
    ::testing::Values(
        LayoutCase{"Level1", 1, 1, 1, {358, 485}, {334, 480}, {424, 374}, {385, 378}},
        LayoutCase{"Level2Cone1", 2, 1, 1, {418, 754}, {393, 722}, {463, 667}, {428, 573}},
        LayoutCase{"Level2Cone2", 2, 2, 1, {400, 856}, {400, 817}, {467, 748}, {428, 751}},
        LayoutCase{"Level2Cone3", 2, 3, 1, {409, 885}, {398, 839}, {471, 766}, {427, 689}},
        LayoutCase{"Level2Cone4SharesConeOnesLayout", 2, 4, 1, {418, 754}, {393, 722}, {463, 667}, {428, 573}},
        LayoutCase{"Level2Cone5", 2, 5, 1, {404, 875}, {402, 836}, {528, 629}, {450, 681}},
        LayoutCase{"Level2Cone6", 2, 6, 1, {415, 654}, {410, 691}, {402, 575}, {529, 600}},
        LayoutCase{"Level2Cone7", 2, 7, 1, {417, 802}, {401, 765}, {496, 669}, {468, 732}},
        LayoutCase{"Level2Cone8", 2, 8, 1, {412, 862}, {403, 815}, {499, 701}, {422, 660}},
        LayoutCase{"Level3Cup1", 3, 1, 1, {370, 503}, {332, 474}, {334, 381}, {312, 460}},
        LayoutCase{"Level3Cup2", 3, 1, 2, {482, 595}, {452, 569}, {471, 450}, {410, 486}},
        LayoutCase{"Level3Cup3", 3, 1, 3, {190, 392}, {239, 410}, {344, 225}, {355, 315}},
        LayoutCase{"Level3Cup4", 3, 1, 4, {295, 450}, {274, 421}, {383, 428}, {457, 449}},
        LayoutCase{"Level3Cup5", 3, 1, 5, {464, 579}, {436, 554}, {469, 537}, {481, 485}},
        LayoutCase{"Level3Cup6", 3, 1, 6, {430, 598}, {393, 568}, {435, 469}, {328, 453}},
        LayoutCase{"Level3Cup7", 3, 1, 7, {175, 326}, {209, 361}, {378, 222}, {384, 300}},
        LayoutCase{"Level3Cup8", 3, 1, 8, {321, 397}, {217, 443}, {388, 292}, {348, 384}},
        LayoutCase{"Level4", 4, 1, 1, {391, 440}, {358, 415}, {423, 434}, {453, 313}},
        LayoutCase{"Level5", 5, 1, 1, {415, 545}, {379, 518}, {413, 500}, {328, 433}},
        // The cone and cup of other levels do not matter.
        LayoutCase{"Level1IgnoresConeAndCup", 1, 9, 0, {358, 485}, {334, 480}, {424, 374}, {385, 378}},
        LayoutCase{"Level5IgnoresConeAndCup", 5, -1, 42, {415, 545}, {379, 518}, {413, 500}, {328, 433}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinaleTest, EveryTargetIsAHiddenBrushBehindTheBackdrop) {
    // A ratio other than 1, so that a brush left at its natural size would fail the scale checks.
    SCALE_RATIO = 1.25f;
    LEVEL = 1;
    routeToFinale();
    for (int n = 1; n <= kTargets; ++n) {
        SCOPED_TRACE(n);
        eng::Sprite* t = view()->biteTarget(n);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getParent(), view());
        EXPECT_EQ(t->getImageFile(), "Main_Brush_1.png");
        // A negative order draws the targets before the view's children of order 0 and above.
        EXPECT_EQ(t->getLocalZOrder(), -100);
        EXPECT_NEAR(t->getScaleX(), 1.25f, kEps);
        EXPECT_NEAR(t->getScaleY(), 1.25f, kEps);
        EXPECT_TRUE(t->isVisible());  // hidden by the backdrop, visible to the bite walk
    }
    // The valid numbers are 1 to 50. Asking just outside either end gives null instead of a
    // neighbouring target.
    EXPECT_EQ(view()->biteTarget(0), nullptr);
    EXPECT_EQ(view()->biteTarget(51), nullptr);
}

TEST_F(FinaleTest, TargetsStandOnTheScaledLayoutPoints) {
    // The three ratios differ, so using one in place of another would show. Targets 4 and 5 belong
    // at (353 * 2, 748 * 0.5) = (706, 374), and SCALE_RATIO must play no part in positions.
    SCALE_RATIO_X = 2.0f;
    SCALE_RATIO_Y = 0.5f;
    SCALE_RATIO = 1.25f;
    LEVEL = 2;
    R2CONE_NO = 8;
    routeToFinale();
    // Cone 8 places targets 4 and 5 on the same point.
    for (int n : {4, 5}) {
        EXPECT_NEAR(view()->biteTarget(n)->getPositionX(), 353 * 2.0f, kEps);
        EXPECT_NEAR(view()->biteTarget(n)->getPositionY(), 748 * 0.5f, kEps);
    }
    EXPECT_NEAR(view()->biteTarget(30)->getPositionX(), 422 * 2.0f, kEps);
    EXPECT_NEAR(view()->biteTarget(30)->getPositionY(), 660 * 0.5f, kEps);
    // The origin stays the origin under any ratio, so an unplaced target is still compared
    // exactly.
    EXPECT_EQ(view()->biteTarget(31)->getPosition(), eng::Vec2(0, 0));
}

// A choice for which no layout exists. Level, cone and cup mean the same as in LayoutCase, but
// there are no points to expect.
struct NoLayoutCase {
    const char* name;
    int level, cone, cup;
};

class FinaleNoLayout : public FinaleTest, public ::testing::WithParamInterface<NoLayoutCase> {};

TEST_P(FinaleNoLayout, LeavesAllFiftyTargetsAtTheOrigin) {
    LEVEL = GetParam().level;
    R2CONE_NO = GetParam().cone;
    RM_CUP_NO = GetParam().cup;
    routeToFinale();
    ASSERT_NE(view(), nullptr);
    // Includes targets 1 to 30, which a known layout would have moved: an unknown choice must
    // neither fall back to another layout nor leave a half-placed set.
    for (int n = 1; n <= kTargets; ++n) EXPECT_EQ(view()->biteTarget(n)->getPosition(), eng::Vec2(0, 0)) << n;
    advanceTo(1.6);  // the scene runs on regardless
    EXPECT_EQ(driver.sceneName(), "Eat_View");
}

// The rows take the values next to each valid range, 0 and 6 for levels and 0 and 9 for cones and
// cups, and then ones far outside. Level -3, cone -1 and cup -8 would be valid without their sign,
// so a lost sign would show. A bad cone is paired with level 2 and a bad cup with level 3, where
// that number is used.
INSTANTIATE_TEST_SUITE_P(OutOfRange, FinaleNoLayout,
                         ::testing::Values(NoLayoutCase{"LevelZero", 0, 1, 1}, NoLayoutCase{"LevelSix", 6, 1, 1},
                                           NoLayoutCase{"LevelNegative", -3, 1, 1},
                                           NoLayoutCase{"LevelHuge", 1000000, 1, 1},
                                           NoLayoutCase{"ConeZero", 2, 0, 1}, NoLayoutCase{"ConeNine", 2, 9, 1},
                                           NoLayoutCase{"ConeNegative", 2, -1, 1},
                                           NoLayoutCase{"ConeHuge", 2, 123456, 1}, NoLayoutCase{"CupZero", 3, 1, 0},
                                           NoLayoutCase{"CupNine", 3, 1, 9}, NoLayoutCase{"CupNegative", 3, 1, -8}),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout lookup on its own, for every value a step scene can write and
// beyond: exactly the 19 cases name a layout, over 18 distinct layouts.
TEST(FinaleLayoutTable, NamesALayoutOnlyForTheNineteenCases) {
    // Holds the address of each layout found. Two cases share a layout when their addresses are
    // equal, so the points themselves are not compared.
    std::vector<const eatview::BiteLayout*> found;
    for (int level = -1; level <= 7; ++level)
        for (int number = -1; number <= 10; ++number) {
            const eatview::BiteLayout* layout =
                eatview::biteLayout(level, number, number);  // cone and cup alike
            // Levels 2 and 3 choose by vessel number; for levels 1, 4 and 5 the number must make
            // no difference, even when it is out of range.
            const bool perVessel = level == 2 || level == 3;
            const bool known = (level >= 1 && level <= 5) && (!perVessel || (number >= 1 && number <= 8));
            EXPECT_EQ(layout != nullptr, known) << "level " << level << " number " << number;
            // A level without vessels returns its layout for each number tried, so it is counted
            // once, at number 1. That gives 3 for levels 1, 4 and 5, plus 8 cones and 8 cups, 19
            // in all.
            if (layout && (perVessel || number == 1)) found.push_back(layout);
        }
    ASSERT_EQ(found.size(), 19u);
    std::vector<const eatview::BiteLayout*> distinct;
    for (const auto* l : found)
        if (std::find(distinct.begin(), distinct.end(), l) == distinct.end()) distinct.push_back(l);
    // One fewer than the cases, because cones 1 and 4 of level 2 share a layout.
    EXPECT_EQ(distinct.size(), 18u);
    // The same address, not merely equal points. The cup is 0, which is no valid cup, and level 2
    // must not care.
    EXPECT_EQ(eatview::biteLayout(2, 1, 0), eatview::biteLayout(2, 4, 0));
}

}  // namespace
