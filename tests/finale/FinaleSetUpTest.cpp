// The finale as it opens: reached through the router, it shows the backdrop
// of the level played with its final scales, the top bar with the banner
// room, the character, the table, the Good-Job popup's nodes (still hidden),
// the hidden hint hand and eraser brush, and the eat and serve buttons that
// pop in over a dark overlay one second after the scene opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Events.h"
#include "engine/Ref.h"
#include "engine/Skeleton.h"
#include "frame/Pelvranoth.h"
#include "levels/common/BackdropCircus.h"
#include "tests/finale/FinaleTestSupport.h"

namespace {

using finaletest::Event;
using finaletest::EventKind;
using finaletest::FinaleTest;
using finaletest::kEps;
using finaletest::NodeInfo;

// Ratios that tell scaled, unscaled and uniformly scaled values apart.
constexpr float kRx = 2.0f, kRy = 0.5f, kSr = 1.25f;

// The three ratios are globals, so tests set them before routeToFinale() builds the view; changing
// them afterwards would not move nodes already placed. Each ratio differs from the others and from
// 1, so a value multiplied by the wrong one cannot pass. Tests that skip this call expect plain
// design units, such as (70, 970) for the level button.
void useOddRatios() {
    SCALE_RATIO_X = kRx;
    SCALE_RATIO_Y = kRy;
    SCALE_RATIO = kSr;
}

// Design point to layer point: x and y take separate ratios, so scaled(384, 512) gives (768, 256).
// Expectations written with a bare eng::Vec2 instead mark points that stay fixed, or that are
// measured inside a parent's own unscaled space.
eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * kRx, y * kRy); }

// A macro rather than a function, so a failure is reported at the line of the test that used it.
// The arguments are evaluated twice, once for x and once for y, so they must be free of side
// effects; a node lookup passed in simply runs twice. The do/while makes it one statement, usable
// in a loop without braces.
#define EXPECT_AT(info, p)                              \
    do {                                                \
        EXPECT_NEAR((info).position.x, (p).x, kEps);    \
        EXPECT_NEAR((info).position.y, (p).y, kEps);    \
    } while (0)
// Both axes are checked separately because the scene mixes uniform scales (1.25, 1.25), per-axis
// ones (2, 0.5) and absolute heights such as 1.3. Like EXPECT_AT, it evaluates its first argument
// twice.
#define EXPECT_SCALE(info, sx, sy)                  \
    do {                                            \
        EXPECT_NEAR((info).scaleX, (sx), kEps);     \
        EXPECT_NEAR((info).scaleY, (sy), kEps);     \
    } while (0)

// Adds nothing to its base: the test only needs an object whose address can be registered.
struct Listener : PelvranothRewardListener {};

// ---- opening -----------------------------------------------------------------

TEST_F(FinaleTest, RouteSixteenOpensTheFinaleInHalfASecondAndResetsTheDetourFlag) {
    // The listener is registered so that the pointer is not null before routing; the null check
    // further down then proves that the route cleared it.
    Listener listener;
    Pelvranoth::setPelvranothRewardListener(&listener);
    // Starts at 2 so that reading 1 after the route shows a write and not a value that was there
    // already. LEVEL is set to 3 for the opposite check, that it is left alone.
    SET_FOURTH_VIEW_PART = 2;
    LEVEL = 3;
    routeToFinale();
    // The recorder keeps earlier events too, so the last scene replacement is the one made by this
    // route. Its fade of 0.5 s is the same time the test later waits before it expects the
    // transition to be over.
    const Event* replace = driver.recorder().last(EventKind::SceneReplace);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->name, "Eat_View");
    EXPECT_FLOAT_EQ(replace->fade, 0.5f);
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 1);
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_EQ(LEVEL, 3);  // the router does not write it for route 16
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->biteCount(), 0);
    EXPECT_FALSE(view()->modeChosen());
    // advanceTo() takes seconds since t0, not a length of time to add. Later calls in a test must
    // therefore use growing values.
    advanceTo(0.5);
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
}

TEST_F(FinaleTest, TheFinaleShowsNoAds) {
    LEVEL = 1;
    // Clears the calls made before the finale opens. The loop below then allows bannerHeight, the
    // size query used to place the top bar, and fails on a Java call with another name. No call at
    // all would pass as well.
    java().clearCalls();
    openFinale();
    for (const Event& e : driver.recorder().ofKind(EventKind::Java)) {
        EXPECT_EQ(e.name, "bannerHeight");
    }
}

TEST_F(FinaleTest, LayerIsSquashedVertically) {
    LEVEL = 5;
    openFinale();
    ASSERT_NE(view(), nullptr);
    EXPECT_NEAR(view()->getScaleX(), 1.0f, kEps);
    // The squash sits on the layer, so the local positions and scales checked elsewhere in this
    // suite do not contain it. A backdrop with a local height scale of 1.3 ends up at 1.3 x 0.85 =
    // 1.105 within the scene.
    EXPECT_NEAR(view()->getScaleY(), 0.85f, kEps);
}

// ---- backdrops -------------------------------------------------------------------

// A backdrop piece once the scene is set up: its image, where it stands in
// its parent (design units, scaled as said), its scale and z.
struct Piece {
    const char* image;
    eng::Vec2 at;  // already scaled where the piece is
    // Final local scales, not factors still to be multiplied. A height of 1.3 or 1.18 is absolute
    // and ignores the vertical ratio; had it been scaled, 1.3 would read 0.65 with the odd ratios.
    float scaleX, scaleY;
    int z;
};

struct BackdropCase {
    const char* name;
    int level;
    // Each piece is looked up by image, so the order here does not matter, but an image that
    // occurs several times in the scene does not belong in the list. The nine R5BgStar.png sprites
    // are checked in a test of their own for that reason.
    std::vector<Piece> pieces;
    std::vector<const char*> absent;  // pieces of other levels
};

class FinaleBackdrops : public FinaleTest, public ::testing::WithParamInterface<BackdropCase> {};

// The clock is not advanced here, because the vehicles are expected at their starting points:
// R1_bus.png at scaled(-600, 711), which is (-1200, 355.5). Once time runs they drive away and the
// positions no longer hold.
TEST_P(FinaleBackdrops, ShowTheLevelsPiecesWithTheirFinalScales) {
    useOddRatios();
    LEVEL = GetParam().level;
    routeToFinale();
    for (const Piece& p : GetParam().pieces) {
        SCOPED_TRACE(p.image);
        const NodeInfo n = node(p.image);
        EXPECT_AT(n, p.at);
        EXPECT_SCALE(n, p.scaleX, p.scaleY);
        EXPECT_EQ(n.z, p.z);
    }
    // Guards against a second backdrop being built along with the right one. Tables shared between
    // levels are left out of the list where they belong: R2Table.png serves levels 2 and 5,
    // v3_front_table.png levels 3 and 4.
    for (const char* image : GetParam().absent) EXPECT_FALSE(has(image)) << image;
}

