// The finale's play under scale ratios other than 1 (2 across, 0.5 up, 1.1
// uniform, apart from the mean 1.25 of the two), played through the driver: every place said to be scaled takes
// the two ratios, every size said to be scaled takes the uniform one, and
// the places given unscaled stay as they are.
#include <gtest/gtest.h>

#include "engine/Particle.h"
#include "tests/finale/FinalePlaySupport.h"

namespace {

using finaletest::FinalePlayTest;
using finaletest::kDt;
using finaletest::kEps;

// The tests open the finale under uneven ratios, play it through the driver and compare node
// places and sizes with design values multiplied out here. Each test opens the finale through
// openScaled(), makes the mode choice with tapServe() or tapEat(), and measures its later checks
// from the times of the taps and moves. The steps of a test build on each other: a tap only lands
// once the animation before it has brought its target in, so moving an until() shifts what
// follows.
constexpr float kRx = 2.0f, kRy = 0.5f, kSr = 1.1f;
constexpr float kMean = (kRx + kRy) / 2;

eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * kRx, y * kRy); }

// A macro rather than a function, so that a failure names the line of the check itself. The node
// is evaluated twice and dereferenced, so it must not be null.
#define EXPECT_AT(node, p)                                 \
    do {                                                   \
        EXPECT_NEAR((node)->getPositionX(), (p).x, 0.02f); \
        EXPECT_NEAR((node)->getPositionY(), (p).y, 0.02f); \
    } while (0)
#define EXPECT_SCALE(node, sx, sy)                    \
    do {                                              \
        EXPECT_NEAR((node)->getScaleX(), (sx), kEps); \
        EXPECT_NEAR((node)->getScaleY(), (sy), kEps); \
    } while (0)

// Goes through the whole child list without stopping at the first match, so with several systems
// of the same file the last in the list is returned, and null when there is none.
eng::ParticleSystemQuad* lastParticle(eng::Node* layer, const std::string& file) {
    eng::ParticleSystemQuad* out = nullptr;
    for (eng::Node* c : layer->getChildren())
        if (auto* p = dynamic_cast<eng::ParticleSystemQuad*>(c); p && p->getFile() == file) out = p;
    return out;
}

class FinaleScaledPlay : public FinalePlayTest {
protected:
    // Opens the finale of `level` with the odd ratios in force.
    void openScaled(int level) {
        // The ratios and the level are globals and openFinale() takes no arguments, so they must
        // be in place before it builds the scene.
        SCALE_RATIO_X = kRx;
        SCALE_RATIO_Y = kRy;
        SCALE_RATIO = kSr;
        LEVEL = level;
        openFinale();
    }
};

TEST_F(FinaleScaledPlay, ServingTakesTheRatiosFromTheWalkInToTheCheer) {
    openScaled(2);  // cone 1: home point (384, 490)
    Eat_View* v = view();
    const double tap = tapServe();
    ASSERT_NE(v->handOverTarget(), nullptr);
    EXPECT_AT(v->handOverTarget(), scaled(253, 506));
    EXPECT_SCALE(v->handOverTarget(), 2 * kSr, 2 * kSr);
    EXPECT_SCALE(v->fingerProbe(), kSr, kSr);

    until(tap + 1.12);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) {
        // The 60 is a design distance and is scaled with the rest: (490 - 60) * 0.5 = 215, whereas
        // taking 60 off afterwards would give 185.
        EXPECT_AT(part, scaled(384, 490 - 60));
        EXPECT_SCALE(part, 0.7f * kSr, 0.7f * kSr);
    }
    until(tap + 5.12);
    EXPECT_AT(v->character(), scaled(240, 50));

    // The hint runs from the home point to the hand-over point.
    const double hint = tap + 5.1 + 1.5;
    until(hint + 0.02);
    ASSERT_FALSE(v->dragLocked());
    until(hint + 0.72);
    EXPECT_AT(v->hintHand(), scaled(253, 506));
    // The hand is back near the home point, x 768. The wide margin of 30 is still enough to tell
    // this end from the other, x 506.
    until(hint + 0.92);
    EXPECT_NEAR(v->hintHand()->getPositionX(), 384 * kRx, 30.0f);

    // The hand-over: level 2 shrinks to 0.2 and stands 30 higher.
    driver.down(world(v->backPart()->getPosition()));
    driver.tick();
    // Taken after the tick that follows the touch, so the times below count from the move that
    // hands the product over.
    const double at = now();
    driver.move(world(scaled(253, 506)));
    // The move alone delivers; the finger is lifted only afterwards.
    ASSERT_TRUE(v->delivered());
    driver.up(world(scaled(253, 506)));
    // Half a frame early makes until() stop at the frame nearest to 0.5 s, before the walk-off
    // carries the parts away from x 590.
    until(at + 0.5 - kDt / 2);
    for (eng::Sprite* part : {v->backPart(), v->middlePart(), v->frontPart()}) {
        EXPECT_NEAR(part->getPositionX(), 295 * kRx, 0.1f);
        EXPECT_NEAR(part->getPositionY(), (458 + 30) * kRy, 0.1f);
        EXPECT_SCALE(part, 0.2f * kSr, 0.2f * kSr);
    }
    // The walk-off: 700 across, scaled.
    until(at + 5.52);
    // Both the start and the distance take the X ratio: 480 + 1400 = 1880.
    EXPECT_AT(v->character(), eng::Vec2(240 * kRx + 700 * kRx, 50 * kRy));
    EXPECT_AT(v->frontPart(), eng::Vec2(295 * kRx + 700 * kRx, (458 + 30) * kRy));
    ASSERT_TRUE(v->finished());
    until(at + 6.05);
    EXPECT_SCALE(v->goodJobPopup(), 1.0f * kSr, 1.0f * kSr);
    until(at + 6.52);
    eng::ParticleSystemQuad* burst = lastParticle(v, "FullScreenPar_3.plist");
    ASSERT_NE(burst, nullptr);
    EXPECT_AT(burst, scaled(384, 512));
    // The burst is an exception among the sizes: it takes the mean 1.25 on both axes, not the
    // uniform 1.1.
    EXPECT_SCALE(burst, kMean, kMean);
}

