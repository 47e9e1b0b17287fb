#pragma once
// Level 5's first step: flavour, base, fruit and blender, on the night
// street. An intro popup opens; its close brings in a list of eight
// flavours (3 to 8 may be locked behind the video offer). The chosen flavour
// (flavor_no) names the pictures of the whole step. Then the base is made
// in a bowl in ten stages: open the milk, pour it, open the whipped-cream
// panel, squirt whipped cream, drip the essence, spoon sugar, the fruit,
// the fruit finished, the blender jar into the bowl and its button, which
// runs the blender for 6 s. The step leads to route 10 (level 5's freezing
// step).
//
// The fruit: flavours 3 and 8 drag their pan onto the bowl and tip it in.
// The others take one fruit at a time from the pan onto a chopping board,
// cut it with the knife along its guide lines, right to left (the knife's
// tip, 30 left of and 150 above the finger, must meet the next line), and
// finally tip the board with the cut fruit into the bowl. The knife and the
// board answer taps of their own, guarded by the knife-busy flag and by
// their opacities (250 not yet takeable, 255 takeable); AllTouchSet, by the
// follow-up state, re-arms them between cuts.
#include <array>

#include "engine/Scene.h"
#include "engine/Ui.h"
#include "levels/common/ByteFlagStageEngine.h"
#include "levels/common/HitArea.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"
#include "levels/level5/R5V1Fruit.h"

namespace eng {
class Sprite;
}

class R5V1 : public step::StepScene {
public:
    // The stages, in order.
    enum StageNo {
        kOpenMilk = 0,
        kPourMilk,
        kOpenWhip,
        kWhip,
        kEssence,
        kSugar,
        kFruit,
        kFruitDone,  // no player action: set when the fruit is in the bowl
        kJar,
        kBlenderButton,
        kStageCount
    };
    // What the next AllTouchSet does.
    enum FollowUp { kNoFollowUp = 0, kKnifeReady = 1, kNextFruit = 2, kBoardReady = 3 };

    static constexpr int kRoute = 10;
    static constexpr float kHintDelay = 0.5f;
    // The first flavour button's opacity once the intro popup has been
    // closed (the closed-once mark).
    static constexpr int kIntroClosed = step::kOpacityPressed;
    // Knife panel and board: not yet takeable / takeable.
    static constexpr int kNotTakeable = step::kOpacitySpent;
    static constexpr int kTakeable = step::kOpacityReady;

    static eng::Scene* createScene();
    static R5V1* create();

    // The flavour list's callback (touch-ended only).
    void flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // The stage engine's re-arm, slide-back and delayed re-arm.
    void show_indication(float dt);
    void moveBack(float dt);
    void touchEnable(float dt);
    // The cut pieces and guide lines of every cutting flavour (at set-up).
    void setCut();
    // The knife and board re-arm by the follow-up state.
    void AllTouchSet(float dt);
    // The knife's stroke, after its cut: the knife goes to z 15.
    void chngtxt();

    const step::ByteFlagStageEngine& stages() const { return stages_; }
    const step::ItemList& flavourList() const { return flavours_; }
    int currentFruit() const { return currentFruit_; }
    int currentCut() const { return currentCut_; }
    int followUp() const { return followUp_; }
    bool fruitInHand() const { return fruitInHand_; }
    bool knifeHeld() const { return knifeHeld_; }
    bool boardHeld() const { return boardHeld_; }
    bool knifeBusy() const { return knifeBusy_; }

    R5V1() = default;

protected:
    ~R5V1() override = default;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;

private:
    void buildIntroPopup();
    void buildFlavourList();
    void buildBowl();
    void buildTools();
    void buildFruitStage();
    void buildHitAreas();
    void buildStages();
    void setFruitStage();

    void closeIntro();
    void chooseFlavour(int flavour);
    void startBase();
    void layOutFruit();
    // Shows the raised bowl front over the tool in the bowl (on) or the
    // bowl's own front (off).
    void setPourOn(bool on);
    // Particle at the bowl and a praise clip.
    void praise();