// Three scale patterns show up in the data: full backdrops and tables take the x ratio with an
// absolute height, street vehicles take the uniform ratio on both axes, and the remaining pieces
// take the x and y ratios. The lambda ends each test's name with the case name, as in .../Street,
// so these names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Levels, FinaleBackdrops,
    ::testing::Values(
        BackdropCase{"Street",
                     1,
                     {{"R1_bg_bck.png", scaled(384, 512), kRx, 1.3f, 0},
                      {"R1_bus.png", scaled(-600, 711), kSr, kSr, 0},
                      {"R1_car.png", scaled(-600, 710), kSr, kSr, 0},
                      {"R1_scooter.png", scaled(1300, 694), kSr, kSr, 0},
                      {"R1_bg_middle.png", scaled(384, 512), kRx, 1.3f, 0},
                      {"R1_bg_frnt.png", scaled(384, 512), kRx, 1.18f, 0}},
                     {"R2Table.png", "R2_BG.png", "v3_bg.png", "v3_front_table.png", "R5_BG.png"}},
        BackdropCase{"Beach",
                     2,
                     {{"R2_BG.png", scaled(384, 512), kRx, 1.3f, 0},
                      {"R2_Hut.png", scaled(384, 512), kRx, kRy, 0},
                      {"R2Table.png", scaled(384, 200), kRx, 1.18f, 0}},
                     {"R1_bg_bck.png", "v3_bg.png", "v3_front_table.png", "R5_BG.png"}},
        BackdropCase{"Circus",
                     3,
                     {{"v3_bg.png", scaled(384, 512), kRx, 1.3f, 0},
                      {"v3_circus.png", scaled(389, 763), kRx, kRy, 0},
                      {"v3_circus_gate.png", scaled(384, 698), kRx, kRy, 0},
                      {"v3_front_table.png", scaled(384, 200), kRx, 1.18f, 0}},
                     {"R2Table.png", "R5_BG.png", "R1_bg_bck.png", "R2_BG.png"}},
        // The park's pieces are skeletons (checked below) and the front table.
        BackdropCase{"Park",
                     4,
                     {{"v3_front_table.png", scaled(384, 200), kRx, 1.18f, 0}},
                     {"R2Table.png", "R1_bg_bck.png", "R2_BG.png", "v3_bg.png", "R5_BG.png"}},
        BackdropCase{"NightStreet",
                     5,
                     {{"R5_BG.png", scaled(384, 512), kRx, 1.3f, 0},
                      {"R5BgBLight1.png", scaled(384, 885), kRx, kRy, 0},
                      {"R5BgMoon.png", scaled(690, 970), kRx, kRy, 0},
                      {"R5BgSLight1.png", scaled(135, 750), kRx, kRy, 0},
                      {"R5BgCarB2.png", scaled(-500, 600), kRx, kRy, 0},
                      {"R5BgCarB1.png", scaled(1300, 500), kRx, kRy, 0},
                      {"R5BgSLight11.png", scaled(715, 490), kRx, kRy, 0},
                      {"R2Table.png", scaled(384, 200), kRx, 1.18f, 0}},
                     {"v3_bg.png", "v3_front_table.png", "R1_bg_bck.png", "R2_BG.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The skeletons of a scene, by JSON file, in draw order.
std::vector<eng::SkeletonAnimation*> skeletons(eng::Node* root) {
    // Searches the whole tree and not just direct children. A null root gives an empty list, so a
    // scene that failed to open shows up as a failed comparison rather than a crash in the search
    // itself.
    std::vector<eng::SkeletonAnimation*> out;
    if (root)
        root->visitInDrawOrder([&](eng::Node* n) {
            if (auto* s = dynamic_cast<eng::SkeletonAnimation*>(n)) out.push_back(s);
        });
    return out;
}

TEST_F(FinaleTest, ParkBackdropIsFourIdlingSkeletonsWithTheViewStretched) {
    useOddRatios();
    LEVEL = 4;
    routeToFinale();
    std::vector<std::string> files;
    for (eng::SkeletonAnimation* s : skeletons(view())) files.push_back(s->getJsonFile());
    // The first four entries are the park; the fifth is the character, which is added after the
    // backdrop and so comes later in draw order.
    const std::vector<std::string> expected = {"view.json", "boy2.json", "boy 1.json", "girl1.json",
                                               "brother_cross_sit.json"};
    EXPECT_EQ(files, expected);
    eng::SkeletonAnimation* park = skeletons(view()).front();
    EXPECT_AT(info(park), scaled(0, 167));
    // Only the height is stretched to an absolute 1.3. The position still follows both ratios:
    // scaled(0, 167) is (0, 83.5).
    EXPECT_SCALE(info(park), kRx, 1.3f);
    ASSERT_NE(park->getCurrent(0), nullptr);
    EXPECT_EQ(park->getCurrent(0)->animation, "Idle");
}

TEST_F(FinaleTest, ParkWalkersCrossTurnAndComeBackAtTheirOwnHeights) {
    useOddRatios();
    LEVEL = 4;
    routeToFinale();
    const std::vector<eng::SkeletonAnimation*> all = skeletons(view());
    ASSERT_GE(all.size(), 4u);
    // The indices rely on the draw order checked in the previous test, with the park itself at 0.
    // The file name assertions below stop the test if that order changes, before a walker is
    // measured against another one's path.
    eng::SkeletonAnimation* boy2 = all[1];
    eng::SkeletonAnimation* boy1 = all[2];
    eng::SkeletonAnimation* girl1 = all[3];
    ASSERT_EQ(boy2->getJsonFile(), "boy2.json");
    ASSERT_EQ(boy1->getJsonFile(), "boy 1.json");
    ASSERT_EQ(girl1->getJsonFile(), "girl1.json");
    EXPECT_AT(info(boy2), scaled(1000, 616));
    EXPECT_AT(info(boy1), scaled(10, 598));
    EXPECT_AT(info(girl1), scaled(671, 569));
    for (eng::SkeletonAnimation* s : {boy2, boy1, girl1}) {
        EXPECT_SCALE(info(s), kRx, kRy);  // only the park itself is stretched
        ASSERT_NE(s->getCurrent(0), nullptr);
        EXPECT_EQ(s->getCurrent(0)->animation, "Idle");
        EXPECT_TRUE(s->getCurrent(0)->loop);
    }

    advanceTo(6.0);  // girl1: to x -200 in 12 s
    // From 671 to -200 is 871 units, so half of the 12 s covers 435.5 and leaves the girl at
    // 235.5, or 471 after the x ratio. The same halving gives boy 1 10 + 1190 / 2 = 605 at 7.5 s
    // and boy2 1000 - 1200 / 2 = 400 at 9 s.
    EXPECT_NEAR(girl1->getPositionX(), (671 - 435.5f) * kRx, 0.05f);
    advanceTo(7.5);  // boy 1: to x 1200 in 15 s
    EXPECT_NEAR(boy1->getPositionX(), (10 + 595) * kRx, 0.05f);
    EXPECT_NEAR(boy1->getPositionY(), 598 * kRy, kEps);
    advanceTo(9.0);  // boy2: to x -200 in 18 s
    EXPECT_NEAR(boy2->getPositionX(), (1000 - 600) * kRx, 0.05f);
    EXPECT_NEAR(boy2->getPositionY(), 616 * kRy, kEps);
    // The walk ends at 15 s; the extra 0.2 s leaves room for the turn. Turning negates the x scale
    // and must keep its size, so -2 is expected, while the y scale stays 0.5.
    advanceTo(15.2);  // boy 1 has turned round
    EXPECT_NEAR(boy1->getScaleX(), -kRx, kEps);
    EXPECT_NEAR(boy1->getScaleY(), kRy, kEps);
    advanceTo(18.2);  // and boy2
    EXPECT_NEAR(boy2->getScaleX(), -kRx, kEps);
    // 18 s out, 0.1 s for the turn and 9 s of the way back make 27.1 s. Without that 0.1 s the
    // walker would be about 6.7 design units further on, far outside the tolerance.
    advanceTo(27.1);  // boy2 halfway back to x 1000
    EXPECT_NEAR(boy2->getPositionX(), 400 * kRx, 0.05f);
    EXPECT_NEAR(boy2->getPositionY(), 616 * kRy, kEps);
}

TEST_F(FinaleTest, StreetScooterLeansForward) {
    LEVEL = 1;
    routeToFinale();
    EXPECT_NEAR(node("R1_scooter.png").rotation, -5.0f, kEps);
}

TEST_F(FinaleTest, CircusFlagAndCarouselAnimateForeverAndTheCoasterIdles) {
    useOddRatios();
    LEVEL = 3;
    routeToFinale();
    // The pieces are taken by index because the carousel's image changes as it animates and the
    // coaster is a skeleton without an image. The test depends on the order in which the circus
    // builder lists them.
    const step::Backdrop& b = view()->backdrop();
    ASSERT_EQ(b.pieces.size(), 6u);  // back, circus, carousel, coaster, gate, front table
    eng::Node* circus = b.pieces[1];
    ASSERT_EQ(circus->getChildrenCount(), 1u);
    eng::Node* flag = circus->getChildren()[0];
    eng::Node* carousel = b.pieces[2];
    auto* coaster = dynamic_cast<eng::SkeletonAnimation*>(b.pieces[3]);
    ASSERT_NE(coaster, nullptr);
    // The flag is a child of the circus sprite, so its place and scale are in the circus's own
    // units and the ratios reach it through the parent. Scaling it as well would apply them twice.
    EXPECT_AT(info(flag), eng::Vec2(152, 197));
    EXPECT_SCALE(info(flag), 1.0f, 1.0f);
    EXPECT_EQ(imageOf(carousel), "");
    EXPECT_AT(info(carousel), scaled(179, 776));
    EXPECT_SCALE(info(carousel), kRx, kRy);
    EXPECT_EQ(coaster->getJsonFile(), "coster.json");
    EXPECT_FLOAT_EQ(coaster->getSkeletonScale(), 1.0f);
    EXPECT_AT(info(coaster), scaled(493, 659));
    EXPECT_SCALE(info(coaster), kRx, kRy);
    ASSERT_NE(coaster->getCurrent(0), nullptr);
    EXPECT_EQ(coaster->getCurrent(0)->animation, "Idle");
    EXPECT_TRUE(coaster->getCurrent(0)->loop);

    // 0.2 / 0.15 = 1.33 and 0.2 / 0.13 = 1.54, so each animation is showing its second frame.
    advanceTo(0.2);  // flag frame 2 (0.15 s each), carousel frame 2 (0.13 s each)
    EXPECT_EQ(imageOf(flag), "v3_flag_anim2.png");
    EXPECT_EQ(imageOf(carousel), "v3_marry_anim2.png");
    // 0.7 / 0.15 = 4.67 puts the flag in its fifth showing, which is frame 1 again. 0.7 / 0.13 =
    // 5.38 puts the carousel in its sixth, which is frame 2 after passing its four frames once.
    advanceTo(0.7);  // the flag has wrapped round to frame 1, the carousel to frame 2
    EXPECT_EQ(imageOf(flag), "v3_flag_anim1.png");
    EXPECT_EQ(imageOf(carousel), "v3_marry_anim2.png");
}

TEST_F(FinaleTest, NightStreetStarsPulseInTwoPhasesAndTurn) {
    useOddRatios();
    LEVEL = 5;
    routeToFinale();
    const eng::Vec2 places[9] = {{30, 989}, {108, 954}, {183, 987}, {348, 980}, {504, 950},
                                 {634, 990}, {718, 988}, {258, 945}, {471, 1002}};
    // The list is matched with the places by index, so the stars must come back in the order in
    // which they were placed. That same order decides which four belong to the first phase.
    const auto stars = nodes("R5BgStar.png");
    ASSERT_EQ(stars.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_AT(stars[i], scaled(places[i].x, places[i].y));
        EXPECT_SCALE(stars[i], kSr, kSr);
    }
    advanceTo(0.25);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i + 1);
        // At 0.25 s the first four stars have grown to 1.05 x 1.25 = 1.3125, while the other five
        // still stand at 1.25. The split at index 4 is the phase difference under test.
        const float expected = i < 4 ? 1.05f * kSr : kSr;
        // The entries in stars hold values read before the clock moved, so the scale is read
        // afresh through the node pointer. Using stars[i] directly would compare the opening
        // scale.
        EXPECT_SCALE(info(stars[i].node), expected, expected);
        EXPECT_NEAR(stars[i].node->getRotation(), 180.0f, 0.01f);
    }
    advanceTo(0.75);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_SCALE(info(stars[i].node), 1.05f * kSr, 1.05f * kSr);  // halfway back, either way
        // One full turn every 0.5 s fits both samples: 0.25 s is halfway through the first turn
        // and 0.75 s halfway through the second, so both read 180.
        EXPECT_NEAR(stars[i].node->getRotation(), 180.0f, 0.01f);
    }
}

