/*
 * Runs an ice cream machine scene as a chain of armed stages: top off, base poured in, top back
 * on, cone chosen from a list, cone to the nozzle, handle pulled and released, cone back to the
 * table. A sprite's opacity marks whether it is armed, and touchBegan() picks the handler from
 * that value. A handler takes the stage, starts timed actions and rearms the next stage with a
 * delay matched to those actions. The popup and the cone list come between stages, while the busy
 * flag stays set.
 */
#include "levels/level12/R2View2.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/HitArea.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;
using step::ArmedStageDispatcher;
using step::frames;
using step::names;

namespace {

constexpr const char* kEntry = "entry_sfx.mp3";
constexpr const char* kExit = "exit_sfx.mp3";
constexpr const char* kStirSound = "stir the batter.mp3";
constexpr const char* kFillSound = "sauceapply.mp3";

// z order of the scene's own nodes.
constexpr int kTopBarZ = 2;
constexpr int kDropTargetZ = 200;
constexpr int kSwirlZ = 3;
constexpr int kMachineFrontZ = 5;
constexpr int kMixBowlZ = 10;
constexpr int kHeldZ = 10;             // a cone in the finger draws over everything
constexpr int kUnderNozzleConeZ = 1;   // the swirl (3) draws between cone and front,
constexpr int kUnderNozzleFrontZ = 4;  // the machine front (5) over both
constexpr int kOnTableZ = 5;
constexpr int kBehindZ = -1;  // the cone back, the cone fill

// Places in the design space (scaled when used).
constexpr eng::Vec2 kDropTargetStart{570, 690};
// One drop target serves the whole scene: it starts at the pouring place, and the later stages
// move it to these three places as they arm.
constexpr eng::Vec2 kNozzleTarget{585, 365};
constexpr eng::Vec2 kHandleTarget{700, 505};
constexpr eng::Vec2 kTableTarget{135, 315};
constexpr eng::Vec2 kMachineTopHome{580, 680};
constexpr eng::Vec2 kMachineTopAside{200, 475};
constexpr eng::Vec2 kMachineTopArc{250, 950};
constexpr eng::Vec2 kMachineSpot{565, 415};
constexpr eng::Vec2 kBowlSpot{200, 285};
constexpr eng::Vec2 kBowlPour{370, 825};
constexpr eng::Vec2 kBowlGone{-300, 285};
constexpr eng::Vec2 kPourBowlSpot{405, 760};
constexpr eng::Vec2 kPopupSpot{384, 550};
constexpr eng::Vec2 kPopupCloseSpot{305, 85};  // in the popup
constexpr eng::Vec2 kHandleSpot{335, 355};     // in the machine body
constexpr eng::Vec2 kHandleAnchor{0.5f, 0.1f};
constexpr eng::Vec2 kHandlePulledAnchor{0.55f, 0.7f};
constexpr eng::Vec2 kListIn{0, 460};
constexpr float kListOutBy = -820;
constexpr float kConeEndX = 385;
// One place for each swirl picture, from the first to the fourth, rising from y 389 to 442 as the
// swirl grows.
constexpr eng::Vec2 kSwirlSpot[4] = {{584, 389}, {584, 402}, {584, 419}, {573, 442}};

// Off-screen sides of the slides (design units).
constexpr float kOffLeftRight = -500;
// Both offsets serve two axes: -500 is an x on the left and a y at the bottom, 1700 an x on the
// right and a y at the top.
constexpr float kOffRightTop = 1700;
enum Side { kLeft = 1, kRight = 2, kTop = 3, kBottom = 4 };

constexpr float kPourAngle = 50;
constexpr float kUnderNozzleScale = 0.4f;
// The fill starts at 30 percent, so its lowest part is drawn before the handle is pulled.
constexpr float kFillStart = 30;
constexpr float kFillEnd = 100;
// Four swirl pictures at 1.1 seconds each take 4.4 seconds in all.
constexpr float kSwirlStep = 1.1f;
constexpr float kSwirlFade = 0.2f;
constexpr float kDropTargetScale = 3;
constexpr float kBadgeScale = 0.6f;

// The per-cone tables: where cone n waits beside the machine, and where it
// sits under the nozzle (entries 0 and 9 unused).
constexpr eng::Vec2 kTableSpots[10] = {{0, 0},     {140, 490}, {145, 525}, {150, 540}, {145, 485},
                                       {150, 535}, {140, 520}, {150, 505}, {150, 530}, {0, 0}};
constexpr eng::Vec2 kNozzleSpots[10] = {{0, 0},     {570, 365}, {575, 345}, {570, 355}, {570, 330},
                                        {565, 350}, {565, 345}, {570, 340}, {565, 350}, {0, 0}};

const step::StepSceneSpec kSpec = [] {
    step::StepSceneSpec s;
    s.adCalls = {step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner};
    s.whichLevel = 2;
    s.topBar.levelZ = kTopBarZ;
    s.topBar.moreGamesZ = kTopBarZ;
    s.topBar.nextZ = kTopBarZ;
    s.topBar.nextPosition = eng::Vec2(1200, 750);
    return s;
}();

// A one-second Bezier flight of the machine top.
eng::Action* flight(eng::Vec2 from, eng::Vec2 to) {
    // The first control point equals the start, so the arc point alone bends the path. The same
    // arc point serves both directions, which is why the callers just swap the two ends.
    eng::BezierConfig c;
    c.controlPoint_1 = at(from);
    c.controlPoint_2 = at(kMachineTopArc);
    c.endPosition = at(to);
    return eng::BezierTo::create(1.0f, c);
}

}  // namespace

