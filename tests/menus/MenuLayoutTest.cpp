// Where the menu scenes put their nodes and how their decorations move.
//
// The layout is checked with scale ratios other than 1 (the exact-fit
// resolution always gives 1), so a position or a scale that should follow
// the ratios, or should not, shows which it does. Also: the draw order of
// each scene's nodes, the video-channel icon's pulse and the icon-ad frame's
// beat, the start bar's eased slide, the tall-device scale of the start
// scene, more-games buttons switched off, and the start label's last text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "frame/GameState.h"
#include "host/driver/Query.h"
#include "menus/HelloWorld.h"
#include "menus/LevelScreen.h"
#include "menus/LoadingScreen.h"
#include "menus/LoadingScreenStart.h"
#include "tests/menus/MenuTestSupport.h"

namespace {

using menutest::NodeInfo;

// Ratios of a frame that the exact-fit resolution never gives.
constexpr float kRatioX = 1.5f;
constexpr float kRatioY = 2.0f;
constexpr float kRatio = (kRatioX + kRatioY) / 2;  // 1.75

// The number label of the start scene has no image: it is asked for by this
// name in the tables below.
constexpr const char* kLabel = "<label>";

class MenuLayout : public menutest::MenuTest {
protected:
    // Opens `scene` ("start", "title", "levels", "between") at once, after
    // the launch, and returns the time its clock started. The between-levels
    // scene is kept from leaving (no level after level 5).
    double open(const std::string& scene) {
        launchToTitle();
        WHICHLEVEL_NO = 5;
        driver.recorder().clear();
        return enter(make(scene));
    }
    static eng::Scene* make(const std::string& scene) {
        if (scene == "start") return LoadingScreenStart::createScene();
        if (scene == "title") return HelloWorld::createScene();
        if (scene == "levels") return LevelScreen::createScene();
        return LoadingScreen::createScene();
    }
    static void setRatios() {
        SCALE_RATIO_X = kRatioX;
        SCALE_RATIO_Y = kRatioY;
        SCALE_RATIO = kRatio;
    }

