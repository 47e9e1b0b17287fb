#pragma once
// The first step of levels 1 and 2 (flavour and mixing), also run by level
// 4's detour. The player picks one of eight flavours, then mixes the base in
// a bowl in eleven stages: open the milk, pour it, open the whisk panel,
// whisk, crack two eggs, drip the flavour, shake salt, pour sugar, put the
// blender in the bowl and press its button. The blender runs for 6 s and the
// step leads to route 6 (level 1's freezing step) or 7 (level 2's cone step).
//
// The route code is read from LEVEL_NO at set-up and kept to the end: 1 gives
// the street (the park while SET_FOURTH_VIEW_PART is 2) and route 6, 2 the
// beach and route 7. During level 4's detour WHICHLEVEL_NO is left as level 4
// wrote it, so the between-levels scene after level 4 goes on to level 5.
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "levels/common/ByteFlagStageEngine.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"

namespace eng {
class Sprite;
}

class R1V1 : public step::StepScene {
public:
    // The stages, in order.
    enum StageNo {
        kOpenMilk = 0,
        kPourMilk,
        kOpenWhisk,
        kWhisk,
        kFirstEgg,
        kSecondEgg,
        kFlavour,
        kSalt,
        kSugar,
        kBlenderIn,
        kStartBlender,
        kStageCount
    };
    static constexpr int kFlavours = 8;
    static constexpr float kHintDelay = 0.5f;
    // The flavour list's first button is at this opacity once the intro
    // popup has been closed (the closed-once mark).
    static constexpr int kIntroClosed = step::kOpacityPressed;

    static eng::Scene* createScene();
    static R1V1* create();

    // The flavour list's callback (touch-ended only).
    void flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // The stage engine's re-arm, slide-back and delayed re-arm.
    void show_indication(float dt);
    void moveBack(float dt);
    void touchEnable(float dt);

    // The route code this step was entered with (LEVEL_NO at set-up).
    int routeCode = 0;
    // The route the step leads to: 6 from route 1, 7 from route 2, -1 for
    // any other code (no next route).
    int nextRoute() const;

    const step::ByteFlagStageEngine& stages() const { return stages_; }
    const step::ItemList& flavourList() const { return flavours_; }

    R1V1() = default;

protected:
    ~R1V1() override = default;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    bool recordsWhichLevel() const override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;

private:
    void buildIntroPopup();
    void buildFlavourList();
    void buildBowl();
    void buildTools();
    void buildHitAreas();
    void buildStages();

    void closeIntro();
    void chooseFlavour(int flavour);
    void startMixing();
    // Shows the raised bowl front over the tool in the bowl (on) or the
    // bowl's own front (off).
    void setPourOn(bool on);
    // Particle at the bowl and a praise clip.
    void praise();
    void runBlender();
    void mixPass(int pass);
    void endOfRun();
    void finish();

    step::ByteFlagStageEngine stages_;
    step::ItemList flavours_;
    step::KeptSound sound_;  // the milk pour, later the blender

    eng::Sprite* carrier_ = nullptr;
    eng::Sprite* intro_ = nullptr;
    eng::Sprite* introClose_ = nullptr;

    // the bowl and what goes into it
    eng::Sprite* bowlBack_ = nullptr;
    eng::Sprite* bowlFront_ = nullptr;
    eng::Sprite* raisedFront_ = nullptr;
    eng::Sprite* milkIn_ = nullptr;
    eng::Sprite* whipIn_ = nullptr;
    eng::Sprite* egg1In_ = nullptr;
    eng::Sprite* egg2In_ = nullptr;
    eng::Sprite* dropsA_ = nullptr;
    eng::Sprite* dropsB_ = nullptr;
    eng::Sprite* saltIn_ = nullptr;
    eng::Sprite* sugarIn_ = nullptr;  // also shows the mixture

    // the tools: panels, drag copies and their effect children
    eng::Sprite* milkPanel_ = nullptr;
    eng::Sprite* lid_ = nullptr;
    eng::Sprite* milkCopy_ = nullptr;
    eng::Sprite* milkStream_ = nullptr;
    eng::Sprite* whiskPanel_ = nullptr;
    eng::Sprite* whiskCopy_ = nullptr;
    eng::Sprite* whiskInBowl_ = nullptr;
    eng::Sprite* shell2_ = nullptr;  // "com_egg_2_shall_1_1.png"
    eng::Sprite* shell1_ = nullptr;  // "com_egg_1_shall_1_1.png"
    eng::Sprite* egg2_ = nullptr;
    eng::Sprite* egg1_ = nullptr;
    eng::Sprite* eggCopy_ = nullptr;
    eng::Sprite* flavourPanel_ = nullptr;
    eng::Sprite* bottleCopy_ = nullptr;
    eng::Sprite* salt_ = nullptr;
    eng::Sprite* saltCopy_ = nullptr;
    eng::Sprite* sugarPanel_ = nullptr;
    eng::Sprite* sugarCopy_ = nullptr;
    eng::Sprite* sugarStream_ = nullptr;
    eng::Sprite* blender_ = nullptr;
    eng::Sprite* blenderButton_ = nullptr;

    // invisible hit areas
    eng::Sprite* bowlTarget_ = nullptr;
    eng::Sprite* blenderTarget_ = nullptr;
    eng::Sprite* lidTarget_ = nullptr;

    step::ProgressGauge progress_;
};
