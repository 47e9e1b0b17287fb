#include "levels/level3/R3V2.h"

#include <functional>
#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/BackdropCircus.h"
#include "levels/common/HitArea.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;
using step::Hint;
using step::name;
using step::names;

namespace {

// ---- sounds --------------------------------------------------------------------------------
constexpr const char* kEntrySound = "entry_sfx.mp3";
constexpr const char* kExitSound = "exit_sfx.mp3";
constexpr const char* kPourSound = "PowderSoundPowderSound.mp3";
constexpr const char* kMachineSound = "machine.mp3";
constexpr const char* kSpoonfulSound = "spoon_scop.mp3";

// ---- images ----------------------------------------------------------------------------------
constexpr const char* kPopupImage = "common_popup5.png";
constexpr const char* kPopupCloseImage = "common_popup_close.png";
constexpr const char* kPopupDropImage = "common_popup_drop.png";
constexpr const char* kPopupSplashImage = "common_popup_splash.png";
constexpr const char* kFlavourButtonPattern = "common_flavor_panel_%i.png";
constexpr const char* kFlavourKeyPattern = "R3V2_flavor_key_%d";
constexpr const char* kCupButtonPattern = "v3_panel_cup%i.png";
constexpr const char* kMainBowlImage = "common_main_bowl_bck.png";
constexpr const char* kMainBowlFrontImage = "common_main_bowl_frnt.png";
constexpr const char* kMainBowlMixturePattern = "v3_mainbowl_mixture%d.png";
constexpr const char* kMachineImage = "common_icecream_machine_bck.png";
constexpr const char* kMachineFrontImage = "common_icecream_machine_frnt.png";
constexpr const char* kSwitchOffImage = "common_icecream_machine_off.png";
constexpr const char* kSwitchOnImage = "common_icecream_machine_on.png";
constexpr const char* kMachineMixturePattern = "v3_machine_mixture%d.png";
constexpr const char* kSmallBowlImage = "v3_small_bowl_back.png";
constexpr const char* kSmallBowlRimImage = "v3_small_bowl.png";
constexpr const char* kSmallBowlMixtureImage = "v3_small_bowl_mixture.png";
constexpr const char* kSmallBowlShadowImage = "v3_small_bowl_shadow.png";
constexpr const char* kSpoonScoopImage = "v3_use_spoon_scoop.png";
constexpr const char* kTrayBowlImage = "v3_bowl_for_tray_back.png";
constexpr const char* kTrayBowlFrontImage = "v3_bowl_for_tray_front.png";
constexpr const char* kSpoonImage = "v3_use_spoon.png";
constexpr const char* kTrayImage = "v3_tray_emty.png";
constexpr const char* kFridgeClosedImage = "com_fridge_close.png";
constexpr const char* kFridgeSwitchImage = "com_fridge_on_btn.png";
constexpr const char* kTimerFaceImage = "com_timer_2.png";
constexpr const char* kTimerRedImage = "com_timer_red.png";
constexpr const char* kTimerDialImage = "com_timer_1.png";
constexpr const char* kScoopPanelImage = "com_scoop_panel.png";
constexpr const char* kScoopImage = "com_scoop_use_1.png";
constexpr const char* kScoopFrontImage = "com_scoop_use_frnt.png";
// Patterns filled with a flavour once the three are picked.
constexpr const char* kPanelPattern = "com_panel_fav_%d.png";
constexpr const char* kDropMarkPattern = "v3_drop_in_bowl%d_%d.png";
constexpr const char* kTrayBowlInnerPattern = "v3_bowl_tray_anim%d_1.png";
constexpr const char* kPlateBeforePattern = "com_plate_in_fridge_before_%d.png";
constexpr const char* kScratchPattern = "com_ice_scratch_ani_%d.png";
constexpr const char* kTrayCopyPattern = "v3_tray_anim%d_4.png";

// ---- z values ---------------------------------------------------------------------------------
constexpr int kPopupZ = 10;
constexpr int kMachineZ = 2;
constexpr int kSmallBowlPartZ = 10;
constexpr int kShadowZ = -1;
constexpr int kRimCopyZ = 15;
constexpr int kTrayBowlPartZ = 10;
constexpr int kSpoonZ = 2;
constexpr int kTrayPartZ = 10;
constexpr int kTrayCopyZ = 11;
constexpr int kPlateZ = 10;
constexpr int kMachineAreaZ = 100;
constexpr int kCupFrontZ = 5;
constexpr int kCupShadowZ = -1;
constexpr int kScoopZ = 11;
constexpr int kParticleZ = 20;

// ---- layout (design units, scaled when placed; "child" points are unscaled) -------------------
constexpr float kCarouselFrame = 0.4f;
// popup
constexpr eng::Vec2 kPopupAt{384, 550};
constexpr eng::Vec2 kPopupCloseAt{305, 85};         // child
constexpr eng::Vec2 kPopupDropAt{512, 142};         // child
constexpr eng::Vec2 kPopupSplashAt{523, 17};        // child
constexpr float kClosePulse = 1.2f;
// lists
constexpr eng::Vec2 kListParked{10000, 444};
constexpr float kFlavourListY = 444;
constexpr float kCupListY = 440;
constexpr float kListLeavesBy = -820;
// main bowl and machine
constexpr eng::Vec2 kMainBowlParked{-198, 262};
constexpr eng::Vec2 kMainBowlHome{198, 262};
constexpr float kMainBowlLeftX = -200;
constexpr eng::Vec2 kMainBowlMixtureAt{267, 164};   // child
constexpr eng::Vec2 kMainBowlFrontAt{192, 154};     // child
constexpr eng::Vec2 kMainBowlPourAt{350, 587};
constexpr float kMainBowlPourAngle = 45;
constexpr eng::Vec2 kMachineParked{1200, 307};
constexpr eng::Vec2 kMachineHome{550, 307};
constexpr eng::Vec2 kMachineMixtureAt{166, 212};    // child
constexpr eng::Vec2 kMachineMixtureChurnAt{169, 190};  // child
constexpr eng::Vec2 kMachineMixtureAnchor{0.5f, 0.6f};
constexpr eng::Vec2 kMachineFrontAt{169, 156};      // child
constexpr eng::Vec2 kMachineAreaAt{172, 86};        // child
constexpr float kMachineAreaScale = 2;
constexpr float kSpoonfulTakes = 0.1f;              // of the machine's mixture scale
// small bowls
constexpr eng::Vec2 kSmallBowlParked{-200, 307};
constexpr eng::Vec2 kSmallBowlAt{186, 307};
constexpr eng::Vec2 kSmallBowlScoopAt{150, 247};    // child
constexpr eng::Vec2 kSmallBowlScoopEnd{133, 143};   // child
constexpr float kSmallBowlScoopRotation = -60;
constexpr eng::Vec2 kSmallBowlPartAt{132, 97};      // child
// tray bowls
constexpr eng::Vec2 kTrayBowlParked{-200, 307};
constexpr eng::Vec2 kTrayBowlInnerAt{50, 72};       // child
constexpr eng::Vec2 kTrayBowlFrontAt{87, 58};       // child
// spoons
constexpr eng::Vec2 kSpoonParked{1100, 560};
constexpr eng::Vec2 kSpoonFirstStop{673, 560};
constexpr eng::Vec2 kSpoonHome{638, 560};
constexpr float kSpoonRotation = -60;
constexpr eng::Vec2 kSpoonAnchor{0.8f, 0.5f};
constexpr eng::Vec2 kSpoonScoopAt{104, 33};         // child
constexpr eng::Vec2 kSpoonScoopSlide{-30, 0};       // child
constexpr eng::Vec2 kSpoonEmptiesAt{256, 524};
constexpr float kSpoonLeavesX = 1200;
constexpr eng::Vec2 kMixingSpoonParked{-237, 195};
// flavour panels and droppers
constexpr std::array<eng::Vec2, R3V2::kBowls> kPanelAt{{{75, 257}, {168, 257}, {260, 257}}};
constexpr eng::Vec2 kDropperParked{-200, 307};
constexpr eng::Vec2 kDropperAnchor{0.5f, 0.8f};
// trays and fridge
constexpr std::array<eng::Vec2, R3V2::kBowls> kTrayParked{{{-127, 238}, {-127, 274}, {-127, 309}}};
constexpr eng::Vec2 kTrayPourAt{104, 104};          // child
constexpr eng::Vec2 kTrayScratchAt{127, 99};        // child
constexpr eng::Vec2 kTrayCopyParked{-200, 307};
constexpr eng::Vec2 kFridgeParked{1200, 391};
constexpr eng::Vec2 kFridgeSwitchAt{219, 353};      // child
constexpr eng::Vec2 kTimerAt{230, 145};             // child
constexpr std::array<eng::Vec2, R3V2::kBowls> kPlateAt{{{308, 199}, {304, 304}, {301, 396}}};  // child
// hit areas
constexpr eng::Vec2 kTargetAt{550, 488};
constexpr float kTargetScale = 1.5f;
constexpr eng::Vec2 kProbeParked{550550, 307307};
constexpr eng::Vec2 kTargetAfterPour{555, 235};
constexpr eng::Vec2 kTargetSpoon{560, 434};
constexpr eng::Vec2 kTargetSmallBowl{184, 378};
// cup and scoop
constexpr eng::Vec2 kCupRootParked{10000000, 10000000};  // unscaled
constexpr eng::Vec2 kScoopParked{1100, 208};
constexpr eng::Vec2 kScoopAnchor{0.75f, 0.6f};
constexpr eng::Vec2 kScoopPartsAt{244, 106};        // child
// hints
constexpr eng::Vec2 kSwitchHint{567, 217};

const step::StepSceneSpec& r3v2Spec() {
    static const step::StepSceneSpec spec = [] {
        step::StepSceneSpec s;
        s.adCalls = {step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner};
        s.whichLevel = 0;
        s.topBar.levelZ = 0;
        s.topBar.hasMoreGames = false;
        s.topBar.hasNext = false;
        s.particleZ = kParticleZ;
        s.praiseWithParticle = true;
        return s;
    }();
    return spec;
}

template <class T, std::size_t N>
T at1(const std::array<T, N>& a, int k) {
    return (k >= 1 && k <= static_cast<int>(N)) ? a[static_cast<std::size_t>(k - 1)] : T{};
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

eng::Scene* R3V2::createScene() { return sceneHoldingNew<R3V2>(); }

R3V2* R3V2::create() { return eng::createAutoreleased<R3V2>(); }

R3V2::~R3V2() {
    // A loop never outlives its scene.
    machineSound_.stop();
}

const step::StepSceneSpec& R3V2::stepSpec() const { return r3v2Spec(); }

eng::Sprite* R3V2::smallBowl(int k) const { return at1(smallBowls_, k); }
eng::Sprite* R3V2::smallBowlScoop(int k) const { return at1(smallBowlScoops_, k); }
eng::Sprite* R3V2::smallBowlMixture(int k) const { return at1(smallBowlMixtures_, k); }
eng::Sprite* R3V2::dropMark(int k, int mark) const {
    if (k < 1 || k > kBowls) return nullptr;
    return at1(dropMarks_[static_cast<std::size_t>(k - 1)], mark);
}
eng::Sprite* R3V2::trayBowl(int k) const { return at1(trayBowls_, k); }
eng::Sprite* R3V2::trayBowlInner(int k) const { return at1(trayBowlInners_, k); }
eng::Sprite* R3V2::flavourPanel(int k) const { return at1(panels_, k); }
eng::Sprite* R3V2::dropper(int k) const { return at1(droppers_, k); }
eng::Sprite* R3V2::tray(int k) const { return at1(trays_, k); }
eng::Sprite* R3V2::trayScratch(int k) const { return at1(trayScratches_, k); }
eng::Sprite* R3V2::trayCopy(int k) const { return at1(trayCopies_, k); }
eng::Sprite* R3V2::plate(int k) const { return at1(plates_, k); }

eng::Vec2 R3V2::worldOf(const eng::Node* node) const {
    if (!node) return eng::Vec2::ZERO;
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// ---- set-up -----------------------------------------------------------------------------------

void R3V2::buildScene() {
    backdrop_ = step::buildCircusBackdrop(this, kCarouselFrame);
    carrier_ = backdrop_.backPieces.empty() ? nullptr : static_cast<eng::Sprite*>(backdrop_.backPieces.front());

    buildPopup();
    buildLists();
    buildBowlAndMachine();
    buildSmallBowls();
    buildTrayBowlsAndSpoons();
    buildPanels();
    buildTraysAndFridge();
    buildHitAreas();
    gauge_.build(this);
    buildCupAndScoop();
    buildTopBar();
    buildVideoOffer([this](bool enabled) {
        // Opening disables the list whose item is offered; closing is closeOffer's.
        if (enabled) return;
        if (offerOwner_ == kOfferCup)
            cupList_.setEnabled(false);
        else
            flavourList_.setEnabled(false);
    });
    videoOffer_.setClosedLists([this](bool accepted, int lockIndex) { closeOffer(accepted, lockIndex); });

    stages_.setLayer(this);
    stages_.setCarrier(carrier_ ? static_cast<eng::Node*>(carrier_) : this);
    stages_.bind(this);
    stages_.setTargetArea(target_);
    stages_.setProbe(probe_.sprite());
    addTools();
    addPicks();
    addStageHints();
    enter();
}

void R3V2::buildPopup() {
    popup_ = Gen.GetSprite(this, 2, kPopupImage, at(kPopupAt), kPopupZ);
    if (!popup_) return;
    popup_->setScale(0);
    popupClose_ = Gen.GetSprite(popup_, 0, kPopupCloseImage, kPopupCloseAt);
    if (popupClose_) popupClose_->setScale(0);
    for (auto [file, p] : {std::pair{kPopupDropImage, kPopupDropAt}, std::pair{kPopupSplashImage, kPopupSplashAt}})
        if (eng::Sprite* s = Gen.GetSprite(popup_, 0, file, p)) s->setScale(0);
}

void R3V2::buildLists() {
    auto callback = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { flavor_btn_pressed(sender, type); };

    step::ItemListSpec flavours;
    flavours.count = kFlavourCount;
    flavours.imagePattern = kFlavourButtonPattern;
    flavours.viewSize = eng::Size(768, 170);
    flavours.innerSize = eng::Size(1785, 170);
    flavours.position = kListParked;
    flavours.firstX = 210;
    flavours.stepX = 210;
    flavours.buttonY = 85;
    flavours.badgeScale = 0.6f;
    flavours.firstLockable = 4;
    flavours.runFlags = flav_Btn_Check;
    flavours.keyPattern = kFlavourKeyPattern;
    flavourList_.build(this, flavours, locks_, callback);

    step::ItemListSpec cups;
    cups.count = kCupCount;
    cups.imagePattern = kCupButtonPattern;
    cups.viewSize = eng::Size(768, 170);
    cups.innerSize = eng::Size(2080, 130);
    cups.position = kListParked;
    cups.firstX = 130;
    cups.stepX = 260;
    cups.buttonY = 65;
    cups.badgeScale = 0.6f;
    cups.firstLockable = 3;
    cups.runFlags = Cup_Btn_Check;
    cups.keyPattern = "";
    // Level 3's cups carry their badges whatever LockManage is.
    cups.badgesWithoutVideo = true;
    cupList_.build(this, cups, locks_, callback);

    locks_.applyBadgeRule();
}

void R3V2::buildBowlAndMachine() {
    mainBowl_ = Gen.GetSprite(this, 2, kMainBowlImage, at(kMainBowlParked));
    if (mainBowl_) {
        mainBowlMixture_ = Gen.GetSprite(mainBowl_, 0, name(kMainBowlMixturePattern, 1), kMainBowlMixtureAt);
        Gen.GetSprite(mainBowl_, 0, kMainBowlFrontImage, kMainBowlFrontAt);
    }
    machine_ = Gen.GetSprite(this, 2, kMachineImage, at(kMachineParked), kMachineZ);
    if (machine_) {
        machineMixture_ = Gen.GetSprite(machine_, 0, name(kMachineMixturePattern, 1), kMachineMixtureAt);
        if (machineMixture_) {
            machineMixture_->setAnchorPoint(kMachineMixtureAnchor);
            machineMixture_->setScale(0);
        }
        Gen.GetSprite(machine_, 0, kMachineFrontImage, kMachineFrontAt);
        machineSwitch_ = Gen.GetSprite(machine_, 0, kSwitchOffImage, kMachineFrontAt);
    }
}

void R3V2::buildSmallBowls() {
    for (std::size_t k = 0; k < kBowls; ++k) {
        eng::Sprite* bowl = Gen.GetSprite(this, 2, kSmallBowlImage, at(kSmallBowlParked));
        smallBowls_[k] = bowl;
        if (!bowl) continue;
        eng::Sprite* scoop = Gen.GetSprite(bowl, 0, kSpoonScoopImage, kSmallBowlScoopAt, kSmallBowlPartZ);
        if (scoop) {
            scoop->setRotation(kSmallBowlScoopRotation);
            scoop->setVisible(false);
        }
        smallBowlScoops_[k] = scoop;
        Gen.GetSprite(bowl, 0, kSmallBowlRimImage, kSmallBowlPartAt, kSmallBowlPartZ);
        eng::Sprite* mixture = Gen.GetSprite(bowl, 0, kSmallBowlMixtureImage, kSmallBowlPartAt);
        if (mixture) mixture->setScale(0);
        smallBowlMixtures_[k] = mixture;
        for (std::size_t m = 0; m < kDropMarks; ++m) {
            eng::Sprite* mark = Gen.GetSprite(bowl, 0, kSmallBowlPartAt);
            if (mark) mark->setOpacity(0);
            dropMarks_[k][m] = mark;
        }
        Gen.GetSprite(bowl, 0, kSmallBowlShadowImage, kSmallBowlPartAt, kShadowZ);
    }
    rimCopy_ = Gen.GetSprite(this, 2, kSmallBowlRimImage, at(kSmallBowlAt), kRimCopyZ);
    show(rimCopy_, false);
}

void R3V2::buildTrayBowlsAndSpoons() {
    for (std::size_t k = 0; k < kBowls; ++k) {
        eng::Sprite* bowl = Gen.GetSprite(this, 2, kTrayBowlImage, at(kTrayBowlParked));
        trayBowls_[k] = bowl;
        if (!bowl) continue;
        bowl->setOpacity(kTrayBowlWaiting);
        trayBowlInners_[k] = Gen.GetSprite(bowl, 0, kTrayBowlInnerAt, kTrayBowlPartZ);
        Gen.GetSprite(bowl, 0, kTrayBowlFrontImage, kTrayBowlFrontAt, kTrayBowlPartZ);
    }
    spoon_ = Gen.GetSprite(this, 2, kSpoonImage, at(kSpoonParked), kSpoonZ);
    if (spoon_) {
        spoon_->setRotation(kSpoonRotation);
        spoon_->setAnchorPoint(kSpoonAnchor);
        spoonScoop_ = Gen.GetSprite(spoon_, 0, kSpoonScoopImage, kSpoonScoopAt);
        show(spoonScoop_, false);
    }
    mixingSpoon_ = Gen.GetSprite(this, 2, kSpoonImage, at(kMixingSpoonParked));
    if (mixingSpoon_) mixingSpoon_->setAnchorPoint(kSpoonAnchor);
}

void R3V2::buildPanels() {
    for (std::size_t k = 0; k < kBowls; ++k) {
        panels_[k] = Gen.GetSprite(this, 2, at(kPanelAt[k]));
        setOpacityOf(panels_[k], kPanelUnused);
    }
    for (std::size_t k = 0; k < kBowls; ++k) {
        droppers_[k] = Gen.GetSprite(this, 2, at(kDropperParked));
        if (droppers_[k]) droppers_[k]->setAnchorPoint(kDropperAnchor);
    }
}

void R3V2::buildTraysAndFridge() {
    // Tray 3 draws above tray 2 above tray 1: they overlap.
    for (std::size_t k = 0; k < kBowls; ++k) {
        eng::Sprite* t = Gen.GetSprite(this, 2, kTrayImage, at(kTrayParked[k]));
        trays_[k] = t;
        if (!t) continue;
        trayPours_[k] = Gen.GetSprite(t, 0, kTrayPourAt, kTrayPartZ);
        trayScratches_[k] = Gen.GetSprite(t, 0, kTrayScratchAt, kTrayPartZ);
        setOpacityOf(trayScratches_[k], 0);
    }
    for (std::size_t k = 0; k < kBowls; ++k) {
        trayCopies_[k] = Gen.GetSprite(this, 2, kTrayImage, at(kTrayCopyParked), kTrayCopyZ);
        show(trayCopies_[k], false);
    }
    fridge_ = Gen.GetSprite(this, 2, kFridgeClosedImage, at(kFridgeParked));
    if (!fridge_) return;
    fridgeSwitch_ = Gen.GetSprite(fridge_, 0, kFridgeSwitchImage, kFridgeSwitchAt);
    timerFace_ = Gen.GetSprite(fridge_, 0, kTimerFaceImage, kTimerAt);
    timerLight_ = Gen.GetSprite(fridge_, 0, kTimerRedImage, kTimerAt);
    timerDial_ = Gen.GetSprite(fridge_, 0, kTimerDialImage, kTimerAt);
    for (std::size_t k = 0; k < kBowls; ++k) {
        plates_[k] = Gen.GetSprite(fridge_, 0, name(kPlateBeforePattern, 1), kPlateAt[k], kPlateZ);
        show(plates_[k], false);
    }
}

void R3V2::buildHitAreas() {
    target_ = step::hitArea(this, at(kTargetAt), eng::Vec2(kTargetScale * SCALE_RATIO_X, kTargetScale * SCALE_RATIO_Y));
    probe_.build(this, eng::Vec2(SCALE_RATIO_X, SCALE_RATIO_Y), at(kProbeParked));
    // Inside the machine, never tested.
    if (machine_) machineArea_ = step::overlayHitArea(machine_, kMachineAreaAt, kMachineAreaScale, kMachineAreaZ, false);
}

void R3V2::buildCupAndScoop() {
    cupRoot_ = Gen.GetSprite(this, 0, kCupRootParked);
    if (cupRoot_) {
        cupFront_ = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO, kCupFrontZ);
        cupShadow_ = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO, kCupShadowZ);
        for (eng::Sprite*& ball : cupBalls_) {
            ball = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO);
            show(ball, false);
        }
        flyingBall_ = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO);
    }
    scoopPanel_ = Gen.GetSprite(this, 2, kScoopPanelImage, at(kScoopParked));
    scoop_ = Gen.GetSprite(this, 2, kScoopImage, at(kScoopParked), kScoopZ);
    if (scoop_) {
        scoop_->setAnchorPoint(kScoopAnchor);
        scoopCream_ = Gen.GetSprite(scoop_, 0, kScoopPartsAt);
        if (scoopCream_) scoopCream_->setAnchorPoint(kScoopAnchor);
        scoopFront_ = Gen.GetSprite(scoop_, 0, kScoopFrontImage, kScoopPartsAt);
        if (scoopFront_) scoopFront_->setAnchorPoint(kScoopAnchor);
    }
}

