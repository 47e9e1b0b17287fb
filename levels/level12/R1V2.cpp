/*
 * Takes a bowl of batter through churning, spooning into a tray, freezing and scooping into a cup,
 * as 22 stages run one after another. buildScene creates the sprites first and then fills a stage
 * table whose entries name what is touched, what is dragged and which callback follows. Touches go
 * to the stage engine; a callback then plays a chain of timed actions and typically ends with
 * scheduleHint, which hands the turn back to the engine. The callbacks share the movable hit area
 * hitD_, the spoon and rub counters and the global flavor_no, so a stage depends on where its
 * predecessor left them. In level 4's detour the run ends once the fridge has left.
 */
#include "levels/level12/R1V2.h"

#include <functional>
#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/HitArea.h"
#include "levels/level4/R4V2.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;
using step::name;
using step::names;

namespace {

// ---- sounds ------------------------------------------------------------------------
constexpr const char* kTapSound = "Tap Button.mp3";
constexpr const char* kEntrySound = "entry_sfx.mp3";
constexpr const char* kExitSound = "exit_sfx.mp3";
constexpr const char* kCreamDropSound = "cream drop.mp3";
constexpr const char* kMachineSound = "machine.mp3";
constexpr const char* kDropSound = "drop.mp3";
constexpr const char* kRubSound = "PowderSound.mp3";
constexpr const char* kFridgeSound = "fridgeclose.mp3";
constexpr const char* kPutSound = "put.mp3";
constexpr const char* kButtonSound = "Other button.mp3";
constexpr const char* kTimerSound = "Owan_snd.mp3";
constexpr const char* kFridgeDoneSound = "done_fridge.mp3";
constexpr const char* kScrapeSound = "rub cream.mp3";
constexpr const char* kBallSound = "cream ball.mp3";

// ---- images (patterns take flavor_no, or the cup number) ---------------------------
constexpr const char* kCupPanelPattern = "R1V1_cup_panel_%i.png";
constexpr const char* kCupKeyPattern = "R1V2_cup_key_%d";
constexpr const char* kFirstPopupImage = "common_popup2.png";
constexpr const char* kSecondPopupImage = "common_popup3.png";
constexpr const char* kCloseImage = "common_popup_close.png";
constexpr const char* kFridgeClosedImage = "com_fridge_close.png";
constexpr const char* kFridgeOpenImage = "com_fridge_open.png";
constexpr const char* kKnobImage = "com_fridge_on_btn.png";
constexpr const char* kTimerBodyImage = "com_timer_2.png";
constexpr const char* kTimerRedImage = "com_timer_red.png";
constexpr const char* kTimerGreenImage = "com_timer_green.png";
constexpr const char* kTimerDialImage = "com_timer_1.png";
constexpr const char* kTrayInFridgePattern = "com_plate_in_fridge_before_%i.png";
constexpr const char* kFrozenInFridgePattern = "com_plate_in_fridge_after_%i.png";
constexpr const char* kMachineBackImage = "common_icecream_machine_bck.png";
constexpr const char* kMachineFrontImage = "common_icecream_machine_frnt.png";
constexpr const char* kSwitchOffImage = "common_icecream_machine_off.png";
constexpr const char* kSwitchOnImage = "common_icecream_machine_on.png";
// The first number is flavor_no, the second the frame: 1 to 5 loop while the machine runs and 6 is
// the still picture machineOff leaves.
constexpr const char* kMixPattern = "com_fav_%i_mix_%i.png";
constexpr const char* kBowlBackImage = "R1V2_bowl_bck.png";
constexpr const char* kBowlFrontImage = "R1V2_bowl_frnt.png";
// Frame 1 is the batter at rest in the bowl; frames 2 to 6 play once while it is poured.
constexpr const char* kBatterPattern = "com_fav_%i_in_%i.png";
constexpr const char* kTrayImage = "R1V1_plate.png";
constexpr const char* kFrozenTrayPattern = "ready_in_steel_plate_%i.png";
constexpr const char* kMoundPattern = "R1V1_trim_sp_in_fav_%i.png";
constexpr const char* kFullTrayPattern = "R1V1_tray_full_fav_%i.png";
constexpr const char* kHolePattern = "com_fav_%i_hole.png";
constexpr const char* kScratchPattern = "com_ice_scratch_ani_%i.png";
constexpr const char* kSpoonImage = "R1V2_spoon_use.png";
constexpr const char* kSpoonfulPattern = "R1V1_spoon_in_fav_%i.png";
constexpr const char* kCupBackImage = "R1UseCupB.png";
// The second number is the count of balls in the cup, 1 to 3, so each drop swaps one picture
// instead of adding a sprite.
constexpr const char* kBallPattern = "R1V2_F%iinC_%i.png";
constexpr const char* kCupFrontPattern = "R1UseCup_%i.png";
constexpr const char* kCupRimImage = "R1UseCupT.png";
constexpr const char* kScoopPanelImage = "com_scoop_panel.png";
constexpr const char* kScoopImage = "com_scoop_use_1.png";
constexpr const char* kScoopFullImage = "com_scoop_use_2.png";
constexpr const char* kScoopFrontImage = "com_scoop_use_frnt.png";
// Frame 1 is set as a scrape starts and frames 2 to 5 follow, showing the cream gathering in the
// scoop.
constexpr const char* kScoopCreamPattern = "com_fav_%i_scoop_in_%i.png";

// ---- layout, in design units (scaled when used) ------------------------------------
// machine and bowl
constexpr eng::Vec2 kMachineParked{1100, 313};
constexpr eng::Vec2 kMachineHome{563, 313};
constexpr eng::Vec2 kMachineCreamAt{166, 195};
// The cream grows and shrinks about this point, so it stays put in the machine while its scale
// changes.
constexpr eng::Vec2 kMachineCreamAnchor{0.5f, 0.6f};
constexpr eng::Vec2 kMachineFrontAt{169, 156};
constexpr eng::Vec2 kBowlParked{-500, 289};
constexpr eng::Vec2 kBowlHome{200, 289};
constexpr eng::Vec2 kBatterAt{270, 115};
constexpr eng::Vec2 kBowlPourAt{383, 665};
constexpr float kBowlPourAngle = 55;
// Relative to the pouring spot: from x 383 the bowl ends at 383 - 600 = -217, off the left edge.
constexpr float kBowlLeavesBy = -600;
// tray, mounds, spoon
constexpr eng::Vec2 kTrayParked{-400, 237};
constexpr eng::Vec2 kTrayHome{127, 237};
// Scene positions, not positions inside the tray, because the mounds are children of the scene.
// The fifth lies near the middle of the other four and doubles as the area that must be rubbed.
constexpr std::array<eng::Vec2, R1V2::kMoundCount> kMoundAt{{{89, 215}, {146, 216}, {97, 267}, {153, 277}, {129, 248}}};
// Positions inside the tray, so the holes travel with it.
constexpr std::array<eng::Vec2, 3> kHoleAt{{{126, 165}, {76, 121}, {142, 83}}};
constexpr eng::Vec2 kScratchAt{127, 99};
constexpr eng::Vec2 kSpoonParked{1000, 580};
constexpr eng::Vec2 kSpoonHome{685, 580};
constexpr eng::Vec2 kSpoonAnchor{0.9f, 0.6f};
constexpr float kSpoonRest = -50;
constexpr float kSpoonTilt = -70;
constexpr eng::Vec2 kSpoonOverMound{50, 200};
constexpr eng::Vec2 kSpoonTip{100, 120};  // left of and below the finger
constexpr float kSpoonLeavesBy = 300;
constexpr float kSpoonfulSlide = 50;  // unscaled, in the spoon
// The machine's cream shrinks as spoonfuls are taken: scale before spoonful c.
constexpr std::array<float, R1V2::kMoundCount> kCreamLeft{{0.9f, 0.8f, 0.7f, 0.6f, 0.5f}};
// Percent added for each counted move: 100 / 0.4 = 250 moves fill the gauge. It has to be kept in
// step with kRubMoves, which is what ends the stage.
constexpr double kRubGaugeStep = 0.4;
// popups
constexpr eng::Vec2 kPopupAt{384, 550};
constexpr eng::Vec2 kCloseAt{305, 85};
constexpr float kClosePulseScale = 1.2f;
// fridge
constexpr eng::Vec2 kFridgeParked{1200, 391};
// There is no y here because closeFirstPopup moves the fridge sideways and keeps the height it was
// parked at.
constexpr float kFridgeHomeX = 507;
constexpr eng::Vec2 kKnobAt{219, 353};
constexpr eng::Vec2 kTimerAt{230, 145};
constexpr eng::Vec2 kTrayInFridgeAt{308, 199};
constexpr int kTrayInFridgeZ = 10;
constexpr float kKnobShift = 30;  // unscaled, in the fridge
// cup and scoop
constexpr eng::Vec2 kCupAt{513, 336};
constexpr eng::Vec2 kBallAt{151, 172};
constexpr int kCupFrontZ = 1;
constexpr float kCupEndX = 384;
constexpr eng::Vec2 kScoopPanelParked{1100, 207};
constexpr eng::Vec2 kScoopPanelHome{590, 207};
constexpr int kScoopPanelZ = 1;
constexpr eng::Vec2 kScoopParked{1100, 208};
constexpr int kScoopZ = 2;
constexpr eng::Vec2 kScoopAnchor{0.75f, 0.6f};
constexpr eng::Vec2 kScoopPartsAt{244, 106};  // unscaled, in the scoop
constexpr eng::Vec2 kScoopTip{210, 45};       // left of and below the finger
constexpr eng::Vec2 kScrapeLift{300, 350};
constexpr eng::Vec2 kScrapeRest{300, 206};
constexpr eng::Vec2 kBallRest{302, 206};
// One spot for each pass: the first two are side by side at height 490, the third is halfway
// between them and 60 higher.
constexpr std::array<eng::Vec2, 3> kBallDropAt{{{690, 490}, {610, 490}, {650, 550}}};
constexpr eng::Vec2 kBallFallsBy{0, -80};  // unscaled, in the scoop
constexpr float kEndSlideBy = 500;
// cup list
constexpr eng::Vec2 kCupListParked{10000, 440};
constexpr eng::Vec2 kCupListShown{0, 440};
constexpr float kCupListLeavesBy = -820;
// hit areas
constexpr eng::Vec2 kHitAAt{571, 406};
constexpr eng::Vec2 kHitBAt{562, 241};
constexpr float kHitBScale = 2;
constexpr float kHitDScale = 3;
constexpr eng::Vec2 kHitDHome{639, 401};
// The places hitD_ is moved to as the stages go on. Each must cover what the player taps or drops
// on in the stage that follows the move.
constexpr eng::Vec2 kHitDTrayInFridge{257, 334};
constexpr eng::Vec2 kHitDTable{142, 254};
constexpr eng::Vec2 kHitDTableLater{120, 266};
constexpr eng::Vec2 kHitDCup{479, 361};
// hints
constexpr eng::Vec2 kMachineOnHint{610, 220};
constexpr eng::Vec2 kMachineOffHint{560, 220};
constexpr eng::Vec2 kSpoonHintFrom{590, 467};
constexpr eng::Vec2 kRubHintFrom{127, 230};
constexpr eng::Vec2 kRubHintTo{127, 260};
constexpr eng::Vec2 kFridgeOpenHint{680, 380};
constexpr eng::Vec2 kFridgeCloseHint{290, 300};
constexpr eng::Vec2 kKnobHint{530, 500};
constexpr eng::Vec2 kDialHint{510, 300};
constexpr eng::Vec2 kTrayOutHintFrom{573, 297};
constexpr eng::Vec2 kTrayOutHintTo{137, 259};
constexpr eng::Vec2 kScrapeHintFrom{590, 207};
constexpr eng::Vec2 kScrapeHintTo{127, 237};
constexpr eng::Vec2 kBallHintFrom{142, 224};
constexpr eng::Vec2 kBallHintTo{479, 361};

// Index 0..2 of a scoop stage's pass (scrape or ball).
int passOf(int stage) { return (stage - R1V2::kScrape1Stage) / 2; }
// True for 16, 18 and 20, the even offsets from the first scrape. With passOf, stage 18 gives (18
// - 16) / 2 = 1 and an even offset, so it is the second scrape, and 19 is the ball of that same
// pass.
bool isScrape(int stage) { return stage >= R1V2::kScrape1Stage && (stage - R1V2::kScrape1Stage) % 2 == 0; }

const step::StepSceneSpec& r1v2Spec() {
    // Built once, on the first call, and kept for the whole run, so the reference handed out stays
    // valid for every scene of this class.
    static const step::StepSceneSpec spec = [] {
        step::StepSceneSpec s;
        s.adCalls = {step::AdCall::HideIconAd, step::AdCall::ShowBannerAdsTop, step::AdCall::RemoveRewardListener,
                     step::AdCall::HideRectangleBanner};
        s.whichLevel = 0;
        s.topBar.levelZ = 0;
        s.topBar.moreGamesZ = 0;
        s.topBar.nextZ = 5;
        s.topBar.nextPosition = eng::Vec2(1100, 750);
        return s;
    }();
    return spec;
}

}  // namespace

