// Level 5's decoration step (R5V3) through the driver: the night street,
// the cup back with the balls, the slots, the cup front over them and the
// shadow behind, pictures that are the same for every cup and flavour, the
// key a reward stores, and the back key that fades straight to the level
// select in every state of the scene.
#include "frame/Pelvranoth.h"
#include "levels/common/StepHelpers.h"
#include "levels/level5/R5V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

using step::name;

class R5V3Test : public DecorationTest {
protected:
    double enter() { return enterRoute(15, "R5V3"); }
    R5V3* scene() const { return layer<R5V3>(); }
    eng::Sprite* cup() const { return scene()->productRoot(); }
    std::vector<std::string> cupImages() const { return childImages(cup()); }
    int pushes() const {
        int n = 0;
        for (const Event& e : driver.recorder().events())
            if (e.kind == EventKind::ScenePush) ++n;
        return n;
    }
};

// The cup back of the cup chosen at (395, 435), one scale on both axes; its
// children unscaled at its centre: the shadow behind it (z -1), the balls,
// five empty slots and the cup front (all z 0).
TEST_F(R5V3Test, CupHoldsTheBallsUnderItsFront) {
    for (int n : {1, 6}) {
        SCOPED_TRACE(n);
        R5CUP_NO = n;
        flavor_no = 7;
        enter();
        eng::Sprite* c = cup();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getImageFile(), name("R5UCupB_%d.png", n));
        EXPECT_EQ(c->getPosition(), eng::Vec2(395, 435));
        EXPECT_EQ(c->getScaleX(), SCALE_RATIO);
        EXPECT_EQ(c->getScaleY(), SCALE_RATIO);
        EXPECT_EQ(cupImages(), (std::vector<std::string>{"R5UCupS.png", "R5V2_F7inC_3.png", "", "", "", "", "",
                                                         name("R5UCupF_%d.png", n)}));
        const eng::Vec2 centre(c->getContentSize().width / 2, c->getContentSize().height / 2);
        for (eng::Node* child : c->getChildren()) {
            EXPECT_EQ(child->getPosition(), centre);
            EXPECT_EQ(child->getScaleX(), 1.0f);
        }
        EXPECT_EQ(c->getChildren().front()->getLocalZOrder(), -1);
        EXPECT_EQ(c->getChildren().back()->getLocalZOrder(), 0);
    }
}

// Category 5 covers all others, then 2, 4 and 3, and 1 lies lowest; the
// pictures are the same for every cup and flavour; the particle stands at
// the cup.
TEST_F(R5V3Test, DecorationsTakeTheirPlaceUnderTheCupFront) {
    LockManage = false;
    struct Case {
        int cup, flavour;
    };
    for (const Case& k : {Case{2, 1}, Case{8, 5}}) {
        SCOPED_TRACE(k.cup);
        R5CUP_NO = k.cup;
        flavor_no = k.flavour;
        enter();
        const int items[5] = {1, 2, 3, 4, 5};
        for (int s = 0; s < 5; ++s) {
            openPanel(s);
            ASSERT_TRUE(tapItem(s, items[s]));
            EXPECT_EQ(R5DECO_NO[s + 1], items[s]);
            EXPECT_EQ(particles("R1DecoP.plist").back()->getPosition(), eng::Vec2(395, 435));
            driver.advance(0.55);
        }
        EXPECT_EQ(cupImages(), (std::vector<std::string>{
                                   "R5UCupS.png",
                                   name("R5V2_F%dinC_3.png", k.flavour),
                                   "R5D_Use1_1.png",
                                   "R5D_Use3_3.png",
                                   "R5D_Use4_4.png",
                                   "R5D_Use2_2.png",
                                   "R5D_Use5_5.png",
                                   name("R5UCupF_%d.png", k.cup),
                               }));
    }
}

