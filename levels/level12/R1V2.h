#pragma once
// Level 1's second step: the batter from the first step is poured into the
// ice-cream machine and churned, spooned into a tray in five spoonfuls and
// rubbed smooth, frozen in the fridge with its timer, and then scooped in
// three balls into a cup the player chooses. At its end it sets route 11
// (level 1's decoration step) and calls the screen router.
//
// Level 4's detour runs it too (SET_FOURTH_VIEW_PART 2): the park backdrop
// shows, and once the frozen tray is out and the fridge has left, the scene
// fades straight back to level 4's second step instead of offering cups.
//
// Stages 0..21 run in strict order on the byte-flag stage engine; the
// spoonful stage repeats five times and the rubbing stage counts touch moves.
#include <array>

#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "levels/common/ByteFlagStageEngine.h"
#include "levels/common/HitArea.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"

class R1V2 : public step::StepScene {
public:
    // The stages, in the order they are played.
    enum Stage : int {
        kBowlStage = 0,      // drag the bowl onto the machine
        kMachineOnStage,     // tap the switch: the machine churns
        kMachineOffStage,    // tap the switch again
        kSpoonStage,         // five spoonfuls into the tray
        kRubStage,           // rub the tray smooth
        kFirstPopupStage,    // close the first popup
        kFridgeOpenStage,    // open the fridge
        kTrayInStage,        // drag the tray into the fridge
        kFridgeCloseStage,   // close the fridge
        kTimerArmStage,      // the knob arms the timer
        kTimerRunStage,      // the dial runs the timer
        kTimerOffStage,      // the knob switches it off
        kFridgeReopenStage,  // open the fridge again
        kTrayOutStage,       // drag the frozen tray out
        kFridgeLeaveStage,   // close the fridge; it leaves
        kSecondPopupStage,   // close the second popup, then choose a cup
        kScrape1Stage,       // scoop from the tray ...
        kBall1Stage,         // ... and drop a ball into the cup, three times
        kScrape2Stage,
        kBall2Stage,
        kScrape3Stage,
        kBall3Stage,
        kStageCount
    };

    static constexpr int kNextRoute = 11;
    static constexpr int kCupCount = 8;
    static constexpr int kMoundCount = 5;
    // Spoonfuls made once the spoon counter has gone from 1 to this.
    static constexpr int kSpoonCounterDone = kMoundCount + 1;
    // Touch moves that finish the rubbing.
    static constexpr int kRubMoves = 255;
    static constexpr float kHintDelay = 0.1f;
    static constexpr float kFirstHintDelay = 1.0f;
    // Fade of the direct switch back to level 4's second step.
    static constexpr float kDetourFade = 1.0f;
    static constexpr int kDetourPart = 2;
    // The popups' close button: ready until the first popup is closed.
    static constexpr int kCloseReady = step::kOpacityReady;
    static constexpr int kCloseUsed = step::kOpacityPressed;

    static eng::Scene* createScene();
    static R1V2* create();

    // The cup list's callback (ended events only).
    void cup_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // The stage engine's member callbacks.
    void show_indication(float dt);
    void moveBack(float dt);
    void touchEnable(float dt);

    // ---- what tests and tools read ---------------------------------------------
    const step::ByteFlagStageEngine& stages() const { return stages_; }
    int spoonCounter() const { return spoonCounter_; }
    int rubCounter() const { return rubCounter_; }
    int moundIndex() const { return moundIndex_; }
    bool rubSoundOn() const { return rubSoundOn_; }
    int loopSoundId() const { return loopSound_.id(); }
    int timerSoundId() const { return timerSound_.id(); }
    const step::ItemList& cupList() const { return cupList_; }
    const step::ProgressGauge& gauge() const { return gauge_; }

    eng::Sprite* carrierNode() const { return carrier_; }
    eng::Sprite* bowlBack() const { return bowlBack_; }
    eng::Sprite* batter() const { return batter_; }
    eng::Sprite* machineBack() const { return machineBack_; }
    eng::Sprite* machineCream() const { return machineCream_; }
    eng::Sprite* machineSwitch() const { return machineSwitch_; }
    eng::Sprite* tray() const { return tray_; }
    eng::Sprite* fullTray() const { return fullTray_; }
    eng::Sprite* mound(int k) const;        // 1..5
    eng::Sprite* scoopHole(int k) const;    // 1..3
    eng::Sprite* scratch() const { return scratch_; }
    eng::Sprite* spoon() const { return spoon_; }
    eng::Sprite* spoonful() const { return spoonful_; }
    eng::Sprite* firstPopup() const { return firstPopup_; }
    eng::Sprite* popupClose() const { return popupClose_; }
    eng::Sprite* fridge() const { return fridge_; }
    eng::Sprite* knob() const { return knob_; }
    eng::Sprite* timerBody() const { return timerBody_; }
    eng::Sprite* timerLight() const { return timerLight_; }
    eng::Sprite* timerDial() const { return timerDial_; }
    eng::Sprite* trayInFridge() const { return trayInFridge_; }
    eng::Sprite* cupBack() const { return cupBack_; }
    eng::Sprite* ball() const { return ball_; }
    eng::Sprite* cupFront() const { return cupFront_; }
    eng::Sprite* scoopPanel() const { return scoopPanel_; }
    eng::Sprite* scoop() const { return scoop_; }
    eng::Sprite* scoopCream() const { return scoopCream_; }
    eng::Sprite* scoopFront() const { return scoopFront_; }
    eng::Sprite* hitA() const { return hitA_; }
    eng::Sprite* hitB() const { return hitB_; }
    eng::Sprite* hitC() const { return tip_.sprite(); }
    eng::Sprite* hitD() const { return hitD_; }

