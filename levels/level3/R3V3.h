#pragma once
// Level 3's decoration step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R3V3 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R3V3* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R3V3() = default;

protected:
    ~R3V3() override;
};
