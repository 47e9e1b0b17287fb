// R2View2's set-up as a player meets it: what the scene records and calls
// at once, the beach and the machine sliding in, the tools not armed for the
// first 2 s, the cone list parked off the screen with its lock badges.
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r2view2_support.h"

namespace {

using steptest::EventKind;
using steptest::NodeInfo;
using steptest::R2View2Test;

TEST_F(R2View2Test, SetUpRecordsLevelTwoAndMakesItsTwoAdCalls) {
    struct Other : PelvranothRewardListener {} other;
    Pelvranoth::setPelvranothRewardListener(&other);
    WHICHLEVEL_NO = 1;
    enter();
    ASSERT_NE(step(), nullptr);
    EXPECT_EQ(driver.sceneName(), "R2View2");
    EXPECT_EQ(WHICHLEVEL_NO, 2);
    // Banner top, rectangle banner hidden, then the top bar's height read;
    // no icon-ad call and the listener is left alone.
    const std::vector<std::string> expected{"bannerAdTop", "rectangleBannerHide", "bannerHeight"};
    EXPECT_EQ(javaFrom(), expected);
    EXPECT_EQ(pelvranothRewardListener, &other);
    Pelvranoth::removePelvranothRewardListener(&other);
}

TEST_F(R2View2Test, SetUpBuildsTheBeachTopBarAndDropTarget) {
    enter();
    EXPECT_FLOAT_EQ(describe(step()).scaleY, 0.85f);
    EXPECT_FLOAT_EQ(one("R2_BG.png").scaleY, 1.3f);
    EXPECT_FLOAT_EQ(one("R2Table.png").scaleY, 1.18f);
    EXPECT_TRUE(near(one("R2Table.png").position, design(384, 200)));

    EXPECT_TRUE(near(one("UI_Level.png").position, design(70, 970)));
    EXPECT_EQ(one("UI_Level.png").z, 2);
    EXPECT_TRUE(near(one("UI_Next.png").position, design(1200, 750)));
    EXPECT_EQ(one("UI_Next.png").z, 2);
    EXPECT_TRUE(near(one("UI_MoreGames.png").position, eng::Vec2(100000, 100000)));

    const NodeInfo target = dropTarget();
    EXPECT_TRUE(near(target.position, design(570, 690)));
    EXPECT_FLOAT_EQ(target.scaleX, 3);
    EXPECT_FLOAT_EQ(target.scaleY, 3);
    EXPECT_EQ(target.opacity, 0);
    EXPECT_FALSE(target.visible);
    EXPECT_EQ(target.z, 200);

    // The popups wait at scale 0; the cone list off the screen to the right.
    EXPECT_FLOAT_EQ(popup().scaleX, 0);
    EXPECT_FLOAT_EQ(popupClose().scaleX, 0);
    EXPECT_TRUE(near(describe(coneList()).position, design(10000, 460)));
    EXPECT_TRUE(listEnabled());
    for (int n = 1; n <= 8; ++n) {
        const NodeInfo b = coneButton(n);
        EXPECT_TRUE(near(b.position, eng::Vec2(210.0f * n, 112.5f))) << n;
    }
}

TEST_F(R2View2Test, MachineAndBowlSlideInWithTheirSoundsAndNothingIsArmedFor2s) {
    enter();
    // Parked, then placed off the screen at the first slide.
    EXPECT_TRUE(near(mixBowl().position, design(-500, 285)));
    EXPECT_TRUE(near(machineBody().position, design(565, -500)));
    EXPECT_TRUE(near(machineFront().position, design(565, -500)));
    EXPECT_EQ(machineFront().z, 5);
    EXPECT_EQ(mixBowl().z, 10);
    EXPECT_FALSE(machineTop().visible);
    EXPECT_TRUE(near(machineTop().position, design(580, 680)));
    EXPECT_FALSE(pourBowl().visible);
    EXPECT_FLOAT_EQ(pourBowl().rotation, 50);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(swirl(k).opacity, 0);
        EXPECT_EQ(swirl(k).z, 3);
    }
    EXPECT_TRUE(near(swirl(1).position, design(584, 389)));
    EXPECT_TRUE(near(swirl(4).position, design(573, 442)));
    EXPECT_EQ(machineTop().opacity, R2View2::kIdle);
    EXPECT_EQ(mixBowl().opacity, R2View2::kIdle);
    EXPECT_EQ(handle().opacity, R2View2::kIdle);

