// What the decoration steps of levels 3 to 5 (R3V3, R4V3, R5V3) share beyond
// the rules of every decoration step, played through the driver on each:
// the router's route with the level, the final scales, the top bar at z 2
// with the more-games button parked, the product on the table, the five
// tabs rising from below the screen and their pulse, the five side panels
// with their item lists, the key a reward stores, and Next leading to a
// finale that rebuilds the product from what the step wrote.
#include <algorithm>
#include <functional>

#include "levels/common/StepHelpers.h"
#include "levels/level3/R3V3.h"
#include "levels/level4/R4V3.h"
#include "levels/level5/R5V3.h"
#include "test_decoration_support.h"

namespace decotest {
namespace {

using step::name;

struct FiveTabCase {
    const char* scene;
    int route;
    int level;
    // The backdrop's piece that takes the vertical scale 1.3, and its front.
    const char* back;
    const char* front;
    // The picture of (category, item) with the game state as it is, and the
    // product's root image.
    std::function<std::string(int, int)> picture;
    std::function<std::string()> root;
    // A locked item whose reward is stored under `rewardKey`.
    int rewardCategory, rewardItem;
    const char* rewardKey;
};

const FiveTabCase kCases[] = {
    {"R3V3", 13, 3, "v3_bg.png", "v3_front_table.png",
     [](int c, int i) { return name("v3_dec_cup%d_item%d_%d.png", RM_CUP_NO, c, i); },
     [] { return name("v3_use_cup_%d.png", RM_CUP_NO); }, 2, 4, "R3V3_ItemBtn_2_4"},
    {"R4V3", 14, 4, nullptr, "v3_front_table.png",
     [](int c, int i) { return name("v4_dec_item%d_%d.png", c, i); }, [] { return std::string("v4_cone.png"); },
     5, 3, "R4V3_ItemBtn_5_3"},
    {"R5V3", 15, 5, "R5_BG.png", "R2Table.png", [](int c, int i) { return name("R5D_Use%d_%d.png", c, i); },
     [] { return name("R5UCupB_%d.png", R5CUP_NO); }, 5, 3, "R5V3_ItemBtn_5_3"},
};

void PrintTo(const FiveTabCase& c, std::ostream* os) { *os << c.scene; }

class FiveTabDecoration : public DecorationTest, public ::testing::WithParamInterface<FiveTabCase> {
protected:
    const FiveTabCase& fc() const { return GetParam(); }
    double enter() { return enterRoute(fc().route, fc().scene); }
    eng::Sprite* tab(int slot) const { return deco()->tabs().tab(slot); }
    // The index of a node among the layer's children.
    std::ptrdiff_t indexOf(const eng::Node* node) const {
        const auto& children = deco()->getChildren();
        return std::find(children.begin(), children.end(), node) - children.begin();
    }
};

TEST_P(FiveTabDecoration, RouterCreatesTheSceneWithItsLevelAndFinalScales) {
    LEVEL = 1;
    WHICHLEVEL_NO = 2;
    enter();
    EXPECT_EQ(LEVEL, fc().level);
    EXPECT_EQ(LEVEL_NO, fc().route);
    EXPECT_EQ(WHICHLEVEL_NO, 2) << "only the first steps record the level";
    EXPECT_EQ(deco()->getScaleY(), 0.85f);
    if (fc().back) {
        auto back = driver.firstByImage(fc().back);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->scaleY, 1.3f);
    }
    auto front = driver.firstByImage(fc().front);
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->scaleY, 1.18f);
    EXPECT_EQ(front->position, eng::Vec2(384, 200));
}

