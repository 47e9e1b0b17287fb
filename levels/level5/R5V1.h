#pragma once
// Level 5's first step: flavour, base and fruit cutting.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R5V1 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R5V1* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R5V1() = default;

protected:
    ~R5V1() override;
};