// The back key, in whatever state the scene is, fades to the level select
// in 0.5 s; LEVEL_NO stays 15 and no exit popup is pushed.
TEST_F(R5V3Test, BackKeyFadesToTheLevelSelectInEveryState) {
    struct Case {
        const char* what;
        std::function<void()> reach;
        bool videoLoaded = false;  // items 3 to 5 locked
    };
    const Case cases[] = {
        {"before the tabs have risen", [this] { advanceTo(0.3); }},
        {"while a panel slides in",
         [this] {
             advanceTo(1.6);
             tapCategory(2);
             driver.advance(0.2);
         }},
        {"while the panels switch",
         [this] {
             openPanel(0);
             tapCategory(3);
             driver.advance(0.6);
         }},
        {"busy after a choice",
         [this] {
             openPanel(1);
             tapItem(1, 2);
             driver.advance(0.1);
             EXPECT_TRUE(scene()->isBusy());
         }},
        {"with the video offer open",
         [this] {
             openPanel(1);
             tapItem(1, 4);
             driver.advance(0.75);
             EXPECT_TRUE(scene()->videoOffer().isOpen());
         },
         true},
        {"just after the level button's press",
         [this] {
             advanceTo(1.0);
             tapNode(scene()->topBar().levelButton());
             driver.advance(0.1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockManage = c.videoLoaded;
        std::fill(DEC_ITEM_VIEW5, DEC_ITEM_VIEW5 + 49, false);
        enter();
        c.reach();
        const int pushesBefore = pushes();
        const int levelSelects = replacesTo("LevelScreen");
        const double at = driver.time();
        driver.back();
        EXPECT_EQ(LEVEL_NO, 15);
        ASSERT_TRUE(runUntilScene("LevelScreen", 2));
        EXPECT_EQ(replacesTo("LevelScreen"), levelSelects + 1);
        const Event* replace = driver.recorder().last(EventKind::SceneReplace);
        ASSERT_NE(replace, nullptr);
        EXPECT_EQ(replace->name, "LevelScreen");
        EXPECT_EQ(replace->fade, 0.5f);
        EXPECT_NEAR(replace->time, at, kSlack);
        driver.advance(0.5);
        EXPECT_EQ(pushes(), pushesBefore) << "no exit popup";
        EXPECT_EQ(driver.sceneName(), "LevelScreen");
        EXPECT_EQ(LEVEL_NO, 15);
    }
}

// Once the scene is leaving, a second way out does nothing: two back keys
// make one switch, and a back key right after Next leaves the finale alone
// (as Next after the back key leaves the level select alone).
TEST_F(R5V3Test, OneWayOutOnly) {
    struct Case {
        const char* what;
        std::vector<const char*> inputs;
        const char* destination;
    };
    const Case cases[] = {
        {"back, back", {"back", "back"}, "LevelScreen"},
        {"Next, back", {"next", "back"}, "Eat_View"},
        {"back, Next", {"back", "next"}, "LevelScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter();
        advanceTo(1.0);
        const int finales = replacesTo("Eat_View");
        const int levelSelects = replacesTo("LevelScreen");
        const eng::Vec2 next = centreOf(scene()->topBar().nextButton());
        for (const char* input : c.inputs) {
            if (std::string(input) == "back")
                driver.back();
            else
                driver.tap(next);
        }
        ASSERT_TRUE(runUntilScene(c.destination, 2));
        driver.advance(0.6);
        EXPECT_EQ(driver.sceneName(), c.destination);
        EXPECT_EQ(replacesTo("Eat_View") - finales, std::string(c.destination) == "Eat_View" ? 1 : 0);
        EXPECT_EQ(replacesTo("LevelScreen") - levelSelects, std::string(c.destination) == "LevelScreen" ? 1 : 0);
    }
}

// The night street: its sky stretched to 1.3 and the table moved and
// stretched; the cup stands over the table.
TEST_F(R5V3Test, CupStandsOnTheNightStreet) {
    enter();
    auto sky = driver.firstByImage("R5_BG.png");
    ASSERT_TRUE(sky.has_value());
    EXPECT_EQ(sky->scaleY, 1.3f);
    auto table = driver.firstByImage("R2Table.png");
    ASSERT_TRUE(table.has_value());
    const auto& children = scene()->getChildren();
    EXPECT_LT(std::find(children.begin(), children.end(), table->node),
              std::find(children.begin(), children.end(), cup()));
}

}  // namespace
}  // namespace decotest
