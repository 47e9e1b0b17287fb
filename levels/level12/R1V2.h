#pragma once
// Level 1's freezing and scooping step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R1V2 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R1V2* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R1V2() = default;

protected:
    ~R1V2() override;
};