eng::Scene* R2View2::createScene() { return sceneHoldingNew<R2View2>(); }

R2View2* R2View2::create() { return eng::createAutoreleased<R2View2>(); }

const step::StepSceneSpec& R2View2::stepSpec() const { return kSpec; }

eng::Vec2 R2View2::tableSpot(int cone) const {
    // A number outside 1..kCones gives the zero point instead of reading past the table. The spots
    // are already scaled, so callers must not pass them through at() again.
    return (cone >= 1 && cone <= kCones) ? tableSpot_[cone] : eng::Vec2::ZERO;
}

eng::Vec2 R2View2::nozzleSpot(int cone) const {
    return (cone >= 1 && cone <= kCones) ? nozzleSpot_[cone] : eng::Vec2::ZERO;
}

int R2View2::coneNo() const {
    // The number comes from the tag that chooseCone() sets. The clamp keeps any other tag usable
    // as an index: a tag of 0 reads as cone 1.
    const int n = cone_ ? cone_->getTag() : 1;
    return std::clamp(n, 1, kCones);
}

eng::Node* R2View2::carrier() {
    // Runs the sequences that belong to no single tool. It falls back to the layer, so callers get
    // a node even when the backdrop has no pieces.
    if (!backdrop_.pieces.empty() && backdrop_.pieces.front()) return backdrop_.pieces.front();
    return this;
}

// ---- set-up --------------------------------------------------------------------------

void R2View2::buildScene() {
    backdrop_ = step::buildBeachBackdrop(this);
    buildTopBar();
    buildDropTarget();
    buildInstructionPopup();
    buildConeList();
    buildPourBowl();
    buildMachine();
    buildMixBowl();

    // Idle opacity keeps touchBegan() from matching these tools until their stages arm them. It
    // has to follow the build calls above, which create the sprites.
    for (eng::Sprite* tool : {machineTop_, mixBowl_, handle_}) setOpacityOf(tool, kIdle);
    // The bowl arrives after 0.7 + 0.8 = 1.5 seconds and the machine after 1.2 + 0.8 = 2.0. The
    // machine's body and front get equal timings so that they move as one; just one of them
    // carries the sound.
    ToolEntryEffect(mixBowl_, at(kBowlSpot), kLeft, 0.8f, 0.7f, true);
    ToolEntryEffect(machineBody_, at(kMachineSpot), kBottom, 0.8f, 1.2f, false);
    ToolEntryEffect(machineFront_, at(kMachineSpot), kBottom, 0.8f, 1.2f, true);

    buildCone();
    // The design places are scaled once here, and the cone moves later read the scaled copies.
    for (int n = 0; n < 10; ++n) {
        tableSpot_[n] = at(kTableSpots[n]);
        nozzleSpot_[n] = at(kNozzleSpots[n]);
    }

    buildStages();
    // The first stage is chosen but held busy until AllTouchSet() runs at 2.0 seconds, the moment
    // the machine has finished sliding in.
    stages_.setStageNumber(kTopOff);
    stages_.setBusy(true);
    scheduleOnce(&R2View2::AllTouchSet, 2.0f);

    // The offer switches the cone buttons through this callback, so the list can be blocked while
    // the offer is on the screen.
    buildVideoOffer([this](bool on) { cones_.setEnabled(on); });
}

void R2View2::buildDropTarget() {
    dropTarget_ =
        step::overlayHitArea(this, at(kDropTargetStart), kDropTargetScale * step::meanRatio(), kDropTargetZ, true);
}

void R2View2::buildInstructionPopup() {
    popup_ = eng::Sprite::create("common_popup4.png");
    if (!popup_) return;
    popup_->setPosition(at(kPopupSpot));
    // Scale 0 keeps the popup unseen until putTopBack() grows it. The close button has its own
    // zero scale because it grows later than its parent.
    popup_->setScale(0);
    addChild(popup_);
    popupClose_ = eng::Sprite::create("common_popup_close.png");
    if (!popupClose_) return;
    popupClose_->setPosition(kPopupCloseSpot);
    popupClose_->setScale(0);
    popup_->addChild(popupClose_);
}

