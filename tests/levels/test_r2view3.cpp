// Level 2's decoration step (R2View3) through the driver: the cone of each
// number with its fill, the four tabs rising from the bottom and their
// pulse, category 4 drawn from art set 5, and pictures drawn for the cone.
// (Its set-up calls are a row of the decoration frame's table.)
#include "engine/ProgressTimer.h"
#include "levels/common/StepHelpers.h"
#include "levels/level12/R2View3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

using step::name;

class R2View3Test : public DecorationTest {
protected:
    double enter() { return enterRoute(12, "R2View3"); }
    R2View3* scene() const { return layer<R2View3>(); }
    eng::Sprite* tab(int slot) const { return scene()->tabs().tab(slot); }
};

// The cone of every number 1..8 stands at x 384 and the height of its row,
// with the fill of the flavour behind its front and four empty decoration
// layers above the fill.
TEST_F(R2View3Test, ConeOfEachNumberStandsAtItsHeight) {
    const float heights[9] = {0, 490, 525, 540, 485, 535, 520, 505, 530};
    flavor_no = 6;
    for (int cone = 1; cone <= 8; ++cone) {
        SCOPED_TRACE(cone);
        R2CONE_NO = cone;
        enter();
        eng::Sprite* back = scene()->coneBack();
        eng::Sprite* front = scene()->coneFront();
        ASSERT_TRUE(back && front);
        EXPECT_EQ(back->getImageFile(), name("R2UC%dB.png", cone));
        EXPECT_EQ(front->getImageFile(), name("R2UC%dF.png", cone));
        for (eng::Sprite* s : {back, front}) {
            EXPECT_EQ(s->getParent(), scene());
            EXPECT_EQ(s->getPosition(), eng::Vec2(384, heights[cone]));
            EXPECT_EQ(s->getScaleX(), SCALE_RATIO_X);
            EXPECT_EQ(s->getScaleY(), SCALE_RATIO_Y);
        }
        const auto& layerChildren = scene()->getChildren();
        const auto backAt = std::find(layerChildren.begin(), layerChildren.end(), back);
        const auto frontAt = std::find(layerChildren.begin(), layerChildren.end(), front);
        EXPECT_LT(backAt, frontAt) << "the back is drawn first";

        const auto& children = front->getChildren();
        ASSERT_EQ(children.size(), 5u);
        auto* fill = dynamic_cast<eng::ProgressTimer*>(children[0]);
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(fill->getSprite(), nullptr);
        EXPECT_EQ(fill->getSprite()->getImageFile(), name("R2UC%d_Use0_%d.png", cone, 6));
        EXPECT_EQ(fill->getType(), eng::ProgressTimer::Type::BAR);
        EXPECT_EQ(fill->getMidpoint(), eng::Vec2(0.5f, 0));
        EXPECT_EQ(fill->getBarChangeRate(), eng::Vec2(0, 1));
        EXPECT_EQ(fill->getPercentage(), 100.0f);
        EXPECT_EQ(fill->getLocalZOrder(), -1);
        EXPECT_EQ(fill->getPosition(),
                  eng::Vec2(back->getContentSize().width / 2, back->getContentSize().height / 2));
        for (std::size_t k = 1; k < 5; ++k) {
            auto* slot = dynamic_cast<eng::Sprite*>(children[k]);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->getImageFile(), "");
            EXPECT_EQ(slot->getLocalZOrder(), -1);
            EXPECT_EQ(slot->getPosition(),
                      eng::Vec2(front->getContentSize().width / 2, front->getContentSize().height / 2));
        }
    }
}

// A cone number outside the table (never written by the cone step) still
// builds the scene.
TEST_F(R2View3Test, ConeNumberOutsideTheTableStillBuildsTheScene) {
    for (int cone : {0, 9, -3}) {
        R2CONE_NO = cone;
        enter();
        ASSERT_NE(scene(), nullptr);
        EXPECT_EQ(scene()->coneBack()->getPosition(), eng::Vec2(384, 490));
    }
}

