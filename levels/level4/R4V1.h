#pragma once
// Level 4's first step: the cone batter.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R4V1 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R4V1* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R4V1() = default;

protected:
    ~R4V1() override;
};
