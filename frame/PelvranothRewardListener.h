#pragma once
// The rewarded-video listener: the scene registered with
// Pelvranoth::setPelvranothRewardListener receives the Java side's three
// rewarded-video events, on the engine thread. Scenes derive from the engine
// layer first and from this interface second.
//
// The interface owns nothing and is never deleted through: its destructor is
// protected and not virtual.
class PelvranothRewardListener {
public:
    virtual void onRewardAdLoaded() {}
    virtual void onRewardAdFailedToLoad() {}
    virtual void onUserEarnedReward() {}

protected:
    PelvranothRewardListener() = default;
    ~PelvranothRewardListener() = default;
    PelvranothRewardListener(const PelvranothRewardListener&) = default;
    PelvranothRewardListener& operator=(const PelvranothRewardListener&) = default;
};