// ---- creation -------------------------------------------------------------------------

eng::Scene* R1V2::createScene() { return sceneHoldingNew<R1V2>(); }

// The spoon counter starts at 1 and the rub counter at 0 (member initialisers).
R1V2* R1V2::create() { return eng::createAutoreleased<R1V2>(); }

R1V2::~R1V2() {
    // A loop never outlives its scene.
    loopSound_.stop();
}

const step::StepSceneSpec& R1V2::stepSpec() const { return r1v2Spec(); }

// Mounds are numbered from 1, as moundIndex_ and spoonCounter_ are, while the array starts at 0. A
// number outside 1 to kMoundCount gives null, so callers must be ready for it.
eng::Sprite* R1V2::mound(int k) const {
    if (k < 1 || k > kMoundCount) return nullptr;
    return mounds_[static_cast<std::size_t>(k - 1)];
}

// Numbered from 1 like mound(): pass 0 of the scooping asks for hole 1.
eng::Sprite* R1V2::scoopHole(int k) const {
    if (k < 1 || k > static_cast<int>(scoopHoles_.size())) return nullptr;
    return scoopHoles_[static_cast<std::size_t>(k - 1)];
}

// Gives a child's position in the space the scene's own nodes are moved in. The tray on the table
// belongs to the scene and the tray in the fridge to the fridge, so one can glide onto the other
// only after this conversion. A null child gives the origin; a node without a parent gives its
// plain position.
eng::Vec2 R1V2::worldOf(const eng::Node* child) {
    if (!child) return eng::Vec2::ZERO;
    const eng::Node* parent = child->getParent();
    return parent ? parent->convertToWorldSpace(child->getPosition()) : child->getPosition();
}

// ---- set-up ---------------------------------------------------------------------------