void R3V2::enter() {
    run(mainBowl_, seq(wait(0.5f), step::withSound(kEntrySound, moveTo(0.5f, at(kMainBowlHome)))));
    run(machine_, seq(wait(0.5f), step::withSound(kEntrySound, moveTo(0.5f, at(kMachineHome)))));
    stages_.showAfter(kBowlStage, 1.0f);
}

// ---- the tool records, the picks and the hints ---------------------------------------------------

void R3V2::addTools() {
    // Touch moved, touch ended and reset visit the tools in this order.
    {
        Engine::Tool t;
        t.name = "main bowl";
        t.node = mainBowl_;
        t.heldZ = Engine::kHeldZ;
        t.restZ = 0;
        t.home = [] { return at(kMainBowlHome); };
        t.rearmStage = kBowlStage;
        t.onDrop = [this] { pourMainBowl(); };
        t.onComplete = [this] { mainBowlPoured(); };
        mainBowlTool_ = stages_.addTool(std::move(t));
    }
    {
        Engine::Tool t;
        t.name = "spoon";
        t.node = spoon_;
        t.heldZ = Engine::kHeldZ;
        t.restZ = kSpoonZ;
        t.twoPhase = true;
        t.home = [] { return at(kSpoonHome); };
        t.rearmStage = kSpoonStage;
        t.onLoad = [this] { spoonDipped(); };
        t.onDrop = [this] { spoonEmptied(); };
        t.onComplete = [this] { spoonfulDone(); };
        spoonTool_ = stages_.addTool(std::move(t));
    }
}

