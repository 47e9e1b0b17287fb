// Level 4's decoration step (R4V3) through the driver: the park backdrop,
// the cone with its front, shadow and the balls of the flavour, the slots'
// draw order, pictures that are the same for every flavour, the key a
// reward stores, and the detour's mark left for the finale to clear.
#include "engine/Skeleton.h"
#include "frame/Pelvranoth.h"
#include "levels/common/StepHelpers.h"
#include "levels/level4/R4V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

using step::name;

class R4V3Test : public DecorationTest {
protected:
    double enter() { return enterRoute(14, "R4V3"); }
    R4V3* scene() const { return layer<R4V3>(); }
    eng::Sprite* cone() const { return scene()->productRoot(); }
    std::vector<std::string> coneImages() const { return childImages(cone()); }
};

// The cone at (384, 387), scaled by the two ratios; its shadow (z -1), the
// balls of the flavour (the cone step's last scoop picture), five empty
// slots and its front (z 5), all at its centre.
TEST_F(R4V3Test, ConeHoldsTheBallsOfTheFlavour) {
    for (int flavour : {1, 3, 8}) {
        SCOPED_TRACE(flavour);
        flavor_no = flavour;
        enter();
        eng::Sprite* c = cone();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getImageFile(), "v4_cone.png");
        EXPECT_EQ(c->getPosition(), eng::Vec2(384, 387));
        EXPECT_EQ(c->getScaleX(), SCALE_RATIO_X);
        EXPECT_EQ(c->getScaleY(), SCALE_RATIO_Y);
        EXPECT_EQ(coneImages(), (std::vector<std::string>{"v4_cone_shadow.png", name("v4_dec_scoop%d_3.png", flavour),
                                                          "", "", "", "", "", "v4_cone_front.png"}));
        const eng::Vec2 centre(c->getContentSize().width / 2, c->getContentSize().height / 2);
        for (eng::Node* child : c->getChildren()) EXPECT_EQ(child->getPosition(), centre);
        EXPECT_EQ(c->getChildren().front()->getLocalZOrder(), -1);
        EXPECT_EQ(c->getChildren().back()->getLocalZOrder(), 5);
    }
}

// Category 2 covers the others, then 4, 3 and 1, and 5 lies lowest; the
// pictures do not change with the flavour; the particle stands at the cone.
TEST_F(R4V3Test, DecorationsTakeTheirPlaceInTheConesDrawOrder) {
    LockManage = false;
    for (int flavour : {2, 6}) {
        SCOPED_TRACE(flavour);
        flavor_no = flavour;
        enter();
        const int items[5] = {5, 3, 2, 1, 4};
        for (int s = 0; s < 5; ++s) {
            openPanel(s);
            ASSERT_TRUE(tapItem(s, items[s]));
            EXPECT_EQ(R4DECO_NO[s + 1], items[s]);
            EXPECT_EQ(particles("R1DecoP.plist").back()->getPosition(), eng::Vec2(384, 387));
            driver.advance(0.55);
        }
        EXPECT_EQ(coneImages(), (std::vector<std::string>{
                                    "v4_cone_shadow.png",
                                    name("v4_dec_scoop%d_3.png", flavour),
                                    "v4_dec_item5_4.png",
                                    "v4_dec_item1_5.png",
                                    "v4_dec_item3_2.png",
                                    "v4_dec_item4_1.png",
                                    "v4_dec_item2_3.png",
                                    "v4_cone_front.png",
                                }));
    }
}

// After the detour through level 1's steps the mark stays 2 through the
// decoration step; the finale's set-up writes 1.
TEST_F(R4V3Test, DetourMarkStaysUntilTheFinale) {
    SET_FOURTH_VIEW_PART = 2;
    enter();
    advanceTo(1.0);
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 2);
    ASSERT_TRUE(tapNode(scene()->topBar().nextButton()));
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 2);
    ASSERT_TRUE(runUntilScene("Eat_View", 2));
    EXPECT_EQ(SET_FOURTH_VIEW_PART, 1);
}

// The park: its four skeletons, "view" stretched to 1.3, and the table.
TEST_F(R4V3Test, ConeStandsInThePark) {
    enter();
    std::vector<eng::SkeletonAnimation*> skeletons;
    for (eng::Node* child : scene()->getChildren())
        if (auto* s = dynamic_cast<eng::SkeletonAnimation*>(child)) skeletons.push_back(s);
    ASSERT_EQ(skeletons.size(), 4u);
    EXPECT_EQ(skeletons[0]->getScaleY(), 1.3f) << "the view";
    auto table = driver.firstByImage("v3_front_table.png");
    ASSERT_TRUE(table.has_value());
    const auto& children = scene()->getChildren();
    EXPECT_LT(std::find(children.begin(), children.end(), table->node),
              std::find(children.begin(), children.end(), cone()));
}

}  // namespace
}  // namespace decotest
