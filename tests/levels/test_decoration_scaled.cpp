// The decoration steps on a screen whose scale ratios are
// not 1 (set before the scene is made, as the delegate sets them at launch):
// design positions are multiplied by the ratios where the step says so and
// kept where it says local or unscaled, and images take their scale modes.
#include <optional>

#include "levels/level12/R1V3.h"
#include "levels/level12/R2View3.h"
#include "levels/level3/R3V3.h"
#include "levels/level4/R4V3.h"
#include "levels/level5/R5V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

// The three ratios differ, so a step that uses the wrong one misses its expected value. kM is the
// mean of the other two, (0.5 + 0.75) / 2 = 0.625. All three are exact in binary floating point,
// which lets many scale checks below use EXPECT_EQ.
constexpr float kX = 0.5f, kY = 0.75f, kM = 0.625f;

// Turns a design position into the expected screen position, each axis by its own ratio: sc(-200,
// 500) is (-100, 375).
eng::Vec2 sc(float x, float y) { return eng::Vec2(x * kX, y * kY); }

// Checks do not stop the test on a miss, so the remaining nodes are still compared; the label
// tells them apart in the output.
void expectNear(eng::Vec2 got, eng::Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

class DecorationScaled : public DecorationTest {
protected:
    void SetUp() override {
        // The base set-up launches the game, and the launch sets the ratios itself, so they are
        // assigned after it. The scenes under test are made later still, by enterRoute.
        DecorationTest::SetUp();
        SCALE_RATIO_X = kX;
        SCALE_RATIO_Y = kY;
        SCALE_RATIO = kM;
    }
    void TearDown() override {
        // The ratios are globals that outlive the fixture; left changed, they would scale the
        // scenes of later tests in the same process.
        SCALE_RATIO_X = SCALE_RATIO_Y = SCALE_RATIO = 1;
        DecorationTest::TearDown();
    }
};

// The frame every decoration step shares: panels and their moves, the item lists and
// badges in the panel's own units, the video offer's unscaled backdrop and
// its card scaled in, the Next button's pulse.
TEST_F(DecorationScaled, PanelsOfferAndNextTakeTheRatios) {
    struct Case {
        int route;
        const char* scene;
    };
    // All five scenes run in one game session: each pass ends in Eat_View, and the next enterRoute
    // starts from there.
    for (const Case& c : {Case{11, "R1V3"}, Case{12, "R2View3"}, Case{13, "R3V3"}, Case{14, "R4V3"},
                          Case{15, "R5V3"}}) {
        SCOPED_TRACE(c.scene);
        LockManage = true;
        // Unlock flags are globals too. Clearing 49 in each array keeps the item unlocked by one
        // pass from affecting the next.
        for (bool* grid : {DEC_ITEM_VIEW1, DEC_ITEM_VIEW2, DEC_ITEM_VIEW3, DEC_ITEM_VIEW4, DEC_ITEM_VIEW5})
            std::fill(grid, grid + 49, false);
        enterRoute(c.route, c.scene);
        step::DecorationStep* d = deco();
        // A failed ASSERT leaves the whole test, not just this pass, so the scenes after it go
        // unchecked.
        ASSERT_NE(d, nullptr);
        for (int s = 0; s < d->panels().count(); ++s) {
            eng::Sprite* panel = d->panels().panel(s);
            expectNear(panel->getPosition(), sc(-200, 500), "parked panel");
            EXPECT_EQ(panel->getScaleX(), kX);
            EXPECT_EQ(panel->getScaleY(), kY);
            // The list is a child of the panel and inherits its scale. Its own position and scale
            // must therefore stay unscaled, or the ratios would apply twice.
            expectNear(d->panels().list(s)->getPosition(), eng::Vec2(0, 17), "list in its panel");
            EXPECT_EQ(d->panels().list(s)->getScaleX(), 1.0f);
            expectNear(d->panels().button(s, 2)->getPosition(), eng::Vec2(57.5f, 385), "item 2");
            // badge() returns null for an item without a lock, so this needs item 4 to have one in
            // every panel.
            EXPECT_EQ(badge(s, 4)->getScaleX(), 0.4f);
        }
        eng::Sprite* next = d->topBar().nextButton();
        expectNear(next->getPosition(), sc(700, 970), "Next");
        // The place takes the ratio of each axis, but the size takes kM on both, which keeps the
        // button's proportions.
        EXPECT_EQ(next->getScaleX(), kM);
        const step::VideoOffer& offer = d->videoOffer();
        expectNear(offer.backdrop()->getPosition(), eng::Vec2(384, 512), "offer backdrop (unscaled)");
        expectNear(offer.card()->getPosition(), eng::Vec2(384, 512), "offer card");
        expectNear(offer.yesButton()->getPosition(), eng::Vec2(338, 100), "Yes in the card");
        EXPECT_EQ(offer.yesButton()->getScaleX(), kM);

        // The Next pulse from 1.5 s keeps the button at x 700 scaled.
        advanceTo(1.6);
        expectNear(next->getPosition(), sc(700, 970), "pulsing Next");
        // At 1.6 s the pulse is 0.1 s old and at its small end: 0.9 * 0.625 = 0.5625.
        EXPECT_NEAR(next->getScaleX(), 0.9f * kM, 1e-4);

        // The first panel comes in, a second one switches them.
        openPanel(0);
        expectNear(d->panels().panel(0)->getPosition(), sc(60, 500), "open panel");
        tapCategory(1);
        driver.advance(1.05);
        // A panel sent away goes to design x -300, further left than the -200 where it was first
        // parked: (-150, 375) on screen.
        expectNear(d->panels().panel(0)->getPosition(), sc(-300, 500), "panel sent out");
        expectNear(d->panels().panel(1)->getPosition(), sc(60, 500), "panel switched in");

        // A locked item: the card scales in to the ratios.
        ASSERT_TRUE(tapItem(1, 3));
        driver.advance(0.75);
        EXPECT_NEAR(offer.card()->getScaleX(), kX, 1e-4);
        EXPECT_NEAR(offer.card()->getScaleY(), kY, 1e-4);
        ASSERT_TRUE(tapYes());
        driver.advance(0.75);
        EXPECT_FALSE(badgeShows(1, 3));
        // The card must be fully closed here, as the next tap goes to the Next button.
        EXPECT_EQ(offer.card()->getScaleX(), 0.0f);

        // Next leads on to the finale.
        ASSERT_TRUE(tapNode(next));
        // Also waits for the transition to end. After this the pointers d and next belong to a
        // scene that has been left.
        ASSERT_TRUE(runUntilScene("Eat_View", 2));
    }
}

TEST_F(DecorationScaled, CupCategoryListAndChoiceOfLevelOne) {
    // With no locks in force, a tap on an item chooses it at once instead of opening the video
    // offer.
    LockManage = false;
    enterRoute(11, "R1V3");
    auto* scene = layer<R1V3>();
    ASSERT_NE(scene, nullptr);
    eng::Sprite* cup = scene->cupBack();
    expectNear(cup->getPosition(), sc(420, 335), "cup back");
    EXPECT_EQ(cup->getScaleX(), kM);
    EXPECT_EQ(cup->getScaleY(), kM);

    eng::ui::ScrollView* list = scene->categoryList().list();
    ASSERT_NE(list, nullptr);
    expectNear(list->getPosition(), sc(0, -500), "category list below the screen");
    EXPECT_EQ(list->getScaleX(), kX);
    EXPECT_EQ(list->getScaleY(), kY);
    expectNear(scene->categoryList().button(3)->getPosition(), eng::Vec2(90 + 180 * 3, 178.5f), "button 3 (local)");
    advanceTo(1.5);
    expectNear(list->getPosition(), sc(0, -145), "category list risen");

    openPanel(2);
    // Slot 2 gives Use2 in the picture's name here, while in level two slot 1 gives Use2.
    ASSERT_TRUE(tapItem(2, 4));
    auto picture = driver.firstByImage("R1D_Use2_4.png");
    ASSERT_TRUE(picture.has_value());
    const eng::Size size = cup->getContentSize();
    // The raise of 27 is in the cup's own units and is not multiplied by kY; the cup's scale
    // already shrinks it on screen.
    expectNear(picture->position, eng::Vec2(size.width / 2, size.height / 2 + 27), "picture (local, raised 27)");
    const auto bursts = particles("R1DecoP.plist");
    ASSERT_EQ(bursts.size(), 1u);
    expectNear(bursts[0]->getPosition(), cup->getPosition(), "choice particle");
    EXPECT_EQ(bursts[0]->getScaleX(), kM);
    EXPECT_EQ(bursts[0]->getScaleY(), kM);
}

TEST_F(DecorationScaled, ConeTabsAndChoiceOfLevelTwo) {
    LockManage = false;
    // Set before the scene is entered, since the cone's place and the picture's name (R2UC3)
    // depend on it.
    R2CONE_NO = 3;
    enterRoute(12, "R2View3");
    auto* scene = layer<R2View3>();
    ASSERT_NE(scene, nullptr);
    for (eng::Sprite* s : {scene->coneBack(), scene->coneFront()}) {
        expectNear(s->getPosition(), sc(384, 540), "cone 3");
        EXPECT_EQ(s->getScaleX(), kX);
        EXPECT_EQ(s->getScaleY(), kY);
    }
    const float xs[4] = {110, 292, 475, 657};
    for (int s = 0; s < 4; ++s) {
        eng::Sprite* tab = scene->tabs().tab(s);
        expectNear(tab->getPosition(), sc(xs[s], -300), "tab below the screen");
        EXPECT_EQ(tab->getScaleX(), kX);
        // Only the tab's width follows the ratio; its height scale is a fixed 0.85.
        EXPECT_EQ(tab->getScaleY(), 0.85f);
    }
    advanceTo(1.5);
    for (int s = 0; s < 4; ++s) expectNear(scene->tabs().tab(s)->getPosition(), sc(xs[s], 35), "tab risen");

    advanceTo(2.0);
    ASSERT_TRUE(tapCategory(1));
    driver.advance(0.1);
    EXPECT_NEAR(scene->tabs().tab(1)->getScaleX(), 0.9f * kX, 1e-4);
    // The pressed height is 0.75 outright, not 0.9 * 0.85 = 0.765, whereas the width does shrink
    // by 0.9 to 0.45.
    EXPECT_NEAR(scene->tabs().tab(1)->getScaleY(), 0.75f, 1e-4);
    driver.advance(0.1);
    EXPECT_NEAR(scene->tabs().tab(1)->getScaleX(), kX, 1e-4);
    EXPECT_NEAR(scene->tabs().tab(1)->getScaleY(), 0.85f, 1e-4);
    // Brings the wait since the tap to 1.1 s, past the panel's busy time, so the item can be
    // tapped.
    driver.advance(0.9);

    ASSERT_TRUE(tapItem(1, 5));
    auto picture = driver.firstByImage("R2UC3_Use2_5.png");
    ASSERT_TRUE(picture.has_value());
    const eng::Size front = scene->coneFront()->getContentSize();
    expectNear(picture->position, eng::Vec2(front.width / 2, front.height / 2), "picture (front's centre)");
    const auto bursts = particles("R2DecoP.plist");
    ASSERT_EQ(bursts.size(), 1u);
    expectNear(bursts[0]->getPosition(), scene->coneBack()->getPosition(), "choice particle");
    EXPECT_EQ(bursts[0]->getScaleX(), kM);
}

// The five-tab steps of levels 3 to 5: the product at its place scaled (by
// the two ratios, or by the mean in level 5), its parts at its overlay
// point in its own units, the tabs at their x scaled, and the choice
// particle at the product.
TEST_F(DecorationScaled, ProductsAndTabsOfLevelsThreeToFive) {
    struct Case {
        int route;
        const char* scene;
        eng::Vec2 place;
        bool uniform;
        std::optional<eng::Vec2> overlay;  // the root's centre when none
        const char* picture;               // item 2 of category 3
    };
    // The cup number appears in the level 3 picture name (cup7), so it must be set before that
    // scene is entered.
    RM_CUP_NO = 7;
    const Case cases[] = {
        {13, "R3V3", {506, 303}, false, eng::Vec2(262, 136), "v3_dec_cup7_item3_2.png"},
        {14, "R4V3", {384, 387}, false, std::nullopt, "v4_dec_item3_2.png"},
        {15, "R5V3", {395, 435}, true, std::nullopt, "R5D_Use3_2.png"},
    };
    const float xs[5] = {80, 232, 384, 536, 688};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        LockManage = false;
        enterRoute(c.route, c.scene);
        step::DecorationStep* d = deco();
        ASSERT_NE(d, nullptr);
        eng::Sprite* root = d->productRoot();
        ASSERT_NE(root, nullptr);
        expectNear(root->getPosition(), sc(c.place.x, c.place.y), "product");
        EXPECT_EQ(root->getScaleX(), c.uniform ? kM : kX);
        EXPECT_EQ(root->getScaleY(), c.uniform ? kM : kY);
        // Without an overlay point the parts sit at the centre of the root's content size, which
        // is in local units and ignores the root's scale.
        const eng::Vec2 at = c.overlay ? *c.overlay
                                       : eng::Vec2(root->getContentSize().width / 2,
                                                   root->getContentSize().height / 2);
        for (eng::Node* part : root->getChildren()) {
            expectNear(part->getPosition(), at, "part (local)");
            EXPECT_EQ(part->getScaleX(), 1.0f);
        }
        for (int s = 0; s < 5; ++s) {
            eng::Sprite* tab = d->tabs().tab(s);
            expectNear(tab->getPosition(), sc(xs[s], -300), "tab below the screen");
            EXPECT_EQ(tab->getScaleX(), kX);
            EXPECT_EQ(tab->getScaleY(), 0.85f);
        }
        advanceTo(1.5);
        for (int s = 0; s < 5; ++s) expectNear(d->tabs().tab(s)->getPosition(), sc(xs[s], 35), "tab risen");

        // Slots count from 0 and the picture names from 1, so slot 2 is the "3" in item3_2 and
        // Use3_2.
        openPanel(2);
        ASSERT_TRUE(tapItem(2, 2));
        auto picture = driver.firstByImage(c.picture);
        ASSERT_TRUE(picture.has_value());
        expectNear(picture->position, at, "picture (local)");
        const auto bursts = particles("R1DecoP.plist");
        ASSERT_EQ(bursts.size(), 1u);
        expectNear(bursts[0]->getPosition(), root->getPosition(), "choice particle");
        // The burst takes kM even where the product itself is scaled by kX and kY.
        EXPECT_EQ(bursts[0]->getScaleX(), kM);
    }
}

}  // namespace
}  // namespace decotest
