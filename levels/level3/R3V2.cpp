/*
 * Runs a long ice cream step: one mix is churned, spooned into three bowls, flavoured, stirred,
 * poured into trays, chilled and scooped into a cup. buildScene creates the sprites, most of them
 * parked off screen, and then registers tools, picks and hints with stages_. From there one stage
 * number decides which touch counts; a finished action slides the next tool in, moves the shared
 * target_ and sets the next stage. Opacities serve as state flags, and counters such as
 * currentBowl_, trayIndex_ and scoopsDone_ lead the same code through three rounds.
 * SELECTED_FLAVOUR, filled at 1 to 3, names the pictures.
 */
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
constexpr const char* kDropSound = "drop.mp3";
constexpr const char* kStirSound = "sauceapply.mp3";
constexpr const char* kTrayPourSound = "PowderSound.mp3";
constexpr const char* kFridgeSound = "fridgeclose.mp3";
constexpr const char* kPutSound = "put.mp3";
constexpr const char* kTimerSound = "Owan_snd.mp3";
constexpr const char* kFridgeDoneSound = "done_fridge.mp3";
constexpr const char* kScrapeSound = "rub cream.mp3";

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
// Patterns of the later stages.
constexpr const char* kPopupImages[] = {"", "common_popup5.png", "common_popup2.png", "common_popup3.png"};
constexpr const char* kPanelOpenPattern = "com_panel_fav_%d_1.png";
constexpr const char* kDropperPattern = "com_fav_%d_metre_%d.png";
constexpr const char* kDropperEmptyImage = "com_fav_metre.png";
constexpr const char* kDropPattern = "com_fav_%d_drop.png";
constexpr const char* kStirPattern = "v3_flav_mixing%d_%d.png";
constexpr const char* kTrayBowlPourPattern = "v3_bowl_tray_anim%d_%d.png";
constexpr const char* kTrayPourPattern = "v3_tray_anim%d_%d.png";
constexpr const char* kFridgeOpenImage = "com_fridge_open.png";
constexpr const char* kTimerGreenImage = "com_timer_green.png";
constexpr const char* kPlateAfterPattern = "com_plate_in_fridge_after_%d.png";
constexpr const char* kReadyTrayPattern = "v3_ready_tray%d.png";
constexpr const char* kCupPattern = "v3_use_cup_%d.png";
constexpr const char* kCupFrontPattern = "v3_use_cup_%d_front.png";
constexpr const char* kCupShadowPattern = "v3_use_cup_%d_shadow.png";
constexpr const char* kCupBallPattern = "v3_use_cream%d_pos%d_%d.png";
constexpr const char* kFlyingBallPattern = "v3_extra_scoop%d.png";
constexpr const char* kScoopCreamPattern = "com_fav_%d_scoop_in_%d.png";
constexpr const char* kScoopDropImage = "com_scoop_use_2.png";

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
// The list is 768 wide and stands at x 0, so a move of -820 takes it past the left edge with 52
// units to spare.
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
// Three spoonfuls take the machine's mixture from scale 1 to 0.9, 0.8 and 0.7, so it sinks but
// does not run out.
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
// The machine and the fridge leave to this x as well, so a change here moves three exits.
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
// Far from any target, so a probe that is not in use cannot overlap one.
constexpr eng::Vec2 kProbeParked{550550, 307307};
constexpr eng::Vec2 kTargetAfterPour{555, 235};
constexpr eng::Vec2 kTargetSpoon{560, 434};
constexpr eng::Vec2 kTargetSmallBowl{184, 378};
// cup and scoop
constexpr eng::Vec2 kCupRootParked{10000000, 10000000};  // unscaled
constexpr eng::Vec2 kScoopParked{1100, 208};
constexpr eng::Vec2 kScoopAnchor{0.75f, 0.6f};
constexpr eng::Vec2 kScoopPartsAt{244, 106};        // child
// flavouring and stirring
constexpr eng::Vec2 kPanel2Up{280, 550};
constexpr eng::Vec2 kPanel3Up{580, 550};
// The same place as panel 1's first position. All three droppers are therefore taken from one
// spot, next to kDropperHome.
constexpr eng::Vec2 kPanelDown{75, 257};
constexpr float kPanelLeavesX = -200;
constexpr eng::Vec2 kDropperHome{66, 310};
constexpr eng::Vec2 kDropperAway{10000, 10000};
// Where the dropper stops for its four drops, from right to left over the small bowl.
constexpr std::array<eng::Vec2, 4> kDropAt{{{242, 489}, {218, 488}, {186, 495}, {145, 498}}};
// The mark of the current bowl each drop fades in.
constexpr std::array<int, 4> kDropMarkOrder{{4, 1, 3, 2}};
// With the dropper at y 489, a drop appears at 489 - 110 = 379 and falls 30 to 349, where its mark
// fades in.
constexpr float kDropBelow = 110;
constexpr float kDropFalls = 30;
constexpr int kDropZ = 10;
constexpr eng::Vec2 kTargetStir{184, 346};
constexpr eng::Vec2 kMixingSpoonHome{237, 195};
constexpr float kMixingSpoonRotation = -60;
// Measured from the finger: with the finger at (264, 446) the probe is at (184, 346), the middle
// of kTargetStir.
constexpr eng::Vec2 kStirProbeOffset{-80, -100};
// Stirring ends at this count. The last picture is chosen by an equality test with it, so it has
// to stay above the two counts below.
constexpr int kStirMoves = 100;
// Stir counts that change the mixture, and the picture each gives.
constexpr int kStirFirst = 20;
constexpr int kStirSecond = 50;
constexpr eng::Vec2 kSmallBowlAway{100000, 100000};
// pouring
constexpr std::array<eng::Vec2, R3V2::kBowls> kTrayBowlRow{{{135, 510}, {395, 510}, {655, 510}}};
// The trays lie higher one after the other (y 238, 274, 309), so the pouring point rises with
// them.
constexpr std::array<eng::Vec2, R3V2::kBowls> kPourAt{{{247, 322}, {247, 375}, {247, 413}}};
constexpr float kPourAngle = -55;
constexpr float kTrayX = 127;
constexpr float kTrayBowlsLeaveX = -200;
// The three tray bowls leave one after the other: wait and move time.
constexpr std::array<float, R3V2::kBowls> kTrayBowlLeave{{0.5f, 0.8f, 1.0f}};
// fridge
constexpr float kFridgeHomeX = 507;
constexpr eng::Vec2 kTargetFridgeDoor{644, 393};
constexpr eng::Vec2 kFridgeDoorHint{663, 378};
// The fridge's shelf for tray 3, 2, 1 (stages 17, 18, 19), and the target of
// plate 1, 2, 3 on the way out (stages 24, 25, 26).
constexpr eng::Vec2 kShelf3{540, 526};
constexpr eng::Vec2 kShelf2{543, 434};
constexpr eng::Vec2 kShelf1{540, 329};
constexpr eng::Vec2 kTrayCopyAway{100000, 100000};
constexpr eng::Vec2 kTargetFridgeClose{273, 362};
constexpr eng::Vec2 kFridgeSwitchHint{490, 512};
constexpr eng::Vec2 kFridgeSwitchSlide{30, 0};  // child
constexpr eng::Vec2 kDialHint{507, 301};
constexpr float kTimerTime = 3.0f;
constexpr eng::Vec2 kPlateAway{100000, 10000};
constexpr eng::Vec2 kTargetFridgeLastClose{268, 354};
constexpr eng::Vec2 kFridgeLastCloseHint{285, 334};
// cup and scoops
constexpr eng::Vec2 kTargetTrays{127, 317};
constexpr eng::Vec2 kTargetCup{446, 515};
constexpr eng::Vec2 kScoopPanelHome{605, 208};
constexpr eng::Vec2 kScoopAway{10000, 10000};
constexpr eng::Vec2 kScrapeLift{297, 397};
constexpr eng::Vec2 kScrapeRest{296, 286};
constexpr eng::Vec2 kScoopAfterBall{682, 264};
constexpr eng::Vec2 kScoopMissLoaded{296, 282};
constexpr float kScoopPanelLeavesX = 1200;
constexpr float kTrayLeavesX = -200;
// hints
constexpr eng::Vec2 kSwitchHint{567, 217};

// Where cup c's root stands (layer) and where its front, shadow and balls
// sit (cup-root space).
struct CupPlace {
    // The root is in design units and is scaled when placed. The overlay point lies inside the
    // root and is used as it stands.
    eng::Vec2 root;
    eng::Vec2 overlay;
};
constexpr std::array<CupPlace, R3V2::kCupCount> kCupPlaces{{
    {{463, 404}, {147, 221}},
    {{432, 414}, {154, 238}},
    {{474, 344}, {236, 188}},
    {{479, 382}, {160, 203}},
    {{452, 427}, {133, 248}},
    {{454, 433}, {130, 249}},
    {{506, 303}, {262, 136}},
    {{444, 362}, {246, 179}},
}};

