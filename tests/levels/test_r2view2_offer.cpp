// R2View2's cone list with a rewarded video loaded: R2CONE_NO written at
// every tap (a locked cone too), the video offer for a locked cone with its
// Yes and No, the unlock for the run and for good, and what stays unlocked
// on a second visit.
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "frame/Pelvranoth.h"
#include "tests/levels/test_r2view2_support.h"

namespace {

using steptest::NodeInfo;
using steptest::R2View2Test;

class R2View2Offer : public R2View2Test {
protected:
    // Enters with a video loaded and plays up to the cone list, scrolled by
    // the player so that cones 5 to 8 are in view.
    void toLockedCones() {
        enterWithVideoLoaded();
        reachMachineStage(R2View2::kTopBack);
        tapTop();
        closePopupAndWaitForList();
        scrollConesLeft();
    }
    // Taps a locked cone and waits until the offer takes answers.
    void openOffer(int n) {
        driver.tap(coneButton(n).worldCenter);
        driver.advance(0.7 + kTol);
    }
    PelvranothRewardListener* scenesListener() const { return static_cast<PelvranothRewardListener*>(step()); }
};

TEST_F(R2View2Offer, ALockedConeIsWrittenAndOpensTheOffer) {
    toLockedCones();
    ASSERT_TRUE(badgeShown(7));
    const double t0 = driver.time();
    driver.tap(coneButton(7).worldCenter);
    EXPECT_EQ(R2CONE_NO, 7);
    EXPECT_FALSE(listEnabled());
    EXPECT_EQ(offerBackdrop().tag, 1);
    EXPECT_TRUE(soundsFrom(mark()).empty());
    until(t0, 0.7 + kTol);
    EXPECT_EQ(one("WVidAdPopup.png").tag, 0);
    EXPECT_FLOAT_EQ(one("WVidAdPopup.png").scaleX, 1);
    // Nothing of the cone step has started.
    EXPECT_TRUE(all("R2V2ConeS_7.png").empty());
    EXPECT_TRUE(near(describe(coneList()).position, design(0, 460)));
}

TEST_F(R2View2Offer, NoKeepsTheConeLockedAndTheNumberWritten) {
    Cone_Btn_Check[5] = true;  // unlocked earlier in this run
    toLockedCones();
    openOffer(6);
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(no());
    until(t0, 0.7 + kTol);
    EXPECT_EQ(offerBackdrop().tag, 0);
    EXPECT_TRUE(listEnabled());
    EXPECT_TRUE(badgeShown(6));
    EXPECT_FALSE(Cone_Btn_Check[6]);
    EXPECT_EQ(R2CONE_NO, 6);
    EXPECT_TRUE(javaFrom(from).empty());
    // The next unlocked tap overwrites it and chooses that cone.
    ASSERT_FALSE(badgeShown(5));
    driver.tap(coneButton(5).worldCenter);
    EXPECT_EQ(R2CONE_NO, 5);
    EXPECT_FALSE(all("R2V2ConeS_5.png").empty());
    EXPECT_FALSE(listEnabled());
}

TEST_F(R2View2Offer, YesUnlocksForTheRunAndTheConeMustBeTappedAgain) {
    toLockedCones();
    openOffer(6);
    const std::size_t from = mark();
    const double t0 = driver.time();
    driver.tap(yes());
    EXPECT_EQ(javaFrom(from), std::vector<std::string>{"RewardVideoAD"});
    EXPECT_EQ(pelvranothRewardListener, scenesListener());
    until(t0, 0.7 - kTol);
    EXPECT_TRUE(badgeShown(6));
    until(t0, 0.7 + kTol);
    EXPECT_FALSE(badgeShown(6));
    EXPECT_TRUE(Cone_Btn_Check[6]);
    EXPECT_TRUE(listEnabled());
    EXPECT_TRUE(all("R2V2ConeS_6.png").empty());  // not chosen yet
    // Nothing is stored for good without the reward.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("R2View2_flavor_key_6", 0), 0);

    // The player taps it again: now it is chosen.
    driver.tap(coneButton(6).worldCenter);
    EXPECT_EQ(R2CONE_NO, 6);
    EXPECT_FALSE(all("R2V2ConeS_6.png").empty());
    EXPECT_FALSE(listEnabled());
}

TEST_F(R2View2Offer, TheRewardStoresTheAcceptedConeForGood) {
    toLockedCones();
    openOffer(7);
    driver.tap(yes());
    driver.advance(0.7 + kTol);
    const std::size_t from = mark();
    driver.javaEvent("earned");
    driver.tick();
    const auto stored = driver.recorder().ofKind(steptest::EventKind::StoreInt);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "R2View2_flavor_key_7");
    EXPECT_EQ(stored[0].intValue, 1);
    EXPECT_FALSE(badgeShown(7));
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    EXPECT_EQ(javaFrom(from), std::vector<std::string>{"showIconAd"});  // the icon ad hidden
}

TEST_F(R2View2Offer, ATapOnAnotherConeBeforeTheRewardDoesNotChangeWhatIsStored) {
    toLockedCones();
    openOffer(7);
    driver.tap(yes());
    driver.advance(0.7 + kTol);
    // Another locked cone tapped (and refused) before the reward arrives.
    openOffer(8);
    driver.tap(no());
    driver.advance(0.7 + kTol);
    EXPECT_EQ(R2CONE_NO, 8);
    driver.javaEvent("earned");
    driver.tick();
    const auto stored = driver.recorder().ofKind(steptest::EventKind::StoreInt);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "R2View2_flavor_key_7");
    EXPECT_TRUE(badgeShown(8));
}

TEST_F(R2View2Offer, ARunUnlockStaysForTheNextVisit) {
    toLockedCones();
    openOffer(8);
    driver.tap(yes());
    driver.advance(0.7 + kTol);
    ASSERT_TRUE(Cone_Btn_Check[8]);
    enter();
    ASSERT_EQ(driver.sceneName(), "R2View2");
    EXPECT_FALSE(badgeShown(8));
    EXPECT_TRUE(badgeShown(7));
    EXPECT_FALSE(badgeShown(1));
    EXPECT_FALSE(badgeShown(2));
}

TEST_F(R2View2Offer, FreeConesNeverOfferAVideo) {
    enterWithVideoLoaded();
    reachMachineStage(R2View2::kTopBack);
    tapTop();
    closePopupAndWaitForList();
    EXPECT_FALSE(badgeShown(1));
    driver.tap(coneButton(1).worldCenter);
    EXPECT_EQ(offerBackdrop().tag, 0);
    EXPECT_EQ(R2CONE_NO, 1);
    EXPECT_FALSE(all("R2V2ConeS_1.png").empty());
}

}  // namespace