    eng::Node* layer() const {
        eng::Node* scene = driver.runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return scene->getChildren().front();
    }
    // The scene layer's own children, in draw order.
    std::vector<NodeInfo> layerChildren() const {
        std::vector<NodeInfo> out;
        eng::Node* l = layer();
        for (const NodeInfo& n : eng::host::allNodes(driver.runningScene()))
            if (l && n.node && n.node->getParent() == l) out.push_back(n);
        return out;
    }
    // The index-th node showing `image` (or the label), in draw order.
    std::optional<NodeInfo> find(const std::string& image, int index) const {
        std::vector<NodeInfo> found;
        if (image == kLabel) {
            for (const NodeInfo& n : eng::host::allNodes(driver.runningScene()))
                if (n.text) found.push_back(n);
        } else {
            found = driver.findByImage(image);
        }
        if (index < 0 || index >= static_cast<int>(found.size())) return std::nullopt;
        return found[index];
    }
};

// ---- placement: position in the layer, z order and scale of each node

struct Placement {
    const char* scene;
    const char* image;
    int index;        // among the nodes showing that image, in draw order
    float x, y;       // in the layer; for a menu item, its menu's position
    int z;            // for a menu item, its menu's z order
    float scaleX, scaleY;
};

class MenuPlacement : public MenuLayout, public ::testing::WithParamInterface<Placement> {};

TEST_P(MenuPlacement, NodeStandsWhereItsSceneSaysWithTheRatiosWhereTheyApply) {
    const Placement& c = GetParam();
    launchToTitle();
    setRatios();
    WHICHLEVEL_NO = 5;
    enter(make(c.scene));
    const auto found = find(c.image, c.index);
    ASSERT_TRUE(found.has_value()) << c.image;
    const NodeInfo& n = *found;
    eng::Node* placed = n.node;
    if (n.type == "MenuItemImage") {
        // The item sits at its menu's origin; the menu is what is placed.
        ASSERT_NE(placed->getParent(), nullptr);
        placed = placed->getParent();
        EXPECT_EQ(placed->getParent(), layer());
    }
    EXPECT_NEAR(placed->getPosition().x, c.x, 1e-3);
    EXPECT_NEAR(placed->getPosition().y, c.y, 1e-3);
    EXPECT_EQ(placed->getLocalZOrder(), c.z);
    EXPECT_NEAR(n.scaleX, c.scaleX, 1e-5);
    EXPECT_NEAR(n.scaleY, c.scaleY, 1e-5);
}

// With ratios (1.5, 2.0) and their mean 1.75.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MenuPlacement,
    ::testing::Values(
        // The start scene multiplies no position by the ratios; its backdrop
        // takes the uniform ratio.
        Placement{"start", "NLSBG.png", 0, 384, 512, 0, kRatio, kRatio},
        Placement{"start", "load_progress_back.png", 0, -512, 305, 0, 1, 1},
        Placement{"start", "load_Progress_Bar_Down.png", 0, 372, 305, 0, 1, 1},
        Placement{"start", kLabel, 0, 372, 395, 0, 0, 0},
        Placement{"start", "load_loading_ani_1.png", 0, 388, 227, 0, 1, 1},
        // The title.
        Placement{"title", "main_screen.json", 0, -100 * kRatioX, 0, 0, 1.2f * kRatioX, kRatioY},
        Placement{"title", "mainscreen_moregames.png", 0, 685 * kRatioX, 170 * kRatioY, 0, kRatio, 0.85f},
        Placement{"title", "mainscreen_sound.png", 0, 685 * kRatioX, 65 * kRatioY, 0, kRatio, 0.85f},
        Placement{"title", "mainscreen_play.png", 0, 365 * kRatioX, 100 * kRatioY, 0, 0, 0},
        Placement{"title", "Icon_YT.png", 0, 645, 942, 12, 0.7f, 0.7f},
        Placement{"title", "Ad_Icon.png", 0, 68500, 90, 10, 1, 1},
        // The level select (its layer's 0.8 comes on top of these).
        Placement{"levels", "UI_MoreGames.png", 0, 700 * kRatioX, 960 * kRatioY, 15, kRatioX, kRatioY},
        Placement{"levels", "UI_Home.png", 0, 70 * kRatioX, 980 * kRatioY, 15, kRatioX, kRatioY},
        Placement{"levels", "NLSBG.png", 0, 384 * kRatioX, 512 * kRatioY, 0, kRatioX, 1.3f},
        Placement{"levels", "LvlSpineLvl1.json", 0, 174 * kRatioX, 612 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "LvlSpineLvl2.json", 0, 594 * kRatioX, 612 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "LvlSpineLvl3.json", 0, 384 * kRatioX, 332 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "LvlSpineLvl4.json", 0, 174 * kRatioX, -48 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "LvlSpineLvl5.json", 0, 594 * kRatioX, -48 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "NLvlDMY.png", 0, 207 * kRatioX, 769 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "NLvlDMY.png", 1, 588 * kRatioX, 754 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "NLvlDMY.png", 2, 406 * kRatioX, 472 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "NLvlDMY.png", 3, 219 * kRatioX, 145 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "NLvlDMY.png", 4, 598 * kRatioX, 111 * kRatioY, 0, kRatioX, kRatioY},
        Placement{"levels", "Icon_YT.png", 0, 407, 26, 12, 0.7f, 0.7f},
        Placement{"levels", "Ad_Icon.png", 0, 68500, 90, 10, 1, 1},
        // The between-levels scene.
        Placement{"between", "Loading.json", 0, -100 * kRatioX, -5 * kRatioY, 0, 1.3f * kRatioX, kRatioY},
        Placement{"between", "Icon_YT.png", 0, 670, 170, 12, 0.7f, 0.7f},
        Placement{"between", "Ad_Icon.png", 0, 68500, 90, 10, 1, 1}));

// ---- draw order and the layer's own scale

struct DrawOrder {
    const char* scene;
    std::vector<std::string> images;  // the layer's children, in draw order
    float layerScaleX, layerScaleY;
};

class MenuDrawOrder : public MenuLayout, public ::testing::WithParamInterface<DrawOrder> {};

