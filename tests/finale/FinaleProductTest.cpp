// The product the finale rebuilds from the shared game state: back, middle
// (ice cream and decorations), front (with the fourth part) and the small
// copy for the recipe card, with the file names the levels' patterns give
// for the flavour, cup or cone and decorations chosen; categories never
// chosen add nothing. It waits off screen to the right at the height of its
// home point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "finale/EatViewData.h"
#include "tests/finale/FinaleTestSupport.h"
#include "toolkit/NameFormat.h"

namespace {

using finaletest::FinaleTest;
using finaletest::kEps;
using finaletest::NodeInfo;

// Tables of choices are written into the game's global state, the finale is routed to, and the
// nodes it built are compared with the expected image names, child lists, places and draw orders.
// The globals have to be set before routeToFinale(), since the product is put together from them
// while the scene is built; view() then gives the layer to inspect. Separate tables cover the home
// points by cone or cup number, levels without a product, and choices kept over two runs. The last
// suite needs no scene and feeds patterns straight to the name formatter.
constexpr float kRx = 2.0f, kRy = 0.5f, kSr = 1.25f;
constexpr eng::Vec2 kCentre{50, 50};  // of a placeholder image (100 x 100)

// One child as a test expects or finds it. Its place is in the parent's own space, so no ratio is
// applied to it even when the parent is scaled.
struct Child {
    std::string image;  // "" for an empty sprite
    eng::Vec2 at;
    int z = 0;
    // Lets EXPECT_EQ compare whole lists: vectors are equal only with the same length and order,
    // so a missing, extra or swapped child fails. Places may differ by less than kEps, image and z
    // may not.
    bool operator==(const Child& o) const {
        return image == o.image && std::abs(at.x - o.at.x) < kEps && std::abs(at.y - o.at.y) < kEps && z == o.z;
    }
};

// Used by the test framework to print the lists when they differ; without it a failure would show
// only raw bytes.
std::ostream& operator<<(std::ostream& os, const Child& c) {
    return os << "{\"" << c.image << "\" (" << c.at.x << ", " << c.at.y << ") z " << c.z << "}";
}

// A node's children in draw order.
std::vector<Child> childrenOf(const eng::Node* n) {
    std::vector<Child> out;
    // A null node counts as one without children, so tests that must tell the two apart check the
    // pointer first.
    if (!n) return out;
    for (eng::Node* c : n->getChildren()) {
        auto* s = dynamic_cast<eng::Sprite*>(c);
        // A child of another kind is kept under a marker name, so that it shows up as a difference
        // instead of being passed over.
        out.push_back({s ? s->getImageFile() : std::string("<not a sprite>"), c->getPosition(), c->getLocalZOrder()});
    }
    return out;
}

// One set of choices and the product it must lead to. The cases below fill it by position, so a
// new field belongs at the end or every case has to be changed with it.
struct ProductCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Called inside the test body, not when the table is built, so a case's globals are written
    // only in its own test. A function is used because each level reads different globals.
    std::function<void()> state;  // sets LEVEL and the choices
    std::string back;
    std::string middle;
    std::vector<Child> middleChildren;
    std::string front;
    std::vector<Child> frontChildren;
    std::string smallBase;
    std::vector<Child> smallChildren;  // in draw order
    eng::Vec2 home;                    // design units
    // Kept apart from home because the two heights are not the same on every level: level 4 waits
    // at 336 but has its home at 387.
    float parkedY;                     // design units
};

class FinaleProducts : public FinaleTest, public ::testing::WithParamInterface<ProductCase> {};