void R1V2::buildScene() {
    backdrop_ = SET_FOURTH_VIEW_PART == kDetourPart ? step::buildParkBackdrop(this) : step::buildStreetBackdrop(this);

    // An empty node with no picture; endOfStep passes it to finishStep.
    carrier_ = Gen.GetSprite(this);
    buildTopBar();

    step::ItemListSpec list;
    list.count = kCupCount;
    list.imagePattern = kCupPanelPattern;
    list.viewSize = eng::Size(768, 150);
    list.innerSize = eng::Size(2000, 150);
    list.position = kCupListParked;
    // Buttons are centred at 125, 375, 625 and so on. Eight of them reach 125 + 7 * 250 = 1875,
    // which leaves the same 125 margin at the end of the 2000 wide strip, and about three fit in
    // the 768 wide view.
    list.firstX = 125;
    list.stepX = 250;
    list.buttonY = 75;
    list.badgeOffset = eng::Vec2(-8, 0);
    list.badgeScale = 0.6f;
    list.firstLockable = 3;
    list.runFlags = R1Cup_Btn_Check;
    list.keyPattern = kCupKeyPattern;
    cupList_.build(this, list, locks_,
                   [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { cup_btn_pressed(sender, type); });
    // Comes after the list is built, because build is given the same locks_ object.
    locks_.applyBadgeRule();

    firstPopup_ = Gen.GetSprite(this, 0, kFirstPopupImage, at(kPopupAt));
    if (firstPopup_) {
        // The popup waits at scale 0 and showPopup grows it. The same two sprites serve both
        // popups, and the close button, being a child, shrinks away with the panel.
        firstPopup_->setScale(0);
        popupClose_ = Gen.GetSprite(firstPopup_, 0, kCloseImage, kCloseAt);
        if (popupClose_) popupClose_->setScale(0);
    }

    buildFridge();
    buildMachineAndBowl();
    buildTrayAndSpoon();
    buildCupAndScoop();
    buildHitAreas();
    gauge_.build(this);

    stages_.setLayer(this);
    stages_.setHintDelay(kHintDelay);
    stages_.bind(this);
    // Must follow the build calls above: the table copies pointers such as bowlBack_, hitD_ and
    // popupClose_ when a stage is added, so a stage added earlier would keep a pointer from before
    // the sprite existed.
    addStages();
    scheduleHint(kFirstHintDelay);

    // The offer switches the cup buttons off and on through this callback, so a cup can't be
    // chosen behind it.
    buildVideoOffer([this](bool enabled) { cupList_.setEnabled(enabled); });
}

void R1V2::buildFridge() {
    fridge_ = Gen.GetSprite(this, 2, kFridgeClosedImage, at(kFridgeParked));
    if (!fridge_) return;
    knob_ = Gen.GetSprite(fridge_, 0, kKnobImage, kKnobAt);
    // Body, light and dial share one spot and are stacked in this order, with the dial added last.
    timerBody_ = Gen.GetSprite(fridge_, 0, kTimerBodyImage, kTimerAt);
    timerLight_ = Gen.GetSprite(fridge_, 0, kTimerRedImage, kTimerAt);
    timerDial_ = Gen.GetSprite(fridge_, 0, kTimerDialImage, kTimerAt);
    // A second picture of the tray that belongs to the fridge. It stands in for tray_ while the
    // tray is inside, and its z of 10 puts it above the knob and timer parts.
    trayInFridge_ = Gen.GetSprite(fridge_, 0, name(kTrayInFridgePattern, flavor_no), kTrayInFridgeAt, kTrayInFridgeZ);
    show(trayInFridge_, false);
}

void R1V2::buildMachineAndBowl() {
    machineBack_ = Gen.GetSprite(this, 1, kMachineBackImage, at(kMachineParked));
    if (machineBack_) {
        // Added between the machine's back and front so that it looks to be inside. Being
        // children, all these parts travel with machineBack_, the one node that is moved.
        machineCream_ = Gen.GetSprite(machineBack_, 0, name(kMixPattern, flavor_no, 1), kMachineCreamAt);
        if (machineCream_) {
            machineCream_->setAnchorPoint(kMachineCreamAnchor);
            // At scale 0 the cream is unseen until pourBowl grows it to 1.
            machineCream_->setScale(0);
        }
        machineFront_ = Gen.GetSprite(machineBack_, 0, kMachineFrontImage, kMachineFrontAt);
        machineSwitch_ = Gen.GetSprite(machineBack_, 0, kSwitchOffImage, kMachineFrontAt);
    }

    bowlBack_ = Gen.GetSprite(this, 1, kBowlBackImage, at(kBowlParked));
    if (bowlBack_) {
        // Sits between the back and front of the bowl, and tilts and moves with the bowl as its
        // child.
        batter_ = Gen.GetSprite(bowlBack_, 0, name(kBatterPattern, flavor_no, 1), kBatterAt);
        bowlFront_ = Gen.GetSprite(bowlBack_, 0, kBowlFrontImage, Gen.GetCenter(bowlBack_));
    }

    // Bowl and machine arrive together, 0.5 s of waiting and 0.5 s of sliding after the scene is
    // built.
    run(bowlBack_, eng::Sequence::create(wait(0.5f), step::withSound(kEntrySound, moveTo(0.5f, at(kBowlHome)))));
    run(machineBack_, eng::Sequence::create(wait(0.5f), step::withSound(kEntrySound, moveTo(0.5f, at(kMachineHome)))));
}

void R1V2::buildTrayAndSpoon() {
    tray_ = Gen.GetSprite(this, 1, kTrayImage, at(kTrayParked));
    for (int k = 0; k < kMoundCount; ++k) {
        const eng::Vec2 p = kMoundAt[static_cast<std::size_t>(k)];
        eng::Sprite* m = Gen.GetSprite(this, 1, name(kMoundPattern, flavor_no), at(p));
        // Being hidden is also the mark of an empty mound: spoonOverMound accepts hidden mounds as
        // targets, and dropSpoonful shows the one it fills.
        show(m, false);
        mounds_[static_cast<std::size_t>(k)] = m;
    }
    if (tray_) {
        // The filling, the holes and the scratch marks are children of the tray, so they go with
        // it to the fridge and back. They come into view by opacity: rub raises the filling,
        // scrape fades in the rest.
        fullTray_ = Gen.GetSprite(tray_, 0, name(kFullTrayPattern, flavor_no), Gen.GetCenter(tray_), 0, 0);
        for (std::size_t h = 0; h < scoopHoles_.size(); ++h)
            scoopHoles_[h] = Gen.GetSprite(tray_, 0, name(kHolePattern, flavor_no), kHoleAt[h], 0, 0);
        scratch_ = Gen.GetSprite(tray_, 0, name(kScratchPattern, flavor_no), kScratchAt, 0, 0);
    }

    spoon_ = Gen.GetSprite(this, 1, kSpoonImage, at(kSpoonParked));
    if (spoon_) {
        spoon_->setAnchorPoint(kSpoonAnchor);
        spoon_->setRotation(kSpoonRest);
        // A child of the spoon, so it follows every move and tilt; its own motion in dropSpoonful
        // is relative to the spoon.
        spoonful_ = Gen.GetSprite(spoon_, 0, name(kSpoonfulPattern, flavor_no), Gen.GetCenter(spoon_));
        show(spoonful_, false);
    }
}

void R1V2::buildCupAndScoop() {
    // The cup is two scene nodes at one spot. The ball is a child of the back and the front has a
    // higher z, so the balls appear between them. Both halves stay hidden until a cup is chosen.
    cupBack_ = Gen.GetSprite(this, 1, kCupBackImage, at(kCupAt), 0);
    if (cupBack_) {
        cupBack_->setVisible(false);
        ball_ = Gen.GetSprite(cupBack_, 0, name(kBallPattern, flavor_no, 1), kBallAt);
        show(ball_, false);
    }
    // Cup 1 is a placeholder picture; chooseCup sets the chosen cup's front before showing it.
    cupFront_ = Gen.GetSprite(this, 1, name(kCupFrontPattern, 1), at(kCupAt), kCupFrontZ);
    if (cupFront_) {
        cupFront_->setVisible(false);
        cupRim_ = Gen.GetSprite(cupFront_, 0, kCupRimImage, Gen.GetCenter(cupFront_));
    }

    scoopPanel_ = Gen.GetSprite(this, 2, kScoopPanelImage, at(kScoopPanelParked), kScoopPanelZ);
    // One z above the panel, so the scoop stays in front when it is lifted from it.
    scoop_ = Gen.GetSprite(this, 2, kScoopImage, at(kScoopParked), kScoopZ);
    if (scoop_) {
        scoop_->setAnchorPoint(kScoopAnchor);
        // The cream has no image until the first scrape.
        scoopCream_ = Gen.GetSprite(scoop_, 0, kScoopPartsAt);
        if (scoopCream_) scoopCream_->setAnchorPoint(kScoopAnchor);
        // Cream and front use the scoop's own anchor and one shared spot, which keeps the three
        // pictures aligned. The front is added after the cream and so covers its edge.
        scoopFront_ = Gen.GetSprite(scoop_, 0, kScoopFrontImage, kScoopPartsAt);
        if (scoopFront_) scoopFront_->setAnchorPoint(kScoopAnchor);
    }
}

void R1V2::buildHitAreas() {
    const float sr = SCALE_RATIO;
    // Lies over the machine and is where the bowl has to be dropped.
    hitA_ = step::hitArea(this, at(kHitAAt), sr);
    // Covers the machine's switch for both the on and the off tap.
    hitB_ = step::hitArea(this, at(kHitBAt), kHitBScale * sr);
    // Placed at the tip of the held spoon or scoop on every move.
    tip_.build(this, eng::Vec2(sr, sr));
    // One area serves the fridge stages, the scrapes and the balls. Each callback moves it to the
    // place the next stage needs, so reordering stages also means reordering those place calls.
    hitD_ = step::hitArea(this, at(kHitDHome), kHitDScale * sr);
}

// ---- the stage table -------------------------------------------------------------------

// A tool released off its target slides back in 0.5 s and its stage re-arms
// (touchEnable) 0.5 s after the release, as the engine does by default; the
// rubbing, which moves nothing, re-arms at once.
void R1V2::addStages() {
    using Engine = step::ByteFlagStageEngine;
    // Fills in what the tap stages have in common. The hint is given in design units and scaled
    // here, once, while the table is being built.
    auto tapStage = [this](eng::Node* target, eng::Vec2 hint, std::function<void()> action) {
        Engine::Stage s;
        s.kind = Engine::Kind::Tap;
        s.touched = target;
        s.tapHint = at(hint);
        s.pickSound = "";  // each tap plays its own sounds
        s.onTap = std::move(action);
        return s;
    };
    // The two points are captured by value because the returned function is called long after
    // addStages has ended.
    auto dragHint = [](eng::Vec2 from, eng::Vec2 to) {
        return [from, to] { return step::Hint::drag(at(from), at(to)); };
    };
    // For the popup stages, where the pulsing close button already shows what to tap.
    auto noHint = [] { return step::Hint::none(); };

    // 0: the bowl onto the machine.
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        s.touched = bowlBack_;
        s.dragged = bowlBack_;
        s.target = hitA_;
        s.pick = Engine::Pick::ToolItself;
        // Where the bowl returns to after a miss; it is the same spot its entrance slide ends at.
        s.home = at(kBowlHome);
        s.onDrop = [this] { pourBowl(); };
        stages_.addStage(std::move(s));
    }
    // 1, 2: the machine on and off.
    {
        Engine::Stage s = tapStage(hitB_, kMachineOnHint, [this] { machineOn(); });
        s.pickSound = kTapSound;
        stages_.addStage(std::move(s));
        // Same hit area as switching on; just the hint moves, from x 610 to 560.
        Engine::Stage off = tapStage(hitB_, kMachineOffHint, [this] { machineOff(); });
        off.pickSound = kTapSound;
        stages_.addStage(std::move(off));
    }
    // 3: five spoonfuls.
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        s.touched = spoon_;
        s.dragged = spoon_;
        s.pick = Engine::Pick::ToolItself;
        s.home = at(kSpoonHome);
        s.onPick = [this] { pickSpoon(); };
        // There is no fixed target here: this function decides on each move whether the tip is
        // over an empty mound and remembers which one.
        s.onMove = [this](eng::Vec2 p) { return spoonOverMound(p); };
        s.onDrop = [this] { dropSpoonful(); };
        // The tray's position is read when the hint is shown, not now, as the tray is still parked
        // off screen while the table is built.
        s.hint = [this] { return step::Hint::drag(at(kSpoonHintFrom), positionOf(tray_)); };
        stages_.addStage(std::move(s));
    }
    // 4: rubbing the tray (the finger drags nothing; moves are counted).
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        // The touch has to begin on the fifth mound, the same box that rub() counts moves in.
        s.touched = mound(kMoundCount);
        s.dragged = nullptr;
        s.pick = Engine::Pick::ToolItself;
        s.pickSound = "";
        s.onMove = [this](eng::Vec2 p) { return rub(p); };
        s.onDrop = [this] { rubbed(); };
        // Lifting the finger early stops the sound but leaves rubCounter_ alone, so the player
        // carries on from the same count.
        s.onSlideBack = [this] {
            loopSound_.stop();
            rubSoundOn_ = false;
        };
        s.reArmDelay = 0;
        s.hint = dragHint(kRubHintFrom, kRubHintTo);
        stages_.addStage(std::move(s));
    }
    // 5: the first popup closed.
    {
        Engine::Stage s = tapStage(popupClose_, eng::Vec2(), [this] { closeFirstPopup(); });
        s.pickSound = kExitSound;
        // The button is a child of the popup, so the touch is tested in the popup's space with the
        // world point saved by touchBegan. The opacity test makes the button work once:
        // closeFirstPopup changes it to kCloseUsed.
        s.accepts = [this](eng::Vec2) {
            return popupClose_ && popupClose_->getOpacity() == kCloseReady &&
                   step::worldPointHits(firstPopup_, popupClose_, touchWorld_);
        };
        s.hint = noHint;
        stages_.addStage(std::move(s));
    }
    // 6..12: the fridge and its timer.
    stages_.addStage(tapStage(hitD_, kFridgeOpenHint, [this] { openFridge(false); }));
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        s.touched = tray_;
        s.dragged = tray_;
        // By now openFridge has moved hitD_ over the open fridge.
        s.target = hitD_;
        s.pick = Engine::Pick::ToolItself;
        s.home = at(kTrayHome);
        s.onDrop = [this] { trayIntoFridge(); };
        stages_.addStage(std::move(s));
    }
    // Stages 8 to 12 all touch hitD_. What the player really taps is set by the callback before:
    // the open fridge, then the knob, the dial, the knob again and the closed door.
    stages_.addStage(tapStage(hitD_, kFridgeCloseHint, [this] { closeFridge(); }));
    stages_.addStage(tapStage(hitD_, kKnobHint, [this] { armTimer(); }));
    stages_.addStage(tapStage(hitD_, kDialHint, [this] { runTimer(); }));
    stages_.addStage(tapStage(hitD_, kKnobHint, [this] { timerOff(); }));
    stages_.addStage(tapStage(hitD_, kFridgeOpenHint, [this] { openFridge(true); }));
    // 13: the frozen tray out of the fridge.
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        // The player touches the fridge's own tray picture but drags tray_, the scene's.
        // pickFrozenTray swaps the two at the moment of picking.
        s.touched = trayInFridge_;
        s.dragged = tray_;
        s.target = hitD_;
        s.pick = Engine::Pick::ToolItself;
        s.accepts = [this](eng::Vec2) { return step::worldPointHits(fridge_, trayInFridge_, touchWorld_); };
        s.onPick = [this] { pickFrozenTray(); };
        s.onDrop = [this] { frozenTrayOut(); };
        // Undoes that swap after a miss: tray_ glides back and hides, and the fridge's picture
        // appears after the same time, so the tray does not vanish in between.
        s.onSlideBack = [this] {
            run(tray_,
                eng::Sequence::create(moveTo(Engine::kSlideBackTime, worldOf(trayInFridge_)), eng::Hide::create()));
            run(trayInFridge_, eng::Sequence::create(wait(Engine::kSlideBackTime), eng::Show::create()));
        };
        s.hint = dragHint(kTrayOutHintFrom, kTrayOutHintTo);
        stages_.addStage(std::move(s));
    }
    // 14: the fridge closed; it leaves.
    stages_.addStage(tapStage(hitD_, kFridgeCloseHint, [this] { fridgeLeaves(); }));
    // 15: the second popup closed (the cup list follows).
    {
        Engine::Stage s = tapStage(popupClose_, eng::Vec2(), [this] { closeSecondPopup(); });
        s.pickSound = kExitSound;
        // No opacity test as in stage 5, because the shared button still carries the kCloseUsed
        // mark from the first popup.
        s.accepts = [this](eng::Vec2) { return step::worldPointHits(firstPopup_, popupClose_, touchWorld_); };
        s.hint = noHint;
        stages_.addStage(std::move(s));
    }
    // 16..21: three scrapes, each followed by a ball into the cup.
    for (int stage = kScrape1Stage; stage <= kBall3Stage; ++stage) {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        s.dragged = scoop_;
        // Scrapes and balls use the same test, the scoop's tip against hitD_; scrape and
        // pickScoopFromPanel move that area between cup and tray.
        s.onMove = [this](eng::Vec2 p) { return scoopTipOnTarget(p); };
        if (isScrape(stage)) {
            // The panel hides and the scoop shows at the finger; a miss
            // sends the scoop back to the panel, which shows again.
            s.touched = scoopPanel_;
            s.pick = Engine::Pick::CopyAtTouch;
            // The stage number is captured by value, since the loop variable is gone when the
            // callback runs.
            s.onPick = [this, stage] { pickScoopFromPanel(stage); };
            s.onDrop = [this, stage] { scrape(stage); };
            s.hint = dragHint(kScrapeHintFrom, kScrapeHintTo);
        } else {
            s.touched = scoop_;
            s.pick = Engine::Pick::ToolItself;
            // Practically where the scrape leaves the scoop, so after a miss it returns to its
            // place over the tray with the cream still in it.
            s.home = at(kBallRest);
            s.onDrop = [this, stage] { dropBall(stage); };
            s.hint = dragHint(kBallHintFrom, kBallHintTo);
        }
        stages_.addStage(std::move(s));
    }
}

