#pragma once
// Level 2's decoration step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R2View3 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R2View3* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R2View3() = default;

protected:
    ~R2View3() override;
};