TEST_F(FinaleTest, NightStreetLightsBlinkTheMoonRocksAndTheCarsDriveAcross) {
    useOddRatios();
    LEVEL = 5;
    routeToFinale();
    // The node pointers are taken before time moves. The lights change their image while they
    // blink, so looking them up later by the opening image could miss them.
    eng::Node* lamp1 = node("R5BgSLight1.png").node;
    eng::Node* lamp2 = node("R5BgSLight11.png").node;
    eng::Node* car2 = node("R5BgCarB2.png").node;
    eng::Node* car1 = node("R5BgCarB1.png").node;
    eng::Node* lights = node("R5BgBLight1.png").node;
    eng::Node* moon = node("R5BgMoon.png").node;
    ASSERT_TRUE(lamp1 && lamp2 && car1 && car2 && lights && moon);

    // Each lamp's glow sits at its centre, behind it.
    ASSERT_EQ(lamp1->getChildrenCount(), 1u);
    ASSERT_EQ(lamp2->getChildrenCount(), 1u);
    eng::Node* glow1 = lamp1->getChildren()[0];
    eng::Node* glow2 = lamp2->getChildren()[0];
    EXPECT_EQ(imageOf(glow1), "R5BgSLight3.png");
    EXPECT_EQ(imageOf(glow2), "R5BgSLight13.png");
    for (eng::Node* glow : {glow1, glow2}) {
        EXPECT_EQ(glow->getLocalZOrder(), -1);
        // The point is in the lamp's own units, so it is not scaled.
        EXPECT_AT(info(glow), eng::Vec2(50, 50));
    }

    // The cars: wheels and lights in the cars' own space.
    const std::vector<std::string> car2Parts = {"R5BgCarL.png", "R5BgCarW2.png", "R5BgCarW2.png", "R5BgCarL.png"};
    EXPECT_EQ(childImages(car2), car2Parts);
    EXPECT_AT(info(car2->getChildren()[0]), eng::Vec2(320, 55));
    EXPECT_AT(info(car2->getChildren()[1]), eng::Vec2(50, 35));
    EXPECT_AT(info(car2->getChildren()[2]), eng::Vec2(218, 35));
    EXPECT_AT(info(car2->getChildren()[3]), eng::Vec2(330, 50));
    const std::vector<std::string> car1Parts = {"R5BgCarL.png", "R5BgCarW1.png", "R5BgCarW1.png", "R5BgCarL.png"};
    EXPECT_EQ(childImages(car1), car1Parts);
    EXPECT_AT(info(car1->getChildren()[0]), eng::Vec2(-55, 70));
    EXPECT_AT(info(car1->getChildren()[1]), eng::Vec2(295, 48));
    EXPECT_AT(info(car1->getChildren()[2]), eng::Vec2(67, 48));
    EXPECT_AT(info(car1->getChildren()[3]), eng::Vec2(-50, 75));
    // Children 0 and 3 are the two R5BgCarL.png sprites around the wheels. Both cars share that
    // picture, so it is mirrored on the car that drives right and left as drawn on the one that
    // drives left.
    for (int i : {0, 3}) {
        EXPECT_TRUE(static_cast<eng::Sprite*>(car2->getChildren()[i])->isFlippedX());
        EXPECT_FALSE(static_cast<eng::Sprite*>(car1->getChildren()[i])->isFlippedX());
    }

    // The lamps blink out of step. Between the opening and 0.25 s only the first glow changes its
    // image; by 0.75 s the first is back at its opening image and the second has changed.
    advanceTo(0.25);
    EXPECT_EQ(imageOf(glow1), "R5BgSLight2.png");
    EXPECT_EQ(imageOf(glow2), "R5BgSLight13.png");
    advanceTo(0.5);
    EXPECT_NEAR(car2->getChildren()[1]->getRotation(), 180.0f, 0.01f);   // wheels: +360 a second
    EXPECT_NEAR(car1->getChildren()[1]->getRotation(), -180.0f, 0.01f);  // and -360
    advanceTo(0.75);
    EXPECT_EQ(imageOf(glow1), "R5BgSLight3.png");
    EXPECT_EQ(imageOf(glow2), "R5BgSLight12.png");
    advanceTo(1.5);
    EXPECT_EQ(imageOf(lights), "R5BgBLight2.png");
    EXPECT_NEAR(moon->getRotation(), 2.5f, 0.01f);
    advanceTo(5.0);  // halfway across: 1700 design units in 10 s
    // The first car runs from -500 to 1200 and the second from 1300 to -400. Halfway they are at
    // 350 and 450, which the x ratio turns into 700 and 900.
    EXPECT_NEAR(car2->getPositionX(), (-500 + 850) * kRx, 0.05f);
    EXPECT_NEAR(car1->getPositionX(), (1300 - 850) * kRx, 0.05f);
    EXPECT_NEAR(car2->getPositionY(), 600 * kRy, kEps);
    // The jump back takes no time: 2.5 s into the second trip is exactly a quarter, 425 units, so
    // the cars stand at -75 and 875 before scaling. A pause between trips would shift both.
    advanceTo(12.5);  // jumped back at 10 s, a quarter of the way again
    EXPECT_NEAR(car2->getPositionX(), (-500 + 425) * kRx, 0.05f);
    EXPECT_NEAR(car1->getPositionX(), (1300 - 425) * kRx, 0.05f);
}

