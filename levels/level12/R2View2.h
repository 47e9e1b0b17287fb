#pragma once
// Level 2's cone step, on the beach. The player takes the top off a
// soft-serve machine, pours the mixed base in, puts the top back (the
// machine slides out and an instruction popup opens), picks a cone from a
// list, holds it under the nozzle, pulls and releases the handle to fill it,
// and puts the filled cone back; the step then leads to route 12 (level 2's
// decoration step).
//
// The seven stages run on one stage number that AllTouchSet arms (see
// step::ArmedStageDispatcher); each stage's action sets the next number and
// schedules AllTouchSet again. A tool's opacity says what it is armed for:
// kArmed for its first action, kArmedAgain for its second, kIdle otherwise.
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "levels/common/ArmedStageDispatcher.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"

namespace eng {
class ProgressTimer;
class Sprite;
}  // namespace eng

class R2View2 : public step::StepScene {
public:
    // The stage numbers AllTouchSet arms, in order.
    enum StageNo {
        kTopOff = 0,       // tap the machine top: it flies aside
        kPourBase = 1,     // drag the mix bowl onto the machine
        kTopBack = 2,      // tap the top: it goes back, the machine leaves
        kConeToNozzle = 3, // drag the chosen cone under the nozzle
        kPullHandle = 4,   // tap the handle: the cone fills for 5 s
        kReleaseHandle = 5,// tap the handle again
        kConeBack = 6,     // drag the filled cone back to the table
        kStageCount
    };

    // Tool states in the opacity (tested for exact values).
    static constexpr int kArmed = step::kOpacityReady;         // armed for the first action
    static constexpr int kArmedAgain = step::kOpacityPressed;  // armed for the second action
    static constexpr int kIdle = step::kOpacitySpent;          // spent, or not armed yet
    // The instruction popup's close acts while the popup is at kPopupOpen.
    static constexpr int kPopupOpen = step::kOpacityReady;
    static constexpr int kPopupClosed = step::kOpacitySpent;

    // Where nodes wait until a slide or a stage brings them in (design
    // units, scaled), and where they stand while out of the way.
    static constexpr eng::Vec2 kParked{511112, 384111};
    static constexpr eng::Vec2 kAway{100000, 100000};

    static constexpr int kCones = 8;
    static constexpr int kNextRoute = 12;
    static constexpr float kFillTime = 5.0f;

    static eng::Scene* createScene();
    static R2View2* create();

    // The cone list's callback (touch-ended only).
    void flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // Arms the stage that the stage number names and clears the busy flag.
    void AllTouchSet(float dt);

    // Slides `node` in from a side (1 left, 2 right, 3 top, 4 bottom) to
    // `position` (layer space): after `delay`, a back-in-out move of
    // `duration`, with "entry_sfx.mp3" when `sound`.
    void ToolEntryEffect(eng::Node* node, eng::Vec2 position, int side, float duration, float delay, bool sound);
    // Slides `node` out to a side, keeping its other coordinate; with
    // "exit_sfx.mp3" when `sound`.
    void ToolExitEffect(eng::Node* node, int side, float duration, float delay, bool sound);

    // ---- state, for whoever watches the scene
    int stageNumber() const { return stages_.stage(); }
    bool busy() const { return stages_.busy(); }
    const step::ItemList& coneList() const { return cones_; }
    // Design points of cone n's table spot and nozzle spot (scaled), n 1..8.
    eng::Vec2 tableSpot(int cone) const;
    eng::Vec2 nozzleSpot(int cone) const;
    // The id of the pour or fill sound kept to be stopped (-1: none).
    int loopSoundId() const { return loopSound_.id(); }

    R2View2() = default;

protected:
    ~R2View2() override = default;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;

private:
    void buildDropTarget();
    void buildInstructionPopup();
    void buildConeList();
    void buildPourBowl();
    void buildMachine();
    void buildMixBowl();
    void buildCone();
    void buildStages();

    // Stage actions.
    void takeTopOff();
    void pickBowl();
    void pourBase();
    void putTopBack();
    void closeInstructionPopup();
    void chooseCone(int cone, eng::Node* button);
    void bringCone(int cone);
    void pickCone(bool toNozzle);
    void dropConeAtNozzle();
    void pullHandle();
    void releaseHandle();
    void dropConeBack();
    void endOfStep();

    // The cone number of the chosen cone (its tag), clamped to 1..8.
    int coneNo() const;
    // The sprite that stands in for the carrier node: the beach's back.
    eng::Node* carrier();
    void setConeZ(int coneZ, int frontZ);
    void placeCone(eng::Vec2 at);
    // The cone fill: a bar that fills from the bottom up, on `image`.
    eng::ProgressTimer* makeConeFill(const std::string& image);

    step::ArmedStageDispatcher stages_;
    step::ItemList cones_;
    step::KeptSound loopSound_;

    eng::Sprite* dropTarget_ = nullptr;
    eng::Sprite* popup_ = nullptr;
    eng::Sprite* popupClose_ = nullptr;

    eng::Sprite* pourBowl_ = nullptr;
    eng::Sprite* pourContent_ = nullptr;
    eng::Sprite* machineBody_ = nullptr;
    eng::Sprite* machineCap_ = nullptr;
    eng::Sprite* handle_ = nullptr;
    eng::Sprite* swirl_[4] = {nullptr, nullptr, nullptr, nullptr};
    eng::Sprite* machineFront_ = nullptr;
    eng::Sprite* machineTop_ = nullptr;
    eng::Sprite* mixBowl_ = nullptr;
    eng::Sprite* bowlContent_ = nullptr;

    eng::Sprite* cone_ = nullptr;
    eng::Sprite* coneBack_ = nullptr;
    eng::Sprite* coneFront_ = nullptr;
    eng::ProgressTimer* coneFill_ = nullptr;

    eng::Vec2 tableSpot_[10];
    eng::Vec2 nozzleSpot_[10];

    // True while the finger holds the mix bowl, the cone on its way to the
    // nozzle, the cone on its way back.
    bool bowlHeld_ = false;
    bool coneToNozzleHeld_ = false;
    bool coneBackHeld_ = false;
};