// Where the scoop drops ball k of cup c (layer), and the flying ball's path
// (cup-root space). Cups 1, 2, 4, 5, 6 drop all three from one point; cup
// 6's first two paths are the same, and cup 5's third starts as cup 4's.
struct BallPath {
    // Both points are in the cup root's own space, unlike the scoop's drop points, which belong to
    // the scene.
    eng::Vec2 from, to;
};
struct CupDrops {
    // Indexed by ball, not by tray. For cup 3 the second ball drops with the scoop at (547, 561)
    // and flies from (140, 333) to (136, 207) inside the cup.
    std::array<eng::Vec2, R3V2::kBowls> points;
    std::array<BallPath, R3V2::kBowls> paths;
};
constexpr std::array<CupDrops, R3V2::kCupCount> kCupDrops{{
    {{{{616, 603}, {616, 603}, {616, 603}}}, {{{{132, 337}, {132, 234}}, {{132, 337}, {132, 208}}, {{132, 337}, {132, 286}}}}},
    {{{{651, 676}, {651, 676}, {651, 676}}}, {{{{175, 441}, {180, 302}}, {{175, 441}, {150, 312}}, {{175, 441}, {218, 342}}}}},
    {{{{636, 527}, {547, 561}, {635, 583}}}, {{{{234, 306}, {230, 165}}, {{140, 333}, {136, 207}}, {{337, 328}, {330, 210}}}}},
    {{{{635, 583}, {635, 583}, {635, 583}}}, {{{{153, 348}, {90, 242}}, {{143, 348}, {154, 218}}, {{143, 348}, {209, 253}}}}},
    {{{{617, 694}, {617, 694}, {617, 694}}}, {{{{139, 411}, {136, 288}}, {{139, 411}, {104, 320}}, {{143, 348}, {171, 331}}}}},
    {{{{625, 640}, {625, 640}, {625, 640}}}, {{{{131, 390}, {135, 301}}, {{131, 390}, {135, 301}}, {{131, 390}, {137, 336}}}}},
    {{{{645, 477}, {535, 464}, {754, 502}}}, {{{{236, 240}, {238, 115}}, {{128, 229}, {138, 139}}, {{346, 261}, {341, 142}}}}},
    {{{{623, 609}, {548, 585}, {709, 581}}}, {{{{257, 358}, {261, 170}}, {{182, 314}, {183, 246}}, {{342, 317}, {336, 236}}}}},
}};

const step::StepSceneSpec& r3v2Spec() {
    // Built at the first call and kept for the program's life, so the reference handed out stays
    // valid.
    static const step::StepSceneSpec spec = [] {
        step::StepSceneSpec s;
        s.adCalls = {step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner};
        s.whichLevel = 0;
        s.topBar.levelZ = 0;
        s.topBar.hasMoreGames = false;
        // There is no Next button in this step: finish() ends it once the third ball is in the
        // cup.
        s.topBar.hasNext = false;
        s.particleZ = kParticleZ;
        s.praiseWithParticle = true;
        return s;
    }();
    return spec;
}

template <class T, std::size_t N>
T at1(const std::array<T, N>& a, int k) {
    // Reads an array by a number that starts at 1. Anything outside gives an empty value, a null
    // pointer or a zero, so at1 with 0 on three bowls returns null and does not read before the
    // array.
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

// Bowls, trays, plates and balls are numbered from 1 here, to match SELECTED_FLAVOUR, while the
// arrays start at 0. These accessors bridge the two and return null for a number outside the
// range.
eng::Sprite* R3V2::smallBowl(int k) const { return at1(smallBowls_, k); }
eng::Sprite* R3V2::smallBowlScoop(int k) const { return at1(smallBowlScoops_, k); }
eng::Sprite* R3V2::smallBowlMixture(int k) const { return at1(smallBowlMixtures_, k); }
eng::Sprite* R3V2::dropMark(int k, int mark) const {
    // The outer array is indexed directly, so the bowl number is tested here; the mark number is
    // left to at1.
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
eng::Sprite* R3V2::cupBall(int k) const { return at1(cupBalls_, k); }
int R3V2::bowlArmed(int k) const { return at1(bowlArmed_, k); }
eng::Vec2 R3V2::dropPoint(int k) const { return at1(dropPoints_, k); }
eng::Vec2 R3V2::ballPathStart(int k) const { return at1(ballFrom_, k); }
eng::Vec2 R3V2::ballPathEnd(int k) const { return at1(ballTo_, k); }

eng::Vec2 R3V2::worldOf(const eng::Node* node) const {
    // A position is kept in the parent's space, so the parent has to convert it. This matters for
    // list buttons, whose parent scrolls. A null node gives the zero point, and a node without a
    // parent its own position.
    if (!node) return eng::Vec2::ZERO;
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// ---- set-up -----------------------------------------------------------------------------------

void R3V2::buildScene() {
    backdrop_ = step::buildCircusBackdrop(this, kCarouselFrame);
    // The backdrop's first back piece serves as the carrier for the stage engine and for the end
    // of the step. With no back piece the engine gets the scene itself.
    carrier_ = backdrop_.backPieces.empty() ? nullptr : static_cast<eng::Sprite*>(backdrop_.backPieces.front());

    // The build calls come before the tools, picks and hints, because those records copy sprite
    // pointers as they are made. The picks also use the tool ids that addTools stores, so addTools
    // has to run before addPicks.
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
        // A tap on a cup sets the owner to kOfferCup. Cups come after the flavours are done, so
        // the owner does not have to change back.
        if (offerOwner_ == kOfferCup)
            cupList_.setEnabled(false);
        else
            flavourList_.setEnabled(false);
    });
    videoOffer_.setClosedLists([this](bool accepted, int lockIndex) { closeOffer(accepted, lockIndex); });

    stages_.setLayer(this);
    stages_.setCarrier(carrier_ ? static_cast<eng::Node*>(carrier_) : this);
    stages_.bind(this);
    // One target area serves many stages. A stage that wants a different spot moves it, so whoever
    // sets a stage must also place the target.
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
    // At scale 0 the popup and its children cannot be seen, though the sprites already exist.
    popup_->setScale(0);
    popupClose_ = Gen.GetSprite(popup_, 0, kPopupCloseImage, kPopupCloseAt);
    // The close button has a scale of its own because it grows later than the popup it belongs to.
    if (popupClose_) popupClose_->setScale(0);
    popupDrop_ = Gen.GetSprite(popup_, 0, kPopupDropImage, kPopupDropAt);
    popupSplash_ = Gen.GetSprite(popup_, 0, kPopupSplashImage, kPopupSplashAt);
    for (eng::Sprite* s : {popupDrop_, popupSplash_})
        if (s) s->setScale(0);
}

void R3V2::buildLists() {
    // Both lists share this callback; flavor_btn_pressed asks each list whether the sender is one
    // of its buttons.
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
    // Flavours 1 to 3 lie below the first lockable one. A picked button is disabled, so these
    // three are just enough for the three picks without a video.
    flavours.firstLockable = 4;
    flavours.runFlags = flav_Btn_Check;
    flavours.keyPattern = kFlavourKeyPattern;
    flavourList_.build(this, flavours, locks_, callback);

    step::ItemListSpec cups;
    cups.count = kCupCount;
    cups.imagePattern = kCupButtonPattern;
    cups.viewSize = eng::Size(768, 170);
    // The width follows from the buttons: cup 8 is centred at 130 + 7 * 260 = 1950, and half a
    // step more gives 2080.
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

    // Runs after both lists are built, since both have put their items into locks_ by then.
    locks_.applyBadgeRule();
}

void R3V2::buildBowlAndMachine() {
    mainBowl_ = Gen.GetSprite(this, 2, kMainBowlImage, at(kMainBowlParked));
    if (mainBowl_) {
        // Created between the bowl's back and its front, so the mixture lies inside the bowl.
        mainBowlMixture_ = Gen.GetSprite(mainBowl_, 0, name(kMainBowlMixturePattern, 1), kMainBowlMixtureAt);
        Gen.GetSprite(mainBowl_, 0, kMainBowlFrontImage, kMainBowlFrontAt);
    }
    machine_ = Gen.GetSprite(this, 2, kMachineImage, at(kMachineParked), kMachineZ);
    if (machine_) {
        machineMixture_ = Gen.GetSprite(machine_, 0, name(kMachineMixturePattern, 1), kMachineMixtureAt);
        if (machineMixture_) {
            machineMixture_->setAnchorPoint(kMachineMixtureAnchor);
            // Scale 0 means an empty machine. pourMainBowl grows the mixture to 1, and spoonDipped
            // shrinks it from there.
            machineMixture_->setScale(0);
        }
        Gen.GetSprite(machine_, 0, kMachineFrontImage, kMachineFrontAt);
        // The switch is a whole picture laid at the same point as the front, so turning it on or
        // off is a change of texture with no move.
        machineSwitch_ = Gen.GetSprite(machine_, 0, kSwitchOffImage, kMachineFrontAt);
    }
}

void R3V2::buildSmallBowls() {
    // One bowl is in use at a time. All three wait at the same parked point, and a bowl that
    // failed to load leaves its parts null, which the accessors pass on.
    for (std::size_t k = 0; k < kBowls; ++k) {
        eng::Sprite* bowl = Gen.GetSprite(this, 2, kSmallBowlImage, at(kSmallBowlParked));
        smallBowls_[k] = bowl;
        if (!bowl) continue;
        // Shares its z with the rim but is created first, so a falling spoonful slips behind the
        // rim.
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
            // The marks have no picture yet, because the flavours are unknown until the third
            // pick. Opacity 0 keeps them hidden until a drop lands.
            eng::Sprite* mark = Gen.GetSprite(bowl, 0, kSmallBowlPartAt);
            if (mark) mark->setOpacity(0);
            dropMarks_[k][m] = mark;
        }
        Gen.GetSprite(bowl, 0, kSmallBowlShadowImage, kSmallBowlPartAt, kShadowZ);
    }
    // Stands where the bowl in use stands and is shown while the stirring probe is inside. The
    // bowl's own rim cannot draw over a spoon that was lifted above the whole bowl.
    rimCopy_ = Gen.GetSprite(this, 2, kSmallBowlRimImage, at(kSmallBowlAt), kRimCopyZ);
    show(rimCopy_, false);
}

void R3V2::buildTrayBowlsAndSpoons() {
    for (std::size_t k = 0; k < kBowls; ++k) {
        eng::Sprite* bowl = Gen.GetSprite(this, 2, kTrayBowlImage, at(kTrayBowlParked));
        trayBowls_[k] = bowl;
        if (!bowl) continue;
        // This opacity is the bowl's state as well as its look: while it waits, the pick that
        // tests for kTrayBowlArmed ignores it.
        bowl->setOpacity(kTrayBowlWaiting);
        trayBowlInners_[k] = Gen.GetSprite(bowl, 0, kTrayBowlInnerAt, kTrayBowlPartZ);
        Gen.GetSprite(bowl, 0, kTrayBowlFrontImage, kTrayBowlFrontAt, kTrayBowlPartZ);
    }
    spoon_ = Gen.GetSprite(this, 2, kSpoonImage, at(kSpoonParked), kSpoonZ);
    if (spoon_) {
        spoon_->setRotation(kSpoonRotation);
        // Moves and turns refer to a point at 80 percent of the spoon's length, so the turn of -60
        // swings the spoon about that point.
        spoon_->setAnchorPoint(kSpoonAnchor);
        spoonScoop_ = Gen.GetSprite(spoon_, 0, kSpoonScoopImage, kSpoonScoopAt);
        show(spoonScoop_, false);
    }
    mixingSpoon_ = Gen.GetSprite(this, 2, kSpoonImage, at(kMixingSpoonParked));
    if (mixingSpoon_) mixingSpoon_->setAnchorPoint(kSpoonAnchor);
}