TEST_F(FinaleTest, StreetVehiclesDriveByOnTheirOwnTimetablesWithTurningWheels) {
    useOddRatios();
    LEVEL = 1;
    routeToFinale();
    eng::Node* bus = node("R1_bus.png").node;
    eng::Node* car = node("R1_car.png").node;
    eng::Node* scooter = node("R1_scooter.png").node;
    ASSERT_TRUE(bus && car && scooter);

    // The wheels are unscaled children of their vehicles.
    const std::vector<std::string> busWheels = {"R1_bus_wheel.png", "R1_bus_wheel.png"};
    const std::vector<std::string> carWheels = {"R1_car_wheel.png", "R1_car_wheel.png"};
    const std::vector<std::string> scooterWheels = {"R1_scooter_front_wheel.png", "R1_scooter_back_wheel.png"};
    ASSERT_EQ(childImages(bus), busWheels);
    ASSERT_EQ(childImages(car), carWheels);
    ASSERT_EQ(childImages(scooter), scooterWheels);
    // Wheel positions are in the vehicle's own space, and since the vehicle carries the uniform
    // ratio, its wheels must keep a scale of 1 or they would grow twice.
    EXPECT_AT(info(bus->getChildren()[0]), eng::Vec2(55, 35));
    EXPECT_AT(info(bus->getChildren()[1]), eng::Vec2(321, 35));
    EXPECT_AT(info(car->getChildren()[0]), eng::Vec2(280, 40));
    EXPECT_AT(info(car->getChildren()[1]), eng::Vec2(64, 40));
    EXPECT_AT(info(scooter->getChildren()[0]), eng::Vec2(23, 33));
    EXPECT_AT(info(scooter->getChildren()[1]), eng::Vec2(150, 22));
    for (eng::Node* vehicle : {bus, car})
        for (eng::Node* w : vehicle->getChildren()) {
            EXPECT_EQ(w->getLocalZOrder(), 0);
            EXPECT_SCALE(info(w), 1.0f, 1.0f);
        }
    // The scooter's wheels go behind its body, unlike those of the bus and the car, which stay at
    // z 0.
    for (eng::Node* w : scooter->getChildren()) EXPECT_EQ(w->getLocalZOrder(), -1);

    // Wheels: the bus's turn once in 3 s, the car's in 2 s, the scooter's
    // back wheel in 1 s; its front wheel stands still.
    advanceTo(0.5);
    // Half a second of one turn in 3 s is 60 degrees, of one in 2 s 90, and of one in 1 s 180.
    EXPECT_NEAR(bus->getChildren()[0]->getRotation(), 60.0f, 0.01f);
    EXPECT_NEAR(car->getChildren()[1]->getRotation(), 90.0f, 0.01f);
    EXPECT_NEAR(scooter->getChildren()[1]->getRotation(), 180.0f, 0.01f);
    EXPECT_NEAR(scooter->getChildren()[0]->getRotation(), 0.0f, 0.01f);

    // The scooter crosses right to left in 10 s; the bus left to right in
    // 20 s; the car waits 20 s first, then crosses in 15 s.
    advanceTo(5.0);
    // All three vehicles travel 1900 design units between -600 and 1300. The scooter is halfway
    // after 5 s: 1300 - 950 = 350, or 700 with the x ratio.
    EXPECT_NEAR(scooter->getPositionX(), (1300 - 950) * kRx, 0.05f);
    EXPECT_NEAR(scooter->getPositionY(), 694 * kRy, kEps);
    advanceTo(10.0);
    EXPECT_NEAR(bus->getPositionX(), (-600 + 950) * kRx, 0.05f);
    EXPECT_NEAR(bus->getPositionY(), 711 * kRy, kEps);
    // Still at its start at 10 s, because the car's waiting time comes before its trip and not
    // after it.
    EXPECT_NEAR(car->getPositionX(), -600 * kRx, kEps);
    advanceTo(12.5);  // back at its start, a quarter of the way again
    EXPECT_NEAR(scooter->getPositionX(), (1300 - 475) * kRx, 0.05f);
    // 20 s of waiting plus 7.5 s, half of the 15 s trip, bring the car to the middle of the
    // street. The bus finished its trip at 20 s and is waiting at its start by then.
    advanceTo(27.5);
    EXPECT_NEAR(car->getPositionX(), (-600 + 950) * kRx, 0.05f);
    EXPECT_NEAR(car->getPositionY(), 710 * kRy, kEps);
    EXPECT_NEAR(bus->getPositionX(), -600 * kRx, kEps);  // back, waiting 15 s
    // The bus's cycle is 20 s of driving and 15 s of waiting, so its second trip starts at 35 s.
    // Five seconds in, a quarter of the way, it is at -600 + 475 = -125, or -250 scaled.
    advanceTo(40.0);
    EXPECT_NEAR(bus->getPositionX(), (-600 + 475) * kRx, 0.05f);
}