// ---- the stage engine's callbacks ----------------------------------------------------------

void R1V2::scheduleHint(float delay) { scheduleOnce(&R1V2::show_indication, delay); }

void R1V2::show_indication(float /*dt*/) {
    // The gauge comes in together with the hint to switch the machine on, once the bowl has been
    // emptied and has left.
    if (stages_.current() == kMachineOnStage) slideGaugeIn();
    stages_.show_indication();
}

void R1V2::moveBack(float /*dt*/) { stages_.moveBack(); }

void R1V2::touchEnable(float /*dt*/) { stages_.touchEnable(); }

void R1V2::touchBegan(eng::Touch* touch) {
    // Saved before the engine is called, because the accepts functions of stages 5, 13 and 15 read
    // it during that call.
    touchWorld_ = touch ? touch->getLocation() : eng::Vec2::ZERO;
    stages_.touchBegan(touchPoint());
}

void R1V2::touchMoved(eng::Touch* /*touch*/) { stages_.touchMoved(touchPoint()); }

void R1V2::touchEnded(eng::Touch* /*touch*/) { stages_.touchEnded(); }

void R1V2::onExit() {
    // The machine's loop is left to the popup, which pauses and resumes it
    // with the churning; the rubbing's loop would resume with no finger on
    // the tray, so it stops, and the next counted move starts it again.
    if (rubSoundOn_) {
        loopSound_.stop();
        rubSoundOn_ = false;
    }
    step::StepScene::onExit();
}