void R3V2::buildPanels() {
    for (std::size_t k = 0; k < kBowls; ++k) {
        // The panels start without a picture and get one as flavours are picked: panel k belongs
        // to pick k.
        panels_[k] = Gen.GetSprite(this, 2, at(kPanelAt[k]));
        setOpacityOf(panels_[k], kPanelUnused);
    }
    // A loop of its own, so that the droppers are created after all the panels and draw above
    // them.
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
        // An empty sprite that plays the mix running in; the tray's own texture is replaced after
        // that.
        trayPours_[k] = Gen.GetSprite(t, 0, kTrayPourAt, kTrayPartZ);
        trayScratches_[k] = Gen.GetSprite(t, 0, kTrayScratchAt, kTrayPartZ);
        setOpacityOf(trayScratches_[k], 0);
    }
    for (std::size_t k = 0; k < kBowls; ++k) {
        // The copies are what the finger drags. The real trays stay hidden in the meantime and
        // keep the place to return to.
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
        // Plate k is what tray k looks like inside the fridge. The picture of flavour 1 holds the
        // place until threeFlavoursPicked sets the right one.
        plates_[k] = Gen.GetSprite(fridge_, 0, name(kPlateBeforePattern, 1), kPlateAt[k], kPlateZ);
        show(plates_[k], false);
    }
}

void R3V2::buildHitAreas() {
    // This area is moved from stage to stage. Taps on the machine's switch and the fridge door go
    // through it too, not through the sprites.
    target_ = step::hitArea(this, at(kTargetAt), eng::Vec2(kTargetScale * SCALE_RATIO_X, kTargetScale * SCALE_RATIO_Y));
    probe_.build(this, eng::Vec2(SCALE_RATIO_X, SCALE_RATIO_Y), at(kProbeParked));
    // Inside the machine, never tested.
    if (machine_) machineArea_ = step::overlayHitArea(machine_, kMachineAreaAt, kMachineAreaScale, kMachineAreaZ, false);
}

void R3V2::buildCupAndScoop() {
    // The root has no picture and stands far away until set_selected_cup gives it the chosen cup
    // and its place.
    cupRoot_ = Gen.GetSprite(this, 0, kCupRootParked);
    if (cupRoot_) {
        cupFront_ = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO, kCupFrontZ);
        cupShadow_ = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO, kCupShadowZ);
        // The balls keep their order of creation, so a later ball lies over an earlier one, while
        // the cup's front at z 5 covers them all.
        for (eng::Sprite*& ball : cupBalls_) {
            ball = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO);
            show(ball, false);
        }
        flyingBall_ = Gen.GetSprite(cupRoot_, 0, eng::Vec2::ZERO);
    }
    scoopPanel_ = Gen.GetSprite(this, 2, kScoopPanelImage, at(kScoopParked));
    scoop_ = Gen.GetSprite(this, 2, kScoopImage, at(kScoopParked), kScoopZ);
    if (scoop_) {
        // The scoop and its two parts use the same anchor ratio, and the parts share one child
        // point, so the cream and the front line up.
        scoop_->setAnchorPoint(kScoopAnchor);
        scoopCream_ = Gen.GetSprite(scoop_, 0, kScoopPartsAt);
        if (scoopCream_) scoopCream_->setAnchorPoint(kScoopAnchor);
        scoopFront_ = Gen.GetSprite(scoop_, 0, kScoopFrontImage, kScoopPartsAt);
        if (scoopFront_) scoopFront_->setAnchorPoint(kScoopAnchor);
    }
}

void R3V2::enter() {
    // Bowl and machine wait 0.5 s and slide for 0.5 s; the first stage opens at 1 s, just as they
    // stop.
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
        // Homes are functions, so a tool that serves several sprites can answer for the one in use
        // at that moment.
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
        // The spoon has two targets in one drag: first the machine, where onLoad fills it, then
        // the small bowl, where onDrop empties it. spoonDipped moves the target between the two.
        t.twoPhase = true;
        t.home = [] { return at(kSpoonHome); };
        t.rearmStage = kSpoonStage;
        t.onLoad = [this] { spoonDipped(); };
        t.onDrop = [this] { spoonEmptied(); };
        t.onComplete = [this] { spoonfulDone(); };
        spoonTool_ = stages_.addTool(std::move(t));
    }
    {
        // The dropper of the panel picked (set at the pick); it keeps its z.
        Engine::Tool t;
        t.name = "dropper";
        // Bowl 1's dropper is the starting value; pickDropper points the record at the dropper of
        // the touched panel.
        t.node = dropper(1);
        t.restZ = 0;
        t.home = [] { return at(kDropperHome); };
        // Undoes the pick after a miss: the dropper goes out of sight and the panel gets its
        // closed picture back, as if it had not been touched.
        t.onRearm = [this] {
            place(dropper(currentBowl_), at(kDropperAway));
            texture(flavourPanel(currentBowl_), name(kPanelPattern, SELECTED_FLAVOUR[currentBowl_]));
            stages_.showHint(dropperHint());
        };
        t.onDrop = [this] { dropFlavour(); };
        t.onComplete = [this] { dropperDone(); };
        dropperTool_ = stages_.addTool(std::move(t));
    }
    {
        // Stirring: the probe below and left of the finger counts moves in
        // the target over the small bowl.
        Engine::Tool t;
        t.name = "mixing spoon";
        t.node = mixingSpoon_;
        t.heldZ = Engine::kHeldZ;
        t.restZ = 0;
        t.usesProbe = true;
        // The offset is scaled like the positions, so the probe keeps its place relative to the
        // spoon on other screen sizes.
        t.probeOffset = at(kStirProbeOffset);
        t.rub.finishCount = kStirMoves;
        t.rub.loopSound = kStirSound;
        t.rub.onCount = [this](int n) { stirCount(n); };
        t.rub.onInside = [this](bool inside) { show(rimCopy_, inside); };
        // The front table's opacity tells whether the stir sound plays.
        t.rub.onSoundChange = [this](bool on) { setOpacityOf(backdrop_.front, on ? kStirSoundFlag : step::kOpacityReady); };
        t.home = [] { return at(kMixingSpoonHome); };
        // The pick turned the spoon by -60 degrees, so letting go has to turn it back and hide the
        // rim copy, which may still be showing.
        t.onRelease = [this] {
            show(rimCopy_, false);
            if (mixingSpoon_) mixingSpoon_->setRotation(0);
        };
        t.rearmStage = kStirStage;
        t.onDrop = [this] { stirred(); };
        t.onComplete = [this] { stirDone(); };
        mixingSpoonTool_ = stages_.addTool(std::move(t));
    }
    {
        // The tray bowl picked (set at the pick), judged by the probe at the
        // finger against tray 1, under the trays that overlap it.
        Engine::Tool t;
        t.name = "tray bowl";
        t.node = trayBowl(1);
        t.heldZ = Engine::kHeldZ;
        t.restZ = 0;
        t.usesProbe = true;
        t.target = [this]() -> eng::Node* { return tray(1); };
        // The home depends on which bowl is held: bowl 2 returns to (395, 510). It is asked for
        // after pickTrayBowl has set the index.
        t.home = [this] { return at(at1(kTrayBowlRow, trayBowlIndex_)); };
        t.onRearm = [this] {
            stages_.showHint(Hint::drag(positionOf(trayBowl(trayBowlIndex_)), positionOf(tray(trayBowlIndex_))));
        };
        t.onDrop = [this] { pour(); };
        t.onComplete = [this] { poured(); };
        trayBowlTool_ = stages_.addTool(std::move(t));
    }
    {
        // A tray into the fridge: its copy follows the finger, the probe at
        // the finger meets the target.
        Engine::Tool t;
        t.name = "tray";
        // The trays go in from the top of the stack, 3 first, so copy 3 is the starting node;
        // pickTray changes it.
        t.node = trayCopy(3);
        t.usesProbe = true;
        t.home = [this] { return positionOf(tray(trayIndex_)); };
        t.onRearm = [this] { reArmTray(); };
        // storeTray moves the stage on by itself and sets the tool back to idle, so this record
        // has no completion callback.
        t.onDrop = [this] { storeTray(); };
        trayTool_ = stages_.addTool(std::move(t));
    }
    {
        // A plate out of the fridge, dragged in the fridge's space; the
        // probe at the finger meets tray 1.
        Engine::Tool t;
        t.name = "plate";
        t.node = plate(1);
        // A plate is a child of the fridge, so its points are in the fridge's space. Raising the
        // plate alone would not lift it above the trays; the fridge has to rise with it.
        t.container = fridge_;
        t.heldZ = Engine::kHeldZ;
        t.containerHeldZ = Engine::kHeldContainerZ;
        t.restZ = 0;
        t.containerRestZ = 0;
        t.usesProbe = true;
        t.target = [this]() -> eng::Node* { return tray(1); };
        t.home = [this] { return at1(kPlateAt, trayIndex_); };
        t.onRearm = [this] { reArmPlate(); };
        t.onDrop = [this] { takePlateOut(); };
        plateTool_ = stages_.addTool(std::move(t));
    }
    {
        // The scoop on its way to a tray (taken from its panel).
        Engine::Tool t;
        t.name = "scoop";
        t.node = scoop_;
        // Two records share the scoop sprite, and scoopLoaded_ decides which may hit: this one
        // while it is empty, the next one while it is full. During kScoopEmptied neither does.
        t.canHit = [this] { return scoopLoaded_ == kScoopEmpty; };
        t.home = [] { return at(kScoopAfterBall); };
        // After a miss the scoop lies in its panel again: the loose sprite is put away and the
        // panel comes back to be picked once more.
        t.onRearm = [this] {
            place(scoop_, at(kScoopAway));
            place(scoopPanel_, at(kScoopPanelHome));
            stages_.setStage(kScrapeStage);
            stages_.showHint(Hint::drag(positionOf(scoopPanel_), positionOf(target_)));
        };
        t.onDrop = [this] { scrape(); };
        scoopTool_ = stages_.addTool(std::move(t));
    }
    {
        // The loaded scoop on its way to the cup: locked until the first scrape.
        Engine::Tool t;
        t.name = "loaded scoop";
        // scrape sets this state to idle after the scoop has come to rest, which is when the drag
        // to the cup may start.
        t.state = Engine::kLocked;
        t.node = scoop_;
        t.canHit = [this] { return scoopLoaded_ == kScoopFull; };
        t.home = [] { return at(kScoopMissLoaded); };
        t.onRearm = [this] {
            stages_.setStage(kBallStage);
            stages_.showHint(Hint::drag(positionOf(scoop_), positionOf(target_)));
        };
        t.onDrop = [this] { dropBall(); };
        t.onComplete = [this] { ballDone(); };
        loadedScoopTool_ = stages_.addTool(std::move(t));
    }
}