TEST_F(FinaleTest, BeachCloudsDriftTheFishBobsAndTheFlyerTurnsAtTheEnd) {
    useOddRatios();
    LEVEL = 2;
    routeToFinale();
    eng::Node* cloud1 = node("R2BgCloud_1.png").node;
    eng::Node* cloud2 = node("R2BgCloud_2.png").node;
    eng::Node* cloud3 = node("R2BgCloud_3.png").node;
    eng::Node* fish = node("R2BgFish_1.png").node;
    eng::Node* surfer = node("R2BgSurfer_2.png").node;
    eng::Node* flyer = node("R2BgBAnim_1.png").node;
    eng::Node* leaf1 = node("R2BgLeaf_1.png").node;
    eng::Node* leaf2 = node("R2BgLeaf_2.png").node;
    ASSERT_TRUE(cloud1 && cloud2 && cloud3 && fish && surfer && flyer && leaf1 && leaf2);

    // The water stands 17 unscaled units above the centre; the waves over
    // it at opacity 200.
    const eng::Vec2 water(384 * kRx, 512 * kRy + 17);
    EXPECT_AT(node("R2BgWaterA_0.png"), water);
    EXPECT_SCALE(node("R2BgWaterA_0.png"), kRx, kRy);
    const NodeInfo waves = node("R2BgWaterA_1.png");
    EXPECT_AT(waves, water);
    EXPECT_EQ(waves.opacity, 200);
    EXPECT_AT(info(fish), scaled(-20, 500));
    EXPECT_AT(info(surfer), scaled(850, 575));
    EXPECT_AT(info(flyer), scaled(-20, 780));
    EXPECT_AT(info(leaf1), scaled(-20, 990));
    EXPECT_AT(info(leaf2), scaled(760, 965));
    // The anchors mirror each other across x, so each leaf swings about a point near its own outer
    // end and the two rock in opposite directions.
    EXPECT_EQ(leaf1->getAnchorPoint(), eng::Vec2(0.1f, 0.7f));
    EXPECT_EQ(leaf2->getAnchorPoint(), eng::Vec2(0.9f, 0.7f));
    ASSERT_EQ(childImages(surfer), std::vector<std::string>{"R2BgSurfer_1.png"});
    EXPECT_AT(info(surfer->getChildren()[0]), eng::Vec2(30, 35));
    EXPECT_SCALE(info(surfer->getChildren()[0]), 1.0f, 1.0f);

    advanceTo(0.5);
    EXPECT_NEAR(fish->getPositionY(), (500 + 10) * kRy, 0.05f);  // 20 up in 1 s
    advanceTo(1.0);  // the leaves rock 5 degrees each way in 2 s, eased
    // Halfway through an eased 2 s swing the angle is half of the 5 degrees, since the easing is
    // symmetric about its middle. Sampling at another moment would need the exact curve.
    EXPECT_NEAR(leaf1->getRotation(), 2.5f, 0.01f);
    EXPECT_NEAR(leaf2->getRotation(), -2.5f, 0.01f);
    advanceTo(7.5);
    // The surfer moves on both axes at once: halfway from (850, 575) to (-50, 550) is (400,
    // 562.5), which scales to (800, 281.25).
    EXPECT_NEAR(surfer->getPositionX(), 400 * kRx, 0.05f);  // to (-50, 550) in 15 s
    EXPECT_NEAR(surfer->getPositionY(), 562.5f * kRy, 0.05f);
    advanceTo(10.0);
    EXPECT_NEAR(cloud3->getPositionX(), (-50 + 500) * kRx, 0.05f);  // 1000 each way in 20 s
    // The flyer covers the 820 units from -20 to 800 in 20 s, so it is at 390 after 10 s and has
    // not been mirrored yet.
    EXPECT_NEAR(flyer->getPositionX(), (-20 + 410) * kRx, 0.05f);
    EXPECT_FALSE(static_cast<eng::Sprite*>(flyer)->isFlippedX());
    advanceTo(12.5);
    EXPECT_NEAR(cloud2->getPositionX(), (850 - 500) * kRx, 0.05f);  // in 25 s
    EXPECT_NEAR(fish->getPositionX(), (-20 + 410) * kRx, 0.05f);    // 820 in 25 s
    advanceTo(15.0);
    EXPECT_NEAR(cloud1->getPositionX(), (-50 + 500) * kRx, 0.05f);  // in 30 s
    advanceTo(25.0);  // flying back, mirrored
    EXPECT_TRUE(static_cast<eng::Sprite*>(flyer)->isFlippedX());
    // It turned at 20 s, and the 5 s since then are a quarter of the way back: 800 - 205 = 595
    // before scaling.
    EXPECT_NEAR(flyer->getPositionX(), (800 - 205) * kRx, 0.05f);
}

TEST_F(FinaleTest, CircusCarouselCanTurnSlowerForTheStepThatAsksForIt) {
    LEVEL = 3;
    routeToFinale();
    // Two extra parents, so that both carousels run at once on the same clock. They are added to
    // the running view because their animations have to be stepped along with the scene.
    eng::Node* slow = eng::Node::create();
    eng::Node* broken = eng::Node::create();
    ASSERT_TRUE(slow && broken);
    view()->addChild(slow);
    view()->addChild(broken);
    const step::Backdrop slower = step::buildCircusBackdrop(slow, 0.4f);
    const step::Backdrop fallback = step::buildCircusBackdrop(broken, 0.0f);  // no time: the usual 0.13 s
    ASSERT_EQ(slower.pieces.size(), 6u);
    ASSERT_EQ(fallback.pieces.size(), 6u);
    // A null parent is accepted and gives a backdrop with no pieces, which is why callers can
    // check the piece count instead of a separate error value.
    EXPECT_EQ(step::buildCircusBackdrop(nullptr, 0.4f).pieces.size(), 0u);
    // Frames count from the moment the backdrops are built, not from the opening of the scene, so
    // the current time since t0 is added to each sample.
    const double built = driver.time() - t0;
    advanceTo(built + 0.3);
    // At 0.3 s a 0.4 s frame is still the first one, while 0.3 / 0.13 = 2.3 puts the fallback in
    // its third. At 0.5 s the slower one has just passed into its second frame.
    EXPECT_EQ(imageOf(slower.pieces[2]), "v3_marry_anim1.png");
    EXPECT_EQ(imageOf(fallback.pieces[2]), "v3_marry_anim3.png");
    advanceTo(built + 0.5);
    EXPECT_EQ(imageOf(slower.pieces[2]), "v3_marry_anim2.png");
}