void R2View2::buildConeList() {
    step::ItemListSpec spec;
    spec.count = kCones;
    spec.imagePattern = "R2V2_SCone_%i.png";
    spec.viewSize = eng::Size(768, 225);
    spec.innerSize = eng::Size(1785, 225);
    // The x of 10000 parks the list far off the screen; closeInstructionPopup() slides it to
    // kListIn. The inner width of 1785 against a view of 768 leaves 1017 units to scroll.
    spec.position = eng::Vec2(10000, 460);
    spec.firstX = 210;
    spec.stepX = 210;
    spec.buttonY = 112.5f;
    spec.badgeScale = kBadgeScale;
    spec.firstLockable = 3;
    spec.runFlags = Cone_Btn_Check;
    spec.keyPattern = "R2View2_flavor_key_%d";
    cones_.build(this, spec, locks_,
                 [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { flavor_btn_pressed(sender, type); });
    // Left enabled: it is off the screen until the popup's close brings it.
    locks_.applyBadgeRule();
}

void R2View2::buildPourBowl() {
    // This tilted bowl stands in for the mixing bowl while the base runs out, so it has the same
    // angle that pourBase() turns the mixing bowl to. The content is added between the back and
    // front pictures to lie inside the bowl.
    pourBowl_ = Gen.GetSprite(this, 2, "cmn_ubowlb.png", at(kPourBowlSpot));
    if (!pourBowl_) return;
    const eng::Vec2 c = Gen.GetCenter(pourBowl_);
    pourContent_ = Gen.GetSprite(pourBowl_, 0, step::name("com_fav_%d_in_1.png", flavor_no), c);
    Gen.GetSprite(pourBowl_, 0, "cmn_ubowlf.png", c);
    pourBowl_->setRotation(kPourAngle);
    pourBowl_->setVisible(false);
}

void R2View2::buildMachine() {
    machineBody_ = Gen.GetSprite(this, 2, "R2_V2IcMchnB.png", at(kParked));
    if (machineBody_) {
        // The cap is a child of the body and travels with it; machineTop_ is a separate sprite of
        // the layer that can fly off alone. Exactly one of the two is meant to be seen at a time.
        machineCap_ = Gen.GetSprite(machineBody_, 0, "R2_V2IcMchnC.png", Gen.GetCenter(machineBody_));
        handle_ = Gen.GetSprite(machineBody_, 0, "R2_V2IcMchnH.png", kHandleSpot);
        if (handle_) handle_->setAnchorPoint(kHandleAnchor);
    }
    // Pictures are numbered from 1 and the arrays from 0, hence k - 1. With flavour 3, k = 2 loads
    // "R2_CAnim2F3.png" into swirl_[1].
    for (int k = 1; k <= 4; ++k) {
        eng::Sprite* s =
            Gen.GetSprite(this, 2, step::name("R2_CAnim%dF%d.png", k, flavor_no), at(kSwirlSpot[k - 1]), kSwirlZ, 0);
        swirl_[k - 1] = s;
    }
    // The front is a sprite of its own, apart from the body, so that the cone and the swirl can be
    // drawn between the two. Every slide of the body must therefore be repeated for the front.
    machineFront_ = Gen.GetSprite(this, 2, "R2_V2IcMchnF.png", at(kParked), kMachineFrontZ);
    machineTop_ = Gen.GetSprite(this, 2, "R2_V2IcMchnUC.png", at(kMachineTopHome));
    // Hidden while the cap is in place, yet it is this sprite's opacity and box that touchBegan()
    // tests for the tap on the top.
    show(machineTop_, false);
}

void R2View2::buildMixBowl() {
    mixBowl_ = Gen.GetSprite(this, 2, "cmn_mbowlb.png", at(kParked), kMixBowlZ);
    if (!mixBowl_) return;
    const eng::Vec2 c = Gen.GetCenter(mixBowl_);
    bowlContent_ = Gen.GetSprite(mixBowl_, 0, step::name("com_fav_%d_in_7.png", flavor_no), c);
    Gen.GetSprite(mixBowl_, 0, "cmn_mbowlf.png", c);
}

eng::ProgressTimer* R2View2::makeConeFill(const std::string& image) {
    eng::Sprite* sprite = image.empty() ? eng::Sprite::create() : eng::Sprite::create(image);
    if (!sprite) return nullptr;
    eng::ProgressTimer* fill = eng::ProgressTimer::create(sprite);
    if (!fill) return nullptr;
    fill->setType(eng::ProgressTimer::Type::BAR);
    // A midpoint at the bottom edge and a change rate along y alone make the bar grow upwards at
    // full width.
    fill->setMidpoint(eng::Vec2(0.5f, 0));
    fill->setBarChangeRate(eng::Vec2(0, 1));
    fill->setPercentage(kFillStart);
    return fill;
}

void R2View2::buildCone() {
    // The cone is made of two layer sprites, each with a child: the back belongs to cone_, the
    // fill to coneFront_. The layer sprites have separate z orders so that the swirl fits between
    // them, and so they must be moved and scaled together.
    cone_ = Gen.GetSprite(this, 2, at(kAway));
    if (cone_) coneBack_ = Gen.GetSprite(cone_, 0, eng::Vec2::ZERO, kBehindZ);
    coneFront_ = Gen.GetSprite(this, 2, at(kAway));
    if (coneFront_) {
        coneFill_ = makeConeFill("");
        if (coneFill_) coneFront_->addChild(coneFill_, kBehindZ);
    }
    setOpacityOf(cone_, kIdle);
}

void R2View2::buildStages() {
    using Hint = ArmedStageDispatcher::Hint;
    // Each stage pairs an action that arms its tool with a function that gives the hint. The hint
    // function reads positions when it is called, so it follows tools that have moved since
    // set-up.
    stages_.setLayer(this);
    stages_.setHintDelay(0);
    stages_.bind(this);

    stages_.setStage(kTopOff, {[this] { setOpacityOf(machineTop_, kArmed); },
                               [this] { return Hint::tap(positionOf(machineTop_)); }});
    stages_.setStage(kPourBase, {[this] { setOpacityOf(mixBowl_, kArmed); },
                                 [this] { return Hint::drag(positionOf(mixBowl_), positionOf(dropTarget_)); }});
    // The top is used by two stages. The second armed value tells touchBegan() to put it back
    // instead of taking it off; the cone and the handle work the same way.
    stages_.setStage(kTopBack, {[this] { setOpacityOf(machineTop_, kArmedAgain); },
                                [this] { return Hint::tap(positionOf(machineTop_)); }});
    stages_.setStage(kConeToNozzle, {[this] {
                                         // The target must move before the cone can be dragged, as
                                         // touchMoved() drops the cone as soon as its box meets
                                         // the target's.
                                         if (dropTarget_) dropTarget_->setPosition(at(kNozzleTarget));
                                         setOpacityOf(cone_, kArmed);
                                     },
                                     [this] { return Hint::drag(positionOf(cone_), positionOf(machineBody_)); }});
    stages_.setStage(kPullHandle, {[this] {
                                       // Here the target just gives the hint its place in the
                                       // layer, since the handle's own position is in the machine
                                       // body's space. The tap itself is tested against the
                                       // handle.
                                       if (dropTarget_) dropTarget_->setPosition(at(kHandleTarget));
                                       setOpacityOf(handle_, kArmed);
                                   },
                                   [this] { return Hint::tap(positionOf(dropTarget_)); }});
    stages_.setStage(kReleaseHandle, {[this] {
                                          if (dropTarget_) dropTarget_->setPosition(at(kHandleTarget));
                                          setOpacityOf(handle_, kArmedAgain);
                                      },
                                      [this] { return Hint::tap(positionOf(dropTarget_)); }});
    stages_.setStage(kConeBack, {[this] {
                                     // After a return the cone goes back behind the swirl; its
                                     // front keeps the z it has (over everything after a
                                     // return, until the drop).
                                     if (cone_) cone_->setLocalZOrder(kUnderNozzleConeZ);
                                     if (dropTarget_) dropTarget_->setPosition(at(kTableTarget));
                                     setOpacityOf(cone_, kArmedAgain);
                                     for (eng::Sprite* s : swirl_) show(s, false);
                                 },
                                 [this] { return Hint::drag(positionOf(cone_), positionOf(dropTarget_)); }});
}

// Gives the scheduler a method with the signature it needs and passes the call on to the
// dispatcher.
void R2View2::AllTouchSet(float /*dt*/) { stages_.AllTouchSet(); }

// ---- slides ---------------------------------------------------------------------------

void R2View2::ToolEntryEffect(eng::Node* node, eng::Vec2 position, int side, float duration, float delayTime,
                              bool sound) {
    if (!node) return;
    // The node is placed off the screen on one axis and keeps its final coordinate on the other,
    // so it slides in a straight line. The bowl, entering from the left, goes from (-500, 285) to
    // (200, 285) in design units. The position passed in must already be scaled.
    switch (side) {
        case kLeft:
            node->setPosition(eng::Vec2(kOffLeftRight * SCALE_RATIO_X, position.y));
            break;
        case kRight:
            node->setPosition(eng::Vec2(kOffRightTop * SCALE_RATIO_X, position.y));
            break;
        case kTop:
            node->setPosition(eng::Vec2(position.x, kOffRightTop * SCALE_RATIO_Y));
            break;
        case kBottom:
            node->setPosition(eng::Vec2(position.x, kOffLeftRight * SCALE_RATIO_Y));
            break;
        default:
            break;
    }
    eng::Action* move = eng::EaseBackInOut::create(moveTo(duration, position));
    // The wait comes before the sound, so the sound starts with the movement and not with the
    // call.
    node->runAction(seq(wait(delayTime), sound ? withSound(kEntry, move) : move));
}

void R2View2::ToolExitEffect(eng::Node* node, int side, float duration, float delayTime, bool sound) {
    if (!node) return;
    // The position is read at the call, not after the delay. The coordinate kept for the slide is
    // the one the node has now, so the node should be at rest on that axis.
    const eng::Vec2 p = node->getPosition();
    eng::Vec2 target(0, 0);
    switch (side) {
        case kLeft:
            target = eng::Vec2(kOffLeftRight * SCALE_RATIO_X, p.y);
            break;
        case kRight:
            target = eng::Vec2(kOffRightTop * SCALE_RATIO_X, p.y);
            break;
        case kTop:
            target = eng::Vec2(p.x, kOffRightTop * SCALE_RATIO_Y);
            break;
        case kBottom:
            target = eng::Vec2(p.x, kOffLeftRight * SCALE_RATIO_Y);
            break;
        default:
            break;
    }
    eng::Action* move = eng::EaseBackInOut::create(moveTo(duration, target));
    node->runAction(seq(wait(delayTime), sound ? withSound(kExit, move) : move));
}

// ---- input ------------------------------------------------------------------------------

void R2View2::touchBegan(eng::Touch* touch) {
    const eng::Vec2 p = touchPoint();
    // Two coordinate systems are in use: p for sprites placed directly in the layer, world for the
    // close button and the handle, which are children of other sprites.
    const eng::Vec2 world = touch ? touch->getLocation() : eng::Vec2::ZERO;
    const bool idle = !stages_.busy();

    // The opacity decides which action a touch can start, and one touch starts at most one of
    // them. A handler that sets its tool to idle also stops a second tap from matching.
    if (idle && opacityOf(machineTop_) == kArmed && step::boxContains(machineTop_, p)) {
        takeTopOff();
    } else if (idle && opacityOf(mixBowl_) == kArmed && step::boxContains(mixBowl_, p)) {
        pickBowl();
    } else if (idle && opacityOf(machineTop_) == kArmedAgain && step::boxContains(machineTop_, p)) {
        putTopBack();
    } else if (opacityOf(popup_) == kPopupOpen && step::worldPointHits(popup_, popupClose_, world)) {
        closeInstructionPopup();
    } else if (idle && opacityOf(cone_) == kArmed && step::boxContains(cone_, p)) {
        pickCone(true);
    } else if (opacityOf(handle_) == kArmed && step::worldPointHits(machineBody_, handle_, world)) {
        pullHandle();
    } else if (opacityOf(handle_) == kArmedAgain && step::worldPointHits(machineBody_, handle_, world)) {
        releaseHandle();
    } else if (idle && opacityOf(cone_) == kArmedAgain && step::boxContains(cone_, p)) {
        pickCone(false);
    }
}

void R2View2::touchMoved(eng::Touch* /*touch*/) {
    const eng::Vec2 p = touchPoint();
    // A drop happens as soon as the boxes meet, with the finger still down. The drop clears the
    // held flag, so later moves no longer drag the tool and touchEnded() does not send it home.
    if (bowlHeld_) {
        if (mixBowl_) mixBowl_->setPosition(p);
        if (step::boxesMeet(mixBowl_, dropTarget_)) pourBase();
    } else if (coneToNozzleHeld_) {
        placeCone(p);
        if (step::boxesMeet(cone_, dropTarget_)) dropConeAtNozzle();
    } else if (coneBackHeld_) {
        placeCone(p);
        if (step::boxesMeet(cone_, dropTarget_)) dropConeBack();
    }
}

void R2View2::touchEnded(eng::Touch* /*touch*/) {
    // A drag that missed: the tool goes back and its stage is armed again.
    constexpr float kReturn = 0.7f;
    if (bowlHeld_) {
        bowlHeld_ = false;
        run(mixBowl_, moveTo(kReturn, at(kBowlSpot)));
        stages_.rearm(kPourBase, kReturn);
    } else if (coneToNozzleHeld_ || coneBackHeld_) {
        // The direction is saved before both flags are cleared, as it still decides the home place
        // and the stage to arm. A cone on its way to the nozzle returns to the table, one on its
        // way back returns to the nozzle.
        const bool toNozzle = coneToNozzleHeld_;
        coneToNozzleHeld_ = coneBackHeld_ = false;
        const eng::Vec2 home = toNozzle ? tableSpot(coneNo()) : nozzleSpot(coneNo());
        run(cone_, moveTo(kReturn, home));
        run(coneFront_, moveTo(kReturn, home));
        // pickCone() hid the back; it reappears once the 0.7 second return is over, when the stage
        // is armed again.
        run(coneBack_, seq(wait(kReturn), showing()));
        stages_.rearm(toNozzle ? kConeToNozzle : kConeBack, kReturn);
    }
}

void R2View2::placeCone(eng::Vec2 p) {
    // Both cone sprites get the same point, or the halves would come apart during a drag.
    if (cone_) cone_->setPosition(p);
    if (coneFront_) coneFront_->setPosition(p);
}

void R2View2::setConeZ(int coneZ, int frontZ) {
    if (cone_) cone_->setLocalZOrder(coneZ);
    if (coneFront_) coneFront_->setLocalZOrder(frontZ);
}

// ---- stages 0 to 2: the top, the pour ---------------------------------------------------------

void R2View2::takeTopOff() {
    // The stage is taken first, then the top goes idle. The flight lasts one second, the same as
    // the delay before the bowl is armed.
    stages_.take();
    setOpacityOf(machineTop_, kIdle);
    run(machineTop_, seq(showing(), flight(kMachineTopHome, kMachineTopAside)));
    // The separate top now stands for the cap.
    show(machineCap_, false);
    stages_.rearm(kPourBase, 1.0f);
}

void R2View2::pickBowl() {
    stages_.take();
    // The flag makes touchMoved() steer the bowl. The bowl jumps to the finger at once and does
    // not wait for the first move.
    bowlHeld_ = true;
    if (mixBowl_) mixBowl_->setPosition(touchPoint());
}

void R2View2::pourBase() {
    bowlHeld_ = false;
    setOpacityOf(mixBowl_, kIdle);
    // The bowl moves and tilts until 0.5 seconds, hides until 2.0 while the tilted bowl takes its
    // place, returns upright by 2.5 and is gone by 3.0. The next stage is armed at that same 3.0,
    // so a change to one time here needs the others checked.
    run(mixBowl_, seq(together(moveTo(0.5f, at(kBowlPour)), rotateTo(0.5f, kPourAngle)), hiding(),
                      call([this] { loopSound_.play(kStirSound, false); }), wait(1.5f), call([this] {
                          loopSound_.stop();
                          show_particle(positionOf(machineBody_));
                      }),
                      showing(), together(moveTo(0.5f, at(kBowlSpot)), rotateTo(0.5f, 0)), playing(kExit),
                      backIn(moveTo(0.5f, at(kBowlGone)))));
    // Hidden together with the bowl and not shown again, so the bowl comes back empty.
    run(bowlContent_, seq(wait(0.5f), hiding()));
    run(pourBowl_, seq(wait(0.5f), showing(), wait(1.5f), hiding()));
    // The frames start at 0.5 seconds, when the pour bowl appears. The test skips the animation if
    // none could be made.
    if (eng::ActionInterval* pour = frames(names("com_fav_%d_in_%d.png", flavor_no, 1, 6), 0.25f))
        run(pourContent_, seq(wait(0.5f), pour, hiding()));
    stages_.rearm(kTopBack, 3.0f);
}

void R2View2::putTopBack() {
    stages_.take();
    setOpacityOf(machineTop_, kIdle);
    // The separate top hides after its one-second flight, and the cap appears at the same moment.
    // The swap matters because the cap, as a child of the body, leaves with the machine.
    run(machineTop_, seq(showing(), flight(kMachineTopAside, kMachineTopHome), hiding()));
    run(machineCap_, seq(wait(1.0f), showing()));
    ToolExitEffect(machineBody_, kBottom, 1.0f, 1.0f, false);
    ToolExitEffect(machineFront_, kBottom, 1.0f, 1.0f, true);
    eng::Sprite* close = popupClose_;
    // The popup waits 2.0 seconds, until the machine has left (1.0 of delay and 1.0 of slide). The
    // close button starts to grow at 2.0 + 0.5 + 1.0 = 3.5.
    run(popup_, seq(wait(2.0f), withSound(kEntry, backOut(scaleTo(0.5f, 1.0f))), wait(1.0f),
                    call([close] { run(close, seq(backOut(scaleTo(0.5f, 1.0f)), pulsing(1.2f, 0.3f))); })));
    // The busy flag stays set: the popup and the cone list come next.
}

// ---- the popup and the cone list --------------------------------------------------------------

void R2View2::closeInstructionPopup() {
    // The closed value stops touchBegan() from matching the popup again while it shrinks.
    setOpacityOf(popup_, kPopupClosed);
    step::playEffect(kExit);
    // Ends an opening sequence that may still be running, as it would work against the shrinking.
    popup_->stopAllActions();
    run(popup_, withSound(kExit, backIn(scaleTo(0.5f, 0))));
    eng::ui::ScrollView* list = cones_.list();
    if (!list) return;
    // The list slides in, then scrolls to its right end and back, one second each way, to show
    // that there are more cones than fit in the view.
    run(list, seq(wait(1.0f), withSound(kEntry, moveTo(0.5f, at(kListIn))),
                  call([list] { list->scrollToRight(1.0f, false); }), wait(1.0f),
                  call([list] { list->scrollToLeft(1.0f, false); })));
}

void R2View2::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    // Began, moved and cancelled events are dropped, so one tap counts once. A sender that gives
    // no number in 1..kCones is ignored too.
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const int n = cones_.itemOf(sender);
    if (n < 1 || n > kCones) return;
    // Stored before the lock is checked, so a locked cone also sets it; tapping an unlocked one
    // writes its own number over it.
    R2CONE_NO = n;
    const int lock = cones_.lockIndex(n);
    if (locks_.isLocked(lock)) {
        openVideoOffer(lock);
        return;
    }
    chooseCone(n, cones_.button(n));
}

