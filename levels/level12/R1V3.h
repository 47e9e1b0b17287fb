#pragma once
// Level 1's decoration step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R1V3 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R1V3* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R1V3() = default;

protected:
    ~R1V3() override;
};