// ---- draw order --------------------------------------------------------------------

// The layer's children in draw order, as "z image" ("" for an empty sprite,
// <Type> for a node that is no sprite).
std::vector<std::string> drawOrder(const eng::Node* layer) {
    std::vector<std::string> out;
    for (eng::Node* c : layer->getChildren()) {
        auto* s = dynamic_cast<eng::Sprite*>(c);
        std::string what = s ? s->getImageFile() : std::string("<") + c->typeName() + ">";
        // A button's normal image replaces the type name chosen on the line above, so a button
        // reads like "101 EP_tap_to_eat.png". Only direct children are listed: wheels, glows and
        // popup parts do not appear.
        if (auto* b = dynamic_cast<eng::ui::Button*>(c)) what = b->getNormalFile();
        out.push_back(std::to_string(c->getLocalZOrder()) + " " + what);
    }
    return out;
}

TEST_F(FinaleTest, DrawOrderPutsTheBackdropBehindTheCharacterAndTableAndTheModeChoiceOnTop) {
    // Level 5 makes the list depend on that level's pieces and dishes. The whole vector is
    // compared, so a child added to the layer, or moved within the same z, fails here even when
    // nothing on screen seems to change.
    LEVEL = 5;
    WHICHLEVEL_NO = 4;
    routeToFinale();
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) expected.push_back("-100 Main_Brush_1.png");  // bite targets
    expected.push_back("-100 Main_Brush_1.png");                                // eraser brush
    for (const char* piece : {"R5_BG.png", "R5BgStar.png", "R5BgStar.png", "R5BgStar.png", "R5BgStar.png",
                              "R5BgStar.png", "R5BgStar.png", "R5BgStar.png", "R5BgStar.png", "R5BgStar.png",
                              "R5BgBLight1.png", "R5BgMoon.png", "R5BgSLight1.png", "R5BgCarB2.png", "R5BgCarB1.png",
                              "R5BgSLight11.png", "R2Table.png"})
        expected.push_back(std::string("0 ") + piece);
    // Nodes with equal z keep the order in which they were added. That is what puts the popup over
    // its dark backdrop, and both over the upper table, although all three have z 10.
    for (const char* rest : {"0 ", "0 UI_Level.png", "0 UI_Recipe.png", "0 <SkeletonAnimation>",
                             "0 com_table_bg.png", "0 R5UCupB_1.png", "0 R5V2_F3inC_3.png", "4 R5UCupF_1.png",
                             "5 Indication.png", "10 com_table_bg.png", "10 BlackBg.png", "10 GoodJobPop.png",
                             "12 R5UCupB_1.png", "100 BlackBg.png", "101 EP_tap_to_eat.png", "101 EP_searve_it.png"})
        expected.push_back(rest);
    EXPECT_EQ(drawOrder(view()), expected);
}

// ---- top bar -------------------------------------------------------------------------

struct BannerCase {
    const char* answer;
    // Unscaled units, taken off after the y ratio is applied. Half of the height is rounded down:
    // 101 gives 50, so the buttons stand at 970 x 0.5 - 50 = 435.
    float drop;
    // A height of 0 settles the matter after one query, and so does an answer that is not a
    // number; a real height is asked for three times in all.
    std::size_t queries;
};

class FinaleBanner : public FinaleTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(FinaleBanner, MovesTheTopBarDownByHalfTheBannerHeight) {
    useOddRatios();
    LEVEL = 2;
    // The answer must be in place before routing because the top bar is positioned while the view
    // is being built. Clearing the recorder next keeps earlier queries out of the count.
    java().setAnswer("bannerHeight", GetParam().answer);
    driver.recorder().clear();
    routeToFinale();
    const NodeInfo level = node("UI_Level.png");
    const NodeInfo recipe = node("UI_Recipe.png");
    EXPECT_AT(level, eng::Vec2(70 * kRx, 970 * kRy - GetParam().drop));
    EXPECT_AT(recipe, eng::Vec2(570 * kRx, 970 * kRy - GetParam().drop));
    EXPECT_SCALE(level, kSr, kSr);
    EXPECT_SCALE(recipe, kSr, kSr);
    EXPECT_EQ(level.z, 0);
    EXPECT_EQ(recipe.z, 0);
    EXPECT_EQ(driver.recorder().javaCalls("bannerHeight").size(), GetParam().queries);
}

INSTANTIATE_TEST_SUITE_P(Heights, FinaleBanner,
                         ::testing::Values(BannerCase{"0", 0, 1}, BannerCase{"101", 50, 3},
                                           BannerCase{"90", 45, 3}, BannerCase{"", 0, 1},
                                           BannerCase{"abc", 0, 1}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // not be empty, so the empty answer needs a name of its own. "101"
                             // becomes H101.
                             std::string s = info.param.answer;
                             return s.empty() ? std::string("Empty") : s == "abc" ? std::string("Letters") : "H" + s;
                         });

TEST_F(FinaleTest, WithoutAJavaSideTheTopBarStaysPut) {
    driver.javaNone();
    LEVEL = 1;
    routeToFinale();
    EXPECT_AT(node("UI_Level.png"), eng::Vec2(70, 970));
    EXPECT_AT(node("UI_Recipe.png"), eng::Vec2(570, 970));
}

// ---- character and table ---------------------------------------------------------------

TEST_F(FinaleTest, CharacterWaitsOffToTheLeftWalkingAndTheTableHasAHiddenUpperCopy) {
    useOddRatios();
    LEVEL = 4;
    routeToFinale();
    eng::SkeletonAnimation* character = view()->character();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getJsonFile(), "brother_cross_sit.json");
    EXPECT_FLOAT_EQ(character->getSkeletonScale(), 1.0f);
    EXPECT_AT(info(character), scaled(-200, 50));
    // The same factor on both axes, 0.7 x 1.25 = 0.875, keeps the character's proportions even
    // though the position uses two different ratios.
    EXPECT_SCALE(info(character), 0.7f * kSr, 0.7f * kSr);
    ASSERT_NE(character->getCurrent(0), nullptr);
    EXPECT_EQ(character->getCurrent(0)->animation, "Walk");
    EXPECT_TRUE(character->getCurrent(0)->loop);

    const auto tables = nodes("com_table_bg.png");
    // Both copies share image, place and scale, and differ only in z and visibility. Shown, the
    // upper one would cover everything below z 10, including the character at z 0.
    ASSERT_EQ(tables.size(), 2u);
    for (const NodeInfo& t : tables) {
        EXPECT_AT(t, scaled(384, 512));
        EXPECT_SCALE(t, kRx, 1.18f);
    }
    EXPECT_EQ(tables[0].z, 0);
    EXPECT_TRUE(tables[0].visible);
    EXPECT_EQ(tables[1].z, 10);
    EXPECT_FALSE(tables[1].visible);
    EXPECT_EQ(view()->upperTable()->getLocalZOrder(), 10);
}