void R2View2::chooseCone(int n, eng::Node* button) {
    if (cone_) cone_->setTexture(step::name("R2V2ConeS_%d.png", n));
    if (coneBack_) coneBack_->setTexture(step::name("R2UC%dB.png", n));
    if (coneFront_) {
        coneFront_->setTexture(step::name("R2UC%dF.png", n));
        // The old fill is removed just when the new one could be made, so a failure keeps the old
        // one. Cone 4 with flavour 2 loads "R2UC4_Use0_2.png".
        if (eng::ProgressTimer* fill = makeConeFill(step::name("R2UC%d_Use0_%d.png", n, flavor_no))) {
            if (coneFill_) coneFill_->removeFromParent();
            coneFill_ = fill;
            coneFront_->addChild(coneFill_, kBehindZ);
        }
    }
    // Centring comes after the new textures are set, because the centre depends on the size of the
    // picture.
    if (cone_ && coneBack_) coneBack_->setPosition(Gen.GetCenter(cone_));
    if (coneFront_ && coneFill_) coneFill_->setPosition(Gen.GetCenter(coneFront_));
    // From here coneNo() gives this cone, and with it the right table and nozzle places.
    if (cone_) cone_->setTag(n);

    // The burst takes the tapped button's world position as a point of the
    // layer, unconverted.
    if (button && button->getParent()) show_particle(button->getParent()->convertToWorldSpace(button->getPosition()));

    eng::ui::ScrollView* list = cones_.list();
    if (list) {
        // The list moves 820 design units left, more than its view width of 768. bringCone()
        // follows at 1.0 + 0.5 + 0.5 = 2.0 seconds.
        run(list, seq(wait(1.0f), together(moveBy(0.5f, eng::Vec2(kListOutBy * SCALE_RATIO_X, 0)), call([list] {
                                               step::playEffect(kExit);
                                               list->jumpToRight();
                                           })),
                      wait(0.5f), call([this, n] { bringCone(n); })));
    }
    // No second cone can be taken.
    cones_.setEnabled(false);
}

