#pragma once
// Level 3's second step: three flavours, trays, fridge, cup and scoops.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R3V2 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R3V2* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R3V2() = default;

protected:
    ~R3V2() override;
};
