// Level 3's decoration step (R3V3) through the driver: the circus backdrop,
// the cup of each number at its place with its front, shadow and the three
// creams of the flavours picked (the last pick at position 1), the slots'
// draw order, pictures drawn for the cup, the choice particle at the cup and
// the key a reward stores.
#include "engine/Skeleton.h"
#include "frame/Pelvranoth.h"
#include "levels/common/StepHelpers.h"
#include "levels/level3/R3V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

using step::name;

class R3V3Test : public DecorationTest {
protected:
    double enter() { return enterRoute(13, "R3V3"); }
    R3V3* scene() const { return layer<R3V3>(); }
    eng::Sprite* cup() const { return scene()->productRoot(); }
    std::vector<std::string> cupImages() const { return childImages(cup()); }
};

// Every cup 1..8 at its place P, scaled by the two ratios, with its front
// (z 5), shadow (z -1), three creams and five empty slots all at its point T.
TEST_F(R3V3Test, CupOfEachNumberStandsAtItsPlace) {
    struct Row {
        eng::Vec2 p, t;
    };
    const Row rows[9] = {{},
                         {{463, 404}, {147, 221}},
                         {{432, 414}, {154, 238}},
                         {{474, 344}, {236, 188}},
                         {{479, 382}, {160, 203}},
                         {{452, 427}, {133, 248}},
                         {{454, 433}, {130, 249}},
                         {{506, 303}, {262, 136}},
                         {{444, 362}, {246, 179}}};
    SELECTED_FLAVOUR[1] = 4;
    SELECTED_FLAVOUR[2] = 6;
    SELECTED_FLAVOUR[3] = 1;
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        RM_CUP_NO = n;
        enter();
        eng::Sprite* c = cup();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getImageFile(), name("v3_use_cup_%d.png", n));
        EXPECT_EQ(c->getPosition(), rows[n].p);
        EXPECT_EQ(c->getScaleX(), SCALE_RATIO_X);
        EXPECT_EQ(c->getScaleY(), SCALE_RATIO_Y);
        EXPECT_EQ(cupImages(), (std::vector<std::string>{
                                   name("v3_use_cup_%d_shadow.png", n),
                                   name("v3_use_cream%d_pos1_1.png", n),
                                   name("v3_use_cream%d_pos2_6.png", n),
                                   name("v3_use_cream%d_pos3_4.png", n),
                                   "", "", "", "", "",
                                   name("v3_use_cup_%d_front.png", n),
                               }));
        for (eng::Node* child : c->getChildren()) {
            EXPECT_EQ(child->getPosition(), rows[n].t);
            EXPECT_EQ(child->getScaleX(), 1.0f);
        }
        EXPECT_EQ(c->getChildren().front()->getLocalZOrder(), -1);
        EXPECT_EQ(c->getChildren().back()->getLocalZOrder(), 5);
    }
}

// Flavours picked 2, 5, 8 in that order: position 1 shows 8, 2 shows 5 and
// 3 shows 2.
TEST_F(R3V3Test, CreamsTakeThePicksFromLastToFirst) {
    RM_CUP_NO = 2;
    SELECTED_FLAVOUR[1] = 2;
    SELECTED_FLAVOUR[2] = 5;
    SELECTED_FLAVOUR[3] = 8;
    enter();
    for (const char* file : {"v3_use_cream2_pos1_8.png", "v3_use_cream2_pos2_5.png", "v3_use_cream2_pos3_2.png"}) {
        auto cream = driver.firstByImage(file);
        ASSERT_TRUE(cream.has_value()) << file;
        EXPECT_EQ(cream->node->getParent(), cup());
        EXPECT_EQ(cream->z, 0);
    }
}

// A choice in every category: category 2 lies over all others, then 4, 3
// and 1, and 5 lowest; all over the creams and under the cup front. Cup 7's
// pictures stand at its point (262, 136) and the choice particle at (506, 303).
TEST_F(R3V3Test, DecorationsTakeTheirPlaceInTheCupsDrawOrder) {
    LockManage = false;
    RM_CUP_NO = 7;
    SELECTED_FLAVOUR[1] = SELECTED_FLAVOUR[2] = SELECTED_FLAVOUR[3] = 3;
    enter();
    const int items[5] = {2, 4, 1, 5, 3};  // categories 1..5
    for (int s = 0; s < 5; ++s) {
        openPanel(s);
        ASSERT_TRUE(tapItem(s, items[s]));
        EXPECT_EQ(R3DECO_NO[s + 1], items[s]);
        const auto bursts = particles("R1DecoP.plist");
        ASSERT_FALSE(bursts.empty());
        EXPECT_EQ(bursts.back()->getPosition(), eng::Vec2(506, 303));
        driver.advance(0.55);
    }
    EXPECT_EQ(cupImages(), (std::vector<std::string>{
                               "v3_use_cup_7_shadow.png",
                               "v3_use_cream7_pos1_3.png",
                               "v3_use_cream7_pos2_3.png",
                               "v3_use_cream7_pos3_3.png",
                               "v3_dec_cup7_item5_3.png",
                               "v3_dec_cup7_item1_2.png",
                               "v3_dec_cup7_item3_1.png",
                               "v3_dec_cup7_item4_5.png",
                               "v3_dec_cup7_item2_4.png",
                               "v3_use_cup_7_front.png",
                           }));
    for (eng::Node* child : cup()->getChildren()) EXPECT_EQ(child->getPosition(), eng::Vec2(262, 136));
}

// The same item shows another picture on each cup: item 4 of category 2 is
// "v3_dec_cup3_item2_4.png" on cup 3.
TEST_F(R3V3Test, PicturesAreDrawnForTheCup) {
    LockManage = false;
    for (int n : {3, 5}) {
        SCOPED_TRACE(n);
        RM_CUP_NO = n;
        enter();
        openPanel(1);
        ASSERT_TRUE(tapItem(1, 4));
        EXPECT_EQ(R3DECO_NO[2], 4);
        auto picture = driver.firstByImage(name("v3_dec_cup%d_item2_4.png", n));
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->node->getParent(), cup());
    }
}

// A cup number outside the table (never written by the freezing step) still
// builds the scene, at cup 1's place.
TEST_F(R3V3Test, CupNumberOutsideTheTableStillBuildsTheScene) {
    for (int n : {0, 9, -2}) {
        SCOPED_TRACE(n);
        RM_CUP_NO = n;
        enter();
        ASSERT_NE(cup(), nullptr);
        EXPECT_EQ(cup()->getPosition(), eng::Vec2(463, 404));
        EXPECT_EQ(cup()->getChildren().front()->getPosition(), eng::Vec2(147, 221));
    }
}

// The circus pieces, then the cup on the front table.
TEST_F(R3V3Test, CupStandsOnTheCircusBackdrop) {
    enter();
    for (const char* file : {"v3_bg.png", "v3_circus.png", "v3_circus_gate.png", "v3_front_table.png"}) {
        auto piece = driver.firstByImage(file);
        ASSERT_TRUE(piece.has_value()) << file;
        EXPECT_EQ(piece->node->getParent(), scene());
    }
    bool coaster = false;
    scene()->visitInDrawOrder([&](eng::Node* n) { coaster = coaster || dynamic_cast<eng::SkeletonAnimation*>(n); });
    EXPECT_TRUE(coaster);
}

}  // namespace
}  // namespace decotest
