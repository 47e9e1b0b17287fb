#pragma once
// Level 3's first step: mixing.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R3V1 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R3V1* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R3V1() = default;

protected:
    ~R3V1() override;
};
