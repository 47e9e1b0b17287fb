#pragma once
// Level 2's cone step.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R2View2 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R2View2* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R2View2() = default;

protected:
    ~R2View2() override;
};