void R2View2::bringCone(int n) {
    // The machine returns at once; the cone's two sprites follow with equal timings and arrive at
    // 0.7 + 0.8 = 1.5 seconds, when the stage is armed.
    ToolEntryEffect(machineBody_, at(kMachineSpot), kBottom, 0.8f, 0, false);
    ToolEntryEffect(machineFront_, at(kMachineSpot), kBottom, 0.8f, 0, true);
    ToolEntryEffect(cone_, tableSpot(n), kLeft, 0.8f, 0.7f, true);
    ToolEntryEffect(coneFront_, tableSpot(n), kLeft, 0.8f, 0.7f, true);
    stages_.rearm(kConeToNozzle, 1.5f);
}

// ---- stages 3 to 6: the cone, the handle ----------------------------------------------------

void R2View2::pickCone(bool toNozzle) {
    stages_.take();
    (toNozzle ? coneToNozzleHeld_ : coneBackHeld_) = true;
    placeCone(touchPoint());
    // At z 10 the held cone is drawn over the machine front at 5. The z orders for its resting
    // places are set again after a drop.
    setConeZ(kHeldZ, kHeldZ);
    show(coneBack_, false);
}

void R2View2::dropConeAtNozzle() {
    coneToNozzleHeld_ = false;
    setOpacityOf(cone_, kIdle);
    const eng::Vec2 spot = nozzleSpot(coneNo());
    // Both cone sprites get the same move and the same shrink to 0.4 of full size, so they stay
    // aligned on the way.
    for (eng::Node* n : {static_cast<eng::Node*>(cone_), static_cast<eng::Node*>(coneFront_)})
        run(n, together(moveTo(0.5f, spot), eng::ScaleTo::create(0.5f, kUnderNozzleScale * SCALE_RATIO_X,
                                                                 kUnderNozzleScale * SCALE_RATIO_Y)));
    run(coneBack_, seq(wait(0.5f), showing()));
    // The z orders change when the cone has arrived, at 0.5 seconds. Changing them sooner would
    // make it slip behind the machine front while still flying.
    run(carrier(), seq(wait(0.5f), call([this] {
                           setConeZ(kUnderNozzleConeZ, kUnderNozzleFrontZ);
                           show_particle(positionOf(machineBody_));
                       })));
    stages_.rearm(kPullHandle, 0.5f);
}

