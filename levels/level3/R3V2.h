#pragma once
// Level 3's second step: the base from the first step is poured into the
// ice-cream machine and churned, spooned into three small bowls, flavoured
// with three flavours picked from a list and stirred, poured into three
// stacked trays and frozen in the fridge; then the player picks a cup and
// scoops a ball from each tray into it. At its end it sets route 13 (level
// 3's decoration step) and calls the screen router.
//
// The stages 1..29 run on the tool-state stage engine: one state per tool,
// the stage number, and exact opacities arm the taps. An information popup
// opens after the first spoonful (the flavour list follows), after the
// pours (the fridge follows) and after the fridge (the cup list follows).
// Flavours 4..8 can be locked behind a video offer (LockManage), cups 3..8
// always are; the two lists share the offer, which knows whose item it
// offers.
#include <array>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "levels/common/HitArea.h"
#include "levels/common/ItemLocks.h"
#include "levels/common/ProgressGauge.h"
#include "levels/common/StepHelpers.h"
#include "levels/common/StepScene.h"
#include "levels/common/ToolStateStageEngine.h"

class R3V2 : public step::StepScene {
public:
    using Engine = step::ToolStateStageEngine;

    // The stage numbers, in the order they are played.
    enum Stage : int {
        kBowlStage = 1,         // drag the main bowl onto the machine
        kSwitchOnStage,         // tap the machine's switch: it churns
        kSwitchOffStage,        // tap it again
        kSpoonStage,            // the spoon: dip into the machine, then into the small bowl
        kPanel2Stage,           // tap flavour panel 2 (it moves up)
        kPanel3Stage,           // tap flavour panel 3
        kDropperStage,          // four drops from panel 1's dropper
        kStirStage,             // stir the small bowl
        kBowlTapStage,          // tap the small bowl: it becomes a tray bowl
        kPanel2BackStage,       // tap panel 2: it comes down
        kNextDropperStage,      // four drops from panel 2's (3's) dropper
        kPanel3BackStage,       // tap panel 3: it comes down
        kPour1Stage,            // pour tray bowls 1, 2, 3 into the trays
        kPour2Stage,
        kPour3Stage,
        kFridgeOpenStage,       // open the fridge
        kTray3Stage,            // store trays 3, 2, 1
        kTray2Stage,
        kTray1Stage,
        kFridgeCloseStage,      // close it
        kFridgeSwitchStage,     // press its switch
        kDialStage,             // turn the timer dial
        kFridgeReopenStage,     // open it again
        kPlate1Stage,           // take plates 1, 2, 3 out
        kPlate2Stage,
        kPlate3Stage,
        kFridgeLastCloseStage,  // close it for good
        kScrapeStage,           // scrape a ball from a tray
        kBallStage,             // drop it into the cup
        kLastStage = kBallStage
    };

    static constexpr int kNextRoute = 13;
    static constexpr int kFlavourCount = 8;
    static constexpr int kCupCount = 8;
    static constexpr int kBowls = 3;
    static constexpr int kDropMarks = 4;
    // Opacities that arm the flavour panels and the tray bowls.
    static constexpr int kPanelUnused = step::kOpacitySpent;  // 250: no flavour yet
    static constexpr int kPanelTapUp = 252;                   // stages 5 and 6
    static constexpr int kPanelUp = 253;                      // moved up, waiting
    static constexpr int kPanelTapDown = step::kOpacityPressed;  // 254: stages 10 and 12
    static constexpr int kPanelDropper = step::kOpacityReady;    // 255: its dropper may be taken
    static constexpr int kTrayBowlWaiting = step::kOpacityPressed;
    static constexpr int kTrayBowlArmed = step::kOpacityReady;
    // The popup's close button.
    static constexpr int kCloseReady = step::kOpacityReady;
    static constexpr int kCloseUsed = step::kOpacityPressed;
    // The front table's opacity while the stir sound plays.
    static constexpr int kStirSoundFlag = step::kOpacityPressed;
    // Who owns the open video offer.
    static constexpr int kOfferFlavour = 0;
    static constexpr int kOfferCup = 2;
    // Machine switch counts.
    static constexpr int kSwitchOff = 0;
    static constexpr int kSwitchChurning = 1;
    static constexpr int kSwitchStopped = 2;
    // The fridge door.
    static constexpr int kDoorClosed = 0;
    static constexpr int kDoorOpen = 1;
    static constexpr int kDoorClosedForGood = 2;
    // The scoop's load (shared by its two legs).
    static constexpr int kScoopEmpty = 0;
    static constexpr int kScoopFull = 1;
    static constexpr int kScoopEmptied = 2;
    // A small bowl armed for its tap, and tapped.
    static constexpr int kBowlArmed = 1;
    static constexpr int kBowlTapped = 2;
    // The stored trays and the plates out of the fridge.
    static constexpr int kTrayStored = step::kOpacityPressed;
    static constexpr int kPlateOut = step::kOpacityPressed;
    // The loaded scoop may be taken to the cup.
    static constexpr int kScoopToCup = step::kOpacityPressed;
    // Popup types: what closing the information popup leads to.
    static constexpr int kPopupFlavours = 1;
    static constexpr int kPopupFridge = 2;
    static constexpr int kPopupCups = 3;