void R3V2::addPicks() {
    // The information popup's close button comes first.
    {
        Engine::Pick close;
        close.name = "popup close";
        close.when = [this] {
            return popupOpen() && opacityOf(popupClose_) == kCloseReady &&
                   step::worldPointHits(popup_, popupClose_, touchWorld_);
        };
        close.fire = [this](eng::Vec2) { closePopup(); };
        stages_.addPick(std::move(close));
    }
    stages_.addDragPick(mainBowlTool_, mainBowl_, [this] { return stage() == kBowlStage; });
    // The switch: on at stage 2, off at stage 3. The count is tested too, so
    // that a second tap during the churn does nothing.
    stages_.addTapPick(target_, [this] { return stage() == kSwitchOnStage && switchCount_ == kSwitchOff; },
                       [this] { switchOn(); }, Engine::kPickSound, "switch on");
    stages_.addTapPick(target_, [this] { return stage() == kSwitchOffStage && switchCount_ == kSwitchChurning; },
                       [this] { switchOff(); }, Engine::kPickSound, "switch off");
    stages_.addDragPick(spoonTool_, spoon_, [this] { return stage() == kSpoonStage; });
}

void R3V2::addStageHints() {
    stages_.setStageEntry(kBowlStage, {{}, [this] { return Hint::drag(positionOf(mainBowl_), positionOf(target_)); }});
    auto switchHint = [] { return Hint::tap(at(kSwitchHint)); };
    stages_.setStageEntry(kSwitchOnStage, {{}, switchHint});
    stages_.setStageEntry(kSwitchOffStage, {{}, switchHint});
    stages_.setStageEntry(kSpoonStage,
                          {{}, [this] { return Hint::drag(positionOf(spoon_), positionOf(smallBowl(currentBowl_))); }});
}

