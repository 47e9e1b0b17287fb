// The native rewarded-video entry points: their work runs on the engine
// thread at the next tick and reaches whichever listener is registered then;
// a scene clears its own registration when it goes away.
#include <gtest/gtest.h>

#include <thread>

#include "frame/Boot.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/RewardCallbacks.h"
#include "levels/level3/R3V2.h"
#include "levels/level4/R4V3.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using frametest::FrameTest;

struct CountingListener : PelvranothRewardListener {
    int loaded = 0, failed = 0, earned = 0;
    void onRewardAdLoaded() override { ++loaded; }
    void onRewardAdFailedToLoad() override { ++failed; }
    void onUserEarnedReward() override { ++earned; }
};

class FrameRewards : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        runBaseLayer();
    }
};

TEST_F(FrameRewards, LoadedSetsLockManageAtTheNextTickWithoutAListener) {
    Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardADLoaded(nullptr, nullptr);
    EXPECT_FALSE(LockManage);  // posted, not yet run
    tick();
    EXPECT_TRUE(LockManage);
    tick(10);
    EXPECT_TRUE(LockManage);  // never set back
}

TEST_F(FrameRewards, EachEventReachesItsOperationOnTheEngineThread) {
    CountingListener l;
    Pelvranoth::setPelvranothRewardListener(&l);
    javaRewardAdLoaded();
    javaRewardAdFailedToLoad();
    javaUserEarnedReward();
    EXPECT_EQ(l.loaded + l.failed + l.earned, 0);
    tick();
    EXPECT_EQ(l.loaded, 1);
    EXPECT_EQ(l.failed, 1);
    EXPECT_EQ(l.earned, 1);
    EXPECT_TRUE(LockManage);
}

TEST_F(FrameRewards, TheListenerIsReadWhenTheWorkRuns) {
    CountingListener first, second;
    Pelvranoth::setPelvranothRewardListener(&first);
    javaUserEarnedReward();
    Pelvranoth::setPelvranothRewardListener(&second);
    tick();
    EXPECT_EQ(first.earned, 0);
    EXPECT_EQ(second.earned, 1);

    javaUserEarnedReward();
    Pelvranoth::removePelvranothRewardListener();
    tick();
    EXPECT_EQ(second.earned, 1);  // dropped: nobody registered any more
}

TEST_F(FrameRewards, EventsFromAnotherThreadRunOnTheNextTick) {
    CountingListener l;
    Pelvranoth::setPelvranothRewardListener(&l);
    std::thread java([] {
        Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnRewardADLoaded(nullptr, nullptr);
        Java_com_sdk_pelvranoth_PelvranothRewardedAdmob_PelvranothOnUserEarnedReward(nullptr, nullptr);
    });
    java.join();
    EXPECT_FALSE(LockManage);
    EXPECT_EQ(l.earned, 0);
    tick();
    EXPECT_TRUE(LockManage);
    EXPECT_EQ(l.loaded, 1);
    EXPECT_EQ(l.earned, 1);
}

TEST_F(FrameRewards, AdLibraryEntryPointsDoNothing) {
    CountingListener l;
    Pelvranoth::setPelvranothRewardListener(&l);
    Java_com_brenquovix_adlibrary_AdMobManager_rewardCompleted(nullptr, nullptr);
    Java_com_brenquovix_adlibrary_AdMobManager_rewardClosed(nullptr, nullptr);
    EXPECT_EQ(eng::engineThreadQueueSize(), 0u);
    tick();
    EXPECT_EQ(l.loaded + l.failed + l.earned, 0);
    EXPECT_FALSE(LockManage);
}

TEST_F(FrameRewards, ScriptWordsNameTheThreeEvents) {
    CountingListener l;
    Pelvranoth::setPelvranothRewardListener(&l);
    EXPECT_TRUE(javaRewardEvent("loaded"));
    EXPECT_TRUE(javaRewardEvent("failed"));
    EXPECT_TRUE(javaRewardEvent("earned"));
    EXPECT_FALSE(javaRewardEvent("closed"));
    EXPECT_FALSE(javaRewardEvent(""));
    tick();
    EXPECT_EQ(l.loaded, 1);
    EXPECT_EQ(l.failed, 1);
    EXPECT_EQ(l.earned, 1);
}

TEST_F(FrameRewards, ADestroyedSceneIsNeverCalledAndLeavesOthersRegistrations) {
    R3V2* mine = R3V2::create();
    R4V3* other = R4V3::create();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(other, nullptr);
    mine->retain();
    other->retain();
    tick();  // the pool lets go; the retains keep both alive

    Pelvranoth::setPelvranothRewardListener(mine);
    other->release();  // not the registered one: the registration stays
    EXPECT_EQ(pelvranothRewardListener, static_cast<PelvranothRewardListener*>(mine));

    javaUserEarnedReward();  // arrives while the scene still exists...
    mine->release();         // ...which goes before the work runs
    EXPECT_EQ(pelvranothRewardListener, nullptr);
    tick();  // nothing is called
    EXPECT_EQ(pelvranothRewardListener, nullptr);
}

}  // namespace