    static eng::Scene* createScene();
    static R3V2* create();

    // The callback of every button of both lists (ended events only).
    void flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // The engine's scheduled member, and its stage hints.
    void reset(float dt);
    void show_indication(int n);

    // Reward earned: a flavour is stored for good; a cup has no key.
    void onUserEarnedReward() override;

    // ---- what tests and tools read ---------------------------------------------------
    const Engine& stages() const { return stages_; }
    int stage() const { return stages_.stage(); }
    int toolState(Engine::ToolId id) const { return stages_.state(id); }
    Engine::ToolId mainBowlTool() const { return mainBowlTool_; }
    Engine::ToolId spoonTool() const { return spoonTool_; }
    Engine::ToolId dropperTool() const { return dropperTool_; }
    Engine::ToolId mixingSpoonTool() const { return mixingSpoonTool_; }
    Engine::ToolId trayBowlTool() const { return trayBowlTool_; }
    Engine::ToolId trayTool() const { return trayTool_; }
    Engine::ToolId plateTool() const { return plateTool_; }
    Engine::ToolId scoopTool() const { return scoopTool_; }
    Engine::ToolId loadedScoopTool() const { return loadedScoopTool_; }
    int switchCount() const { return switchCount_; }
    int spoonLoaded() const { return stages_.loaded(spoonTool_); }
    int currentBowl() const { return currentBowl_; }
    int pickedCount() const { return pickedCount_; }
    int offerOwner() const { return offerOwner_; }
    int popupType() const { return popupType_; }
    int machineSoundId() const { return machineSound_.id(); }
    int stirSoundId() const { return stages_.rubSoundId(mixingSpoonTool_); }
    int timerSoundId() const { return timerSound_.id(); }
    int dropCount() const { return dropCount_; }
    int rubCount() const { return stages_.rubCount(); }
    int bowlArmed(int k) const;  // 1..3
    int trayBowlIndex() const { return trayBowlIndex_; }
    int pourCount() const { return pourCount_; }
    int fridgeDoor() const { return fridgeDoor_; }
    int trayIndex() const { return trayIndex_; }
    int traysStored() const { return traysStored_; }
    int platesOut() const { return platesOut_; }
    int fridgeSwitchCount() const { return fridgeSwitchCount_; }
    int scoopLoaded() const { return scoopLoaded_; }
    int sourceTray() const { return sourceTray_; }
    int scoopsDone() const { return scoopsDone_; }
    int ballIndex() const { return ballIndex_; }
    // Filled by drop_get_point for RM_CUP_NO: drop point k (layer space) and
    // ball path k (cup-root space), k 1..3.
    eng::Vec2 dropPoint(int k) const;
    eng::Vec2 ballPathStart(int k) const;
    eng::Vec2 ballPathEnd(int k) const;
    const step::ItemList& flavourList() const { return flavourList_; }
    const step::ItemList& cupList() const { return cupList_; }
    const step::ProgressGauge& gauge() const { return gauge_; }