TEST_P(FinaleProducts, AreRebuiltFromTheSharedState) {
    const ProductCase& c = GetParam();
    SCALE_RATIO_X = kRx;
    SCALE_RATIO_Y = kRy;
    SCALE_RATIO = kSr;
    // Has to run before routeToFinale(); a choice written later would not be in the parts already
    // built.
    c.state();
    routeToFinale();
    Eat_View* v = view();
    ASSERT_NE(v, nullptr);
    // These stop the test on a null part, as the checks below dereference all four.
    ASSERT_NE(v->backPart(), nullptr);
    ASSERT_NE(v->middlePart(), nullptr);
    ASSERT_NE(v->frontPart(), nullptr);
    ASSERT_NE(v->smallCopy(), nullptr);

    EXPECT_EQ(imageOf(v->backPart()), c.back);
    EXPECT_EQ(imageOf(v->middlePart()), c.middle);
    // The list holds only what hangs on the middle part. The flavour is the part's own image and
    // so is not among the children.
    EXPECT_EQ(childrenOf(v->middlePart()), c.middleChildren);
    EXPECT_EQ(imageOf(v->frontPart()), c.front);
    EXPECT_EQ(childrenOf(v->frontPart()), c.frontChildren);
    EXPECT_EQ(imageOf(v->smallCopy()), c.smallBase);
    EXPECT_EQ(childrenOf(v->smallCopy()), c.smallChildren);
    EXPECT_TRUE(childrenOf(v->backPart()).empty());

    // The three parts wait off screen to the right, scale SR; the back and
    // middle at z 0, the front at z 4.
    const eng::Vec2 parked(1300 * kRx, c.parkedY * kRy);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) {
        SCOPED_TRACE(imageOf(part));
        EXPECT_EQ(part->getParent(), v);
        EXPECT_NEAR(part->getPositionX(), parked.x, kEps);
        EXPECT_NEAR(part->getPositionY(), parked.y, kEps);
        EXPECT_NEAR(part->getScaleX(), kSr, kEps);
        EXPECT_NEAR(part->getScaleY(), kSr, kEps);
    }
    // The back and middle share z 0, so z alone does not set their order; the front at 4 is drawn
    // over both, which puts the ice cream inside the cup.
    EXPECT_EQ(v->backPart()->getLocalZOrder(), 0);
    EXPECT_EQ(v->middlePart()->getLocalZOrder(), 0);
    EXPECT_EQ(v->frontPart()->getLocalZOrder(), 4);
    // The fourth part is the front part's last-added child at its centre.
    ASSERT_NE(v->fourthPart(), nullptr);
    EXPECT_EQ(v->fourthPart()->getParent(), v->frontPart());
    EXPECT_EQ(v->fourthPart()->getPosition(), kCentre);

    // The small copy, off screen until the recipe card brings it in.
    EXPECT_EQ(v->smallCopy()->getLocalZOrder(), 12);
    EXPECT_NEAR(v->smallCopy()->getPositionX(), 1100 * kRx, kEps);
    EXPECT_NEAR(v->smallCopy()->getPositionY(), 312 * kRy, kEps);
    // The small copy's own 0.7 is multiplied by the uniform ratio: 0.7 * 1.25 = 0.875.
    EXPECT_NEAR(v->smallCopy()->getScaleX(), 0.7f * kSr, kEps);
    EXPECT_NEAR(v->smallCopy()->getScaleY(), 0.7f * kSr, kEps);

    // Compared apart from the waiting place: on level 4 the home height is 387 * 0.5 = 193.5 while
    // the parts wait at 168.
    EXPECT_NEAR(v->homePoint().x, c.home.x * kRx, kEps);
    EXPECT_NEAR(v->homePoint().y, c.home.y * kRy, kEps);
}

// Level 1 hangs its decorations at this fixed point of the parent, where the other levels use the
// centre of the parent's image.
const eng::Vec2 kR1Deco{151, 200};
// Where level 1's small copy puts the flavour, cup front and cup top. On the full-size front part
// the cup top sits at the image's centre instead.
const eng::Vec2 kR1Cup{151, 173};