void R3V2::show_indication(int n) { stages_.show_indication(n); }

void R3V2::reset(float /*dt*/) { stages_.reset(); }

// ---- touches ----------------------------------------------------------------------------------

void R3V2::touchBegan(eng::Touch* touch) {
    touchWorld_ = touch->getLocation();
    stages_.touchBegan(touchPoint());
}

void R3V2::touchMoved(eng::Touch* /*touch*/) { stages_.touchMoved(touchPoint()); }

void R3V2::touchEnded(eng::Touch* /*touch*/) { stages_.touchEnded(); }

// ---- stage 1: the main bowl into the machine ---------------------------------------------------

void R3V2::pourMainBowl() {
    place(target_, at(kTargetAfterPour));
    run(mainBowl_,
        seq(moveTo(0.5f, at(kMainBowlPourAt)), rotateTo(0.5f, kMainBowlPourAngle), call([this] {
                step::playEffect(kPourSound);
                run(mainBowlMixture_, step::frames(names(kMainBowlMixturePattern, 2, 6), 0.2f));
                run(machineMixture_, seq(wait(0.5f), scaleTo(1.0f, 1)));
            }),
            wait(1.5f), call([this] { show(mainBowlMixture_, false); }), rotateTo(0.2f, 0), call([this] {
                run(mainBowl_, moveTo(0.5f, at(kMainBowlHome)));
                stages_.scheduleReset(Engine::kResetDelay);
            })));
}