    eng::Sprite* carrierNode() const { return carrier_; }
    eng::Sprite* popup() const { return popup_; }
    eng::Sprite* popupClose() const { return popupClose_; }
    eng::Sprite* mainBowl() const { return mainBowl_; }
    eng::Sprite* mainBowlMixture() const { return mainBowlMixture_; }
    eng::Sprite* machine() const { return machine_; }
    eng::Sprite* machineMixture() const { return machineMixture_; }
    eng::Sprite* machineSwitch() const { return machineSwitch_; }
    eng::Sprite* smallBowl(int k) const;       // 1..3
    eng::Sprite* smallBowlScoop(int k) const;  // 1..3
    eng::Sprite* smallBowlMixture(int k) const;
    eng::Sprite* dropMark(int k, int mark) const;  // bowl 1..3, mark 1..4
    eng::Sprite* rimCopy() const { return rimCopy_; }
    eng::Sprite* trayBowl(int k) const;       // 1..3
    eng::Sprite* trayBowlInner(int k) const;  // 1..3
    eng::Sprite* spoon() const { return spoon_; }
    eng::Sprite* spoonScoop() const { return spoonScoop_; }
    eng::Sprite* mixingSpoon() const { return mixingSpoon_; }
    eng::Sprite* flavourPanel(int k) const;  // 1..3
    eng::Sprite* dropper(int k) const;       // 1..3
    eng::Sprite* tray(int k) const;          // 1..3
    eng::Sprite* trayScratch(int k) const;   // 1..3
    eng::Sprite* trayCopy(int k) const;      // 1..3
    eng::Sprite* fridge() const { return fridge_; }
    eng::Sprite* fridgeSwitch() const { return fridgeSwitch_; }
    eng::Sprite* timerFace() const { return timerFace_; }
    eng::Sprite* timerLight() const { return timerLight_; }
    eng::Sprite* timerDial() const { return timerDial_; }
    eng::Sprite* plate(int k) const;  // 1..3
    eng::Sprite* cupRoot() const { return cupRoot_; }
    eng::Sprite* cupFront() const { return cupFront_; }
    eng::Sprite* cupShadow() const { return cupShadow_; }
    eng::Sprite* cupBall(int k) const;  // 1..3
    eng::Sprite* flyingBall() const { return flyingBall_; }
    eng::Sprite* scoopCream() const { return scoopCream_; }
    eng::Sprite* scoopFront() const { return scoopFront_; }
    eng::Sprite* scoopPanel() const { return scoopPanel_; }
    eng::Sprite* scoop() const { return scoop_; }
    eng::Sprite* target() const { return target_; }
    eng::Sprite* probe() const { return probe_.sprite(); }
    eng::Sprite* front() const { return backdrop_.front ? static_cast<eng::Sprite*>(backdrop_.front) : nullptr; }

    R3V2() = default;

protected:
    ~R3V2() override;

    const step::StepSceneSpec& stepSpec() const override;
    void buildScene() override;
    void touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;

private:
    // ---- set-up
    void buildPopup();
    void buildLists();
    void buildBowlAndMachine();
    void buildSmallBowls();
    void buildTrayBowlsAndSpoons();
    void buildPanels();
    void buildTraysAndFridge();
    void buildHitAreas();
    void buildCupAndScoop();
    void addTools();
    void addPicks();
    void addStageHints();
    void enter();

    // ---- stages 1..4
    void pourMainBowl();
    void mainBowlPoured();
    void switchOn();
    void switchOff();
    void spoonDipped();
    void spoonEmptied();
    void spoonfulDone();

    // ---- stages 5..15: flavouring, stirring, pouring
    void panelUp(int k);
    void panelDown(int k);
    void pickDropper(int k);
    void dropFlavour();
    void giveDrop(int n);
    void dropperDone();
    void stirCount(int count);
    void stirred();
    void stirDone();
    void bowlTapped(int k);
    void set_flavour();
    void set_tray_view();
    void pickTrayBowl(int k);
    void pour();
    void poured();
    step::Hint dropperHint() const;

    // ---- stages 16..27: the fridge
    void set_fridge_view();
    void openFridge();
    void pickTray();
    void storeTray();
    void reArmTray();
    void closeFridge();
    void pressFridgeSwitch();
    void runTimer();
    void reopenFridge();
    void pickPlate(int k);
    void takePlateOut();
    void reArmPlate();
    void closeFridgeForGood();
    void showFridgeFront(bool shown);

    // ---- stages 28, 29: the cup and the scoops
    void set_selected_cup();
    void drop_get_point();
    void scrape();
    void dropBall();
    void ballDone();
    void flipScoop(bool flipped);
    void finish();

    // ---- the information popup
    void set_popup(int n);
    void openPopup(int type);
    void closePopup();
    bool popupOpen() const;

    // ---- the lists
    void pickFlavour(int item);
    void threeFlavoursPicked();
    void pickCup(int item);
    void closeOffer(bool accepted, int lockIndex);
    void bringListIn(eng::ui::ScrollView* list, float y);

    eng::Vec2 worldOf(const eng::Node* node) const;

    Engine stages_;
    step::ItemList flavourList_;
    step::ItemList cupList_;
    step::ProgressGauge gauge_;
    eng::Vec2 touchWorld_;