void R2View2::pullHandle() {
    stages_.take();
    setOpacityOf(handle_, kIdle);
    // The fill rises from 30 to 100 percent in kFillTime, the same time after which the release is
    // armed, so the handle cannot be let go before the cone is full.
    run(coneFill_, eng::ProgressTo::create(kFillTime, kFillEnd));
    if (handle_) {
        // The position stays as it is; the other anchor and the vertical flip turn the same
        // picture into the lowered handle. releaseHandle() must undo both.
        handle_->setAnchorPoint(kHandlePulledAnchor);
        handle_->setFlippedY(true);
    }
    // The swirl under the nozzle: picture k fades in as k - 1 fades out.
    auto swirlIn = [this](int k) { run(swirl_[k], fadeIn(kSwirlFade)); };
    auto swirlOut = [this](int k) { run(swirl_[k], eng::FadeOut::create(kSwirlFade)); };
    eng::Node* bg = carrier();
    // Pictures change at 0, 1.1, 2.2 and 3.3 seconds, and the last fades out at 4.4. The inner
    // lambdas copy swirlIn and swirlOut, since they run long after this method has returned.
    run(bg, seq(call([swirlIn] { swirlIn(0); }), wait(kSwirlStep), call([=] {
                    swirlOut(0);
                    swirlIn(1);
                }),
                wait(kSwirlStep), call([=] {
                    swirlOut(1);
                    swirlIn(2);
                }),
                wait(kSwirlStep), call([=] {
                    swirlOut(2);
                    swirlIn(3);
                }),
                wait(kSwirlStep), call([swirlOut] { swirlOut(3); })));
    // Runs beside the swirl sequence on the same node. The sound loops, so it needs the explicit
    // stop at 0.1 + 4.9 = 5.0 seconds.
    run(bg, seq(wait(0.1f), call([this] { loopSound_.play(kFillSound, true); }), wait(4.9f),
                call([this] { loopSound_.stop(); })));
    stages_.rearm(kReleaseHandle, kFillTime);
}

