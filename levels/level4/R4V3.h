#pragma once
// Level 4's decoration step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R4V3 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R4V3* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R4V3() = default;

protected:
    ~R4V3() override;
};
