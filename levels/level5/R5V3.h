#pragma once
// Level 5's decoration step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R5V3 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R5V3* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R5V3() = default;

protected:
    ~R5V3() override;
};
