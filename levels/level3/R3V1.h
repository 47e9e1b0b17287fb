#pragma once
// Level 3's first step (mixing), at the circus. The player makes the base in
// a bowl in ten stages: open the milk carton, pour the milk, open the
// whipped-cream panel, add whipped cream, crack two eggs, shake in salt, pour
// in sugar, put the blender on the bowl and press its button. The blender
// runs for 6 s, and the step leads to level 3's second step (route 8).
//
// There is no flavour list and no locked item: the scene keeps the reward
// listener's empty operations and stores nothing.
#include "engine/Scene.h"
#include "levels/common/ByteFlagStageEngine.h"
#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"

namespace eng {
class ParticleSystemQuad;
class Sprite;
}  // namespace eng

class R3V1 : public step::StepScene {
public:
    // The stages, in order.
    enum StageNo {
        kOpenMilk = 0,
        kPourMilk,
        kOpenWhip,
        kWhip,
        kFirstEgg,
        kSecondEgg,
        kSalt,
        kSugar,
        kBlenderIn,
        kStartBlender,
        kStageCount
    };
    static constexpr int kWhichLevel = 3;
    static constexpr int kEndRoute = 8;  // level 3's second step
    // The first hint is asked for this long after set-up.
    static constexpr float kFirstHintAt = 1.0f;

    static eng::Scene* createScene();
    static R3V1* create();

    // The stage engine's re-arm, slide-back and delayed re-arm.
    void show_indication(float dt);
    void moveBack(float dt);
    void touchEnable(float dt);

    // No locked item: an earned reward has nothing to store.
    void onUserEarnedReward() override {}

    const step::ByteFlagStageEngine& stages() const { return stages_; }

    R3V1() = default;

protected:
    ~R3V1() override = default;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;

private:
    void buildBowl();
    void buildTools();
    void buildHitAreas();
    void buildStages();

    // Shows the raised bowl front over the tool in the bowl (on) or the
    // bowl's own front (off).
    void setPourOn(bool on);

    step::ByteFlagStageEngine stages_;
    step::KeptSound sound_;  // the milk pour, later the blender

    // the bowl and what goes into it
    eng::Sprite* bowlBack_ = nullptr;
    eng::Sprite* bowlFront_ = nullptr;
    eng::Sprite* raisedFront_ = nullptr;
    eng::Sprite* milkIn_ = nullptr;
    eng::Sprite* whipIn_ = nullptr;
    eng::Sprite* egg1In_ = nullptr;
    eng::Sprite* egg2In_ = nullptr;
    eng::Sprite* saltIn_ = nullptr;
    eng::Sprite* sugarIn_ = nullptr;  // also shows the mixture

    // the tools, the copies held in the hand and their effect children
    eng::Sprite* milkPanel_ = nullptr;
    eng::Sprite* lid_ = nullptr;
    eng::Sprite* carton_ = nullptr;
    eng::Sprite* milkStream_ = nullptr;
    eng::Sprite* whipPanel_ = nullptr;
    eng::Sprite* whip_ = nullptr;
    eng::Sprite* creamDrop_ = nullptr;
    eng::Sprite* firstShells_ = nullptr;   // "com_egg_2_shall_1_1.png"
    eng::Sprite* secondShells_ = nullptr;  // "com_egg_1_shall_1_1.png"
    eng::Sprite* egg2_ = nullptr;
    eng::Sprite* egg1_ = nullptr;
    eng::Sprite* eggInHand_ = nullptr;
    eng::Sprite* salt_ = nullptr;
    eng::Sprite* saltInHand_ = nullptr;
    eng::ParticleSystemQuad* saltGrains_ = nullptr;
    eng::Sprite* sugarPack_ = nullptr;
    eng::Sprite* sugarInHand_ = nullptr;
    eng::Sprite* sugarStream_ = nullptr;
    eng::Sprite* blender_ = nullptr;
    eng::Sprite* blenderButton_ = nullptr;

    // invisible hit areas
    eng::Sprite* bowlTarget_ = nullptr;
    eng::Sprite* lidTarget_ = nullptr;
    eng::Sprite* buttonTarget_ = nullptr;

    step::ProgressGauge progress_;
};