void R3V2::addPicks() {
    // The information popup's close button comes first.
    {
        Engine::Pick close;
        close.name = "popup close";
        // Tests three things: the popup has finished growing, its button has not been used since,
        // and the touch lies on the button. The hit test wants world coordinates, hence
        // touchWorld_ and not the scene point.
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
    // The flavour panels: tapped up (stages 5, 6), tapped down (10, 12), and
    // their dropper taken (7, 11).
    for (int k = 1; k <= kBowls; ++k) {
        eng::Sprite* panel = flavourPanel(k);
        // Panel 1 gets 0 for both stages. That does no harm, because its opacity is not set to
        // either of the two tap values: it starts in the dropper's place and is not moved up or
        // down.
        const int upStage = k == 2 ? kPanel2Stage : k == 3 ? kPanel3Stage : 0;
        const int downStage = k == 2 ? kPanel2BackStage : k == 3 ? kPanel3BackStage : 0;
        stages_.addTapPick(panel, [this, panel, upStage] { return opacityOf(panel) == kPanelTapUp && stage() == upStage; },
                           [this, k] { panelUp(k); }, Engine::kPickSound, "panel up");
        stages_.addTapPick(panel,
                           [this, panel, downStage] { return opacityOf(panel) == kPanelTapDown && stage() == downStage; },
                           [this, k] { panelDown(k); }, Engine::kPickSound, "panel down");
        // The finger touches the panel but drags the dropper. A used panel keeps the opacity
        // kPanelDropper, and what stops it from being picked again at stage 11 is that dropperDone
        // has slid it off screen.
        stages_.addDragPick(
            dropperTool_, panel,
            [this, panel] {
                return opacityOf(panel) == kPanelDropper && pickedCount_ == kBowls &&
                       (stage() == kDropperStage || stage() == kNextDropperStage);
            },
            [this, k](eng::Vec2) { pickDropper(k); }, "dropper");
    }
    // Off screen but in stage 8: its state alone guards it.
    stages_.addDragPick(mixingSpoonTool_, mixingSpoon_, {}, [this](eng::Vec2) {
        if (mixingSpoon_) mixingSpoon_->setRotation(kMixingSpoonRotation);
    });
    // The stage entry arms the current bowl and bowlTapped disarms it, so a quick second tap
    // cannot start the next round twice.
    for (int k = 1; k <= kBowls; ++k)
        stages_.addTapPick(smallBowl(k), [this, k] { return stage() == kBowlTapStage && bowlArmed(k) == kBowlArmed; },
                           [this, k] { bowlTapped(k); }, Engine::kPickSound, "small bowl");
    // Opacity is the sole test here, so a bowl must be armed when its tray is in place and not
    // sooner.
    for (int k = 1; k <= kBowls; ++k)
        stages_.addDragPick(trayBowlTool_, trayBowl(k), [this, k] { return opacityOf(trayBowl(k)) == kTrayBowlArmed; },
                            [this, k](eng::Vec2) { pickTrayBowl(k); });

    // The fridge: every tap tests its stage too.
    stages_.addTapPick(target_, [this] { return stage() == kFridgeOpenStage && fridgeDoor_ == kDoorClosed; },
                       [this] { openFridge(); }, kFridgeSound, "door open");
    // The trays overlap, so a touch may land on a different one from the tray the stage wants. Any
    // tray still ready is accepted, and pickTray works out the right one.
    for (int k = 1; k <= kBowls; ++k)
        stages_.addDragPick(
            trayTool_, tray(k),
            [this, k] { return opacityOf(tray(k)) == step::kOpacityReady && stage() >= kTray3Stage && stage() <= kTray1Stage; },
            [this](eng::Vec2) { pickTray(); });
    stages_.addTapPick(target_, [this] { return stage() == kFridgeCloseStage && fridgeDoor_ == kDoorOpen; },
                       [this] { closeFridge(); }, kFridgeSound, "door close");
    stages_.addTapPick(fridgeSwitch_, [this] { return stage() == kFridgeSwitchStage && fridgeSwitchCount_ == 0; },
                       [this] { pressFridgeSwitch(); }, "", "fridge switch");
    stages_.addTapPick(timerDial_,
                       [this] { return stage() == kDialStage && opacityOf(timerDial_) == step::kOpacityReady; },
                       [this] { runTimer(); }, "", "dial");
    stages_.addTapPick(target_, [this] { return stage() == kFridgeReopenStage && fridgeDoor_ == kDoorClosed; },
                       [this] { reopenFridge(); }, kFridgeSound, "door reopen");
    // Plates do not use that leniency: trayIndex_ has to match, so they come out in the order 1,
    // 2, 3.
    for (int k = 1; k <= kBowls; ++k)
        stages_.addDragPick(plateTool_, plate(k),
                            [this, k] {
                                return opacityOf(plate(k)) == step::kOpacityReady && stage() >= kPlate1Stage &&
                                       stage() <= kPlate3Stage && trayIndex_ == k;
                            },
                            [this, k](eng::Vec2) { pickPlate(k); });
    stages_.addTapPick(target_, [this] { return stage() == kFridgeLastCloseStage && fridgeDoor_ == kDoorOpen; },
                       [this] { closeFridgeForGood(); }, kFridgeSound, "door close for good");

    // The scoop: taken from its panel, then, loaded, to the cup.
    stages_.addDragPick(scoopTool_, scoopPanel_, {}, [this](eng::Vec2) { place(scoopPanel_, at(kScoopAway)); });
    stages_.addDragPick(loadedScoopTool_, scoop_, [this] { return opacityOf(scoop_) == kScoopToCup; });
}

void R3V2::addStageHints() {
    // Each entry pairs an optional action on arming with a function that makes the hint. The
    // positions are read when the hint is shown, so they follow a target that has moved since
    // set-up.
    stages_.setStageEntry(kBowlStage, {{}, [this] { return Hint::drag(positionOf(mainBowl_), positionOf(target_)); }});
    auto switchHint = [] { return Hint::tap(at(kSwitchHint)); };
    stages_.setStageEntry(kSwitchOnStage, {{}, switchHint});
    stages_.setStageEntry(kSwitchOffStage, {{}, switchHint});
    stages_.setStageEntry(kStirStage, {{}, [this] { return Hint::drag(positionOf(mixingSpoon_), positionOf(target_)); }});
    // Entering this stage arms the bowl in use. The range test protects the array, which is
    // indexed directly here.
    stages_.setStageEntry(kBowlTapStage, {[this] {
                                              if (currentBowl_ >= 1 && currentBowl_ <= kBowls)
                                                  bowlArmed_[static_cast<std::size_t>(currentBowl_ - 1)] = kBowlArmed;
                                          },
                                          [this] { return Hint::tap(positionOf(smallBowl(currentBowl_))); }});
    stages_.setStageEntry(kSpoonStage,
                          {{}, [this] { return Hint::drag(positionOf(spoon_), positionOf(smallBowl(currentBowl_))); }});
}

void R3V2::show_indication(int n) { stages_.show_indication(n); }

void R3V2::reset(float /*dt*/) { stages_.reset(); }

// ---- touches ----------------------------------------------------------------------------------

void R3V2::touchBegan(eng::Touch* touch) {
    // Kept before the engine sees the touch, because the popup's close pick reads it in the same
    // call.
    touchWorld_ = touch->getLocation();
    stages_.touchBegan(touchPoint());
}

void R3V2::touchMoved(eng::Touch* /*touch*/) { stages_.touchMoved(touchPoint()); }

void R3V2::touchEnded(eng::Touch* /*touch*/) { stages_.touchEnded(); }

// ---- stage 1: the main bowl into the machine ---------------------------------------------------

void R3V2::pourMainBowl() {
    // The target already goes to the machine's switch, where stages 2 and 3 expect their taps.
    place(target_, at(kTargetAfterPour));
    // The bowl travels 0.5 s, tips for 0.5 s, stays for 1.5 s and rights itself in 0.2 s. Its five
    // pictures last 1 s; the machine fills from 0.5 s to 1.5 s of the pour, so it is full as the
    // bowl's mixture disappears.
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
    // at() scales the new x, while positionOf returns a y that is scaled already. Putting that y
    // through at() would scale it twice. The other exits in this step are built the same way.
    run(mainBowl_, moveTo(0.5f, eng::Vec2(at(kMainBowlLeftX, 0).x, positionOf(mainBowl_).y)));
    stages_.showAfter(kSwitchOnStage, 1.0f);
}

// ---- stages 2 and 3: the churn -------------------------------------------------------------------

void R3V2::switchOn() {
    // Set before anything else, so a second tap while the stage is still 2 fails the pick's test.
    switchCount_ = kSwitchChurning;
    // The gauge slides in for 0.5 s and then fills for 3.5 s. The star waits 3 s and grows for 0.5
    // s, so it is full-size when the bar is full.
    run(gauge_.back, seq(step::withSound(kEntrySound, backOut(moveTo(0.5f, at(step::ProgressGauge::kShown)))),
                         call([this] {
                             run(gauge_.bar, eng::ProgressTo::create(3.5f, 100));
                             run(gauge_.star, seq(wait(3.0f), backOut(scaleTo(0.5f, 1))));
                         })));
    texture(machineSwitch_, kSwitchOnImage);
    place(machineMixture_, kMachineMixtureChurnAt);
    // Four pictures of 0.4 s make a loop of 1.6 s that does not end by itself; switchOff has to
    // stop it.
    run(machineMixture_,
        eng::RepeatForever::create(step::frames(names(kMachineMixturePattern, 2, 5), 0.4f)));
    machineSound_.play(kMachineSound, true);
    stages_.showAfter(kSwitchOffStage, 3.5f);
}

void R3V2::switchOff() {
    switchCount_ = kSwitchStopped;
    machineSound_.stop();
    if (machineMixture_) {
        // The loop must end before picture 6 is set, or its next frame would replace the finished
        // mixture.
        machineMixture_->stopAllActions();
        machineMixture_->setTexture(name(kMachineMixturePattern, 6));
    }
    // The bar and the star are cleared after the gauge has left the screen, so the player does not
    // see them jump, and the gauge is empty for its second use at the fridge.
    run(gauge_.back, seq(step::withSound(kExitSound, backIn(moveTo(0.5f, at(step::ProgressGauge::kParked)))),
                         call([this] {
                             if (gauge_.bar) gauge_.bar->setPercentage(0);
                             if (gauge_.star) gauge_.star->setScale(0);
                         })));
    texture(machineSwitch_, kSwitchOffImage);
    run(smallBowl(1), moveTo(0.5f, at(kSmallBowlAt)));
    // From the switch to the top of the machine, where the spoon is to be dipped.
    place(target_, at(kTargetSpoon));
    run(spoon_, seq(step::withSound(kEntrySound, moveTo(0.5f, at(kSpoonFirstStop))),
                    call([this] { show_indication(kSpoonStage); })));
}

// ---- stage 4: a spoonful into the small bowl ---------------------------------------------------------

void R3V2::spoonDipped() {
    // Runs in the middle of the drag. The mixture shrinks by a tenth of its full size, and the
    // target jumps to the small bowl, so the same drag can end there.
    show(spoonScoop_, true);
    if (machineMixture_) run(machineMixture_, scaleTo(0.2f, machineMixture_->getScaleX() - kSpoonfulTakes));
    place(target_, at(kTargetSmallBowl));
}

void R3V2::spoonEmptied() {
    // Marks the spoon as emptied; set_flavour puts the value back to 0 for the next bowl.
    stages_.setLoaded(spoonTool_, 2);
    // The bowl number is copied into the callbacks, so they stay with this bowl whatever
    // currentBowl_ holds when they run.
    const int k = currentBowl_;
    run(spoon_, seq(moveTo(0.5f, at(kSpoonEmptiesAt)), call([this, k] {
                        step::playEffect(kSpoonfulSound);
                        run(smallBowlMixture(k), seq(wait(0.5f), scaleTo(1.0f, 1)));
                        // The scoop on the spoon slides off and hides as the bowl's own copy
                        // appears and drops in, so the two look like one spoonful.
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
    // The three rounds differ here. Bowl 1 opens the flavour list first and continues with stages
    // 5, 6, 7, 8 and 9; bowl 2 takes 10, 11, 8, 9, and bowl 3 takes 12, 11, 8, 9.
    if (currentBowl_ == 1) {
        openPopup(kPopupFlavours);
        return;
    }
    // Bowls 2 and 3: their flavour panel, moved up since stage 5 or 6, is
    // armed for its tap down (stage 10 or 12).
    eng::Sprite* panel = flavourPanel(currentBowl_);
    setOpacityOf(panel, kPanelTapDown);
    stages_.setStage(currentBowl_ == 2 ? kPanel2BackStage : kPanel3BackStage);
    stages_.showHint(Hint::tap(positionOf(panel)));
}

// ---- stages 5, 6, 10, 12: the flavour panels -------------------------------------------------------

void R3V2::panelUp(int k) {
    eng::Sprite* panel = flavourPanel(k);
    // Panel 2 goes up first, then panel 3. With both out of the way panel 1 is left below and gets
    // its dropper armed, which opens stage 7.
    setOpacityOf(panel, kPanelUp);
    if (k == 2) {
        place(panel, at(kPanel2Up));
        stages_.setStage(kPanel3Stage);
        stages_.showHint(Hint::tap(positionOf(flavourPanel(3))));
        return;
    }
    place(panel, at(kPanel3Up));
    setOpacityOf(flavourPanel(1), kPanelDropper);
    stages_.setStage(kDropperStage);
    stages_.showHint(dropperHint());
}

void R3V2::panelDown(int k) {
    eng::Sprite* panel = flavourPanel(k);
    // The opacity changes at once, but the dropper's pick also needs stage 11, which is set after
    // the slide of 0.5 s, so the panel cannot be used while it moves.
    setOpacityOf(panel, kPanelDropper);
    // Its dropper is taken once it is down (stage 11).
    run(panel, seq(moveTo(0.5f, at(kPanelDown)), call([this] {
                       stages_.setStage(kNextDropperStage);
                       stages_.showHint(dropperHint());
                   })));
}

Hint R3V2::dropperHint() const {
    return Hint::drag(positionOf(flavourPanel(currentBowl_)), positionOf(target_));
}

// ---- stages 7 and 11: four drops ------------------------------------------------------------------

void R3V2::pickDropper(int k) {
    // The panel touched names the bowl. dropperHint, giveDrop and dropperDone read the number from
    // here on.
    currentBowl_ = k;
    const int f = SELECTED_FLAVOUR[k];
    texture(flavourPanel(k), name(kPanelOpenPattern, f));
    eng::Sprite* d = dropper(k);
    texture(d, name(kDropperPattern, f, 1));
    // A single tool record serves three droppers, so it is pointed at this one before the drag
    // goes on.
    if (Engine::Tool* t = stages_.tool(dropperTool_)) t->node = d;
}

void R3V2::dropFlavour() {
    eng::Sprite* d = dropper(currentBowl_);
    std::vector<eng::Action*> steps;
    // Every drop takes 0.5 s of travel and 1 s of waiting, so the four need 6 s before the dropper
    // goes home and the reset is scheduled.
    for (std::size_t n = 0; n < kDropAt.size(); ++n) {
        steps.push_back(moveTo(0.5f, at(kDropAt[n])));
        steps.push_back(call([this, n] { giveDrop(static_cast<int>(n)); }));
        steps.push_back(wait(1.0f));
    }
    steps.push_back(call([this, d] {
        run(d, moveTo(0.5f, at(kDropperHome)));
        stages_.scheduleReset(Engine::kResetDelay);
    }));
    run(d, eng::Sequence::createWithVector(steps));
}

void R3V2::giveDrop(int n) {
    const int k = currentBowl_;
    const int f = SELECTED_FLAVOUR[k];
    eng::Sprite* d = dropper(k);
    ++dropCount_;
    std::vector<std::string> files;
    // The dropper empties in steps: pictures 2 and 3 for the first drop, 4 and 5 for the second, 6
    // for the third and the empty one for the last.
    switch (n) {
        case 0: files = names(kDropperPattern, f, 2, 3); break;
        case 1: files = names(kDropperPattern, f, 4, 5); break;
        case 2: files = names(kDropperPattern, f, 6, 6); break;
        default: files = {kDropperEmptyImage}; break;
    }
    run(d, step::frames(files, 0.1f));
    // A new sprite is made for each drop, starting below the place where the dropper is at this
    // moment, and it removes itself after the fall.
    eng::Sprite* drop = Gen.GetSprite(this, 2, name(kDropPattern, f), positionOf(d) - at(0, kDropBelow), kDropZ);
    // The index n starts at 0 and the marks at 1: the drops light marks 4, 1, 3 and 2 in turn.
    const int mark = kDropMarkOrder[static_cast<std::size_t>(n)];
    run(drop, seq(moveBy(0.5f, at(0, -kDropFalls)), call([this, k, mark] {
                      run(dropMark(k, mark), eng::FadeIn::create(0.5f));
                      step::playEffect(kDropSound);
                  }),
                  eng::RemoveSelf::create()));
}

void R3V2::dropperDone() {
    const int k = currentBowl_;
    place(dropper(k), at(kDropperAway));
    eng::Sprite* panel = flavourPanel(k);
    texture(panel, name(kPanelPattern, SELECTED_FLAVOUR[k]));
    // Besides clearing the view, this slide takes the panel out of reach of further picks.
    run(panel, moveTo(0.5f, eng::Vec2(at(kPanelLeavesX, 0).x, positionOf(panel).y)));
    // Over the small bowl, where the stirring probe will be counted.
    place(target_, at(kTargetStir));
    run(mixingSpoon_, seq(withSound(kEntrySound, moveTo(0.5f, at(kMixingSpoonHome))),
                          call([this] { show_indication(kStirStage); })));
}

// ---- stage 8: stirring ------------------------------------------------------------------------------

void R3V2::stirCount(int count) {
    const int f = SELECTED_FLAVOUR[currentBowl_];
    eng::Sprite* mixture = smallBowlMixture(currentBowl_);
    // These are tests for equality, so they depend on the count rising one at a time. At 20 the
    // first stirred picture appears and the four marks fade, at 50 the second, and at 100 the
    // finished one.
    if (count == kStirFirst) {
        texture(mixture, name(kStirPattern, f, 1));
        for (int m = 1; m <= kDropMarks; ++m) run(dropMark(currentBowl_, m), eng::FadeOut::create(1.0f));
    } else if (count == kStirSecond) {
        texture(mixture, name(kStirPattern, f, 2));
    } else if (count == kStirMoves) {
        texture(mixture, name(kStirPattern, f, 4));
    }
}

void R3V2::stirred() {
    // Reaching the last count ends the drag without a normal release, so the rim and the turn are
    // put right here too.
    show(rimCopy_, false);
    if (mixingSpoon_) mixingSpoon_->setRotation(0);
    run(mixingSpoon_, withSound(kEntrySound, moveTo(0.5f, at(kMixingSpoonHome))));
    stages_.scheduleReset(Engine::kResetDelay);
}

void R3V2::stirDone() {
    show_particle(positionOf(smallBowl(currentBowl_)));
    step::playEffect(kExitSound);
    // The spoon leaves before the bowl is armed, so it does not lie over the bowl that is to be
    // tapped.
    run(mixingSpoon_, seq(moveTo(0.5f, at(kMixingSpoonParked)), call([this] { show_indication(kBowlTapStage); })));
}

// ---- stage 9: the small bowl becomes a tray bowl ------------------------------------------------------

void R3V2::bowlTapped(int k) {
    // The small bowl jumps far away and a tray bowl appears in the row at the top, at its own
    // place for each k. After bowls 1 and 2 another round begins; after bowl 3 the machine is no
    // longer needed and slides out.
    bowlArmed_[static_cast<std::size_t>(k - 1)] = kBowlTapped;
    place(smallBowl(k), kSmallBowlAway);
    place(trayBowl(k), at(at1(kTrayBowlRow, k)));
    if (k < kBowls) {
        set_flavour();
        return;
    }
    run(machine_, seq(moveTo(0.5f, eng::Vec2(at(kSpoonLeavesX, 0).x, positionOf(machine_).y)),
                      call([this] { set_tray_view(); })));
}

void R3V2::set_flavour() {
    // Prepares the next round. The spoon, dropper and mixing spoon each completed their work for
    // the last bowl, so their states, the load and the stir count must go back, or they would not
    // act for this one.
    ++currentBowl_;
    stages_.setState(spoonTool_, Engine::kIdle);
    stages_.setLoaded(spoonTool_, 0);
    dropCount_ = 0;
    stages_.setState(dropperTool_, Engine::kIdle);
    stages_.setRubCount(0);
    stages_.setState(mixingSpoonTool_, Engine::kIdle);
    place(target_, at(kTargetSpoon));
    // The spoonful was moved by -30 as it slid off, so it is put back, or it would drift further
    // with every bowl.
    place(spoonScoop_, kSpoonScoopAt);
    run(smallBowl(currentBowl_), moveTo(0.5f, at(kSmallBowlAt)));
    place(spoon_, at(kSpoonParked));
    run(spoon_, withSound(kEntrySound, moveTo(0.5f, at(kSpoonHome))));
    // The bowl and the spoon both need 0.5 s to arrive, and the stage opens after the same time.
    stages_.showAfter(kSpoonStage, 0.5f);
}

// ---- stages 13 to 15: pouring into the trays -------------------------------------------------------------

void R3V2::set_tray_view() {
    eng::Sprite* first = tray(1);
    run(first, seq(withSound(kEntrySound, moveTo(0.5f, eng::Vec2(at(kTrayX, 0).x, positionOf(first).y))),
                   call([this] {
                       // Armed at the end of the tray's slide, because this opacity alone lets the
                       // bowl be picked.
                       setOpacityOf(trayBowl(1), kTrayBowlArmed);
                       stages_.setStage(kPour1Stage);
                       stages_.showHint(Hint::drag(positionOf(trayBowl(1)), positionOf(tray(1))));
                   })));
}

void R3V2::pickTrayBowl(int k) {
    // Set first: the home, the hint and the pour all look up the bowl through this index.
    trayBowlIndex_ = k;
    if (Engine::Tool* t = stages_.tool(trayBowlTool_)) t->node = trayBowl(k);
}

void R3V2::pour() {
    const int k = trayBowlIndex_;
    const int f = SELECTED_FLAVOUR[k];
    eng::Sprite* bowl = trayBowl(k);
    // Disarms the bowl at once, so it cannot be picked again while it is pouring or on its way
    // back.
    setOpacityOf(bowl, kTrayBowlWaiting);
    // The bowl's four pictures last 0.8 s and the tray's three 0.6 s, both within the pause of 1
    // s. At the end the tray takes the filled picture as its own texture, and the pouring sprite
    // hides.
    run(bowl, seq(moveTo(0.5f, at(at1(kPourAt, k))), rotateTo(0.5f, kPourAngle), call([this, k, f] {
                      step::playEffect(kTrayPourSound);
                      run(trayBowlInner(k), seq(step::frames(names(kTrayBowlPourPattern, f, 2, 5), 0.2f), hiding()));
                      eng::Sprite* t = tray(k);
                      run(at1(trayPours_, k), seq(step::frames(names(kTrayPourPattern, f, 1, 3), 0.2f), hiding(),
                                                  call([t, f] { texture(t, name(kTrayCopyPattern, f)); })));
                  }),
                  wait(1.0f), rotateTo(0.2f, 0), call([this, bowl, k] {
                      run(bowl, moveTo(0.5f, at(at1(kTrayBowlRow, k))));
                      stages_.scheduleReset(Engine::kResetDelay);
                  })));
}

void R3V2::poured() {
    ++pourCount_;
    if (pourCount_ < kBowls) {
        // The bowl is used again for the next pour.
        stages_.setState(trayBowlTool_, Engine::kIdle);
        // After the first pour pourCount_ is 1, so next is 2 and the stage becomes 13 + 2 - 1 =
        // 14. The stage is set once that tray has slid in.
        const int next = pourCount_ + 1;
        eng::Sprite* t = tray(next);
        run(t, seq(withSound(kEntrySound, moveTo(0.5f, eng::Vec2(at(kTrayX, 0).x, positionOf(t).y))),
                   call([this, next] {
                       setOpacityOf(trayBowl(next), kTrayBowlArmed);
                       stages_.setStage(kPour1Stage + next - 1);
                       stages_.showHint(Hint::drag(positionOf(trayBowl(next)), positionOf(tray(next))));
                   })));
        return;
    }
    show_particle(positionOf(tray(kBowls)));
    for (int k = 1; k <= kBowls; ++k) {
        eng::Sprite* bowl = trayBowl(k);
        // The same time is used for the wait and the move, so the bowls are gone after 1, 1.6 and
        // 2 s. The third is the last to finish, which is why its sequence opens the popup.
        const float time = at1(kTrayBowlLeave, k);
        eng::Action* leave = withSound(kExitSound, moveTo(time, eng::Vec2(at(kTrayBowlsLeaveX, 0).x, positionOf(bowl).y)));
        if (k < kBowls)
            run(bowl, seq(wait(time), leave));
        else
            run(bowl, seq(wait(time), leave, call([this] { set_popup(kPopupFridge); })));
    }
}

// ---- stages 16 to 27: the fridge ----------------------------------------------------------------------

void R3V2::set_fridge_view() {
    // The target goes to the door before the fridge arrives. Nothing reacts to it yet, as the tap
    // also needs stage 16.
    place(target_, at(kTargetFridgeDoor));
    run(fridge_, seq(moveTo(0.8f, eng::Vec2(at(kFridgeHomeX, 0).x, positionOf(fridge_).y)), call([this] {
                         stages_.setStage(kFridgeOpenStage);
                         stages_.showHint(Hint::tap(at(kFridgeDoorHint)));
                     })));
}

void R3V2::showFridgeFront(bool shown) {
    // The switch and the timer parts sit on the closed door's picture, so they are hidden while
    // the door is open.
    for (eng::Sprite* s : {fridgeSwitch_, timerFace_, timerLight_, timerDial_}) show(s, shown);
}

void R3V2::openFridge() {
    fridgeDoor_ = kDoorOpen;
    texture(fridge_, kFridgeOpenImage);
    showFridgeFront(false);
    // Shelves are filled from the top, starting with tray 3, the one on top of the stack.
    place(target_, at(kShelf3));
    stages_.setStage(kTray3Stage);
    stages_.showHint(Hint::drag(positionOf(tray(3)), positionOf(target_)));
}

void R3V2::pickTray() {
    // The stage names the tray, whichever of those still out was touched.
    trayIndex_ = 20 - stage();
    // The index has just come from the stage: 17 gives 3, 18 gives 2 and 19 gives 1. The copy for
    // that tray now takes the tray's place under the finger.
    eng::Sprite* copy = trayCopy(trayIndex_);
    show(copy, true);
    show(tray(trayIndex_), false);
    if (Engine::Tool* t = stages_.tool(trayTool_)) t->node = copy;
}

void R3V2::storeTray() {
    const int k = trayIndex_;
    // An in-between stage: the picks that test for a numbered stage stay quiet until the next tray
    // is ready.
    stages_.setStage(Engine::kStoring);
    step::playEffect(kPutSound);
    eng::Sprite* t = tray(k);
    // From here on this tray fails the test for kOpacityReady, so the pick and reArmTray both pass
    // over it.
    setOpacityOf(t, kTrayStored);
    place(t, eng::Vec2(at(kTrayX, 0).x, at(at1(kTrayParked, k)).y));
    show(plate(k), true);
    place(trayCopy(k), kTrayCopyAway);
    ++traysStored_;
    // The third tray ends the filling; its number is 1, and the target moves to the open door for
    // the closing tap.
    if (traysStored_ == kBowls) {
        place(target_, at(kTargetFridgeClose));
        stages_.setStage(kFridgeCloseStage);
        stages_.showHint(Hint::tap(positionOf(target_)));
        return;
    }
    const int next = kBowls - traysStored_;  // tray 2, then tray 1
    const eng::Vec2 shelf = next == 2 ? kShelf2 : kShelf1;
    stages_.after(0.5f, [this, next, shelf] {
        // The one record has finished with a tray and must be idle again to take the next. After
        // one tray next is 2 and the stage 17 + 1 = 18, and after two it is 1 and 19.
        stages_.setState(trayTool_, Engine::kIdle);
        place(target_, at(shelf));
        stages_.setStage(kTray3Stage + (kBowls - next));
        stages_.showHint(Hint::drag(positionOf(tray(next)), positionOf(target_)));
    });
}

void R3V2::reArmTray() {
    // Reverses pickTray after a miss, then looks from 3 down for a tray still ready and sets its
    // shelf, stage and hint again. With tray 3 stored, the search stops at tray 2 and stage 18.
    show(tray(trayIndex_), true);
    show(trayCopy(trayIndex_), false);
    for (int k = kBowls; k >= 1; --k) {
        if (opacityOf(tray(k)) != step::kOpacityReady) continue;
        place(target_, at(k == 3 ? kShelf3 : k == 2 ? kShelf2 : kShelf1));
        stages_.setStage(kTray3Stage + (kBowls - k));
        stages_.showHint(Hint::drag(positionOf(tray(k)), positionOf(target_)));
        return;
    }
}

void R3V2::closeFridge() {
    fridgeDoor_ = kDoorClosed;
    texture(fridge_, kFridgeClosedImage);
    showFridgeFront(true);
    // The plates are children of the fridge and would show through the closed door.
    for (eng::Sprite* p : plates_) show(p, false);
    run(gauge_.back, withSound(kEntrySound, backOut(moveTo(0.5f, at(step::ProgressGauge::kShown)))));
    stages_.after(0.5f, [this] {
        stages_.setStage(kFridgeSwitchStage);
        stages_.showHint(Hint::tap(at(kFridgeSwitchHint)));
    });
}

void R3V2::pressFridgeSwitch() {
    // Blocks a second press in the half second before the stage changes, which would slide the
    // switch twice.
    fridgeSwitchCount_ = 1;
    run(fridgeSwitch_, moveBy(0.2f, kFridgeSwitchSlide));
    stages_.after(0.5f, [this] {
        stages_.setStage(kDialStage);
        stages_.showHint(Hint::tap(at(kDialHint)));
    });
}

void R3V2::runTimer() {
    // The dial is disarmed first, since its pick asks for the ready opacity.
    setOpacityOf(timerDial_, step::kOpacityPressed);
    timerSound_.play(kTimerSound, true);
    run(gauge_.bar, eng::ProgressTo::create(kTimerTime, 100));
    // The star is complete at 2.5 + 0.5 = 3 s, together with the bar and the dial. The gauge
    // leaves at 3.5 s and is emptied once it is out of sight.
    run(gauge_.star, seq(wait(2.5f), backOut(scaleTo(0.5f, 1))));
    run(gauge_.back, seq(wait(3.5f), withSound(kExitSound, backIn(moveTo(0.5f, at(step::ProgressGauge::kParked)))),
                         wait(1.0f), call([this] {
                             if (gauge_.bar) gauge_.bar->setPercentage(0);
                             if (gauge_.star) gauge_.star->setScale(0);
                         })));
    // A full turn of -360 degrees leaves the dial as it started. Its end is the end of the timer:
    // the light changes, the loop sound stops and the door may be tapped.
    run(timerDial_, seq(eng::RotateBy::create(kTimerTime, -360), call([this] {
                            texture(timerLight_, kTimerGreenImage);
                            timerSound_.stop();
                            step::playEffect(kFridgeDoneSound);
                            place(target_, at(kTargetFridgeDoor));
                            stages_.setStage(kFridgeReopenStage);
                            stages_.showHint(Hint::tap(at(kFridgeDoorHint)));
                        })));
}

void R3V2::reopenFridge() {
    fridgeDoor_ = kDoorOpen;
    texture(fridge_, kFridgeOpenImage);
    showFridgeFront(false);
    // The plates get their chilled pictures, and so do the trays, which are still hidden;
    // takePlateOut shows them later without having to touch their textures.
    for (int k = 1; k <= kBowls; ++k) {
        const int f = SELECTED_FLAVOUR[k];
        show(plate(k), true);
        texture(plate(k), name(kPlateAfterPattern, f));
        texture(tray(k), name(kReadyTrayPattern, f));
    }
    stages_.after(0.5f, [this] {
        // The bottom shelf, as plate 1 comes out first. For the plates target_ just marks where
        // the hint begins: the drop itself is judged against tray 1.
        place(target_, at(kShelf1));
        trayIndex_ = 1;
        stages_.setStage(kPlate1Stage);
        stages_.showHint(Hint::drag(positionOf(target_), positionOf(tray(3))));
    });
}

void R3V2::pickPlate(int k) {
    if (Engine::Tool* t = stages_.tool(plateTool_)) t->node = plate(k);
}

void R3V2::takePlateOut() {
    const int k = trayIndex_;
    stages_.setStage(Engine::kStoring);
    step::playEffect(kPutSound);
    eng::Sprite* p = plate(k);
    // Marks the plate as out, so that neither its pick nor reArmPlate finds it again, even though
    // the sprite still exists.
    setOpacityOf(p, kPlateOut);
    show(p, false);
    place(p, kPlateAway);
    show(tray(k), true);
    ++platesOut_;
    if (platesOut_ == kBowls) {
        place(target_, at(kTargetFridgeLastClose));
        stages_.setStage(kFridgeLastCloseStage);
        stages_.showHint(Hint::tap(at(kFridgeLastCloseHint)));
        return;
    }
    const int next = platesOut_ + 1;
    stages_.after(0.5f, [this, next] {
        // Ready for another plate. With one out, next is 2, the index follows and the stage is 24
        // + 2 - 1 = 25.
        stages_.setState(plateTool_, Engine::kIdle);
        place(target_, at(next == 2 ? kShelf2 : kShelf3));
        trayIndex_ = next;
        stages_.setStage(kPlate1Stage + next - 1);
        // Towards the place of tray 2, then of tray 1.
        stages_.showHint(Hint::drag(positionOf(target_), positionOf(tray(kBowls + 1 - next))));
    });
}

void R3V2::reArmPlate() {
    // The search runs upwards, against reArmTray's downward one, because plates leave in the order
    // 1, 2, 3. The first one still ready gives the shelf, the index and the stage.
    for (int k = 1; k <= kBowls; ++k) {
        if (opacityOf(plate(k)) != step::kOpacityReady) continue;
        place(target_, at(k == 1 ? kShelf1 : k == 2 ? kShelf2 : kShelf3));
        trayIndex_ = k;
        stages_.setStage(kPlate1Stage + k - 1);
        stages_.showHint(Hint::drag(positionOf(target_), positionOf(tray(kBowls + 1 - k))));
        return;
    }
}

void R3V2::closeFridgeForGood() {
    // A value of its own, different from kDoorClosed, so the picks that open a closed door do not
    // answer again.
    fridgeDoor_ = kDoorClosedForGood;
    texture(fridge_, kFridgeClosedImage);
    showFridgeFront(true);
    run(fridge_, seq(wait(1.0f), withSound(kExitSound, moveTo(0.5f, eng::Vec2(at(kSpoonLeavesX, 0).x, positionOf(fridge_).y))),
                     wait(0.5f), call([this] { set_popup(kPopupCups); })));
}

// ---- the information popup ---------------------------------------------------------------------------

bool R3V2::popupOpen() const { return popupFullyOpen_; }

void R3V2::set_popup(int n) {
    // The number is also the index into kPopupImages, so the test protects the array. The flavour
    // popup keeps the picture from buildPopup and goes straight to openPopup.
    if (n < kPopupFridge || n > kPopupCups) return;
    texture(popup_, kPopupImages[n]);
    if (popupClose_) {
        // The pulse of the last popup ends: the button grows again.
        popupClose_->stopAllActions();
        // closePopup left the button marked as used, so it is made ready again; scale 0 lets it
        // grow as before.
        popupClose_->setOpacity(kCloseReady);
        popupClose_->setScale(0);
    }
    for (eng::Sprite* s : {popupDrop_, popupSplash_})
        if (s) s->setScale(0);
    openPopup(n);
}

void R3V2::openPopup(int type) {
    // The popup waits 0.5 s and grows for 0.5 s, and then the flag is set. The close button starts
    // growing 1 s later and pulses from then on. The type is kept for closePopup, which uses it to
    // choose what follows.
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
    // Both the button's opacity and the flag are cleared first, so another tap during the
    // shrinking cannot bring the same stage in twice.
    setOpacityOf(popupClose_, kCloseUsed);
    popupFullyOpen_ = false;
    step::playEffect(kExitSound);
    run(popup_, step::withSound(kExitSound, backIn(scaleTo(0.5f, 0))));
    switch (popupType_) {
        case kPopupFlavours: bringListIn(flavourList_.list(), kFlavourListY); break;
        case kPopupFridge: set_fridge_view(); break;
        case kPopupCups: bringListIn(cupList_.list(), kCupListY); break;
        default: break;
    }
}

void R3V2::bringListIn(eng::ui::ScrollView* list, float y) {
    if (!list) return;
    // Once in, the list runs to its right end in 1 s and back in 0.5 s, which shows the player
    // that there are more items than fit. The callbacks use the bare pointer, which holds because
    // the list itself runs this action.
    run(list, seq(wait(1.0f), step::withSound(kEntrySound, moveTo(0.5f, at(0, y))),
                  call([list] { list->scrollToRight(1.0f, false); }), wait(1.0f),
                  call([list] { list->scrollToLeft(0.5f, false); })));
}

// ---- the lists -----------------------------------------------------------------------------------------

void R3V2::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    // A button reports several touch events; acting on the last one gives one pick for a tap.
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    if (const int flavour = flavourList_.itemOf(sender)) {
        // Three picks fill SELECTED_FLAVOUR: the list takes no more.
        if (pickedCount_ >= kBowls) return;
        // A locked flavour opens the offer and is not picked. After the offer is accepted the item
        // is unlocked for the run, and the player's next tap picks it.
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
        // The cup number is stored before the lock is tested. set_selected_cup and drop_get_point
        // read it from RM_CUP_NO and not from a parameter.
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
    // Counted first, so the picks fill SELECTED_FLAVOUR at 1, 2 and 3 and entry 0 is not written.
    // The button is disabled below, so the three flavours differ.
    ++pickedCount_;
    SELECTED_FLAVOUR[pickedCount_] = item;
    texture(flavourPanel(pickedCount_), name(kPanelPattern, item));
    eng::ui::Button* button = flavourList_.button(item);
    if (button) button->setEnabled(false);
    show_particle(worldOf(button));
    if (pickedCount_ == kBowls) threeFlavoursPicked();
}

void R3V2::threeFlavoursPicked() {
    // Until now these sprites had no picture or a provisional one. Pick k decides the look of bowl
    // k, tray bowl k, plate k and tray copy k, so the number links them through the rest of the
    // step.
    for (int k = 1; k <= kBowls; ++k) {
        const int f = SELECTED_FLAVOUR[k];
        for (int m = 1; m <= kDropMarks; ++m) texture(dropMark(k, m), name(kDropMarkPattern, f, m));
        texture(trayBowlInner(k), name(kTrayBowlInnerPattern, f));
        texture(plate(k), name(kPlateBeforePattern, f));
        texture(trayScratch(k), name(kScratchPattern, f));
        texture(trayCopy(k), name(kTrayCopyPattern, f));
    }
    // Panel 1 does not move, but this state keeps its dropper locked until the two others are up.
    // Panels 2 and 3 are both ready to be tapped, and the stage settles which comes first.
    setOpacityOf(flavourPanel(1), kPanelUp);
    setOpacityOf(flavourPanel(2), kPanelTapUp);
    setOpacityOf(flavourPanel(3), kPanelTapUp);
    flavourList_.setEnabled(false);
    eng::ui::ScrollView* list = flavourList_.list();
    // The list waits 1 s, leaves in 0.5 s and waits another 0.5 s, so stage 5 opens 2 s after the
    // third pick.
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

void R3V2::pickCup(int item) {
    // The cup and its drop points are set before the list leaves, so they are there when the first
    // ball falls.
    set_selected_cup();
    drop_get_point();
    show_particle(worldOf(cupList_.button(item)));
    cupList_.setEnabled(false);
    run(cupList_.list(), seq(wait(1.0f), withSound(kExitSound, moveBy(0.5f, at(kListLeavesBy, 0))), wait(0.5f),
                             call([this] {
                                 step::playEffect(kEntrySound);
                                 place(target_, at(kTargetTrays));
                                 run(scoopPanel_, seq(moveTo(0.5f, at(kScoopPanelHome)), call([this] {
                                                          stages_.setStage(kScrapeStage);
                                                          stages_.showHint(
                                                              Hint::drag(positionOf(scoopPanel_), positionOf(target_)));
                                                      })));
                             })));
}

// ---- stages 28 and 29: three scoops into the cup ----------------------------------------------------------

void R3V2::set_selected_cup() {
    const int c = RM_CUP_NO;
    // Both tables are indexed by c - 1, so a number outside the cups leaves the root parked and
    // reads nothing.
    if (c < 1 || c > kCupCount) return;
    const CupPlace& place_ = kCupPlaces[static_cast<std::size_t>(c - 1)];
    place(cupRoot_, at(place_.root));
    for (eng::Sprite* s : {cupFront_, cupShadow_, cupBalls_[0], cupBalls_[1], cupBalls_[2]}) place(s, place_.overlay);
    texture(cupRoot_, name(kCupPattern, c));
    texture(cupFront_, name(kCupFrontPattern, c));
    texture(cupShadow_, name(kCupShadowPattern, c));
    // Position p takes the flavour of pick 4 - p: the balls go in from tray 3.
    for (int p = 1; p <= kBowls; ++p) texture(cupBall(p), name(kCupBallPattern, c, p, SELECTED_FLAVOUR[kBowls + 1 - p]));
}

void R3V2::drop_get_point() {
    const int c = RM_CUP_NO;
    if (c < 1 || c > kCupCount) return;
    const CupDrops& d = kCupDrops[static_cast<std::size_t>(c - 1)];
    for (std::size_t k = 0; k < kBowls; ++k) {
        // The scoop moves in the scene, so its points are scaled here. The ball flies inside the
        // cup root, so its path is copied without scaling.
        dropPoints_[k] = at(d.points[k]);
        ballFrom_[k] = d.paths[k].from;
        ballTo_[k] = d.paths[k].to;
    }
}

void R3V2::flipScoop(bool flipped) {
    // The three sprites make up one picture and have to turn over together.
    for (eng::Sprite* s : {scoop_, scoopCream_, scoopFront_})
        if (s) s->setFlippedY(flipped);
}

void R3V2::scrape() {
    // With the scoop marked as full the empty scoop's record can no longer hit a tray, and the
    // loaded one takes over when scrape ends.
    scoopLoaded_ = kScoopFull;
    step::playEffect(kScrapeSound);
    flipScoop(true);
    // Trays are emptied from the top: with 0, 1 and 2 balls done the source is tray 3, 2 and 1.
    sourceTray_ = kBowls - scoopsDone_;
    const int f = SELECTED_FLAVOUR[sourceTray_];
    // The cream waits 0.4 s and its five pictures run to 1.4 s; the scoop's own path takes 1.2 s,
    // as do the wait and the fade of the scratch.
    run(scoopCream_, seq(wait(0.4f), step::frames(names(kScoopCreamPattern, f, 1, 5), 0.2f)));
    run(trayScratch(sourceTray_), seq(wait(0.4f), eng::FadeIn::create(0.8f)));
    run(scoop_, seq(moveTo(0.2f, at(kScrapeLift)), moveTo(1.0f, at(kScrapeRest)), call([this] {
                        flipScoop(false);
                        // The drag to the cup needs all of this: an idle record, the scoop's
                        // opacity for the pick, the target over the cup and stage 29.
                        stages_.setState(loadedScoopTool_, Engine::kIdle);
                        setOpacityOf(scoop_, kScoopToCup);
                        place(target_, at(kTargetCup));
                        stages_.setStage(kBallStage);
                        stages_.showHint(Hint::drag(positionOf(scoop_), positionOf(target_)));
                    })));
}

void R3V2::dropBall() {
    // Neither scoop record accepts this value, so the scoop is out of play until ballDone empties
    // it for the next tray.
    scoopLoaded_ = kScoopEmptied;
    setOpacityOf(scoop_, step::kOpacityReady);
    flipScoop(false);
    // Raised before use, so the first ball is number 1 and takes the first drop point.
    ++ballIndex_;
    const eng::Vec2 point = dropPoint(ballIndex_);
    // Copied now and carried through the callbacks, so the picture of the ball and the tray that
    // leaves belong to the same scrape.
    const int source = sourceTray_;
    run(scoop_, seq(moveTo(0.2f, point), wait(0.5f), call([this, source] {
                        texture(scoop_, kScoopDropImage);
                        step::playEffect(kSpoonfulSound);
                        place(target_, at(kTargetTrays));
                        // Counted when the ball comes loose, not when it lands. scrape and
                        // ballDone both rely on this number, and it also selects the path and the
                        // ball shown in the cup.
                        ++scoopsDone_;
                        const int ball = scoopsDone_;
                        place(flyingBall_, ballPathStart(ball));
                        texture(flyingBall_, name(kFlyingBallPattern, SELECTED_FLAVOUR[source]));
                        texture(scoopCream_, "");
                        run(flyingBall_, seq(moveTo(0.7f, ballPathEnd(ball)), call([this, ball, source] {
                                                 texture(flyingBall_, "");
                                                 show(cupBall(ball), true);
                                                 eng::Sprite* emptied = tray(source);
                                                 // The empty tray goes out to the left and uncovers
                                                 // the one below it, which is the next source.
                                                 run(emptied, withSound(kExitSound,
                                                                        moveTo(0.5f, eng::Vec2(at(kTrayLeavesX, 0).x,
                                                                                               positionOf(emptied).y))));
                                                 run(scoop_, moveTo(0.7f, at(kScoopAfterBall)));
                                                 stages_.scheduleReset(Engine::kResetDelay);
                                             })));
                    }),
                    wait(0.3f), call([this] { texture(scoop_, kScoopImage); })));
}

void R3V2::ballDone() {
    // After the third ball the step ends. Before that the tray drag is set up again: an idle
    // record, an empty scoop, the loose sprite put away and the panel in its place.
    if (scoopsDone_ >= kBowls) {
        finish();
        return;
    }
    stages_.setState(scoopTool_, Engine::kIdle);
    scoopLoaded_ = kScoopEmpty;
    place(scoop_, at(kScoopAway));
    place(scoopPanel_, at(kScoopPanelHome));
    stages_.setStage(kScrapeStage);
    stages_.showHint(Hint::drag(positionOf(scoopPanel_), positionOf(target_)));
}

void R3V2::finish() {
    place(scoop_, at(kScoopAway));
    place(scoopPanel_, at(kScoopPanelHome));
    finishStep(kNextRoute, carrier_);
    if (scoop_) scoop_->stopAllActions();
    if (scoopPanel_) {
        // The old actions are stopped before the exit starts; stopping them afterwards would
        // cancel the exit as well.
        scoopPanel_->stopAllActions();
        run(scoopPanel_, moveTo(0.5f, eng::Vec2(at(kScoopPanelLeavesX, 0).x, positionOf(scoopPanel_).y)));
    }
}

void R3V2::closeOffer(bool accepted, int lockIndex) {
    // The index of the lock tells which list made the offer, so the answer does not depend on
    // offerOwner_.
    const bool cup = cupList_.owns(lockIndex);
    if (!accepted) {
        // Refused: both lists take taps again, whichever one asked. A flavour list that has given
        // its three picks still adds nothing, because flavor_btn_pressed returns at that count.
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
    // This frees the item but does not pick it; the player has to tap it again.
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