void R3V2::mainBowlPoured() {
    show_particle(positionOf(machine_));
    run(mainBowl_, moveTo(0.5f, eng::Vec2(at(kMainBowlLeftX, 0).x, positionOf(mainBowl_).y)));
    stages_.showAfter(kSwitchOnStage, 1.0f);
}

// ---- stages 2 and 3: the churn -------------------------------------------------------------------

void R3V2::switchOn() {
    switchCount_ = kSwitchChurning;
    run(gauge_.back, seq(step::withSound(kEntrySound, backOut(moveTo(0.5f, at(step::ProgressGauge::kShown)))),
                         call([this] {
                             run(gauge_.bar, eng::ProgressTo::create(3.5f, 100));
                             run(gauge_.star, seq(wait(3.0f), backOut(scaleTo(0.5f, 1))));
                         })));
    texture(machineSwitch_, kSwitchOnImage);
    place(machineMixture_, kMachineMixtureChurnAt);
    run(machineMixture_,
        eng::RepeatForever::create(step::frames(names(kMachineMixturePattern, 2, 5), 0.4f)));
    machineSound_.play(kMachineSound, true);
    stages_.showAfter(kSwitchOffStage, 3.5f);
}

void R3V2::switchOff() {
    switchCount_ = kSwitchStopped;
    machineSound_.stop();
    if (machineMixture_) {
        machineMixture_->stopAllActions();
        machineMixture_->setTexture(name(kMachineMixturePattern, 6));
    }
    run(gauge_.back, seq(step::withSound(kExitSound, backIn(moveTo(0.5f, at(step::ProgressGauge::kParked)))),
                         call([this] {
                             if (gauge_.bar) gauge_.bar->setPercentage(0);
                             if (gauge_.star) gauge_.star->setScale(0);
                         })));
    texture(machineSwitch_, kSwitchOffImage);
    run(smallBowl(1), moveTo(0.5f, at(kSmallBowlAt)));
    place(target_, at(kTargetSpoon));
    run(spoon_, seq(step::withSound(kEntrySound, moveTo(0.5f, at(kSpoonFirstStop))),
                    call([this] { show_indication(kSpoonStage); })));
}