    // The fruit stage.
    bool knifeOrBoardTap(eng::Vec2 point);
    void moveKnife(eng::Vec2 point);
    void cut(int line);
    void releaseKnife();
    void moveBoard(eng::Vec2 point);
    void fruitOnBoard();
    void tipPan();
    void fruitFinished();
    // The knife's and the board's hints, shown at once.
    void showDragHint(eng::Vec2 from, eng::Vec2 to);
    // The cut pieces and guide lines of the chosen flavour.
    const std::array<eng::Sprite*, r5v1::kMaxPieces>& pieces() const;
    const std::array<eng::Sprite*, r5v1::kMaxLines>& lines() const;

    void runBlender();

    step::ByteFlagStageEngine stages_;
    step::ItemList flavours_;
    step::KeptSound sound_;  // the milk pour, later the blender
    step::Probe knifeTip_;   // 30 left of and 150 above the finger

    eng::Node* sky_ = nullptr;  // the backdrop image: carries the router call
    eng::Sprite* intro_ = nullptr;
    eng::Sprite* introClose_ = nullptr;

    // the bowl and what goes into it
    eng::Sprite* bowlBack_ = nullptr;
    eng::Sprite* milkIn_ = nullptr;
    eng::Sprite* whipIn_ = nullptr;
    eng::Sprite* dropB_ = nullptr;
    eng::Sprite* dropA_ = nullptr;
    eng::Sprite* sugarIn_ = nullptr;  // also shows the blended mixture
    eng::Sprite* fruitMix_ = nullptr;
    eng::Sprite* bowlFront_ = nullptr;
    eng::Sprite* raisedFront_ = nullptr;

    // the tools of the base
    eng::Sprite* milkPanel_ = nullptr;
    eng::Sprite* lid_ = nullptr;
    eng::Sprite* carton_ = nullptr;
    eng::Sprite* milkStream_ = nullptr;
    eng::Sprite* whipPanel_ = nullptr;
    eng::Sprite* whipCan_ = nullptr;
    eng::Sprite* nozzle_ = nullptr;
    eng::Sprite* flavourPanel_ = nullptr;
    eng::Sprite* dropper_ = nullptr;
    eng::Sprite* sugarPanel_ = nullptr;
    eng::Sprite* spoon_ = nullptr;
    eng::Sprite* sugarStream_ = nullptr;
    eng::Sprite* jar_ = nullptr;
    eng::Sprite* jarButton_ = nullptr;

    // the fruit stage
    eng::Sprite* board_ = nullptr;
    eng::Sprite* pan_ = nullptr;
    std::array<eng::Sprite*, r5v1::kMaxPanFruits> panFruit_{};
    std::array<eng::Sprite*, r5v1::kMaxCutFruits> cutFruit_{};
    eng::Sprite* fruitInHandSprite_ = nullptr;
    eng::Sprite* knifePanel_ = nullptr;
    eng::Sprite* knife_ = nullptr;
    eng::Sprite* boardTarget_ = nullptr;
    std::array<std::array<eng::Sprite*, r5v1::kMaxPieces>, r5v1::kFlavours + 1> pieces_{};
    std::array<std::array<eng::Sprite*, r5v1::kMaxLines>, r5v1::kFlavours + 1> lines_{};

    // invisible hit areas
    eng::Sprite* bowlTarget_ = nullptr;
    eng::Sprite* buttonTarget_ = nullptr;
    eng::Sprite* lidTarget_ = nullptr;

    step::ProgressGauge progress_;

    int currentFruit_ = 1;
    int currentCut_ = 1;
    int followUp_ = kNoFollowUp;
    bool fruitInHand_ = false;
    bool knifeHeld_ = false;
    bool boardHeld_ = false;
    bool knifeBusy_ = false;
};