TEST_P(MenuDrawOrder, LaterNodesDrawOverEarlierOnes) {
    const DrawOrder& c = GetParam();
    open(c.scene);
    std::vector<std::string> images;
    for (const NodeInfo& n : layerChildren()) {
        if (n.text) images.push_back(kLabel);
        else if (n.type == "Menu" && n.node && !n.node->getChildren().empty())
            images.push_back("menu:" + eng::host::describe(n.node->getChildren().front()).image);
        else images.push_back(n.image);
    }
    EXPECT_EQ(images, c.images);
    ASSERT_NE(layer(), nullptr);
    EXPECT_FLOAT_EQ(layer()->getScaleX(), c.layerScaleX);
    EXPECT_FLOAT_EQ(layer()->getScaleY(), c.layerScaleY);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MenuDrawOrder,
    ::testing::Values(
        DrawOrder{"start",
                  {"NLSBG.png", "load_progress_back.png", "load_Progress_Bar_Down.png", kLabel,
                   "load_loading_ani_1.png"},
                  1, 1},
        DrawOrder{"title",
                  {"main_screen.json", "mainscreen_moregames.png", "mainscreen_sound.png", "mainscreen_play.png",
                   "Ad_Icon.png", "Icon_YT.png"},
                  1, 1},
        DrawOrder{"levels",
                  {"NLSBG.png", "LvlSpineLvl1.json", "LvlSpineLvl2.json", "LvlSpineLvl3.json", "LvlSpineLvl4.json",
                   "LvlSpineLvl5.json", "NLvlDMY.png", "NLvlDMY.png", "NLvlDMY.png", "NLvlDMY.png", "NLvlDMY.png",
                   "Ad_Icon.png", "Icon_YT.png", "menu:UI_MoreGames.png", "menu:UI_Home.png"},
                  1, 0.8f},
        DrawOrder{"between", {"Loading.json", "Ad_Icon.png", "Icon_YT.png"}, 1, 1}));

// ---- the video-channel icon's pulse and the icon-ad frame's beat

struct Motion {
    const char* scene;
    const char* image;
    double at;    // seconds after the scene opened
    float scale;  // uniform
};

class MenuMotion : public MenuLayout, public ::testing::WithParamInterface<Motion> {};

TEST_P(MenuMotion, DecorationHasItsScaleAtThatTime) {
    const Motion& c = GetParam();
    const double t0 = open(c.scene);
    advanceTo(t0, c.at);
    const NodeInfo n = node(c.image);
    EXPECT_NEAR(n.scaleX, c.scale, 1e-4) << "at " << c.at << " s";
    EXPECT_NEAR(n.scaleY, c.scale, 1e-4) << "at " << c.at << " s";
}