// ---- mode choice ---------------------------------------------------------------------------

TEST_F(FinaleTest, ModeButtonsPopInOverTheDarkOverlayOneSecondAfterTheSceneOpens) {
    useOddRatios();
    LEVEL = 1;
    routeToFinale();
    Eat_View* v = view();
    ASSERT_NE(v->modeBackdrop(), nullptr);
    ASSERT_NE(v->eatButton(), nullptr);
    ASSERT_NE(v->serveButton(), nullptr);
    const NodeInfo overlay = info(v->modeBackdrop());
    EXPECT_EQ(overlay.image, "BlackBg.png");
    EXPECT_AT(overlay, scaled(384, 512));
    // This overlay's height does follow the vertical ratio, 1.3 x 0.5 = 0.65, whereas the Good-Job
    // backdrop with the same image keeps an absolute 1.3. The two expectations must not be merged.
    EXPECT_SCALE(overlay, kRx, 1.3f * kRy);
    EXPECT_EQ(overlay.z, 100);
    EXPECT_EQ(v->eatButton()->getNormalFile(), "EP_tap_to_eat.png");
    EXPECT_EQ(v->serveButton()->getNormalFile(), "EP_searve_it.png");
    EXPECT_AT(info(v->eatButton()), eng::Vec2(384, 362));  // fixed points, not scaled
    EXPECT_AT(info(v->serveButton()), eng::Vec2(384, 612));
    EXPECT_EQ(v->eatButton()->getLocalZOrder(), 101);
    EXPECT_EQ(v->serveButton()->getLocalZOrder(), 101);

    // Just before the reveal everything already exists but cannot be seen: opacity 0 for the
    // overlay, scale 0 for the buttons.
    advanceTo(0.95);
    EXPECT_EQ(v->modeBackdrop()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(v->eatButton()->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(v->serveButton()->getScaleX(), 0.0f);
    EXPECT_TRUE(driver.recorder().soundsPlayed("ZInOut.mp3").empty());

    // Switched off by hand so that finding it enabled at 1.0 s can only be the work of the reveal.
    // Set-up enables it as well, so without this step the later check would prove nothing.
    eng::EventDispatcher::instance().setEnabled(false);
    advanceTo(1.0);
    const auto zoom = driver.recorder().soundsPlayed("ZInOut.mp3");
    ASSERT_EQ(zoom.size(), 1u);
    // The reveal runs on whole ticks, so its time may be off by up to two of them.
    EXPECT_NEAR(zoom[0].time, t0 + 1.0, 2 * finaletest::kDt);
    EXPECT_FLOAT_EQ(zoom[0].volume, 1.0f);
    EXPECT_FALSE(zoom[0].loop);
    EXPECT_TRUE(eng::EventDispatcher::instance().isEnabled());

    advanceTo(1.4);
    EXPECT_EQ(v->modeBackdrop()->getOpacity(), 255);
    advanceTo(1.5);
    for (eng::ui::Button* b : {v->eatButton(), v->serveButton()}) {
        EXPECT_NEAR(b->getScaleX(), 1.0f, kEps);
        EXPECT_NEAR(b->getScaleY(), 1.0f, kEps);
    }
    // Checked again after the animations have ended, to show that the sound belongs to the reveal
    // as a whole and is not played once for each button.
    EXPECT_EQ(driver.recorder().soundsPlayed("ZInOut.mp3").size(), 1u);
}

TEST_F(FinaleTest, RevealSoundFollowsTheSoundSwitch) {
    MUSIC = 0;
    LEVEL = 2;
    routeToFinale();
    advanceTo(1.1);
    const auto zoom = driver.recorder().soundsPlayed("ZInOut.mp3");
    // With the switch off the sound is still started, at volume 0, so the recorder must hold one
    // entry; code that counts sounds cannot tell the two settings apart by number alone.
    ASSERT_EQ(zoom.size(), 1u);
    EXPECT_FLOAT_EQ(zoom[0].volume, 0.0f);
}

TEST_F(FinaleTest, TouchesBeforeAModeIsChosenChangeNothing) {
    LEVEL = 1;
    openFinale();
    // The reveal has finished by 1.5 s. Counting events from 1.6 s keeps its sound and animations
    // out of the comparison.
    advanceTo(1.6);
    const std::size_t before = driver.recorder().events().size();
    for (const char* image : {"UI_Level.png", "UI_Recipe.png", "R1UseCupB.png"})
        driver.tap(node(image).worldCenter);
    // The extra time lets a delayed reaction to the taps show itself; checking right after them
    // would miss a sound or scene change started by a timer.
    advanceTo(2.5);
    EXPECT_EQ(driver.recorder().events().size(), before);
    EXPECT_EQ(driver.sceneName(), "Eat_View");
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_FALSE(view()->modeChosen());
    EXPECT_EQ(view()->levelButton()->getOpacity(), 255);
}

// ---- Good-Job popup, hint hand, Next ------------------------------------------------------

TEST_F(FinaleTest, GoodJobPopupWaitsAtScaleZeroWithItsButtonsAndForeverActions) {
    useOddRatios();
    LEVEL = 3;
    WHICHLEVEL_NO = 3;
    routeToFinale();
    Eat_View* v = view();
    ASSERT_NE(v->goodJobBackdrop(), nullptr);
    ASSERT_NE(v->goodJobPopup(), nullptr);

    const NodeInfo bg = info(v->goodJobBackdrop());
    EXPECT_EQ(bg.image, "BlackBg.png");
    EXPECT_AT(bg, scaled(384, 512));
    EXPECT_SCALE(bg, kRx, 1.3f);
    EXPECT_EQ(bg.z, 10);
    EXPECT_EQ(bg.opacity, 0);

    const NodeInfo popup = info(v->goodJobPopup());
    EXPECT_EQ(popup.image, "GoodJobPop.png");
    EXPECT_AT(popup, eng::Vec2(384, 512));  // the centre of the visible size
    // The popup is hidden by its scale and not by its visible flag. Its children therefore still
    // report visible and a scale of 1, because their own values do not include the parent's.
    EXPECT_SCALE(popup, 0.0f, 0.0f);
    EXPECT_EQ(popup.z, 10);

    struct Child {
        eng::Sprite* sprite;
        const char* image;
        eng::Vec2 at;
        int z;
    };
    // Positions are in the popup's own units, so the odd ratios leave them alone. The halo at z -1
    // goes behind the popup, and the Next button at z 500 stays above its siblings.
    const Child children[] = {
        {v->popupText(), "GJ_text.png", {238, 191}, 0},   {v->popupSprinkle(), "GJ_sprinkle.png", {246, 394}, 0},
        {v->popupHalo(), "GJ_round.png", {50, 50}, -1},   {v->popupLevelButton(), "GJPLevel.png", {50, 85}, 0},
        {v->popupReplayButton(), "GJPReplay.png", {450, 85}, 0}, {v->nextButton(), "UI_Next.png", {270, 10}, 500},
    };
    for (const Child& c : children) {
        SCOPED_TRACE(c.image);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getParent(), v->goodJobPopup());
        const NodeInfo n = info(c.sprite);
        EXPECT_EQ(n.image, c.image);
        EXPECT_AT(n, c.at);
        EXPECT_SCALE(n, 1.0f, 1.0f);
        EXPECT_EQ(n.z, c.z);
        EXPECT_TRUE(n.visible);
    }

    advanceTo(0.25);
    // The animations run although the popup is at scale 0. The text's first swing is -3 degrees in
    // 0.5 s, so it is halfway at 0.25 s.
    EXPECT_NEAR(v->popupText()->getRotation(), -1.5f, 0.01f);
    EXPECT_GT(v->popupSprinkle()->getPositionY(), 394.0f);  // jumping
    advanceTo(0.6);
    EXPECT_EQ(imageOf(v->goodJobPopup()), "GoodJobPop_1.png");
    // One second completes the cycle: the popup is back at its first image and the sprinkle has
    // landed exactly where it started, so repeated jumps do not make it drift.
    advanceTo(1.0);
    EXPECT_NEAR(v->popupHalo()->getRotation(), 180.0f, 0.01f);
    EXPECT_NEAR(v->popupSprinkle()->getPositionY(), 394.0f, kEps);
    EXPECT_NEAR(v->popupSprinkle()->getPositionX(), 246.0f, kEps);
    EXPECT_EQ(imageOf(v->goodJobPopup()), "GoodJobPop.png");
    advanceTo(1.25);  // resting after its two jumps
    EXPECT_NEAR(v->popupSprinkle()->getPositionY(), 394.0f, kEps);
    // Each swing takes 0.5 s: -3 and +3 return the text to 0 at 1.0 s, the next +3 brings it to 3
    // at 1.5 s, and half of the last -3 leaves 1.5.
    advanceTo(1.75);  // the text has rocked -3, +3 and +3 degrees, and half of -3
    EXPECT_NEAR(v->popupText()->getRotation(), 1.5f, 0.01f);
}

struct NextCase {
    int whichLevel;
    bool visible;
};

class FinaleNext : public FinaleTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(FinaleNext, IsHiddenOnlyAfterTheLastLevel) {
    // LEVEL stays at 5 in every case while WHICHLEVEL_NO varies, so the button's visibility is
    // shown to depend on the second and not on the first.
    LEVEL = 5;
    WHICHLEVEL_NO = GetParam().whichLevel;
    routeToFinale();
    ASSERT_NE(view()->nextButton(), nullptr);
    EXPECT_EQ(view()->nextButton()->isVisible(), GetParam().visible);
    EXPECT_TRUE(view()->popupLevelButton()->isVisible());
    EXPECT_TRUE(view()->popupReplayButton()->isVisible());
}

// The value 6 matters: Next is visible again there, so the condition is equality with 5 and not "5
// or more".
INSTANTIATE_TEST_SUITE_P(WhichLevel, FinaleNext,
                         ::testing::Values(NextCase{1, true}, NextCase{4, true}, NextCase{5, false},
                                           NextCase{6, true}),
                         [](const auto& info) { return "After" + std::to_string(info.param.whichLevel); });

TEST_F(FinaleTest, HintHandAndEraserBrushWaitHiddenFarAway) {
    useOddRatios();
    LEVEL = 2;
    routeToFinale();
    Eat_View* v = view();
    const NodeInfo hand = info(v->hintHand());
    EXPECT_EQ(hand.image, "Indication.png");
    EXPECT_FALSE(hand.visible);
    // Neither parking place is multiplied by the ratios, although the scales of both nodes are.
    // The eraser's x is ten times the hand's.
    EXPECT_AT(hand, eng::Vec2(100000, 100000));
    EXPECT_SCALE(hand, kSr, kSr);
    EXPECT_EQ(hand.z, 5);

    ASSERT_NE(v->eraser(), nullptr);
    const NodeInfo eraser = info(v->eraser());
    EXPECT_EQ(eraser.image, "Main_Brush_1.png");
    EXPECT_AT(eraser, eng::Vec2(1000000, 100000));
    EXPECT_SCALE(eraser, kSr, kSr);
    EXPECT_EQ(eraser.z, -100);
    // With these factors the brush adds no colour and only removes what is there: the result is
    // the old pixel times (1 - brush alpha). Full alpha clears a pixel, and an alpha of 0.25
    // leaves three quarters of it.
    EXPECT_EQ(v->eraser()->getBlendFunc(),
              (eng::BlendFunc{eng::BlendFactor::Zero, eng::BlendFactor::OneMinusSrcAlpha}));
    // The scene's own reference keeps the brush alive even if it is taken off its parent, so the
    // scene has to release it when it goes.
    EXPECT_EQ(v->eraser()->getReferenceCount(), 2u);  // its parent and the scene
    EXPECT_EQ(v->canvas(), nullptr);                   // made by the eat choice
}

TEST_F(FinaleTest, SetUpSwitchesTheEventDispatcherOn) {
    LEVEL = 2;
    eng::EventDispatcher::instance().setEnabled(false);
    eng::Scene* scene = Eat_View::createScene();
    ASSERT_NE(scene, nullptr);
    // The scene is never run, so nothing else owns it. The reference taken here keeps it alive
    // during the check, and the release at the end gives it up.
    scene->retain();
    EXPECT_TRUE(eng::EventDispatcher::instance().isEnabled());
    scene->release();
}

TEST_F(FinaleTest, DelaySpriteIsAnEmptySpriteAtTheOrigin) {
    LEVEL = 1;
    routeToFinale();
    eng::Sprite* delay = view()->delaySprite();
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->getParent(), view());
    EXPECT_EQ(delay->getImageFile(), "");
    EXPECT_EQ(delay->getPosition(), eng::Vec2(0, 0));
}

