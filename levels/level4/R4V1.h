#pragma once
// Level 4's first step: the cone batter, on the park backdrop. Thirteen
// stages: two eggs, sugar, a block of butter cut seven times with a knife
// and tipped in from its plate, cardamom, two drops of flavour essence, two
// spoonfuls of cornstarch, three spoonfuls of flour into a filter, the
// filter shaken over the bowl, the blender carried onto the bowl and
// switched on for 6 s. The step then leads to route 9 (level 4's cone step).
//
// The stages run on the tool-state engine (step::ToolStateStageEngine): one
// stage number, one state per tool, the thirteen pick tests of touch began
// in their fixed order (kPickOrder), and reset(float) completing or
// re-arming whichever tool asked for it. The scene has no item list, no
// lock badges and no video offer, and never registers as the reward
// listener: its three reward operations do nothing.
//
// The three spoons that wait just off the left edge (cardamom, cornstarch,
// flour) are rotated, so their boxes reach onto the screen while they wait:
// each is taken only once its slide-in has started (slidIn()), so that a
// touch at the edge never takes a spoon of a later stage.
#include <array>

#include "engine/Scene.h"
#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"
#include "levels/common/ToolStateStageEngine.h"

namespace eng {
class Sprite;
}

class R4V1 : public step::StepScene {
public:
    // The stage numbers, in order; kNoStage until egg 2 sets off at set-up.
    enum StageNo {
        kNoStage = 0,
        kEgg1 = 1,
        kEgg2,
        kSugar,
        kKnife,
        kCutting,
        kButter,
        kCardamom,
        kFlavour,
        kCornstarch,
        kFlour,
        kFilter,
        kBlender,
        kButton,
        kLastStage = kButton
    };
    // The stage number while the filter shakes and while the blender runs:
    // no test accepts either.
    static constexpr int kShaking = 400;
    static constexpr int kRunning = step::ToolStateStageEngine::kStoring;

    // The tools, in the engine's fixed order (touch moved, touch ended and
    // reset go through them in this order).
    enum ToolNo {
        kEggTool = 0,  // one state for both eggs, carried by the egg in hand
        kSugarTool,
        kKnifeTool,
        kPlateTool,
        kCardamomTool,
        kCornstarchTool,
        kDropperTool,
        kFlourTool,
        kBlenderTool,
        kToolCount
    };
    // The pick tests of touch began, in their fixed order.
    enum PickNo {
        kPickEgg1 = 0,
        kPickEgg2,
        kPickSugarPanel,
        kPickKnifePanel,
        kPickKnifeCut,
        kPickButterPlate,
        kPickCardamomSpoon,
        kPickCornstarchSpoon,
        kPickFlavourPanel,
        kPickFlourSpoon,
        kPickFilter,
        kPickBlender,
        kPickButton,
        kPickCount
    };

    static constexpr int kCuts = 7;
    static constexpr int kCornstarchSpoonfuls = 2;
    static constexpr int kFlourSpoonfuls = 3;
    static constexpr int kRoute = 9;

    static eng::Scene* createScene();
    static R4V1* create();

    // The stage number becomes n and its hint shows (any other number only
    // sets the stage).
    void show_indication(int n);
    // The engine's scheduled member: completes or re-arms the tools.
    void reset(float dt);

    // The scene never registers for rewards.
    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {}

    // ---- state, for whoever watches the scene
    const step::ToolStateStageEngine& stages() const { return stages_; }
    int stage() const { return stages_.stage(); }
    int toolState(ToolNo tool) const { return stages_.state(tool); }
    int eggNumber() const { return eggNumber_; }
    int cutNumber() const { return cutNumber_; }
    int cutCount() const { return cutCount_; }
    int cornstarchCount() const { return cornstarchCount_; }
    int flourCount() const { return flourCount_; }
    int flourPictureCount() const { return flourPictures_; }
    // Whether a parked spoon's slide-in has started (the spoon tools only).
    bool slidIn(ToolNo tool) const;
    int blenderSoundId() const { return blenderSound_.id(); }
    int powderSoundId() const { return powderSound_.id(); }