// ---- helpers ----------------------------------------------------------------------------------

void R1V2::slideGaugeIn() {
    run(gauge_.back, step::withSound(kEntrySound, backOut(moveTo(0.5f, at(step::ProgressGauge::kShown)))));
}

// Returns the action instead of running it, so callers can chain what must wait until the gauge
// has gone.
eng::Action* R1V2::gaugeOut() {
    return step::withSound(kExitSound, backIn(moveTo(0.5f, at(step::ProgressGauge::kParked))));
}

void R1V2::flipScoop(bool flipped) {
    // Flipping a sprite turns its own picture and not its children, so all three are flipped
    // together to stay matched.
    for (eng::Sprite* s : {scoop_, scoopCream_, scoopFront_})
        if (s) s->setFlippedY(flipped);
}

// ---- stages 0..2: the machine -------------------------------------------------------------------

void R1V2::pourBowl() {
    // The bowl moves over the machine, tilts and empties. The 1.5 s wait outlasts the pouring: the
    // batter takes five frames of 0.2 s, and the cream starts 0.3 s in and grows for 1 s.
    run(bowlBack_,
        eng::Sequence::create(
            moveTo(0.5f, at(kBowlPourAt)), eng::RotateTo::create(0.5f, kBowlPourAngle), call([this] {
                step::playEffect(kCreamDropSound);
                run(batter_, eng::Sequence::create(step::frames(names(kBatterPattern, flavor_no, 2, 6), 0.2f),
                                                   eng::Hide::create()));
                run(machineCream_, eng::Sequence::create(wait(0.3f), scaleTo(1.0f, 1)));
            }),
            wait(1.5f), eng::RotateTo::create(0.5f, 0),
            step::withSound(kExitSound, moveBy(0.5f, eng::Vec2(kBowlLeavesBy * SCALE_RATIO_X, 0))), call([this] {
                play_vac_snd();
                show_particle(positionOf(machineBack_));
                scheduleHint(1.0f);
            })));
}

void R1V2::machineOn() {
    texture(machineSwitch_, kSwitchOnImage);
    run(machineSwitch_,
        eng::Sequence::create(
            wait(0.1f), call([this] {
                loopSound_.play(kMachineSound, true);
                run(gauge_.bar, eng::ProgressTo::create(5.0f, 100));
                // The star starts at 4 s and is full size at 4.5 s, just before the bar reaches
                // 100 at 5 s.
                run(gauge_.star, eng::Sequence::create(wait(4.0f), backOut(scaleTo(0.5f, 1))));
                // Repeats with no end of its own: the churning and its sound go on until the
                // player switches the machine off, however long the wait.
                run(machineCream_, eng::RepeatForever::create(step::frames(names(kMixPattern, flavor_no, 1, 5), 0.2f)));
            }),
            wait(5.0f), call([this] { scheduleHint(1.0f); })));
}