// Each case picks different numbers for flavour, cup and decorations where it can, so that a
// number landing in the wrong place of a file name shows.
INSTANTIATE_TEST_SUITE_P(
    Levels, FinaleProducts,
    ::testing::Values(
        ProductCase{"Level1EveryCategory",
                    [] {
                        LEVEL = 1;
                        flavor_no = 4;
                        R1CUP_NO = 7;
                        // The index is the category and the value the item, so items[1] = 3 must
                        // give R1D_Use1_3.png. Category 0 goes to the front part, categories 1 to
                        // 5 to the middle.
                        const int items[6] = {2, 3, 4, 5, 1, 2};
                        for (int k = 0; k < 6; ++k) R1DECO_NO[k] = items[k];
                        R1DECO_NO[6] = 5;  // never drawn
                    },
                    "R1UseCupB.png",
                    "R1V2_F4inC_3.png",
                    {{"R1D_Use1_3.png", kR1Deco},
                     {"R1D_Use2_4.png", kR1Deco},
                     {"R1D_Use3_5.png", kR1Deco},
                     {"R1D_Use4_1.png", kR1Deco},
                     {"R1D_Use5_2.png", kR1Deco}},
                    "R1UseCup_7.png",
                    {{"R1D_Use0_2.png", kR1Deco}, {"R1UseCupT.png", kCentre}},
                    "R1UseCupB.png",
                    {{"R1V2_F4inC_3.png", kR1Cup},
                     {"R1D_Use1_3.png", kR1Deco},
                     {"R1D_Use2_4.png", kR1Deco},
                     {"R1D_Use3_5.png", kR1Deco},
                     {"R1D_Use4_1.png", kR1Deco},
                     {"R1D_Use5_2.png", kR1Deco},
                     {"R1UseCup_7.png", kR1Cup},
                     {"R1UseCupT.png", kR1Cup},
                     {"R1D_Use0_2.png", kR1Deco, 1}},
                    {420, 336},
                    336},
        // Nothing chosen: cup back, flavour, cup front and cup top only.
        ProductCase{"Level1NoDecoration",
                    [] { LEVEL = 1; },
                    "R1UseCupB.png",
                    "R1V2_F3inC_3.png",
                    {},
                    "R1UseCup_1.png",
                    {{"R1UseCupT.png", kCentre}},
                    "R1UseCupB.png",
                    {{"R1V2_F3inC_3.png", kR1Cup}, {"R1UseCup_1.png", kR1Cup}, {"R1UseCupT.png", kR1Cup}},
                    {420, 336},
                    336},
        // Category 0 alone hangs on the front part, under the cup top; in the
        // small copy it is drawn over both.
        ProductCase{"Level1OnlyCategoryZero",
                    [] {
                        // Flavour and cup are left alone, so the names carry the values they start
                        // with, 3 and 1.
                        LEVEL = 1;
                        R1DECO_NO[0] = 3;
                    },
                    "R1UseCupB.png",
                    "R1V2_F3inC_3.png",
                    {},
                    "R1UseCup_1.png",
                    {{"R1D_Use0_3.png", kR1Deco}, {"R1UseCupT.png", kCentre}},
                    "R1UseCupB.png",
                    {{"R1V2_F3inC_3.png", kR1Cup},
                     {"R1UseCup_1.png", kR1Cup},
                     {"R1UseCupT.png", kR1Cup},
                     {"R1D_Use0_3.png", kR1Deco, 1}},
                    {420, 336},
                    336},
        ProductCase{"Level2Cone4",
                    [] {
                        LEVEL = 2;
                        // The cone number is in the name of every image here, decorations
                        // included, and also picks the home point (384, 485).
                        R2CONE_NO = 4;
                        // The flavour uses the decorations' pattern with category 0, which gives
                        // R2UC4_Use0_6.png.
                        flavor_no = 6;
                        // Set to show that it is ignored, like index 5 below: neither adds a
                        // child. Category 2 stays unset and leaves a gap between 1 and 3.
                        R2DECO_NO[0] = 2;  // categories 1..4 only
                        R2DECO_NO[1] = 1;
                        R2DECO_NO[3] = 3;
                        R2DECO_NO[4] = 5;
                        R2DECO_NO[5] = 4;
                    },
                    "R2UC4B.png",
                    "R2UC4_Use0_6.png",
                    {{"R2UC4_Use1_1.png", kCentre}, {"R2UC4_Use3_3.png", kCentre}, {"R2UC4_Use4_5.png", kCentre}},
                    "R2UC4F.png",
                    {{"", kCentre, -1}},
                    "R2UC4B.png",
                    {{"R2UC4_Use0_6.png", kCentre},
                     {"R2UC4_Use1_1.png", kCentre},
                     {"R2UC4_Use3_3.png", kCentre},
                     {"R2UC4_Use4_5.png", kCentre},
                     {"R2UC4F.png", kCentre}},
                    {384, 485},
                    485},
        // Flavours 2, 5 and 7 picked in that order, cup 6.
        ProductCase{"Level3Cup6",
                    [] {
                        LEVEL = 3;
                        RM_CUP_NO = 6;
                        // The slots count from 1 and the slot is the position in the name. The
                        // first flavour becomes the middle part itself, the second and third its
                        // first children, ahead of the decorations.
                        SELECTED_FLAVOUR[1] = 2;
                        SELECTED_FLAVOUR[2] = 5;
                        SELECTED_FLAVOUR[3] = 7;
                        // Category 2, item 1 on cup 6 gives v3_dec_cup6_item2_1.png. The shadow is
                        // at z 3 on the front part but at -1 in the small copy, where it must lie
                        // under everything.
                        R3DECO_NO[2] = 1;
                        R3DECO_NO[5] = 4;
                    },
                    "v3_use_cup_6.png",
                    "v3_use_cream6_pos1_2.png",
                    {{"v3_use_cream6_pos2_5.png", kCentre},
                     {"v3_use_cream6_pos3_7.png", kCentre},
                     {"v3_dec_cup6_item2_1.png", kCentre},
                     {"v3_dec_cup6_item5_4.png", kCentre}},
                    "v3_use_cup_6_front.png",
                    {{"v3_use_cup_6_shadow.png", kCentre, 3}},
                    "v3_use_cup_6.png",
                    {{"v3_use_cup_6_shadow.png", kCentre, -1},
                     {"v3_use_cream6_pos1_2.png", kCentre},
                     {"v3_use_cream6_pos2_5.png", kCentre},
                     {"v3_use_cream6_pos3_7.png", kCentre},
                     {"v3_dec_cup6_item2_1.png", kCentre},
                     {"v3_dec_cup6_item5_4.png", kCentre},
                     {"v3_use_cup_6_front.png", kCentre}},
                    {384, 433},
                    433},
        // Level 4 waits lower (336) than its home point (387).
        ProductCase{"Level4",
                    [] {
                        LEVEL = 4;
                        flavor_no = 2;
                        // Category 5 is drawn on this level, unlike on level 2.
                        R4DECO_NO[5] = 3;
                    },
                    "v4_cone.png",
                    "v4_dec_scoop2_3.png",
                    {{"v4_dec_item5_3.png", kCentre}},
                    "v4_cone_front.png",
                    {{"v4_cone_shadow.png", kCentre, -1}},
                    "v4_cone.png",
                    {{"v4_cone_shadow.png", kCentre, -1},
                     {"v4_dec_scoop2_3.png", kCentre},
                     {"v4_dec_item5_3.png", kCentre},
                     {"v4_cone_front.png", kCentre}},
                    {384, 387},
                    336},
        ProductCase{"Level5",
                    [] {
                        LEVEL = 5;
                        // The cup number goes into the back and front images, while the shadow
                        // R5UCupS.png is the same for every cup.
                        R5CUP_NO = 3;
                        flavor_no = 8;
                        R5DECO_NO[1] = 2;
                        R5DECO_NO[5] = 5;
                    },
                    "R5UCupB_3.png",
                    "R5V2_F8inC_3.png",
                    {{"R5D_Use1_2.png", kCentre}, {"R5D_Use5_5.png", kCentre}},
                    "R5UCupF_3.png",
                    {{"R5UCupS.png", kCentre, -1}},
                    "R5UCupB_3.png",
                    {{"R5UCupS.png", kCentre, -1},
                     {"R5V2_F8inC_3.png", kCentre},
                     {"R5D_Use1_2.png", kCentre},
                     {"R5D_Use5_5.png", kCentre},
                     {"R5UCupF_3.png", kCentre}},
                    {420, 435},
                    435}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels 2 and 3 take their home point from the cone or cup.
struct HomeCase {
    int level;
    // The cone on level 2, the cup on level 3.
    int number;
    eng::Vec2 home;
};

class FinaleHomePoints : public FinaleTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(FinaleHomePoints, FollowTheConeOrCup) {
    LEVEL = GetParam().level;
    // Both globals get the number, so a case need not say which of them its level reads.
    R2CONE_NO = RM_CUP_NO = GetParam().number;
    routeToFinale();
    // The index is the chosen number unchanged, even when it is outside the table, as with -4 or
    // 99999; only the point falls back to (0, 0).
    EXPECT_EQ(view()->homeIndex(), GetParam().number);
    EXPECT_EQ(view()->homePoint(), GetParam().home);
    // No ratios are set in this test, so the waiting place comes out in plain design units.
    EXPECT_NEAR(view()->backPart()->getPositionY(), GetParam().home.y, kEps);
    EXPECT_NEAR(view()->backPart()->getPositionX(), 1300, kEps);
}

// All eight cones and all eight cups, then numbers below and above the range. Those must not read
// beyond the table's ends.
INSTANTIATE_TEST_SUITE_P(
    Vessels, FinaleHomePoints,
    ::testing::Values(HomeCase{2, 1, {384, 490}}, HomeCase{2, 2, {384, 525}}, HomeCase{2, 3, {384, 540}},
                      HomeCase{2, 4, {384, 485}}, HomeCase{2, 5, {384, 535}}, HomeCase{2, 6, {384, 520}},
                      HomeCase{2, 7, {384, 505}}, HomeCase{2, 8, {384, 530}}, HomeCase{3, 1, {384, 404}},
                      HomeCase{3, 2, {384, 414}}, HomeCase{3, 3, {384, 344}}, HomeCase{3, 4, {384, 382}},
                      HomeCase{3, 5, {384, 427}}, HomeCase{3, 6, {384, 433}}, HomeCase{3, 7, {384, 303}},
                      HomeCase{3, 8, {384, 362}},
                      // Outside the cones and cups: no home point (the table's unfilled (0, 0)).
                      HomeCase{2, 0, {0, 0}}, HomeCase{2, 9, {0, 0}}, HomeCase{2, -4, {0, 0}},
                      HomeCase{3, 10, {0, 0}}, HomeCase{3, 99999, {0, 0}}),
    [](const auto& info) {
        // Test names may not hold a minus sign, so {2, -4} becomes Level2Minus4.
        const int n = info.param.number;
        return "Level" + std::to_string(info.param.level) + (n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n));
    });

TEST_F(FinaleTest, AConeOutsideTheListStillBuildsItsNamesWithoutAHome) {
    LEVEL = 2;
    // The number is put into the names without a range check, giving R2UC12B.png, while the home
    // lookup does check it. The parts then wait at height 0.
    R2CONE_NO = 12;
    routeToFinale();
    EXPECT_EQ(imageOf(view()->backPart()), "R2UC12B.png");
    EXPECT_EQ(imageOf(view()->frontPart()), "R2UC12F.png");
    EXPECT_EQ(view()->homePoint(), eng::Vec2(0, 0));
    EXPECT_NEAR(view()->frontPart()->getPositionY(), 0, kEps);
}

struct NoProductCase {
    const char* name;
    int level;
};

class FinaleNoProduct : public FinaleTest, public ::testing::WithParamInterface<NoProductCase> {};

// With no product every part must be null, so code that handles the parts has to allow for that on
// such levels.
TEST_P(FinaleNoProduct, ForALevelOutsideOneToFiveBuildsNothingButRuns) {
    LEVEL = GetParam().level;
    routeToFinale();
    Eat_View* v = view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->backPart(), nullptr);
    EXPECT_EQ(v->middlePart(), nullptr);
    EXPECT_EQ(v->frontPart(), nullptr);
    EXPECT_EQ(v->fourthPart(), nullptr);
    EXPECT_EQ(v->smallCopy(), nullptr);
    EXPECT_EQ(v->homePoint(), eng::Vec2(0, 0));
    // The frame of the scene is all there.
    for (const char* image : {"UI_Level.png", "UI_Recipe.png", "com_table_bg.png", "GoodJobPop.png"})
        EXPECT_TRUE(has(image)) << image;
    // By this time the eat button must have reached full size, which shows that the scene's
    // opening runs on without a product.
    advanceTo(1.6);
    EXPECT_NEAR(v->eatButton()->getScaleX(), 1.0f, kEps);
}