TEST_F(R2View3Test, FourTabsRiseFromBelowTheScreen) {
    enter();
    const float xs[4] = {110, 292, 475, 657};
    const char* images[4] = {"SP_Btn1.png", "SP_Btn2.png", "SP_Btn3.png", "SP_Btn5.png"};
    ASSERT_EQ(scene()->tabs().count(), 4);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(tab(s)->getImageFile(), images[s]);
        EXPECT_EQ(tab(s)->getPosition(), eng::Vec2(xs[s], -300));
        EXPECT_EQ(tab(s)->getScaleX(), SCALE_RATIO_X);
        EXPECT_EQ(tab(s)->getScaleY(), 0.85f);
    }
    advanceTo(0.75);
    EXPECT_EQ(tab(0)->getPosition(), eng::Vec2(110, -300));
    advanceTo(1.5);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(tab(s)->getPosition(), eng::Vec2(xs[s], 35));
}

TEST_F(R2View3Test, TabPulsesWhenItOpensItsPanel) {
    enter();
    advanceTo(1.6);
    ASSERT_TRUE(tapCategory(2));
    driver.advance(0.1);
    EXPECT_NEAR(tab(2)->getScaleX(), 0.9f * SCALE_RATIO_X, 1e-4);
    EXPECT_NEAR(tab(2)->getScaleY(), 0.75f, 1e-4);
    driver.advance(0.1);
    EXPECT_NEAR(tab(2)->getScaleX(), SCALE_RATIO_X, 1e-4);
    EXPECT_NEAR(tab(2)->getScaleY(), 0.85f, 1e-4);
    // The open category's tab neither pulses nor sounds.
    driver.advance(1.0);
    const double at = driver.time();
    ASSERT_TRUE(tapCategory(2));
    driver.advance(0.05);
    EXPECT_EQ(tab(2)->getScaleY(), 0.85f);
    EXPECT_TRUE(soundsSince(at).empty());
}

TEST_F(R2View3Test, CategoryFourUsesArtSetFiveAndWritesEntryFour) {
    R2CONE_NO = 3;
    enter();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(scene()->panels().button(3, i)->getNormalFile(),
                  i == 1 ? std::string("SideP5_1.png") : name("SideP5_%d.png", i));
    openPanel(3);
    EXPECT_EQ(scene()->openCategory(), 4);
    ASSERT_TRUE(tapItem(3, 2));
    EXPECT_EQ(R2DECO_NO[4], 2);
    EXPECT_EQ(R2DECO_NO[5], 0);
    EXPECT_TRUE(driver.firstByImage("R2UC3_Use4_2.png").has_value());
}

// The same item shows a different picture on each cone, and a picture stays
// at the centre of the cone front.
TEST_F(R2View3Test, PicturesAreDrawnForTheCone) {
    for (int cone : {2, 7}) {
        R2CONE_NO = cone;
        enter();
        openPanel(1);
        ASSERT_TRUE(tapItem(1, 2));
        auto picture = driver.firstByImage(name("R2UC%d_Use2_2.png", cone));
        ASSERT_TRUE(picture.has_value()) << cone;
        eng::Sprite* front = scene()->coneFront();
        EXPECT_EQ(picture->node->getParent(), front);
        EXPECT_EQ(picture->position, eng::Vec2(front->getContentSize().width / 2, front->getContentSize().height / 2));
        EXPECT_EQ(R2DECO_NO[2], 2);
    }
}

// Categories are 1..4, so the open category is 0 until the first tab tap,
// and the first tap of any tab brings its panel in.
TEST_F(R2View3Test, FirstTabBringsItsPanelIn) {
    enter();
    advanceTo(1.6);
    EXPECT_EQ(scene()->openCategory(), 0);
    const double at = driver.time();
    ASSERT_TRUE(tapCategory(0));
    EXPECT_EQ(soundsSince(at), (std::vector<std::string>{"Tap Button.mp3", "entry_sfx.mp3"}));
    EXPECT_EQ(scene()->openCategory(), 1);
}

TEST_F(R2View3Test, RouterCreatesTheSceneForRouteTwelve) {
    LEVEL = 1;
    enter();
    EXPECT_EQ(LEVEL, 2);
    EXPECT_EQ(scene()->getScaleY(), 0.85f);
    auto sky = driver.firstByImage("R2_BG.png");
    ASSERT_TRUE(sky.has_value());
    EXPECT_EQ(sky->scaleY, 1.3f);
    auto table = driver.firstByImage("R2Table.png");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->scaleY, 1.18f);
    EXPECT_EQ(table->position, eng::Vec2(384, 200));
    EXPECT_EQ(scene()->topBar().nextButton()->getPosition(), eng::Vec2(700, 970));
}

}  // namespace
}  // namespace decotest