// Level and Next at z 2 in the top bar; the more-games button far away.
TEST_P(FiveTabDecoration, TopBarHoldsTheLevelButtonAndNext) {
    enter();
    const step::TopBar& bar = deco()->topBar();
    ASSERT_TRUE(bar.levelButton() && bar.nextButton() && bar.moreGamesButton());
    EXPECT_EQ(bar.levelButton()->getPosition(), eng::Vec2(70, 970));
    EXPECT_EQ(bar.nextButton()->getPosition(), eng::Vec2(700, 970));
    EXPECT_EQ(bar.moreGamesButton()->getPosition(), step::kFarAway);
    for (eng::Sprite* b : {bar.levelButton(), bar.nextButton(), bar.moreGamesButton()})
        EXPECT_EQ(b->getLocalZOrder(), 2);
    for (eng::Sprite* b : {bar.levelButton(), bar.nextButton()}) EXPECT_EQ(b->getScaleX(), SCALE_RATIO);
    EXPECT_EQ(bar.nextButton()->getOpacity(), 255) << "Next answers from the start";
}

// The product is drawn over the backdrop's front table and under the top
// bar (z 2).
TEST_P(FiveTabDecoration, ProductStandsOnTheBackdropsTable) {
    enter();
    eng::Sprite* root = deco()->productRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getImageFile(), fc().root());
    EXPECT_EQ(root->getParent(), deco());
    EXPECT_EQ(root->getLocalZOrder(), 0);
    auto front = driver.firstByImage(fc().front);
    ASSERT_TRUE(front.has_value());
    EXPECT_LT(indexOf(front->node), indexOf(root));
    EXPECT_LT(indexOf(root), indexOf(deco()->topBar().levelButton()));
}

TEST_P(FiveTabDecoration, FiveTabsRiseFromBelowTheScreen) {
    enter();
    const float xs[5] = {80, 232, 384, 536, 688};
    ASSERT_EQ(deco()->tabs().count(), 5);
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(tab(s)->getImageFile(), name("SP_Btn%d.png", s + 1));
        EXPECT_EQ(tab(s)->getPosition(), eng::Vec2(xs[s], -300));
        EXPECT_EQ(tab(s)->getScaleX(), SCALE_RATIO_X);
        EXPECT_EQ(tab(s)->getScaleY(), 0.85f);
        EXPECT_EQ(tab(s)->getLocalZOrder(), 0);
    }
    advanceTo(0.78);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(tab(s)->getPosition(), eng::Vec2(xs[s], -300));
    advanceTo(1.1);
    EXPECT_GT(tab(0)->getPositionY(), -300.0f);
    advanceTo(1.5);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(tab(s)->getPosition(), eng::Vec2(xs[s], 35));
    const auto entries = soundEventsSince(t0, "entry_sfx.mp3");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NEAR(entries[0].time, t0 + 1.0, kSlack);
}

// A tab that opens its panel pulses; the open category's tab neither pulses
// nor sounds. The first tab tap can come as soon as the tabs are up.
TEST_P(FiveTabDecoration, TabPulsesWhenItOpensItsPanel) {
    enter();
    advanceTo(1.5);
    EXPECT_EQ(deco()->openCategory(), 0);
    const double at = driver.time();
    ASSERT_TRUE(tapCategory(4));
    EXPECT_EQ(soundsSince(at), (std::vector<std::string>{"Tap Button.mp3", "entry_sfx.mp3"}));
    EXPECT_EQ(deco()->openCategory(), 5);
    driver.advance(0.1);
    EXPECT_NEAR(tab(4)->getScaleX(), 0.9f * SCALE_RATIO_X, 1e-4);
    EXPECT_NEAR(tab(4)->getScaleY(), 0.75f, 1e-4);
    driver.advance(0.1);
    EXPECT_NEAR(tab(4)->getScaleX(), SCALE_RATIO_X, 1e-4);
    EXPECT_NEAR(tab(4)->getScaleY(), 0.85f, 1e-4);
    driver.advance(1.0);
    const double again = driver.time();
    ASSERT_TRUE(tapCategory(4));
    driver.advance(0.05);
    EXPECT_EQ(tab(4)->getScaleY(), 0.85f);
    EXPECT_TRUE(soundsSince(again).empty());
}