// ---- stage 4: a spoonful into the small bowl ---------------------------------------------------------

void R3V2::spoonDipped() {
    show(spoonScoop_, true);
    if (machineMixture_) run(machineMixture_, scaleTo(0.2f, machineMixture_->getScaleX() - kSpoonfulTakes));
    place(target_, at(kTargetSmallBowl));
}

void R3V2::spoonEmptied() {
    stages_.setLoaded(spoonTool_, 2);
    const int k = currentBowl_;
    run(spoon_, seq(moveTo(0.5f, at(kSpoonEmptiesAt)), call([this, k] {
                        step::playEffect(kSpoonfulSound);
                        run(smallBowlMixture(k), seq(wait(0.5f), scaleTo(1.0f, 1)));
                        run(spoonScoop_, seq(moveBy(0.1f, kSpoonScoopSlide), hiding()));
                        run(smallBowlScoop(k),
                            seq(showing(), moveTo(0.5f, kSmallBowlScoopEnd), hiding()));
                    }),
                    wait(1.5f), call([this] {
                        step::playEffect(kExitSound);
                        run(spoon_, moveTo(1.0f, eng::Vec2(at(kSpoonLeavesX, 0).x, positionOf(spoon_).y)));
                        stages_.scheduleReset(Engine::kLeaveResetDelay);
                    })));
}