void R1V2::machineOff() {
    loopSound_.stop();
    play_vac_snd();
    show_particle(positionOf(machineBack_));
    if (machineCream_) {
        // Has to come before the texture is set, or the looping frames would replace the final
        // picture at their next step.
        machineCream_->stopAllActions();
        machineCream_->setTexture(name(kMixPattern, flavor_no, 6));
    }
    texture(machineSwitch_, kSwitchOffImage);
    // Tray and spoon start to come in once the gauge has left, which keeps the two moves apart.
    run(gauge_.back, eng::Sequence::create(
                         gaugeOut(), call([this] {
                             run(tray_, eng::Sequence::create(
                                            wait(0.5f), step::withSound(kEntrySound, moveTo(0.5f, at(kTrayHome)))));
                             run(spoon_, eng::Sequence::create(
                                             wait(0.5f), step::withSound(kEntrySound, moveTo(0.5f, at(kSpoonHome)))));
                             // Tray and spoon need 1.0 s to arrive (0.5 s wait, 0.5 s slide), so
                             // the hint follows half a second after them.
                             scheduleHint(1.5f);
                         })));
}

// ---- stage 3: the spoonfuls --------------------------------------------------------------------

void R1V2::pickSpoon() {
    // The counter starts at 1, so the first pick sets the cream to 0.9 and the fifth to 0.5. The
    // size is read from a table rather than reduced each time, so picking the spoon up again after
    // a miss changes nothing.
    const int c = spoonCounter_;
    if (machineCream_ && c >= 1 && c <= kMoundCount)
        machineCream_->setScale(kCreamLeft[static_cast<std::size_t>(c - 1)]);
    show(spoonful_, true);
}

bool R1V2::spoonOverMound(eng::Vec2 point) {
    // The tip is placed 100 left of and 120 below the finger. Without scaling, a finger at (250,
    // 340) puts it at (150, 220), close to mound 2 at (146, 216).
    tip_.follow(point, at(-kSpoonTip.x, -kSpoonTip.y));
    for (int k = 1; k <= kMoundCount; ++k) {
        eng::Sprite* m = mound(k);
        // A filled mound is never a target.
        if (m && !m->isVisible() && tip_.meets(m)) {
            // Kept for dropSpoonful. When the tip meets several empty mounds, the lowest number
            // wins.
            moundIndex_ = k;
            return true;
        }
    }
    return false;
}

void R1V2::dropSpoonful() {
    eng::Sprite* target = mound(moundIndex_);
    // Counted at the drop and not at the pick, so a miss costs no spoonful. After the first drop
    // the counter is 2, after the fifth 6.
    ++spoonCounter_;
    const eng::Vec2 over =
        positionOf(target) + eng::Vec2(kSpoonOverMound.x * SCALE_RATIO_X, kSpoonOverMound.y * SCALE_RATIO_Y);
    run(spoon_, eng::Sequence::create(
                    moveTo(0.5f, over), eng::RotateTo::create(0.2f, kSpoonTilt), call([this, target] {
                        // The spoonful slides 50 along the spoon and hides, then slides back
                        // unseen so that it is in place for the next pick. This takes 0.6 s, the
                        // wait that follows in the spoon's own sequence.
                        run(spoonful_,
                            eng::Sequence::create(moveBy(0.5f, eng::Vec2(-kSpoonfulSlide, 0)), eng::Hide::create(),
                                                  moveBy(0.1f, eng::Vec2(kSpoonfulSlide, 0))));
                        // The mound appears after 0.5 s, just as the spoonful hides. From then on
                        // it counts as filled.
                        run(target, eng::Sequence::create(wait(0.5f), eng::Show::create(), step::playing(kDropSound)));
                    }),
                    wait(0.6f), eng::RotateTo::create(0.2f, kSpoonRest), moveTo(0.5f, at(kSpoonHome)),
                    call([this] { afterSpoonful(); })));
}

void R1V2::afterSpoonful() {
    if (spoonCounter_ >= kSpoonCounterDone) {
        run(spoon_,
            eng::Sequence::create(moveBy(0.5f, eng::Vec2(kSpoonLeavesBy * SCALE_RATIO_X, 0)), wait(1.0f), call([this] {
                                      slideGaugeIn();
                                      // The churning left the bar at 100 and the star at full
                                      // size; both go back to empty here for the rubbing, while
                                      // the gauge is starting to slide in.
                                      if (gauge_.bar) gauge_.bar->setPercentage(0);
                                      if (gauge_.star) gauge_.star->setScale(0);
                                  })));
        scheduleHint(1.5f);
        // Leaves the stage's marks as they are, so the spoon stage stays done and the rubbing
        // comes next.
        return;
    }
    // The stage comes round again for the next spoonful.
    stages_.setDone(kSpoonStage, false);
    // Cleared along with the done mark, so the same table entry can be picked and dropped again
    // for the next mound.
    stages_.setPicked(kSpoonStage, false);
    scheduleHint(1.0f);
}

// ---- stage 4: the rubbing ------------------------------------------------------------------------

bool R1V2::rub(eng::Vec2 point) {
    // A move outside the fifth mound's box is ignored: it adds nothing to the count, the gauge or
    // the fade.
    if (!step::boxContains(mound(kMoundCount), point)) return false;
    if (!rubSoundOn_) {
        rubSoundOn_ = true;
        loopSound_.play(kRubSound, true);
    }
    ++rubCounter_;
    if (gauge_.bar)
        gauge_.bar->setPercentage(static_cast<float>(static_cast<double>(gauge_.bar->getPercentage()) + kRubGaugeStep));
    // The mounds fade out as the full tray fades in, and the two opacities add up to 255. Move 100
    // gives the mounds 255 - 100 = 155 and the tray 100, with the gauge at about 40. Both use the
    // low byte, so the fade would start over at move 256; keep kRubMoves below that.
    const unsigned n = static_cast<unsigned>(rubCounter_);
    for (eng::Sprite* m : mounds_)
        if (m) m->setOpacity(static_cast<int>(~n & 0xFFu));
    if (fullTray_) fullTray_->setOpacity(static_cast<int>(n & 0xFFu));
    // True on exactly one move, the one that reaches the count.
    return rubCounter_ == kRubMoves;
}

void R1V2::rubbed() {
    loopSound_.stop();
    play_vac_snd();
    show_particle(positionOf(tray_));
    run(gauge_.star, backOut(scaleTo(0.4f, 1)));
    // The machine leaves first, then the gauge, and then the popup opens, each started by the end
    // of the one before. No hint is scheduled here, because showPopup itself opens the input
    // again.
    run(machineBack_, eng::Sequence::create(
                          wait(1.0f), step::withSound(kExitSound, moveTo(0.5f, at(kMachineParked))), call([this] {
                              run(gauge_.back, eng::Sequence::create(gaugeOut(), call([this] { showPopup(false); })));
                          })));
}

// ---- stages 5 and 15: the popups ------------------------------------------------------------------

void R1V2::showPopup(bool second) {
    // Swapped while the popup is still at scale 0, so the change is not seen.
    if (second) texture(firstPopup_, kSecondPopupImage);
    run(firstPopup_, eng::Sequence::create(
                         wait(1.0f), step::withSound(kEntrySound, backOut(scaleTo(0.5f, 1))), wait(1.0f), call([this] {
                             // The close button starts to appear: input is taken again.
                             stages_.setBusy(false);
                             // Grows to full size and then pulses between 1 and 1.2 until
                             // something stops it, one beat every 0.6 s.
                             run(popupClose_,
                                 eng::Sequence::create(backOut(scaleTo(0.5f, 1)),
                                                       eng::RepeatForever::create(eng::Sequence::create(
                                                           scaleTo(0.3f, kClosePulseScale), scaleTo(0.3f, 1)))));
                         })));
}