void R2View2::releaseHandle() {
    stages_.take();
    if (handle_) {
        handle_->setAnchorPoint(kHandleAnchor);
        handle_->setFlippedY(false);
    }
    setOpacityOf(handle_, kIdle);
    show_particle(positionOf(machineBody_));
    // Arming this stage moves the drop target to the table and hides the swirl pictures.
    stages_.rearm(kConeBack, 0.5f);
}

void R2View2::dropConeBack() {
    coneBackHeld_ = false;
    setOpacityOf(cone_, kIdle);
    const eng::Vec2 spot = tableSpot(coneNo());
    // Undoes the shrinking of dropConeAtNozzle() while the cone flies to its place on the table.
    for (eng::Node* n : {static_cast<eng::Node*>(cone_), static_cast<eng::Node*>(coneFront_)})
        run(n, together(moveTo(0.5f, spot), eng::ScaleTo::create(0.5f, SCALE_RATIO_X, SCALE_RATIO_Y)));
    run(carrier(), seq(wait(0.5f), call([this] { setConeZ(kOnTableZ, kOnTableZ); })));
    ToolExitEffect(machineBody_, kBottom, 0.8f, 0.7f, false);
    ToolExitEffect(machineFront_, kBottom, 0.8f, 0.7f, true);
    // The cone keeps the height of its table place, so the last move is purely sideways. The clamp
    // keeps the stored number within the table.
    const eng::Vec2 end(kConeEndX * SCALE_RATIO_X, tableSpot(std::clamp(R2CONE_NO, 1, kCones)).y);
    // The cone lands at 0.5 seconds, the machine is gone by 0.7 + 0.8 = 1.5, and the cone then
    // slides for 0.5 more. The step ends at 2.0 from this sequence alone; the front's twin
    // sequence has no call, so the end runs once.
    run(cone_, seq(wait(1.5f), moveTo(0.5f, end), call([this] { endOfStep(); })));
    run(coneFront_, seq(wait(1.5f), moveTo(0.5f, end)));
    run(coneBack_, seq(wait(0.5f), showing()));
}

void R2View2::endOfStep() {
    // The busy flag stays set: nothing is armed any more.
    stages_.setStageNumber(ArmedStageDispatcher::kNoStage);
    // Comes last, after the stage number is cleared, and hands over to the next route.
    finishStep(kNextRoute, carrier());
}