// ---- lifetime -------------------------------------------------------------------------------

TEST_F(FinaleTest, SceneFreesEverythingItHeldWhenItGoes) {
    LEVEL = 3;
    // The tick and the drain clear out objects that are only waiting to be freed. Counted in the
    // baseline, they would disappear later and hide the same number of objects left behind by the
    // scene.
    driver.tick();
    eng::AutoreleasePool::instance().drain();
    const std::size_t before = eng::Ref::liveCount();
    eng::Scene* scene = Eat_View::createScene();
    ASSERT_NE(scene, nullptr);
    scene->retain();
    // Drops the temporary references made while the scene was built, so the count of 2 on the
    // eraser reflects lasting owners only.
    eng::AutoreleasePool::instance().drain();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* v = dynamic_cast<Eat_View*>(scene->getChildren()[0]);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->eraser()->getReferenceCount(), 2u);
    scene->release();
    // Drains once more before counting, because objects released into the pool while the scene is
    // torn down stay alive until then.
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(eng::Ref::liveCount(), before);
}

TEST_F(FinaleTest, LeavingForTheLevelSelectReleasesTheFinale) {
    LEVEL = 1;
    openFinale();
    advanceTo(1.6);
    // LEVEL_NO picks the destination and must be set before replaceScreen() reads it.
    LEVEL_NO = 17;
    Gen.replaceScreen();
    // One second leaves time for the transition to finish. Only then has the old scene been let
    // go, so the view lookup finds nothing.
    driver.advance(1.0);
    EXPECT_EQ(driver.sceneName(), "LevelScreen");
    EXPECT_EQ(view(), nullptr);
}

}  // namespace