void R1V2::closeFirstPopup() {
    // The mark that stage 5's accepts function tests, so a second tap while the popup shrinks is
    // refused.
    if (popupClose_) popupClose_->setOpacity(kCloseUsed);
    run(firstPopup_, step::withSound(kExitSound, backIn(scaleTo(0.5f, 0))));
    // The y is read from the parked fridge, so the slide is purely sideways.
    const float y = fridge_ ? fridge_->getPositionY() : 0;
    run(fridge_, eng::Sequence::create(wait(0.5f), moveTo(0.5f, eng::Vec2(kFridgeHomeX * SCALE_RATIO_X, y)),
                                       call([this] { scheduleHint(1.0f); })));
}

void R1V2::closeSecondPopup() {
    run(firstPopup_, step::withSound(kExitSound, backIn(scaleTo(0.5f, 0))));
    eng::ui::ScrollView* list = cupList_.list();
    if (!list) return;
    // After sliding in, the list runs to its right end and back, which shows the player that there
    // are more cups than fit in the view.
    run(list, eng::Sequence::create(wait(1.0f), step::withSound(kEntrySound, moveTo(0.5f, at(kCupListShown))),
                                    call([list] { list->scrollToRight(1.0f, false); }), wait(1.0f),
                                    call([list] { list->scrollToLeft(0.5f, false); })));
    // Busy until a cup is chosen: the list's buttons act through cup_btn_pressed.
}

// ---- stages 6..14: the fridge ------------------------------------------------------------------------

void R1V2::openFridge(bool frozen) {
    // Serves stage 6, with an empty fridge, and stage 12, where the tray inside now has its frozen
    // picture.
    texture(fridge_, kFridgeOpenImage);
    step::playEffect(kFridgeSound);
    // These parts sit on the closed door, so they have to go while the open picture is shown.
    for (eng::Sprite* s : {knob_, timerBody_, timerLight_, timerDial_}) show(s, false);
    if (frozen) {
        texture(trayInFridge_, name(kFrozenInFridgePattern, flavor_no));
        show(trayInFridge_, true);
    }
    // After stage 6 this is the target the tray is dropped on. After stage 12 it has no effect on
    // the pick, which is tested against the tray picture itself.
    place(hitD_, positionOf(fridge_));
    scheduleHint(1.0f);
}

void R1V2::trayIntoFridge() {
    // The scene's tray glides to where the fridge's picture sits and hides, and that picture takes
    // its place. The tray then belongs to the fridge, and closing the door can hide it.
    run(tray_, eng::Sequence::create(moveTo(0.5f, worldOf(trayInFridge_)), eng::Hide::create(), call([this] {
                                         step::playEffect(kPutSound);
                                         texture(trayInFridge_, name(kTrayInFridgePattern, flavor_no));
                                         show(trayInFridge_, true);
                                         // Ready for stage 8, where the player taps the open
                                         // fridge to close it.
                                         place(hitD_, at(kHitDTrayInFridge));
                                     }),
                                     wait(0.5f), call([this] { scheduleHint(1.0f); })));
}

void R1V2::closeFridge() {
    step::playEffect(kFridgeSound);
    texture(fridge_, kFridgeClosedImage);
    for (eng::Sprite* s : {knob_, timerBody_, timerLight_, timerDial_}) show(s, true);
    show(trayInFridge_, false);
    // The next tap, which arms the timer, is on the knob. The knob is a child of the fridge, hence
    // the conversion to world space.
    place(hitD_, worldOf(knob_));
    scheduleHint(1.0f);
}

void R1V2::armTimer() {
    step::playEffect(kButtonSound);
    texture(timerLight_, kTimerGreenImage);
    // The gauge still shows the finished rubbing, so bar and star are emptied before it slides in
    // again.
    if (gauge_.bar) gauge_.bar->setPercentage(0);
    if (gauge_.star) gauge_.star->setScale(0);
    slideGaugeIn();
    // Shifts the knob to its on position; timerOff moves it back by the same amount, so the two
    // must stay paired.
    run(knob_, moveBy(0.3f, eng::Vec2(kKnobShift, 0)));
    place(hitD_, worldOf(timerDial_));
    scheduleHint(1.0f);
}

void R1V2::runTimer() {
    step::playEffect(kButtonSound);
    timerSound_.play(kTimerSound, false);
    run(gauge_.bar, eng::ProgressTo::create(3.0f, 100));
    // One full turn in the 3 s the bar takes to fill, so the dial ends at the angle it started
    // from. The star and the closing sounds follow.
    run(timerDial_, eng::Sequence::create(eng::RotateBy::create(3.0f, -360), call([this] {
                                              run(gauge_.star, eng::Sequence::create(
                                                                   backOut(scaleTo(0.5f, 1)), wait(0.5f), call([this] {
                                                                       run(gauge_.back, gaugeOut());
                                                                       timerSound_.stop();
                                                                       step::playEffect(kFridgeDoneSound);
                                                                       play_vac_snd();
                                                                       show_particle(positionOf(fridge_));
                                                                   })));
                                              // Runs alongside the star's sequence: the gauge
                                              // starts to leave after 0.5 + 0.5 = 1.0 s and the
                                              // hint follows at 1.5 s.
                                              scheduleHint(1.5f);
                                          })));
    // Moved straight away, while the dial still turns. The knob's 0.3 s shift ended before the
    // dial could be tapped, so this reads its shifted place.
    place(hitD_, worldOf(knob_));
}

void R1V2::timerOff() {
    step::playEffect(kButtonSound);
    texture(timerLight_, kTimerRedImage);
    run(knob_, moveBy(0.3f, eng::Vec2(-kKnobShift, 0)));
    // Back over the closed door, where stage 12's tap opens the fridge again.
    place(hitD_, at(kHitDHome));
    scheduleHint(1.0f);
}

void R1V2::pickFrozenTray() {
    show(trayInFridge_, false);
    texture(tray_, name(kFrozenTrayPattern, flavor_no));
    show(tray_, true);
    // The rubbed filling is a child drawn over the tray, so it would cover the frozen tray's
    // picture if it stayed.
    show(fullTray_, false);
    // Now the table is the target the tray has to be dropped on.
    place(hitD_, at(kHitDTable));
}

void R1V2::frozenTrayOut() {
    run(tray_, moveTo(0.5f, at(kTrayHome)));
    step::playEffect(kPutSound);
    // Over the open fridge again, for the tap that closes it.
    place(hitD_, at(kHitDTrayInFridge));
    scheduleHint(1.0f);
}

void R1V2::fridgeLeaves() {
    texture(fridge_, kFridgeClosedImage);
    step::playEffect(kFridgeSound);
    for (eng::Sprite* s : {knob_, timerBody_, timerLight_, timerDial_}) show(s, true);
    // Set here for the first scrape, two stages ahead: the area stays over the tray on the table
    // through the popup and the choice of a cup.
    place(hitD_, at(kHitDTable));
    run(fridge_, eng::Sequence::create(wait(1.0f), step::withSound(kExitSound, moveTo(0.5f, at(kFridgeParked))),
                                       wait(0.5f), call([this] { afterFridge(); })));
}