    R1V2() = default;

protected:
    ~R1V2() override;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;
    // Covered by the exit popup, or leaving: a rub in progress lets go of
    // its loop (the finger's lift never reaches a covered scene).
    void onExit() override;

private:
    // ---- set-up
    void buildMachineAndBowl();
    void buildTrayAndSpoon();
    void buildFridge();
    void buildCupAndScoop();
    void buildHitAreas();
    void addStages();

    // ---- stage actions
    void pourBowl();
    void machineOn();
    void machineOff();
    void pickSpoon();
    bool spoonOverMound(eng::Vec2 point);
    void dropSpoonful();
    void afterSpoonful();
    bool rub(eng::Vec2 point);
    void rubbed();
    void showPopup(bool second);
    void closeFirstPopup();
    void openFridge(bool frozen);
    void trayIntoFridge();
    void closeFridge();
    void armTimer();
    void runTimer();
    void timerOff();
    void pickFrozenTray();
    void frozenTrayOut();
    void fridgeLeaves();
    void afterFridge();
    void closeSecondPopup();
    void chooseCup(int n);
    void pickScoopFromPanel(int stage);
    bool scoopTipOnTarget(eng::Vec2 point);
    void scrape(int stage);
    void dropBall(int stage);
    void ballIntoCup(int stage);
    void endOfStep();

    // The gauge slides in (0.5 s, ease-back-out) with "entry_sfx.mp3".
    void slideGaugeIn();
    // The gauge's exit (0.5 s, ease-back-in) with "exit_sfx.mp3", to run on its back.
    eng::Action* gaugeOut();
    // A child's position converted from its parent's space to world space,
    // used as a position in the layer.
    static eng::Vec2 worldOf(const eng::Node* child);
    void flipScoop(bool flipped);
    void scheduleHint(float delay);

    step::ByteFlagStageEngine stages_;
    step::ItemList cupList_;
    step::ProgressGauge gauge_;
    // Where the last touch began, in world space (popup and fridge taps).
    eng::Vec2 touchWorld_;

    eng::Sprite* carrier_ = nullptr;
    // machine
    eng::Sprite* machineBack_ = nullptr;
    eng::Sprite* machineCream_ = nullptr;
    eng::Sprite* machineFront_ = nullptr;
    eng::Sprite* machineSwitch_ = nullptr;
    // bowl
    eng::Sprite* bowlBack_ = nullptr;
    eng::Sprite* batter_ = nullptr;
    eng::Sprite* bowlFront_ = nullptr;
    // tray
    eng::Sprite* tray_ = nullptr;
    std::array<eng::Sprite*, kMoundCount> mounds_{};
    eng::Sprite* fullTray_ = nullptr;
    std::array<eng::Sprite*, 3> scoopHoles_{};
    eng::Sprite* scratch_ = nullptr;
    // spoon
    eng::Sprite* spoon_ = nullptr;
    eng::Sprite* spoonful_ = nullptr;
    // popups (the first popup's sprite becomes the second)
    eng::Sprite* firstPopup_ = nullptr;
    eng::Sprite* popupClose_ = nullptr;
    // fridge
    eng::Sprite* fridge_ = nullptr;
    eng::Sprite* knob_ = nullptr;
    eng::Sprite* timerBody_ = nullptr;
    eng::Sprite* timerLight_ = nullptr;
    eng::Sprite* timerDial_ = nullptr;
    eng::Sprite* trayInFridge_ = nullptr;
    // cup
    eng::Sprite* cupBack_ = nullptr;
    eng::Sprite* ball_ = nullptr;
    eng::Sprite* cupFront_ = nullptr;
    eng::Sprite* cupRim_ = nullptr;
    // scoop
    eng::Sprite* scoopPanel_ = nullptr;
    eng::Sprite* scoop_ = nullptr;
    eng::Sprite* scoopCream_ = nullptr;
    eng::Sprite* scoopFront_ = nullptr;
    // invisible hit areas
    eng::Sprite* hitA_ = nullptr;  // the bowl's drop target on the machine
    eng::Sprite* hitB_ = nullptr;  // the switch
    step::Probe tip_;              // the tip of the held spoon or scoop
    eng::Sprite* hitD_ = nullptr;  // the moving target of the fridge and scoop stages

    // counters and sounds
    int spoonCounter_ = 1;
    int rubCounter_ = 0;
    int moundIndex_ = 0;
    bool rubSoundOn_ = false;
    step::KeptSound loopSound_;   // the machine, later the rubbing
    step::KeptSound timerSound_;  // the fridge timer
};