void R3V2::spoonfulDone() {
    if (currentBowl_ == 1) openPopup(kPopupFlavours);
}

// ---- the information popup ---------------------------------------------------------------------------

bool R3V2::popupOpen() const { return popupFullyOpen_; }

void R3V2::openPopup(int type) {
    popupType_ = type;
    popupFullyOpen_ = false;
    run(popup_, seq(wait(0.5f), step::withSound(kEntrySound, backOut(scaleTo(0.5f, 1))), call([this] {
                        // Fully open: the close button may act from now on.
                        popupFullyOpen_ = true;
                    }),
                    wait(1.0f), call([this] {
                        run(popupClose_, seq(backOut(scaleTo(0.5f, 1)),
                                             pulsing(kClosePulse, 0.3f)));
                    })));
}

void R3V2::closePopup() {
    setOpacityOf(popupClose_, kCloseUsed);
    popupFullyOpen_ = false;
    step::playEffect(kExitSound);
    run(popup_, step::withSound(kExitSound, backIn(scaleTo(0.5f, 0))));
    if (popupType_ == kPopupFlavours) bringListIn(flavourList_.list(), kFlavourListY);
}

void R3V2::bringListIn(eng::ui::ScrollView* list, float y) {
    if (!list) return;
    run(list, seq(wait(1.0f), step::withSound(kEntrySound, moveTo(0.5f, at(0, y))),
                  call([list] { list->scrollToRight(1.0f, false); }), wait(1.0f),
                  call([list] { list->scrollToLeft(0.5f, false); })));
}

