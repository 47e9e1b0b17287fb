// The step-scene frame of the nine scenes of levels 3 to 5, as a player
// meets it: the ad calls at set-up, the top bar (only the level button on
// screen, and Next in the decoration steps; the banner shift), the back key
// and the level button with the exit popup (level 5's decoration step: the
// back key straight to the level select), and the end of the step. One table row a scene; a scene that lands
// adds its row to kScenes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "frame/Pelvranoth.h"
#include "tests/levels/test_r3v1_support.h"

namespace {

using steptest::Event;
using steptest::EventKind;
using steptest::NodeInfo;
using steptest::StepSceneTest;

struct FrameRow {
    const char* scene;  // the class, and the running scene's name
    int route;          // the route code that opens it
    int whichLevel;     // WHICHLEVEL_NO after set-up; 0: left as it was
    int levelZ;         // the level button's z
    bool nextOnScreen;  // the Next button stays in the top bar (the decoration steps)
    // How the step ends: the cheer 1 s after it is done and the router 2 s
    // after (the making steps), or the Next button's router call on the next
    // frame (the decoration steps).
    enum class End { Cheer, NextButton } end;
    int endRoute;           // LEVEL_NO written at the end
    const char* nextScene;  // the scene the end leads to
    // Plays the step, from its set-up, until it is done (the route written
    // at once by a making step, Next tapped in a decoration step); returns
    // the time it was done. Empty while the scene's stages are not playable.
    std::function<double(StepSceneTest&)> playToEnd;
    // The back key: route 17 and the exit popup, or (level 5's decoration
    // step) a fade straight to the level select.
    enum class Back { ExitPopup, LevelSelect } back = Back::ExitPopup;
};

// A decoration step is done when Next is tapped, once its entrance is over.
double tapNext(StepSceneTest& t) {
    t.driver.advance(2.0);
    t.driver.tap(t.one("UI_Next.png").worldCenter);
    return t.driver.time();
}

void PrintTo(const FrameRow& row, std::ostream* os) { *os << row.scene; }

const FrameRow kScenes[] = {
    {"R3V1", 3, 3, 0, false, FrameRow::End::Cheer, 8, "R3V2", {}},
    {"R3V3", 13, 0, 2, true, FrameRow::End::NextButton, 16, "Eat_View", tapNext},
    {"R4V3", 14, 0, 2, true, FrameRow::End::NextButton, 16, "Eat_View", tapNext},
    {"R5V3", 15, 0, 2, true, FrameRow::End::NextButton, 16, "Eat_View", tapNext, FrameRow::Back::LevelSelect},
};

class LaterLevelsFrame : public StepSceneTest, public ::testing::WithParamInterface<FrameRow> {
protected:
    const FrameRow& row() const { return GetParam(); }
    void enter() { enterRoute(row().route); }
    NodeInfo layerInfo() const {
        auto l = driver.findByPath("0");
        return l ? *l : NodeInfo{};
    }
    NodeInfo levelButton() const { return one("UI_Level.png"); }
    NodeInfo exitPopupNo() const { return one("blur_no.png"); }
    // Answers the exit popup with No once it takes taps.
    void answerNo() {
        driver.advance(0.5);
        driver.tap(exitPopupNo().worldCenter);
        driver.tick();
    }
};

// ---- set-up --------------------------------------------------------------------------------

TEST_P(LaterLevelsFrame, SetUpShowsTheTopBannerThenHidesTheRectangleBanner) {
    struct Other : PelvranothRewardListener {} other;
    Pelvranoth::setPelvranothRewardListener(&other);
    WHICHLEVEL_NO = 1;
    enter();
    ASSERT_EQ(driver.sceneName(), row().scene);
    const std::vector<std::string> expected{"bannerAdTop", "rectangleBannerHide", "bannerHeight"};
    EXPECT_EQ(javaFrom(), expected);
    // The set-up leaves the registered listener alone.
    EXPECT_EQ(pelvranothRewardListener, &other);
    Pelvranoth::removePelvranothRewardListener();
    EXPECT_EQ(WHICHLEVEL_NO, row().whichLevel != 0 ? row().whichLevel : 1);
    EXPECT_FLOAT_EQ(layerInfo().scaleY, 0.85f);
    EXPECT_FLOAT_EQ(layerInfo().scaleX, 1.0f);
}

struct Banner {
    const char* answer;
    float shift;
    std::size_t heightReads;
};

TEST_P(LaterLevelsFrame, OnlyTheLevelButtonIsOnScreenShiftedByHalfTheBanner) {
    for (const Banner& b : {Banner{"", 0, 1}, Banner{"101", 50, 4}}) {
        java().setAnswer("bannerHeight", b.answer);
        enter();
        const NodeInfo level = levelButton();
        EXPECT_TRUE(near(level.position, eng::Vec2(70, 970 - b.shift))) << b.answer << ": " << level.position.y;
        EXPECT_EQ(level.z, row().levelZ);
        EXPECT_TRUE(level.effectiveVisible);
        EXPECT_TRUE(near(one("UI_MoreGames.png").position, step::kFarAway));
        const NodeInfo next = one("UI_Next.png");
        EXPECT_EQ(near(next.position, step::kFarAway), !row().nextOnScreen) << b.answer;
        EXPECT_EQ(driver.recorder().javaCalls("bannerHeight").size(), b.heightReads) << b.answer;
    }
}

// ---- back key and level button -------------------------------------------------------------------

TEST_P(LaterLevelsFrame, BackKeyWritesTheLevelSelectAndPushesTheExitPopup) {
    enter();
    const int before = LEVEL_NO;
    eng::EventDispatcher::instance().dispatchKeyReleased(eng::KeyCode::KEY_MENU);
    driver.tick();
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(LEVEL_NO, before);

    driver.back();
    if (row().back == FrameRow::Back::LevelSelect) {
        // Straight to the level select: no route written, no popup; a
        // second back key in the same frame makes no second switch.
        EXPECT_EQ(LEVEL_NO, before);
        driver.back();
        driver.tick();
        driver.advance(0.5 + 2 * kFrame);
        EXPECT_TRUE(pushes().empty());
        EXPECT_EQ(driver.sceneName(), "LevelScreen");
        std::vector<Event> toLevelSelect;
        for (const Event& e : driver.recorder().ofKind(EventKind::SceneReplace))
            if (e.name == "LevelScreen") toLevelSelect.push_back(e);
        ASSERT_EQ(toLevelSelect.size(), 1u);
        EXPECT_FLOAT_EQ(toLevelSelect[0].fade, 0.5f);
        EXPECT_EQ(LEVEL_NO, before);
        return;
    }
    EXPECT_EQ(LEVEL_NO, 17);
    driver.back();  // a second back key in the same frame
    driver.tick();
    EXPECT_EQ(pushes(), std::vector<std::string>{"Ad_Popup"});

    // No: the step comes back where it was; the route stays 17.
    answerNo();
    EXPECT_EQ(driver.sceneName(), row().scene);
    EXPECT_EQ(LEVEL_NO, 17);
}

TEST_P(LaterLevelsFrame, LevelButtonPushesTheExitPopupAfterItsPulse) {
    enter();
    const int before = LEVEL_NO;
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(levelButton().worldCenter);
    ASSERT_EQ(plays("Other button.mp3", from).size(), 1u);
    EXPECT_EQ(levelButton().opacity, step::kOpacityPressed);
    driver.advance(0.1);
    EXPECT_NEAR(levelButton().scaleX, 0.9f, 1e-4);
    driver.tap(levelButton().worldCenter);  // pressed: nothing
    EXPECT_EQ(plays("Other button.mp3", from).size(), 1u);

    until(t0, 0.2 - 2 * kFrame);
    EXPECT_TRUE(pushes(from).empty());
    until(t0, 0.2 + 2 * kFrame);
    EXPECT_EQ(pushes(from), std::vector<std::string>{"Ad_Popup"});
    EXPECT_EQ(LEVEL_NO, before);

    answerNo();
    driver.advance(0.1 + 2 * kFrame);
    EXPECT_EQ(driver.sceneName(), row().scene);
    EXPECT_EQ(levelButton().opacity, step::kOpacityReady);
    EXPECT_EQ(pushes(from).size(), 1u);
}

TEST_P(LaterLevelsFrame, LevelButtonGivesNoSecondPopupAfterABackKey) {
    enter();
    const std::size_t from = mark();
    driver.tap(levelButton().worldCenter);
    driver.advance(0.05);
    driver.back();  // the popup covers the scene before the button's push is due
    driver.advance(0.5);
    if (row().back == FrameRow::Back::LevelSelect) {
        // The scene left for the level select: the button's push is dropped.
        driver.advance(0.5);
        EXPECT_TRUE(pushes(from).empty());
        EXPECT_EQ(driver.sceneName(), "LevelScreen");
        return;
    }
    ASSERT_EQ(pushes(from).size(), 1u);
    driver.tap(exitPopupNo().worldCenter);
    driver.advance(1.0);
    EXPECT_EQ(driver.sceneName(), row().scene);
    EXPECT_EQ(pushes(from).size(), 1u);
    EXPECT_EQ(levelButton().opacity, step::kOpacityReady);
}

// ---- the end of the step ------------------------------------------------------------------------

TEST_P(LaterLevelsFrame, EndOfTheStepCheersAndLeadsOn) {
    if (!row().playToEnd) GTEST_SKIP() << row().scene << " cannot be played to its end yet";
    enter();
    const double done = row().playToEnd(*this);
    EXPECT_EQ(LEVEL_NO, row().endRoute);
    const std::size_t from = mark();
    if (row().end == FrameRow::End::NextButton) {
        driver.tick(2);
        EXPECT_EQ(driver.sceneName(), row().nextScene);
        return;
    }
    // The cheer, 1 s after the step was done.
    until(done, 1.0 - 2 * kFrame);
    EXPECT_TRUE(soundsFrom(from).empty());
    EXPECT_TRUE(all("FullScreenPar_3.plist").empty());
    until(done, 1.0 + 2 * kFrame);
    const auto cheer = soundsFrom(from);
    ASSERT_EQ(cheer.size(), 2u);
    EXPECT_TRUE(cheer[0] == "vac_snd_12.mp3" || cheer[0] == "vac_snd_4.mp3") << cheer[0];
    EXPECT_EQ(cheer[1], "ParticleSound2.mp3");
    ASSERT_EQ(all("FullScreenPar_3.plist").size(), 1u);
    const NodeInfo burst = one("FullScreenPar_3.plist");
    EXPECT_EQ(burst.z, 50);
    EXPECT_TRUE(near(burst.position, eng::Vec2(384, 512)));

    // The router, 2 s after.
    until(done, 2.0 - 2 * kFrame);
    EXPECT_EQ(driver.sceneName(), row().scene);
    until(done, 2.0 + 2 * kFrame);
    EXPECT_EQ(driver.sceneName(), row().nextScene);
    const auto replaced = driver.recorder().ofKind(EventKind::SceneReplace);
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(replaced.back().name, row().nextScene);
    EXPECT_FLOAT_EQ(replaced.back().fade, 0.0f);
    EXPECT_EQ(LEVEL_NO, row().endRoute);
}

TEST_P(LaterLevelsFrame, BackKeyAnsweredNoAfterTheEndStillLeadsOn) {
    if (row().end != FrameRow::End::Cheer) GTEST_SKIP() << "a decoration step leaves on the next frame";
    if (!row().playToEnd) GTEST_SKIP() << row().scene << " cannot be played to its end yet";
    enter();
    const double done = row().playToEnd(*this);
    until(done, 0.5);
    driver.back();
    EXPECT_EQ(LEVEL_NO, 17);
    driver.tick();
    ASSERT_EQ(driver.sceneName(), "Ad_Popup");
    answerNo();
    ASSERT_EQ(driver.sceneName(), row().scene);
    // The scene was paused under the popup; its router call comes 2 s of
    // its own time after the end.
    driver.advance(2.0);
    EXPECT_EQ(driver.sceneName(), row().nextScene);
    EXPECT_EQ(LEVEL_NO, row().endRoute);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LaterLevelsFrame, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