    eng::Sprite* carrier_ = nullptr;
    // information popup
    eng::Sprite* popup_ = nullptr;
    eng::Sprite* popupClose_ = nullptr;
    eng::Sprite* popupDrop_ = nullptr;
    eng::Sprite* popupSplash_ = nullptr;
    bool popupFullyOpen_ = false;
    // main bowl and machine
    eng::Sprite* mainBowl_ = nullptr;
    eng::Sprite* mainBowlMixture_ = nullptr;
    eng::Sprite* machine_ = nullptr;
    eng::Sprite* machineMixture_ = nullptr;
    eng::Sprite* machineSwitch_ = nullptr;
    // small bowls
    std::array<eng::Sprite*, kBowls> smallBowls_{};
    std::array<eng::Sprite*, kBowls> smallBowlScoops_{};
    std::array<eng::Sprite*, kBowls> smallBowlMixtures_{};
    std::array<std::array<eng::Sprite*, kDropMarks>, kBowls> dropMarks_{};
    eng::Sprite* rimCopy_ = nullptr;
    // tray bowls, spoons, flavour panels, droppers
    std::array<eng::Sprite*, kBowls> trayBowls_{};
    std::array<eng::Sprite*, kBowls> trayBowlInners_{};
    eng::Sprite* spoon_ = nullptr;
    eng::Sprite* spoonScoop_ = nullptr;
    eng::Sprite* mixingSpoon_ = nullptr;
    std::array<eng::Sprite*, kBowls> panels_{};
    std::array<eng::Sprite*, kBowls> droppers_{};
    // trays and fridge
    std::array<eng::Sprite*, kBowls> trays_{};
    std::array<eng::Sprite*, kBowls> trayPours_{};
    std::array<eng::Sprite*, kBowls> trayScratches_{};
    std::array<eng::Sprite*, kBowls> trayCopies_{};
    eng::Sprite* fridge_ = nullptr;
    eng::Sprite* fridgeSwitch_ = nullptr;
    eng::Sprite* timerFace_ = nullptr;
    eng::Sprite* timerLight_ = nullptr;
    eng::Sprite* timerDial_ = nullptr;
    std::array<eng::Sprite*, kBowls> plates_{};
    // hit areas
    eng::Sprite* target_ = nullptr;
    step::Probe probe_;
    eng::Sprite* machineArea_ = nullptr;
    // cup and scoop
    eng::Sprite* cupRoot_ = nullptr;
    eng::Sprite* cupFront_ = nullptr;
    eng::Sprite* cupShadow_ = nullptr;
    std::array<eng::Sprite*, kBowls> cupBalls_{};
    eng::Sprite* flyingBall_ = nullptr;
    eng::Sprite* scoopPanel_ = nullptr;
    eng::Sprite* scoop_ = nullptr;
    eng::Sprite* scoopCream_ = nullptr;
    eng::Sprite* scoopFront_ = nullptr;

    // tools (the engine's records, in the order of touch moved and ended)
    Engine::ToolId mainBowlTool_ = Engine::kNoTool;
    Engine::ToolId spoonTool_ = Engine::kNoTool;
    Engine::ToolId dropperTool_ = Engine::kNoTool;
    Engine::ToolId mixingSpoonTool_ = Engine::kNoTool;
    Engine::ToolId trayBowlTool_ = Engine::kNoTool;
    Engine::ToolId trayTool_ = Engine::kNoTool;
    Engine::ToolId plateTool_ = Engine::kNoTool;
    Engine::ToolId scoopTool_ = Engine::kNoTool;
    Engine::ToolId loadedScoopTool_ = Engine::kNoTool;

    // counters and sounds
    int switchCount_ = kSwitchOff;
    int currentBowl_ = 1;
    int pickedCount_ = 0;
    int offerOwner_ = kOfferFlavour;
    int popupType_ = 0;
    int dropCount_ = 0;
    std::array<int, kBowls> bowlArmed_{};
    int trayBowlIndex_ = 0;
    int pourCount_ = 0;
    int fridgeDoor_ = 0;
    int trayIndex_ = 0;
    int traysStored_ = 0;
    int platesOut_ = 0;
    int fridgeSwitchCount_ = 0;
    int scoopLoaded_ = 0;
    int sourceTray_ = 0;
    int scoopsDone_ = 0;
    int ballIndex_ = 0;
    std::array<eng::Vec2, kBowls> dropPoints_{};
    std::array<eng::Vec2, kBowls> ballFrom_{};
    std::array<eng::Vec2, kBowls> ballTo_{};
    step::KeptSound machineSound_;
    step::KeptSound timerSound_;
};
