/*
 * Declares a bare layer that is also a reward listener; its reward callbacks do nothing, and the
 * protected destructor prevents an outside delete.
 */
#pragma once
// Level 4's second step: waffle cone and scoops.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R4V2 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R4V2* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    R4V2() = default;

protected:
    ~R4V2() override;
};