// ---- the lists -----------------------------------------------------------------------------------------

void R3V2::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    if (const int flavour = flavourList_.itemOf(sender)) {
        // Three picks fill SELECTED_FLAVOUR: the list takes no more.
        if (pickedCount_ >= kBowls) return;
        const int lock = flavourList_.lockIndex(flavour);
        if (locks_.isLocked(lock)) {
            flavor_no = flavour;
            openVideoOffer(lock);
            return;
        }
        pickFlavour(flavour);
        return;
    }
    if (const int cup = cupList_.itemOf(sender)) {
        offerOwner_ = kOfferCup;
        RM_CUP_NO = cup;
        const int lock = cupList_.lockIndex(cup);
        if (locks_.isLocked(lock)) {
            openVideoOffer(lock);
            return;
        }
        pickCup(cup);
    }
}

void R3V2::pickFlavour(int item) {
    ++pickedCount_;
    SELECTED_FLAVOUR[pickedCount_] = item;
    texture(flavourPanel(pickedCount_), name(kPanelPattern, item));
    eng::ui::Button* button = flavourList_.button(item);
    if (button) button->setEnabled(false);
    show_particle(worldOf(button));
    if (pickedCount_ == kBowls) threeFlavoursPicked();
}

void R3V2::threeFlavoursPicked() {
    for (int k = 1; k <= kBowls; ++k) {
        const int f = SELECTED_FLAVOUR[k];
        for (int m = 1; m <= kDropMarks; ++m) texture(dropMark(k, m), name(kDropMarkPattern, f, m));
        texture(trayBowlInner(k), name(kTrayBowlInnerPattern, f));
        texture(plate(k), name(kPlateBeforePattern, f));
        texture(trayScratch(k), name(kScratchPattern, f));
        texture(trayCopy(k), name(kTrayCopyPattern, f));
    }
    setOpacityOf(flavourPanel(1), kPanelUp);
    setOpacityOf(flavourPanel(2), kPanelTapUp);
    setOpacityOf(flavourPanel(3), kPanelTapUp);
    flavourList_.setEnabled(false);
    eng::ui::ScrollView* list = flavourList_.list();
    run(list, seq(wait(1.0f),
                  eng::Spawn::create(moveBy(0.5f, at(kListLeavesBy, 0)), call([list] {
                                         step::playEffect(kExitSound);
                                         if (list) list->jumpToRight();
                                     })),
                  wait(0.5f), call([this] {
                      step::playEffect(kEntrySound);
                      stages_.setStage(kPanel2Stage);
                      stages_.showHint(Hint::tap(positionOf(flavourPanel(2))));
                  })));
}

void R3V2::pickCup(int /*item*/) {}

void R3V2::closeOffer(bool accepted, int lockIndex) {
    const bool cup = cupList_.owns(lockIndex);
    if (!accepted) {
        flavourList_.setEnabled(true);
        cupList_.setEnabled(true);
        return;
    }
    // Yes: only the list that offered the item takes taps again, and the item
    // is unlocked for the run.
    if (cup)
        cupList_.setEnabled(true);
    else
        flavourList_.setEnabled(true);
    locks_.unlockForRun(lockIndex);
}

void R3V2::onUserEarnedReward() {
    // A cup has no stored key: its reward only ends the registration.
    if (cupList_.owns(videoOffer_.acceptedItem())) {
        Pelvranoth::removePelvranothRewardListener();
        Pelvranoth::hideIconAd();
        return;
    }
    StepScene::onUserEarnedReward();
}