TEST_F(FinaleScaledPlay, TheEatingCanvasAndABiteTakeTheRatios) {
    openScaled(1);
    Eat_View* v = view();
    const double tap = tapEat();
    until(tap + 1.25);
    ASSERT_NE(v->canvas(), nullptr);
    EXPECT_AT(v->canvas(), scaled(384, 512));
    EXPECT_AT(v->middlePart(), scaled(420, 336));

    // Read from the node, so the ratios are already in it (840, 168); scaling it again would miss
    // the product.
    const eng::Vec2 p = v->middlePart()->getPosition();
    driver.tap(world(p));
    EXPECT_EQ(played("eat.mp3"), 1u);
    eng::ParticleSystemQuad* crumbs = lastParticle(v, "biting.plist");
    ASSERT_NE(crumbs, nullptr);
    EXPECT_AT(crumbs, p);
    // The crumbs are stretched by each axis's own ratio, 2 across and 0.5 up.
    EXPECT_SCALE(crumbs, kRx, kRy);
    EXPECT_AT(v->eraser(), p);
}

TEST_F(FinaleScaledPlay, TheTopBarAndTheRecipeCardTakeTheRatios) {
    openScaled(1);
    Eat_View* v = view();
    const double tap = tapEat();
    until(tap + 1.25);

    // The level button's pulse goes to 0.9 of the mean ratio and back.
    double at = now();
    driver.tap(centreOf(v->levelButton()));
    until(at + 0.1);
    EXPECT_NEAR(v->levelButton()->getScaleX(), 0.9f * kMean, 0.01f);
    until(at + 0.22);
    EXPECT_NEAR(v->levelButton()->getScaleX(), kMean, kEps);
    ASSERT_EQ(driver.sceneName(), "Ad_Popup");
    // Leaves the popup scene so that the finale is on top again; v is used further on, so its
    // layer has to outlive the visit.
    driver.back();
    driver.tick();
    until(now() + 0.15);

    at = now();
    driver.tap(centreOf(v->recipeButton()));
    ASSERT_TRUE(v->recipeOpen());
    eng::Sprite* board = v->recipeBoard();
    eng::Sprite* plate = v->recipeNamePlate();
    eng::Sprite* close = v->recipeCloseButton();
    ASSERT_TRUE(board && plate && close);
    EXPECT_AT(board, scaled(-500, 538));
    EXPECT_SCALE(board, 1.15f * kRx, kRy);
    EXPECT_AT(close, eng::Vec2(390, 741));  // the board's own space, as given
    EXPECT_AT(plate, scaled(-500, 843));
    EXPECT_SCALE(plate, kSr, kSr);
    // Design places where the six rows come to rest, row i at index i - 1. Tools drop in from one
    // shared point above, while ingredients slide in along their own row, so useY serves for their
    // start and their end.
    const float toolY[] = {749, 686, 590, 509, 438, 369};
    const float toolX[] = {228, 228, 226, 227, 222, 223};
    const float useX[] = {364, 376, 352, 389, 354, 378};
    const float useY[] = {740, 656, 585, 506, 430, 352};
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(v->recipeTool(i), nullptr);
        ASSERT_NE(v->recipeIngredient(i), nullptr);
        EXPECT_AT(v->recipeTool(i), scaled(225, 1200));
        EXPECT_SCALE(v->recipeTool(i), kSr, kSr);
        EXPECT_AT(v->recipeIngredient(i), eng::Vec2(1000 * kRx, useY[i - 1] * kRy));
        EXPECT_SCALE(v->recipeIngredient(i), kSr, kSr);
    }
    until(at + 0.2);
    EXPECT_NEAR(v->recipeButton()->getScaleX(), 1.1f * kSr, 0.01f);  // its press pulse takes the uniform ratio
    until(at + 0.52);
    EXPECT_AT(board, scaled(384, 538));
    EXPECT_AT(plate, scaled(384, 843));
    until(at + 1.52);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_AT(v->recipeTool(i), scaled(toolX[i - 1], toolY[i - 1]));
        EXPECT_AT(v->recipeIngredient(i), scaled(useX[i - 1], useY[i - 1]));
    }
    EXPECT_AT(v->smallCopy(), scaled(579, 312));
    until(at + 3.03);
    // The close button can only be tapped once input is on again after the card's entrance.
    ASSERT_TRUE(inputOn());

    at = now();
    // The button is a child of the board, so its world centre is asked for now that the board has
    // slid in.
    driver.tap(centreOf(close));
    ASSERT_FALSE(v->recipeOpen());
    until(at + 0.1);
    EXPECT_NEAR(close->getScaleX(), 0.9f * kMean, 0.01f);
    // The card leaves in the reverse order: the rows and the small copy are out by 0.52 s, the
    // board and name plate by 1.52 s.
    until(at + 0.52);
    EXPECT_AT(v->smallCopy(), scaled(1100, 312));
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_AT(v->recipeTool(i), scaled(225, 1200));
        EXPECT_AT(v->recipeIngredient(i), eng::Vec2(1000 * kRx, useY[i - 1] * kRy));
    }
    until(at + 1.52);
    EXPECT_AT(board, scaled(-500, 538));
    EXPECT_AT(plate, scaled(-500, 843));
}

}  // namespace