// Five panels with a list each, of the art set of their category: item 1
// "SideP%d_1.png", items 2 to 5 "SideP%d_%d.png"; badges only on items 3
// to 5.
TEST_P(FiveTabDecoration, PanelsHoldTheItemListsOfTheirCategories) {
    LockManage = true;
    std::fill(DEC_ITEM_VIEW3, DEC_ITEM_VIEW3 + 49, false);
    std::fill(DEC_ITEM_VIEW4, DEC_ITEM_VIEW4 + 49, false);
    std::fill(DEC_ITEM_VIEW5, DEC_ITEM_VIEW5 + 49, false);
    enter();
    const step::SidePanels& panels = deco()->panels();
    ASSERT_EQ(panels.count(), 5);
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        const int c = s + 1;
        EXPECT_EQ(panels.panel(s)->getImageFile(), "SidePanel1.png");
        for (int i = 1; i <= 5; ++i) {
            eng::ui::Button* button = panels.button(s, i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getNormalFile(), i == 1 ? name("SideP%d_1.png", c) : name("SideP%d_%d.png", c, i));
            EXPECT_EQ(badgeShows(s, i), i >= 3);
        }
    }
}

// The reward stores the accepted item under the level's key.
TEST_P(FiveTabDecoration, RewardStoresTheAcceptedItemUnderTheLevelsKey) {
    videoLoaded();
    for (bool* grid : {DEC_ITEM_VIEW3, DEC_ITEM_VIEW4, DEC_ITEM_VIEW5}) std::fill(grid, grid + 49, false);
    enter();
    openPanel(fc().rewardCategory - 1);
    ASSERT_TRUE(tapItem(fc().rewardCategory - 1, fc().rewardItem));
    driver.advance(0.75);
    ASSERT_TRUE(tapYes());
    const double at = driver.time();
    rewardEarned();
    const auto stores = storesSince(at);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].name, fc().rewardKey);
    EXPECT_EQ(stores[0].intValue, 1);
}

// Next with a choice in every category: route 16, the finale after 0.5 s,
// and the finale shows the product with the pictures chosen.
TEST_P(FiveTabDecoration, NextLeadsToTheFinaleWhichShowsTheChoices) {
    LockManage = false;
    RM_CUP_NO = 4;
    R5CUP_NO = 6;
    flavor_no = 2;
    SELECTED_FLAVOUR[1] = 1;
    SELECTED_FLAVOUR[2] = 2;
    SELECTED_FLAVOUR[3] = 3;
    enter();
    const int items[5] = {3, 1, 5, 2, 4};
    for (int s = 0; s < 5; ++s) {
        openPanel(s);
        ASSERT_TRUE(tapItem(s, items[s]));
        driver.advance(0.55);
    }
    std::vector<std::string> pictures;
    for (int s = 0; s < 5; ++s) pictures.push_back(fc().picture(s + 1, items[s]));
    const std::string root = fc().root();
    const double at = driver.time();
    ASSERT_TRUE(tapNode(deco()->topBar().nextButton()));
    EXPECT_EQ(LEVEL_NO, 16);
    ASSERT_TRUE(runUntilScene("Eat_View", 2));
    const Event* replace = driver.recorder().last(EventKind::SceneReplace);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->fade, 0.5f);
    EXPECT_NEAR(replace->time, at, kSlack);
    EXPECT_EQ(LEVEL, fc().level);
    EXPECT_TRUE(driver.firstByImage(root).has_value()) << root;
    for (const std::string& picture : pictures) EXPECT_TRUE(driver.firstByImage(picture).has_value()) << picture;
}

INSTANTIATE_TEST_SUITE_P(LevelsThreeToFive, FiveTabDecoration, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FiveTabCase>& info) {
                             return std::string(info.param.scene);
                         });

}  // namespace
}  // namespace decotest