void R1V2::afterFridge() {
    if (SET_FOURTH_VIEW_PART == kDetourPart) {
        // Level 4's detour ends here: back to its second step, which goes on
        // with the tray of flavour flavor_no. No cup, no route.
        if (eng::Scene* next = R4V2::createScene())
            if (eng::TransitionFade* fade = eng::TransitionFade::create(kDetourFade, next))
                eng::Director::getInstance()->replaceScene(fade);
        // The second popup, the cup list and the scoop stages are all skipped in the detour.
        return;
    }
    showPopup(true);
}

// ---- the cup --------------------------------------------------------------------------------------------

void R1V2::cup_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    // The callback comes for each phase of a touch; acting on the lift alone gives one choice for
    // one tap.
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const int n = cupList_.itemOf(sender);
    // Anything that is not a cup button of this list is ignored before the global cup number is
    // written.
    if (n < 1 || n > kCupCount) return;
    R1CUP_NO = n;
    const int lock = cupList_.lockIndex(n);
    if (locks_.isLocked(lock)) {
        // Yes unlocks the cup for the run without choosing it.
        openVideoOffer(lock);
        return;
    }
    chooseCup(n);
}

void R1V2::chooseCup(int n) {
    play_vac_snd();
    show_particle(positionOf(cupBack_));
    show(cupBack_, true);
    // The chosen number affects the front picture; back and rim are the same for every cup.
    texture(cupFront_, name(kCupFrontPattern, n));
    show(cupFront_, true);
    // Switched off before the list starts to leave, so a second tap during the slide can't choose
    // another cup.
    cupList_.setEnabled(false);
    eng::ui::ScrollView* list = cupList_.list();
    if (!list) return;
    // The list moves out to the left, from x 0 to -820, and the scoop panel comes in after that.
    // The hint then starts the first scrape.
    run(list,
        eng::Sequence::create(
            wait(0.5f), eng::Spawn::create(moveBy(0.5f, eng::Vec2(kCupListLeavesBy * SCALE_RATIO_X, 0)), call([list] {
                                               list->jumpToRight();
                                               step::playEffect(kExitSound);
                                           })),
            wait(0.5f), call([this] {
                step::playEffect(kEntrySound);
                run(scoopPanel_, moveTo(0.5f, at(kScoopPanelHome)));
                scheduleHint(1.0f);
            })));
}

// ---- stages 16..21: the scoops ----------------------------------------------------------------------------

void R1V2::pickScoopFromPanel(int stage) {
    // The first scrape finds hitD_ over the tray, where fridgeLeaves put it. Before the second and
    // third it lies over the cup, left there by the previous scrape, and has to return to the
    // tray.
    if (stage != kScrape1Stage) place(hitD_, at(kHitDTableLater));
}

bool R1V2::scoopTipOnTarget(eng::Vec2 point) {
    // The tip is 210 left of and 45 below the finger. Without scaling, a finger at (352, 299) puts
    // it at (142, 254), exactly the centre used for the first scrape.
    tip_.follow(point, at(-kScoopTip.x, -kScoopTip.y));
    return tip_.meets(hitD_);
}

void R1V2::scrape(int stage) {
    const int pass = passOf(stage);
    // The scoop lifts, turns over and is drawn down across the tray for 1.1 s. Within that time
    // the cream needs 0.2 s of waiting and four frames of 0.2 s, 1.0 s in all, and the hole fades
    // in over 1.0 s.
    run(scoop_, eng::Sequence::create(moveTo(0.3f, at(kScrapeLift)), call([this, pass] {
                                          flipScoop(true);
                                          step::playEffect(kScrapeSound);
                                          texture(scoopCream_, name(kScoopCreamPattern, flavor_no, 1));
                                          run(scoopCream_,
                                              eng::Sequence::create(
                                                  wait(0.2f), eng::Show::create(),
                                                  step::frames(names(kScoopCreamPattern, flavor_no, 2, 5), 0.2f)));
                                          // The scratch marks are shared by the three passes, so
                                          // they fade in once and stay, while each pass adds its
                                          // own hole.
                                          if (pass == 0) run(scratch_, eng::FadeIn::create(1.0f));
                                          run(scoopHole(pass + 1), eng::FadeIn::create(1.0f));
                                      }),
                                      moveTo(1.1f, at(kScrapeRest)), call([this] {
                                          flipScoop(false);
                                          // The ball stage that follows is dropped on the cup.
                                          place(hitD_, at(kHitDCup));
                                          scheduleHint(0.5f);
                                      })));
}

void R1V2::dropBall(int stage) {
    const int pass = passOf(stage);
    // Turned over so that the ball can fall out; it is turned back once the cream has dropped.
    flipScoop(true);
    const bool last = stage == kBall3Stage;
    // The wait after the drop covers the 0.5 s the cream takes to fall. Then the scoop returns to
    // the panel's place and hides, and the panel takes over again, ready for the next scrape.
    run(scoop_, eng::Sequence::create(moveTo(0.5f, at(kBallDropAt[static_cast<std::size_t>(pass)])),
                                      call([this, stage] { ballIntoCup(stage); }), wait(last ? 0.5f : 0.6f),
                                      call([this] { flipScoop(false); }), wait(0.5f),
                                      moveTo(0.5f, positionOf(scoopPanel_)), eng::Hide::create(), call([this, last] {
                                          if (last) {
                                              // After the third ball there is no further stage, so
                                              // no hint is scheduled and the closing moves start.
                                              endOfStep();
                                              return;
                                          }
                                          show(scoopPanel_, true);
                                          scheduleHint(0.5f);
                                      })));
}

void R1V2::ballIntoCup(int stage) {
    const int pass = passOf(stage);
    step::playEffect(kBallSound);
    // The cream falls 80 inside the scoop, hides and is put back at its starting point, so the
    // next scrape finds it in the right place.
    run(scoopCream_,
        eng::Sequence::create(moveBy(0.5f, kBallFallsBy), eng::Hide::create(), eng::Place::create(kScoopPartsAt)));
    run(scoop_, eng::Sequence::create(call([this] { texture(scoop_, kScoopFullImage); }), wait(0.3f),
                                      call([this] { texture(scoop_, kScoopImage); })));
    // The ball sprite is still hidden for the first drop and has to be shown. Later drops find it
    // visible and just change its picture: pass 1 to image 2, pass 2 to image 3. The 0.5 s wait
    // lets the falling cream disappear first.
    if (pass == 0) {
        texture(ball_, name(kBallPattern, flavor_no, 1));
        run(ball_, eng::Sequence::create(wait(0.5f), eng::Show::create()));
        return;
    }
    const std::string next = name(kBallPattern, flavor_no, pass + 1);
    run(ball_, eng::Sequence::create(wait(0.5f), call([this, next] { texture(ball_, next); })));
}

void R1V2::endOfStep() {
    // The panel was hidden when the scoop was picked, so it is shown again in order to be seen
    // leaving to the right.
    run(scoopPanel_,
        eng::Sequence::create(
            eng::Show::create(), wait(0.5f), moveBy(0.5f, eng::Vec2(kEndSlideBy * SCALE_RATIO_X, 0)), call([this] {
                step::playEffect(kExitSound);
                // Tray and cup move together for 0.5 s, inside the 1.0 s wait before finishStep,
                // so both have settled when the step ends.
                run(tray_, moveBy(0.5f, eng::Vec2(-kEndSlideBy * SCALE_RATIO_X, 0)));
                for (eng::Sprite* cup : {cupBack_, cupFront_})
                    if (cup) cup->runAction(moveTo(0.5f, eng::Vec2(kCupEndX * SCALE_RATIO_X, cup->getPositionY())));
            }),
            wait(1.0f), call([this] { finishStep(kNextRoute, carrier_); })));
    // The busy flag stays set: only the top bar and the back key react now.
}