    R4V1() = default;

protected:
    ~R4V1() override = default;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;

private:
    void buildNodes();
    void slideEggsIn();
    void buildStages();
    void addTools();
    void addPicks();
    void addStageEntries();

    // Shows the bowl's raised front over a tool in the bowl (on) or the
    // bowl's own front (off).
    void setPourOn(bool on);
    // The particle at the bowl and a praise clip.
    void praise();
    // A slide-in of a spoon (marks it slid in as it starts) or of any node.
    void slideSpoonIn(ToolNo tool, eng::Node* spoon, float delay, eng::Vec2 to);

    // The stages' own closures.
    void crackEgg();
    void eggDone();
    void pourSugar();
    void cut();
    void tipButter();
    void spoonIn(eng::Sprite* spoon, eng::Sprite* inSpoon, eng::Sprite* inBowl, eng::Vec2 at, bool backToCentre);
    void cardamomDone();
    void dripEssence();
    void cornstarchDone();
    void flourIn();
    void flourDone();
    void shakeFilter();
    void landBlender();
    void runBlender();

    step::ToolStateStageEngine stages_;

    int eggNumber_ = 1;
    int cutNumber_ = 1;
    int cutCount_ = 0;
    int cornstarchCount_ = 0;
    int flourCount_ = 0;
    int flourPictures_ = 0;
    std::array<bool, kToolCount> slidIn_{};
    step::KeptSound blenderSound_;
    step::KeptSound powderSound_;

    eng::Node* carrier_ = nullptr;  // the "view" skeleton: the delayed steps

    // the bowl and what goes into it
    eng::Sprite* bowl_ = nullptr;
    eng::Sprite* egg1In_ = nullptr;
    eng::Sprite* egg2In_ = nullptr;
    eng::Sprite* sugarIn_ = nullptr;
    eng::Sprite* butterIn_ = nullptr;
    eng::Sprite* cardamomIn_ = nullptr;
    std::array<eng::Sprite*, kCornstarchSpoonfuls> cornstarchIn_{};
    eng::Sprite* drop2In_ = nullptr;
    eng::Sprite* drop1In_ = nullptr;
    eng::Sprite* mixture_ = nullptr;
    eng::Sprite* bowlFront_ = nullptr;
    eng::Sprite* raisedFront_ = nullptr;

    // the tools and what they carry
    eng::Sprite* egg1Shells_ = nullptr;
    eng::Sprite* egg2Shells_ = nullptr;
    eng::Sprite* egg2_ = nullptr;
    eng::Sprite* egg1_ = nullptr;
    eng::Sprite* eggInHand_ = nullptr;
    eng::Sprite* sugarPanel_ = nullptr;
    eng::Sprite* sugarSpoon_ = nullptr;
    eng::Sprite* sugarEffect_ = nullptr;
    eng::Sprite* butterPlate_ = nullptr;
    eng::Sprite* butterOnPlate_ = nullptr;
    std::array<eng::Sprite*, kCuts> butterPieces_{};
    eng::Sprite* knifePanel_ = nullptr;
    eng::Sprite* knife_ = nullptr;
    eng::Sprite* cardamomBowl_ = nullptr;
    eng::Sprite* cardamomSpoon_ = nullptr;
    eng::Sprite* cardamomInSpoon_ = nullptr;
    eng::Sprite* cornstarchBowl_ = nullptr;
    eng::Sprite* cornstarchSpoon_ = nullptr;
    eng::Sprite* cornstarchInSpoon_ = nullptr;
    eng::Sprite* flavourPanel_ = nullptr;
    eng::Sprite* dropper_ = nullptr;
    eng::Sprite* filter_ = nullptr;
    eng::Sprite* flourDust_ = nullptr;
    std::array<eng::Sprite*, kFlourSpoonfuls> filterFlour_{};
    eng::Sprite* flourBag_ = nullptr;
    eng::Sprite* flourSpoon_ = nullptr;
    eng::Sprite* flourInSpoon_ = nullptr;
    eng::Sprite* blender_ = nullptr;
    eng::Sprite* blenderButton_ = nullptr;

    // invisible targets
    eng::Sprite* bowlTarget_ = nullptr;
    eng::Sprite* sideTarget_ = nullptr;

    step::ProgressGauge progress_;
};