    // A tap on the top and a drag of the bowl during the first 2 s start
    // nothing.
    until(entered, 1.6);
    const std::size_t from = mark();
    tapTop();
    quickDrag(mixBowl().worldCenter, dropTarget().worldCenter);
    EXPECT_TRUE(plays("Tap Button.mp3", from).empty());
    EXPECT_EQ(step()->stageNumber(), R2View2::kTopOff);
    EXPECT_TRUE(step()->busy());

    until(entered, 2.0 - kTol);
    EXPECT_FALSE(hintShown());
    until(entered, 2.0 + kTol);
    EXPECT_TRUE(near(mixBowl().position, design(200, 285)));
    EXPECT_TRUE(near(machineBody().position, design(565, 415)));
    EXPECT_TRUE(near(machineFront().position, design(565, 415)));
    // One entry sound for the bowl at 0.7 s, one for the pair at 1.2 s.
    const auto entries = plays("entry_sfx.mp3");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NEAR(entries[0].time - entered, 0.7, kTol);
    EXPECT_NEAR(entries[1].time - entered, 1.2, kTol);

    // Stage 0 armed at 2.0 s: a tap hint at the machine top.
    ASSERT_TRUE(hintShown());
    EXPECT_TRUE(near(hands()[0].position, design(580, 680), 0.05f));
    EXPECT_FALSE(step()->busy());
    EXPECT_EQ(machineTop().opacity, R2View2::kArmed);
}

TEST_F(R2View2Test, BowlContentsAndSwirlsTakeTheFlavour) {
    flavor_no = 5;
    enter();
    EXPECT_FALSE(all("com_fav_5_in_7.png").empty());
    EXPECT_FALSE(all("com_fav_5_in_1.png").empty());
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(all(step::name("R2_CAnim%dF%d.png", k, 5)).empty()) << k;
}

// ---- lock badges at set-up -------------------------------------------------------------------

struct BadgeCase {
    const char* name;
    bool videoLoaded;
    int runUnlocked;  // entry of Cone_Btn_Check set before set-up (0: none)
    int storedCone;   // cone whose stored key is written (0: none)
    int storedValue;
    std::vector<int> shown;  // badges shown
};

class R2View2Badges : public R2View2Test, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(R2View2Badges, FollowTheLockRule) {
    const BadgeCase& c = GetParam();
    if (c.runUnlocked) Cone_Btn_Check[c.runUnlocked] = true;
    if (c.storedCone)
        eng::UserDefault::getInstance()->setIntegerForKey(step::name("R2View2_flavor_key_%d", c.storedCone),
                                                          c.storedValue);
    if (c.videoLoaded)
        enterWithVideoLoaded();
    else
        enter();
    ASSERT_EQ(badges().size(), 8u);
    for (int n = 1; n <= 8; ++n) {
        const bool want = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
        EXPECT_EQ(badgeShown(n), want) << "cone " << n;
        EXPECT_FLOAT_EQ(badges()[n - 1].scaleX, 0.6f);
    }
    Cone_Btn_Check[c.runUnlocked] = false;
}

INSTANTIATE_TEST_SUITE_P(
    Cones, R2View2Badges,
    ::testing::Values(BadgeCase{"NoVideoNoBadges", false, 0, 4, 2, {}},
                      BadgeCase{"VideoLocksThreeToEight", true, 0, 0, 0, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"RunUnlockHides", true, 6, 0, 0, {3, 4, 5, 7, 8}},
                      BadgeCase{"StoredOneHides", true, 0, 5, 1, {3, 4, 6, 7, 8}},
                      BadgeCase{"StoredTwoKeeps", true, 0, 5, 2, {3, 4, 5, 6, 7, 8}},
                      BadgeCase{"StoredOneOnAFreeConeChangesNothing", true, 0, 1, 1, {3, 4, 5, 6, 7, 8}}),
    [](const ::testing::TestParamInfo<BadgeCase>& info) { return std::string(info.param.name); });

}  // namespace