std::vector<Motion> decorationMotion() {
    std::vector<Motion> out;
    for (const char* scene : {"title", "levels", "between"}) {
        // The icon: 0.7 -> 0.8 in 0.5 s and back, without end.
        for (const auto& [at, scale] : std::vector<std::pair<double, float>>{
                 {0.25, 0.75f}, {0.5, 0.8f}, {1.0, 0.7f}, {1.5, 0.8f}, {10.0, 0.7f}})
            out.push_back(Motion{scene, "Icon_YT.png", at, scale});
        // The frame: to 1.3 in 0.5 s, then 1.2 and 1.3 in 0.3 s each and a
        // 2 s rest, without end.
        for (const auto& [at, scale] : std::vector<std::pair<double, float>>{
                 {0.25, 1.15f}, {0.5, 1.3f}, {0.8, 1.2f}, {1.1, 1.3f}, {3.0, 1.3f}, {3.4, 1.2f}, {3.7, 1.3f}})
            out.push_back(Motion{scene, "Ad_Icon.png", at, scale});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Decorations, MenuMotion, ::testing::ValuesIn(decorationMotion()));

// ---- the start scene

TEST_F(MenuLayout, StartBarSlidesInUnderABackInOutEasing) {
    launch();
    // It first backs away to the left, then overshoots its place, then
    // settles there at 0.5 s.
    advanceTo(0, 0.1);
    EXPECT_LT(node("load_progress_back.png").position.x, -560);
    advanceTo(0, 0.4);
    EXPECT_GT(node("load_progress_back.png").position.x, 400);
    advanceTo(0, 0.5);
    EXPECT_NEAR(node("load_progress_back.png").position.x, 372, 1e-3);
    EXPECT_NEAR(node("load_progress_back.png").position.y, 305, 1e-3);
}

TEST_F(MenuLayout, StartSceneOnATallDeviceIsSquashedVerticallyAboutItsCentre) {
    launchToTitle();
    iPhone5 = true;  // the visible size is portrait (768 x 1024)
    enter(LoadingScreenStart::createScene());
    ASSERT_NE(layer(), nullptr);
    EXPECT_FLOAT_EQ(layer()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(layer()->getScaleY(), 0.8f);
    // About the centre: the backdrop's centre stays, the bar moves towards it.
    EXPECT_NEAR(node("NLSBG.png").world.y, 512, 1e-3);
    EXPECT_NEAR(node("load_Progress_Bar_Down.png").world.y, 512 + (305 - 512) * 0.8, 1e-3);
    EXPECT_NEAR(node("load_Progress_Bar_Down.png").world.x, 372, 1e-3);
}

TEST_F(MenuLayout, StartSceneWithoutATallDeviceKeepsItsLayerScale) {
    open("start");
    ASSERT_NE(layer(), nullptr);
    EXPECT_FLOAT_EQ(layer()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(layer()->getScaleY(), 1.0f);
}

TEST_F(MenuLayout, StartLabelIsWhiteArialAndShowsOneHundredLastThenHides) {
    java().setAnswer("isLoadinterstitialAd", "YES");
    launch();
    ASSERT_NE(layer(), nullptr);
    eng::Node* start = layer();
    start->retain();  // to look at it after the title has replaced it
    const auto labels = [start] {
        std::vector<NodeInfo> out;
        for (const NodeInfo& n : eng::host::allNodes(start))
            if (n.text) out.push_back(n);
        return out;
    };
    ASSERT_EQ(labels().size(), 1u);
    auto* label = dynamic_cast<eng::Label*>(labels()[0].node);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontFile(), "fonts/arial.ttf");
    EXPECT_EQ(label->getFontSize(), 40.0f);
    EXPECT_EQ(label->getTextColor(), (eng::Color4B{255, 255, 255, 255}));

    EXPECT_TRUE(runUntilScene("HelloWorld", 20));
    const auto last = labels();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(*last[0].text, "100");
    EXPECT_FALSE(last[0].visible);
    EXPECT_EQ(last[0].scaleX, 1.0f);
    for (const NodeInfo& n : eng::host::allNodes(start)) {
        if (n.percent) {
            EXPECT_EQ(*n.percent, 100.0f);
        }
    }
    start->release();
}

// ---- more-games buttons switched off

TEST_F(MenuLayout, TitleMoreGamesButtonLeavesTheScreenWhenMoreGamesAreOff) {
    launchToTitle();
    setRatios();
    ISMoreGames = false;
    enter(HelloWorld::createScene());
    const NodeInfo more = node("mainscreen_moregames.png");
    EXPECT_NEAR(more.position.x, 685685 * kRatioX, 1);
    EXPECT_NEAR(more.position.y, 170170 * kRatioY, 1);
    // Its scale is set as usual.
    EXPECT_NEAR(more.scaleX, kRatio, 1e-5);
    EXPECT_NEAR(more.scaleY, 0.85f, 1e-5);
}

TEST_F(MenuLayout, LevelSelectMoreGamesMenuLeavesTheScreenStillWhenMoreGamesAreOff) {
    launchToTitle();
    setRatios();
    ISMoreGames = false;
    const double t0 = enter(LevelScreen::createScene());
    const NodeInfo item = node("UI_MoreGames.png");
    ASSERT_NE(item.node->getParent(), nullptr);
    EXPECT_NEAR(item.node->getParent()->getPosition().x, 685685 * kRatioX, 1);
    EXPECT_NEAR(item.node->getParent()->getPosition().y, 170170 * kRatioY, 1);
    // Its wobble is stopped: no turn at 3 s, where it would be at -10.
    advanceTo(t0, 3.0);
    EXPECT_EQ(node("UI_MoreGames.png").rotation, 0.0f);
    // The home button stays.
    EXPECT_NEAR(node("UI_Home.png").node->getParent()->getPosition().x, 70 * kRatioX, 1e-3);
}

}  // namespace