// The nearest levels on either side of 1 to 5, and a negative one.
INSTANTIATE_TEST_SUITE_P(Levels, FinaleNoProduct,
                         ::testing::Values(NoProductCase{"Zero", 0}, NoProductCase{"Six", 6},
                                           NoProductCase{"Negative", -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A later run of a level keeps the items of categories left untouched.
TEST_F(FinaleTest, EarlierChoicesShowInCategoriesLeftUntouched) {
    // The first run chooses in categories 1 and 3, the second only in 2, and all three must show.
    // Entering the finale therefore must not clear the choices.
    LEVEL = 1;
    R1DECO_NO[1] = 4;
    R1DECO_NO[3] = 2;
    routeToFinale();
    R1DECO_NO[2] = 5;  // the second run chose only in category 2
    routeToFinale();
    // view() is asked again after the second routing, because the layer of the first run is not
    // the one to look at.
    ASSERT_NE(view()->decoration(1), nullptr);
    EXPECT_EQ(imageOf(view()->decoration(1)), "R1D_Use1_4.png");
    EXPECT_EQ(imageOf(view()->decoration(2)), "R1D_Use2_5.png");
    EXPECT_EQ(imageOf(view()->decoration(3)), "R1D_Use3_2.png");
    // Never chosen in either run, so there is no sprite at all rather than an empty one.
    EXPECT_EQ(view()->decoration(4), nullptr);
    EXPECT_EQ(view()->decoration(0), nullptr);
}

// ---- file-name patterns on their own (the game's one name formatter) ------------------------

struct FormatCase {
    const char* pattern;
    std::vector<int> numbers;
    const char* expected;
};

// Needs no fixture of the finale, as the formatter works on its arguments alone.
class FinaleNames : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FinaleNames, ExpandPrintfStylePatternsWithoutFixedBuffers) {
    const FormatCase& c = GetParam();
    std::string got;
    // The formatter is given a braced list, whose length is fixed in the source, so each count is
    // written out. The last branch reads three numbers; a case with more would have the rest
    // dropped here, before the formatter saw them.
    switch (c.numbers.size()) {
        case 0: got = name_format::format(c.pattern, {}); break;
        case 1: got = name_format::format(c.pattern, {c.numbers[0]}); break;
        case 2: got = name_format::format(c.pattern, {c.numbers[0], c.numbers[1]}); break;
        default: got = name_format::format(c.pattern, {c.numbers[0], c.numbers[1], c.numbers[2]}); break;
    }
    EXPECT_EQ(got, c.expected);
}

// A missing number leaves its place empty, spare numbers are ignored, a doubled percent sign gives
// one, and an unknown conversion or a lone percent sign at the end is copied as it stands. The
// smallest int is written as a subtraction because 2147483648 does not fit an int. Tests are named
// by index, so inserting a case renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FinaleNames,
    ::testing::Values(FormatCase{"R1UseCupB.png", {}, "R1UseCupB.png"},
                      FormatCase{"R1V2_F%iinC_3.png", {4}, "R1V2_F4inC_3.png"},
                      FormatCase{"v3_use_cream%d_pos%d_%d.png", {6, 1, 2}, "v3_use_cream6_pos1_2.png"},
                      FormatCase{"R2UC%i_Use%i_%i.png", {12, 3, -7}, "R2UC12_Use3_-7.png"},
                      FormatCase{"v%i_cone.png", {2147483647}, "v2147483647_cone.png"},
                      FormatCase{"v%i_cone.png", {-2147483647 - 1}, "v-2147483648_cone.png"},
                      FormatCase{"a%%b%ic", {5}, "a%b5c"},
                      FormatCase{"x%i_%i.png", {1}, "x1_.png"},           // a number short
                      FormatCase{"x%i.png", {1, 2, 3}, "x1.png"},          // numbers left over
                      FormatCase{"odd%s%", {1}, "odd%s%"}),                // not a number conversion
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
