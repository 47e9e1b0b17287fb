#pragma once
// The first step of levels 1 and 2 (flavour and mixing), also run by level 4's detour.
#include "engine/Scene.h"
#include "frame/PelvranothRewardListener.h"

class R1V1 : public eng::Layer, public PelvranothRewardListener {
public:
    static eng::Scene* createScene();
    static R1V1* create();
    bool init() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}
    // The route code this step was entered with (1 or 2), read at set-up.
    int routeCode = 0;

    R1V1() = default;

protected:
    ~R1V1() override;
};
