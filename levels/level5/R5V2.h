#pragma once
// Level 5's second step: moulds, fridge, cup and scoops.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R5V2 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R5V2* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R5V2() = default;

protected:
    ~R5V2() override;
};
