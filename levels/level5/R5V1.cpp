/*
 * Runs a batter step from the flavour choice to the blender. Closing the popup brings in the
 * flavour list; a choice sets flavor_no, and startBase then loads that flavour's pictures and
 * completes the fruit entry of a stage table built at set-up. The stage engine takes the touches
 * and calls the table's closures, which animate a step and schedule show_indication for the next
 * hint. Cutting fruit runs beside the engine: knifeBusy_, knifeHeld_ and boardHeld_ say what the
 * finger may move, and followUp_ tells AllTouchSet what to release after an animation. The blender
 * run ends in finishStep.
 */
#include "levels/level5/R5V1.h"

#include "engine/Action.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/BlenderRun.h"
#include "levels/common/BackdropNightStreet.h"
#include "levels/common/Hint.h"
#include "levels/common/HitArea.h"
#include "levels/common/SugarPour.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;
using r5v1::fruitOf;
using r5v1::tipsPan;
using step::frames;
using step::name;
using step::names;

namespace {

constexpr const char* kEntry = "entry_sfx.mp3";
constexpr const char* kExit = "exit_sfx.mp3";
constexpr const char* kDrop = "drop.mp3";
constexpr const char* kClick = "Other button.mp3";
constexpr const char* kTap = "Tap Button.mp3";
constexpr const char* kKnifeSound = "KnifeSound.mp3";

constexpr int kScaleXY = 2;  // toolkit scale modes
constexpr int kScaleUniform = 1;
constexpr int kUnscaled = 0;

constexpr int kRaisedFrontZ = 10;
constexpr int kDripZ = 10;
constexpr int kOverlayZ = 200;  // the knife tip and the board target
constexpr int kHeldZ = 16;      // the knife or the board in the hand
constexpr int kLineZ = 15;
constexpr int kKnifeAfterStrokeZ = 15;
// The stroke's draw order: the blade passes in front of the piece it cuts
// off and behind the rest of the fruit.
constexpr int kCutPieceZ = 4;
constexpr int kKnifeInStrokeZ = 5;
constexpr int kRestOfFruitZ = 6;

// Parking places of the fruit stage's off-screen nodes.
constexpr eng::Vec2 kTipParking{511112, 384111};

const eng::Vec2 kBowlPoint{384, 262};  // design units
const eng::Vec2 kJarHome{104, 442};
const eng::Vec2 kPanBesideBowl{384, 490};  // the pan of a flavour that tips it
// The knife tip stands this far from the finger (design units).
const eng::Vec2 kKnifeTipOffset{-30, 150};

const step::StepSceneSpec kSpec = [] {
    step::StepSceneSpec s;
    s.adCalls = {step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner};
    s.whichLevel = 5;
    s.topBar.hasMoreGames = false;
    // The step has no Next button because it leaves through finishStep when the blender run is
    // done.
    s.topBar.hasNext = false;
    return s;
}();

// x is in design units and is scaled here. The height is read when the action is built, not when
// it runs, so a node that is moving vertically at that moment would be sent to an outdated height.
eng::Action* moveToX(float seconds, const eng::Node* node, float x) {
    return moveTo(seconds, eng::Vec2(x * SCALE_RATIO_X, positionOf(node).y));
}

}  // namespace

eng::Scene* R5V1::createScene() { return sceneHoldingNew<R5V1>(); }

R5V1* R5V1::create() { return eng::createAutoreleased<R5V1>(); }

const step::StepSceneSpec& R5V1::stepSpec() const { return kSpec; }

// ---- set-up --------------------------------------------------------------------------

void R5V1::buildScene() {
    // Cuts and fruits count from 1, and the code subtracts 1 wherever it indexes an array with
    // them.
    currentCut_ = 1;
    currentFruit_ = 1;
    backdrop_ = step::buildNightStreetBackdrop(this);
    sky_ = backdrop_.backPieces.empty() ? nullptr : backdrop_.backPieces.front();
    buildTopBar();
    // The knife tip: the finger probe of the cut, over the scene, unseen.
    const float tipScale = 0.3f * step::meanRatio();
    knifeTip_.build(this, eng::Vec2(tipScale, tipScale), kTipParking);
    if (eng::Sprite* tip = knifeTip_.sprite()) {
        tip->setLocalZOrder(kOverlayZ);
        tip->setOpacity(0);
    }
    buildIntroPopup();
    buildFlavourList();
    buildBowl();
    buildTools();
    buildFruitStage();
    buildHitAreas();
    progress_.build(this);
    setCut();
    buildVideoOffer([this](bool on) { flavours_.setEnabled(on); });
    // This comes last because the stage table stores the node pointers themselves. Built earlier,
    // it would keep whatever the panels and hit areas held before their sprites were made.
    buildStages();
}

void R5V1::buildIntroPopup() {
    intro_ = Gen.GetSprite(this, kUnscaled, "common_popup1.png", at(384, 550), 10);
    if (!intro_) return;
    intro_->setScale(0);
    introClose_ = Gen.GetSprite(intro_, kUnscaled, "common_popup_close.png", eng::Vec2(305, 85));
    if (introClose_) introClose_->setScale(0);
    // The close button has its own delay: the popup starts to grow at 1 s and is full size at 1.5
    // s, and the button follows at 2.5 s and then pulses. The pointer is copied because the
    // closure runs long after this method has returned.
    eng::Sprite* close = introClose_;
    run(intro_, seq(wait(1), withSound(kEntry, backOut(scaleTo(0.5f, 1))), wait(1), call([close] {
                        run(close, seq(backOut(scaleTo(0.5f, 1)), pulsing(1.2f, 0.3f)));
                    })));
}

void R5V1::buildFlavourList() {
    step::ItemListSpec spec;
    spec.count = r5v1::kFlavours;
    spec.imagePattern = "common_flavor_panel_%i.png";
    spec.viewSize = eng::Size(768, 170);
    spec.innerSize = eng::Size(1785, 170);
    // The list is parked far to the right until closeIntro moves it to x 0. Its buttons exist from
    // set-up on, and touchBegan relies on that: the first button's opacity records whether the
    // popup is still open.
    spec.position = eng::Vec2(10000, 444);
    spec.firstX = 210;
    spec.stepX = 210;
    spec.buttonY = 85;
    spec.badgeScale = 0.6f;
    spec.firstLockable = 3;
    spec.runFlags = flav_Btn_Check;
    spec.keyPattern = "R5V1_flavor_key_%d";
    flavours_.build(this, spec, locks_,
                    [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { flavor_btn_pressed(sender, type); });
    locks_.applyBadgeRule();
}

void R5V1::buildBowl() {
    bowlBack_ = Gen.GetSprite(this, kScaleUniform, "common_main_bowl_bck.png", at(-300, 262));
    if (bowlBack_) {
        const eng::Vec2 c = Gen.GetCenter(bowlBack_);
        auto filling = [this, c](const char* file) { return Gen.GetSprite(bowlBack_, kUnscaled, file, c); };
        milkIn_ = filling("R5MilkInBA1.png");
        whipIn_ = filling("com_whip_in_bowl_1.png");
        dropB_ = filling("com_fav_drop_2.png");
        dropA_ = filling("com_fav_drop_2_1.png");
        sugarIn_ = filling("com_sugar_in_bowl_1.png");
        fruitMix_ = Gen.GetSprite(bowlBack_, kUnscaled, "R5V1MixF1_8.png", eng::Vec2(194, 163));
        bowlFront_ = filling("common_main_bowl_frnt.png");
        // The starting state has to match the action that later brings a filling in. Milk and
        // cream grow with scaleTo, so they start at scale 0; the drops and the fruit mixture use
        // fadeIn, so they start at opacity 0.
        for (eng::Sprite* s : {milkIn_, whipIn_, sugarIn_})
            if (s) s->setScale(0);
        for (eng::Sprite* s : {dropB_, dropA_, fruitMix_}) setOpacityOf(s, 0);
    }
    // A second copy of the bowl's front, a child of the scene at z 10, so that it can cover a tool
    // that is also a child of the scene. The front inside bowlBack_ cannot do that. setPourOn
    // shows one of the two and hides the other. This copy already stands at the bowl's final place
    // while the bowl itself waits off screen.
    raisedFront_ = Gen.GetSprite(this, kScaleUniform, "common_main_bowl_frnt.png", at(kBowlPoint), kRaisedFrontZ);
    show(raisedFront_, false);
}

// A tool is mostly a pair: a panel waiting off screen and a hidden copy to carry, which already
// stands at or near the place where the panel will come to rest. The whip can, for example, is
// built at (113, 312), the point to which the milk stage later moves whipPanel_. If one position
// changes, the other must follow. The jar is a single sprite that is dragged itself.
void R5V1::buildTools() {
    auto tool = [this](const char* file, float x, float y) {
        return Gen.GetSprite(this, kScaleUniform, file, at(x, y));
    };
    auto hidden = [](eng::Sprite* s) {
        show(s, false);
        return s;
    };
    auto child = [](eng::Node* parent, const char* file, eng::Vec2 where, float rotation = 0) {
        eng::Sprite* s = parent ? Gen.GetSprite(parent, kUnscaled, file, where) : nullptr;
        if (s) s->setRotation(rotation);
        return s;
    };

    milkPanel_ = tool("R5PMilk_1.png", 1000, 312);
    lid_ = hidden(child(milkPanel_, "R5PMLid_1.png", eng::Vec2(77, 279)));
    carton_ = hidden(tool("R5UMilk_1.png", 653, 312));
    milkStream_ = hidden(child(carton_, "R5MilkAnim1.png", eng::Vec2(-80, 295), 95));
    if (carton_) child(carton_, "R5UMilk_2.png", Gen.GetCenter(carton_));

    whipPanel_ = tool("com_panel_whip_1.png", -300, 312);
    whipCan_ = hidden(tool("com_whip_use_1.png", 113, 312));
    nozzle_ = hidden(child(whipCan_, "com_whip_use_in_1.png", eng::Vec2(225, 224), -80));

    flavourPanel_ = tool("com_panel_fav_9.png", -300, 299);
    dropper_ = hidden(tool("com_fav_2_metre_1.png", 126, 299));

    sugarPanel_ = tool("com_sugar_panel_1.png", -300, 248);
    spoon_ = hidden(tool("com_sugar_use_ani_1.png", 105, 248));
    sugarStream_ = hidden(child(spoon_, "com_sugar_eff_1.png", eng::Vec2(192, 70), -60));

    jar_ = tool("com_blender_used_1.png", -500, 442);
    if (jar_) {
        // With this anchor the jar's position means a point four fifths of the way up its picture.
        // kJarHome and the landing point (399, 512) are measured to that point, so a change of
        // anchor shifts both.
        jar_->setAnchorPoint(eng::Vec2(0.5f, 0.8f));
        jarButton_ = child(jar_, "com_blender_button.png", Gen.GetCenter(jar_));
    }
}

void R5V1::buildFruitStage() {
    board_ = Gen.GetSprite(this, kUnscaled, "R5ChopB.png", at(1565, 235));
    if (board_) {
        board_->setScale(0.75f * SCALE_RATIO_X, 0.75f * SCALE_RATIO_Y);
        // The opacity doubles as a lock: knifeOrBoardTap takes the board or the knife panel only
        // when its opacity equals kTakeable, which AllTouchSet sets. A fade on either node would
        // therefore change whether it can be picked up.
        board_->setOpacity(kNotTakeable);
    }
    pan_ = Gen.GetSprite(this, kScaleXY, "R5V1PanP_1.png", at(1500, 490));
    // These sprites have no picture yet, since the flavour is unknown at set-up; startBase gives
    // them their textures.
    if (pan_)
        for (eng::Sprite*& fruit : panFruit_) fruit = Gen.GetSprite(pan_, kUnscaled, Gen.GetCenter(pan_));
    if (board_)
        for (eng::Sprite*& fruit : cutFruit_) {
            fruit = Gen.GetSprite(board_, kUnscaled, step::kFarAway);
            show(fruit, false);
        }
    // The pan picture is only a placeholder. startBase replaces it for flavours that are cut;
    // flavours that tip the pan never use this sprite.
    fruitInHandSprite_ = Gen.GetSprite(this, kScaleXY, "R5V1PanP_1.png", step::kFarAway);
    knifePanel_ = Gen.GetSprite(this, kScaleXY, "R5KnifeP.png", at(-350, 470));
    setOpacityOf(knifePanel_, kNotTakeable);
    knife_ = Gen.GetSprite(this, kScaleXY, "R5KnifeU.png", at(1350, 350));
    // The finger holds the knife at this anchor, 60% across and 20% up the picture, because
    // place() puts the anchor under the touch point.
    if (knife_) knife_->setAnchorPoint(eng::Vec2(0.6f, 0.2f));
    // One target serves two drags. It first lies over the board to receive a fruit, and
    // AllTouchSet later moves it to (195, 250), over the shifted bowl, to receive the board.
    boardTarget_ = step::overlayHitArea(this, at(565, 250), 3 * step::meanRatio(), kOverlayZ, true);
}

void R5V1::buildHitAreas() {
    // This target stays at kBowlPoint even while the bowl stands at x 195 for the cutting. That
    // works because the cutting stage aims at boardTarget_, and the bowl is back in the middle
    // before the jar needs this target.
    bowlTarget_ = step::hitArea(this, at(kBowlPoint), eng::Vec2(SCALE_RATIO_X, SCALE_RATIO_Y));
    buttonTarget_ = step::hitArea(this, at(401, 466), eng::Vec2(2 * SCALE_RATIO_X, 2 * SCALE_RATIO_Y));
    lidTarget_ = step::hitArea(this, at(639, 441), eng::Vec2(2 * SCALE_RATIO_X, 2 * SCALE_RATIO_Y));
}

// Builds the pieces and lines of every flavour in advance, hidden, so that a choice needs no
// loading here. The outer index is the flavour number itself, which leaves slot 0 unfilled;
// pieces() and lines() return that slot for a flavour that is not cut.
void R5V1::setCut() {
    for (int f = 1; f <= r5v1::kFlavours; ++f) {
        const r5v1::FruitLook& look = fruitOf(f);
        auto& pieces = pieces_[static_cast<std::size_t>(f)];
        auto& lines = lines_[static_cast<std::size_t>(f)];
        for (int p = 0; p < look.pieces; ++p) {
            eng::Sprite* piece = Gen.GetSprite(this, kScaleUniform, name("R5F%dC_%d.png", f, p + 1), at(look.piecesAt));
            show(piece, false);
            pieces[static_cast<std::size_t>(p)] = piece;
        }
        for (int l = 0; l < look.lineCount(); ++l) {
            eng::Sprite* line = Gen.GetSprite(this, kScaleUniform, "R1V1DLine.png", kTipParking, kLineZ);
            show(line, false);
            place(line, at(look.lines[static_cast<std::size_t>(l)]));
            lines[static_cast<std::size_t>(l)] = line;
        }
    }
}

const std::array<eng::Sprite*, r5v1::kMaxPieces>& R5V1::pieces() const {
    return pieces_[static_cast<std::size_t>(fruitOf(flavor_no).pieces > 0 ? flavor_no : 0)];
}

const std::array<eng::Sprite*, r5v1::kMaxLines>& R5V1::lines() const {
    return lines_[static_cast<std::size_t>(fruitOf(flavor_no).pieces > 0 ? flavor_no : 0)];
}

// ---- the stage table -------------------------------------------------------------------

void R5V1::buildStages() {
    using Engine = step::ByteFlagStageEngine;
    stages_.setLayer(this);
    stages_.setHintDelay(kHintDelay);
    stages_.bind(this);
    // The milk's lid takes its tap from the end of set-up, before a flavour
    // has been chosen.
    stages_.arm();

    auto tapStage = [](eng::Node* target, eng::Vec2 hint, std::function<void()> action) {
        Engine::Stage s;
        s.kind = Engine::Kind::Tap;
        s.touched = target;
        s.tapHint = hint;
        s.onTap = std::move(action);
        return s;
    };
    // A drag built with this helper ends on the bowl. The fruit stage is not built with it,
    // because its target depends on the flavour.
    auto dragStage = [this](eng::Node* tool, eng::Node* copy, Engine::Pick pick, std::function<void()> drop) {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        s.touched = tool;
        s.dragged = copy;
        s.target = bowlTarget_;
        s.pick = pick;
        s.onDrop = std::move(drop);
        return s;
    };

    // 1: open the milk.
    stages_.addStage(tapStage(lidTarget_, at(650, 420), [this] {
        texture(milkPanel_, "R5PMilk_2.png");
        run(lid_, seq(showing(), moveBy(0.5f, at(200, 0))));
        scheduleOnce(&R5V1::show_indication, 1.0f);
    }));

    // 2: pour the milk.
    stages_.addStage(dragStage(milkPanel_, carton_, Engine::Pick::CopyWhereItLies, [this] {
        // The carton's own sequence is the clock of this stage. The stream and the milk in the
        // bowl animate on their own nodes for less than 3 s, so the wait of 3 s keeps the carton
        // tilted until both have finished.
        run(carton_,
            seq(moveTo(0.5f, at(550, 525)), rotateTo(0.5f, -95), call([this] {
                    // There is no matching setPourOn(false) in these closures: the next
                    // show_indication lowers the raised front. A stage that raises it must
                    // therefore schedule that call.
                    setPourOn(true);
                    // This sound goes through sound_, not playEffect, so that it can be stopped
                    // when the wait is over.
                    sound_.play("milkpoursound.mp3", false);
                    run(milkStream_, seq(showing(), frames(names("R5MilkAnim%d.png", 2, 12), 0.2f), hiding()));
                    run(milkIn_, seq(scaleTo(0.3f, 1), frames(names("R5MilkInBA%d.png", 2, 11), 0.2f)));
                }),
                wait(3), call([this] { sound_.stop(); }), rotateTo(0.5f, 0), moveBy(0.5f, at(500, 0)), hiding(),
                call([this] {
                    step::playEffect(kEntry);
                    run(whipPanel_, moveTo(0.5f, at(113, 312)));
                    praise();
                    scheduleOnce(&R5V1::show_indication, 1.0f);
                })));
    }));

    // 3: open the whipped-cream panel.
    stages_.addStage(tapStage(whipPanel_, at(94, 321), [this] {
        // The panel serves two stages: this tap opens it, and the next stage lifts the can from
        // the same sprite.
        run(whipPanel_, seq(wait(0.5f), call([this] {
                                step::playEffect("Story_open.mp3");
                                run(whipPanel_, frames(names("com_panel_whip_%d.png", 2, 4), 0.2f));
                                scheduleOnce(&R5V1::show_indication, 1.0f);
                            })));
    }));

    // 4: whipped cream.
    stages_.addStage(dragStage(whipPanel_, whipCan_, Engine::Pick::CopyWhereItLies, [this] {
        // The can, the nozzle and the cream in the bowl are animated side by side. Only this
        // sequence decides when the can turns upright and leaves, and the flavour panel is brought
        // in at its end.
        run(whipCan_,
            seq(moveTo(0.5f, at(234, 470)), rotateTo(0.5f, 80), call([this] {
                    setPourOn(true);
                    step::playEffect("whip_cream_drop.mp3");
                    run(nozzle_, seq(showing(), frames(names("com_whip_use_in_%d.png", 2, 4), 0.3f), wait(0.5f),
                                     hiding()));
                    run(whipCan_, frames(names("com_whip_use_%d.png", 2, 6), 0.3f));
                    run(whipIn_, seq(scaleTo(0.3f, 1), frames(names("com_whip_in_bowl_%d.png", 2, 4), 0.3f)));
                }),
                wait(1.5f), rotateTo(0.5f, 0), moveBy(0.5f, at(-500, 0)), hiding(), call([this] {
                    step::playEffect(kEntry);
                    run(flavourPanel_, moveTo(0.5f, at(126, 299)));
                    scheduleOnce(&R5V1::show_indication, 1.5f);
                    praise();
                })));
    }));

    // 5: the flavour essence, in two drips.
    {
        // Returns an action, so one sequence can use it twice. The arguments are captured by value
        // because the action runs long after buildStages has returned.
        auto drip = [this](std::vector<std::string> dropperFrames, eng::Sprite* fills) {
            return call([this, dropperFrames, fills] {
                run(dropper_, frames(dropperFrames, 0.2f));
                if (!dropper_) return;
                // The drop is made when the action runs, from the dropper's position at that
                // moment. With the dropper at (334, 450) it starts at (334, 340), falls 30 units
                // to 310, then fades its filling in and removes itself.
                const eng::Vec2 from = dropper_->getPosition() - eng::Vec2(0, 110 * SCALE_RATIO_Y);
                eng::Sprite* drop = Gen.GetSprite(this, kScaleXY, "com_fav_2_drop.png", from, kDripZ);
                run(drop, seq(moveBy(0.5f, at(0, -30)), call([fills] {
                                  step::playEffect(kDrop);
                                  run(fills, fadeIn(0.5f));
                              }),
                              eng::RemoveSelf::create()));
            });
        };
        Engine::Stage s = dragStage(flavourPanel_, dropper_, Engine::Pick::CopyAtTouch, [this, drip] {
            run(dropper_,
                seq(moveTo(0.5f, at(334, 450)), drip(names("com_fav_2_metre_%d.png", 2, 4), dropA_), wait(1),
                    moveTo(0.5f, at(288, 450)), drip(names("com_fav_2_metre_%d.png", 4, 5), dropB_), wait(0.5f),
                    moveTo(0.5f, at(113, 329)), hiding(), call([this] {
                        texture(flavourPanel_, "com_panel_fav_9.png");
                        run(flavourPanel_, seq(wait(0.3f), withSound(kExit, moveBy(0.5f, at(-500, 0)))));
                        run(sugarPanel_, seq(wait(1), withSound(kEntry, moveTo(0.5f, at(105, 248)))));
                        praise();
                        // The sugar panel waits 1 s and slides for 0.5 s, so a hint after 2 s
                        // finds it at rest.
                        scheduleOnce(&R5V1::show_indication, 2.0f);
                    })));
        });
        // The panel stays visible while the dropper is out and only changes its picture.
        // onSlideBack has to restore that picture, since a failed drop does not reach the end of
        // the sequence above.
        s.hideToolOnPick = false;
        s.onPick = [this] { texture(flavourPanel_, "com_panel_fav_9_1.png"); };
        s.onSlideBack = [this] {
            run(dropper_, seq(moveTo(0.5f, at(113, 329)), hiding()));
            // The wait equals the dropper's 0.5 s flight, so the panel regains its full picture
            // just as the dropper vanishes.
            run(flavourPanel_, seq(wait(0.5f), call([this] { texture(flavourPanel_, "com_panel_fav_9.png"); })));
        };
        stages_.addStage(std::move(s));
    }

    // 6: sugar; when the spoon has gone the fruit stage is laid out.
    stages_.addStage(dragStage(sugarPanel_, spoon_, Engine::Pick::CopyAtTouch, [this] {
        step::SugarPour pour;
        pour.spoon = spoon_;
        pour.stream = sugarStream_;
        pour.inBowl = sugarIn_;
        pour.pour = [this](bool on) { setPourOn(on); };
        // The nodes of layOutFruit wait 1 s and slide for 0.5 s. The 2 s here let them settle
        // first, because the fruit hint reads their positions when it is made.
        pour.done = [this] {
            layOutFruit();
            scheduleOnce(&R5V1::show_indication, 2.0f);
        };
        step::pourSugar(pour);
    }));

    // 7: the fruit. Set up for the chosen flavour when the base starts
    // (setFruitStage); until then it takes nothing.
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Drag;
        s.accepts = [](eng::Vec2) { return false; };
        stages_.addStage(std::move(s));
    }

    // 8: the fruit finished: no player action, no hint.
    {
        Engine::Stage s;
        s.kind = Engine::Kind::Tap;
        s.accepts = [](eng::Vec2) { return false; };
        s.hint = [] { return step::Hint::none(); };
        stages_.addStage(std::move(s));
    }

    // 9: the blender jar into the bowl (the jar itself follows the finger).
    {
        // The jar is both the touched and the dragged node, so there is no copy to hide and the
        // stage names kJarHome as its home. After the landing jump the raised front goes up, and
        // show_indication keeps it up for the button stage.
        Engine::Stage s = dragStage(jar_, jar_, Engine::Pick::ToolItself, [this] {
            run(jar_, seq(eng::JumpTo::create(0.5f, at(399, 512), 100, 1), call([this] {
                              setPourOn(true);
                              step::playEffect(kDrop);
                              run(progress_.back, withSound(kEntry, backOut(moveTo(0.5f, at(384, 750)))));
                              scheduleOnce(&R5V1::show_indication, 1.0f);
                          })));
        });
        s.home = at(kJarHome);
        stages_.addStage(std::move(s));
    }

    // 10: the blender button, and the run.
    stages_.addStage(tapStage(buttonTarget_, at(418, 439), [this] {
        run(jarButton_, seq(moveBy(0.3f, eng::Vec2(0, -65)), call([this] { runBlender(); })));
    }));
}

// The fruit stage of the chosen flavour: its tap, its drag and its slide-back.
void R5V1::setFruitStage() {
    // Rewrites the stage 7 entry in place, once the flavour is final. One kind of flavour drags
    // the pan itself to the bowl and tips it; the other carries single fruits from the pan to the
    // board for cutting. The closures keep tips and held by value, so a later change of flavor_no
    // would not reach them until this runs again.
    step::ByteFlagStageEngine::Stage* s = stages_.stage(kFruit);
    if (!s) return;
    const bool tips = tipsPan(flavor_no);
    eng::Sprite* held = tips ? pan_ : fruitInHandSprite_;
    s->touched = pan_;
    s->dragged = nullptr;  // placed by onMove, only while a fruit is in the hand
    s->target = tips ? bowlTarget_ : boardTarget_;
    s->pick = step::ByteFlagStageEngine::Pick::ToolItself;
    s->accepts = nullptr;
    // The delays match the slide-backs in onSlideBack, 0.5 s for the pan and 0.7 s for a fruit. A
    // shorter delay would let a new pick start while the old one is still flying home.
    s->reArmDelay = tips ? 0.5f : 0.7f;
    s->onPick = [this, tips] {
        fruitInHand_ = true;
        if (!tips) {
            if (currentFruit_ >= 1 && currentFruit_ <= r5v1::kMaxPanFruits)
                show(panFruit_[static_cast<std::size_t>(currentFruit_ - 1)], false);
        }
        place(tips ? pan_ : fruitInHandSprite_, touchPoint());
    };
    s->onMove = [this, held](eng::Vec2 point) {
        // Without a fruit in the hand the move is ignored, so a stray drag cannot pull the parked
        // sprite onto the scene. Otherwise the result says whether the held sprite touches the
        // target.
        if (!fruitInHand_) return false;
        place(held, point);
        return step::boxesMeet(held, stages_.stage(kFruit) ? stages_.stage(kFruit)->target : nullptr);
    };
    s->onDrop = [this, tips] {
        if (tips)
            tipPan();
        else
            fruitOnBoard();
    };
    s->onSlideBack = [this, tips] {
        if (tips) {
            run(pan_, moveTo(0.5f, at(kPanBesideBowl)));
            return;
        }
        // The carried sprite flies to the pan and is parked far away. The fruit hidden by onPick
        // reappears after the same 0.7 s, so the two look like one fruit.
        run(fruitInHandSprite_, seq(moveTo(0.7f, positionOf(pan_)), eng::Place::create(step::kFarAway)));
        if (currentFruit_ >= 1 && currentFruit_ <= r5v1::kMaxPanFruits)
            run(panFruit_[static_cast<std::size_t>(currentFruit_ - 1)], seq(wait(0.7f), showing()));
    };
    s->hint = [this, tips] {
        return step::Hint::drag(positionOf(pan_), tips ? positionOf(bowlTarget_) : positionOf(board_));
    };
}

// ---- the flavour choice -----------------------------------------------------------------

void R5V1::touchBegan(eng::Touch* touch) {
    // The popup reacts only while the first flavour button still has its ready opacity; closeIntro
    // changes that opacity, so a second tap cannot close it again. Each touch also goes on to the
    // stage engine and to the knife and board, which refuse it until their own state allows a
    // pick.
    eng::ui::Button* first = flavours_.button(1);
    if (touch && intro_ && first && first->getOpacity() == step::kOpacityReady &&
        step::worldPointHits(intro_, introClose_, touch->getLocation()))
        closeIntro();
    stages_.touchBegan(touchPoint());
    knifeOrBoardTap(touchPoint());
}

void R5V1::closeIntro() {
    if (eng::ui::Button* first = flavours_.button(1)) first->setOpacity(kIntroClosed);
    step::playEffect(kClick);
    step::playEffect(kExit);
    run(intro_, withSound(kExit, backIn(scaleTo(0.5f, 0))));
    eng::ui::ScrollView* list = flavours_.list();
    if (!list) return;
    // After sliding in, the list scrolls to its right end and back, which shows the player that
    // there are more flavours than fit on the screen.
    list->runAction(seq(wait(1), withSound(kEntry, moveTo(0.5f, at(0, 444))),
                        call([list] { list->scrollToRight(1.0f, false); }), wait(1),
                        call([list] { list->scrollToLeft(0.5f, false); })));
}

void R5V1::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const int flavour = flavours_.itemOf(sender);
    if (flavour == 0) return;
    // This global must be set before chooseFlavour runs, because startBase and the whole fruit
    // stage read flavor_no and not the argument.
    flavor_no = flavour;
    const int lock = flavours_.lockIndex(flavour);
    if (locks_.isLocked(lock)) {
        openVideoOffer(lock);
        return;
    }
    chooseFlavour(flavour);
}

void R5V1::chooseFlavour(int flavour) {
    if (eng::ui::Button* b = flavours_.button(flavour); b && b->getParent())
        show_particle(b->getParent()->convertToWorldSpace(b->getPosition()));
    // The buttons are switched off at once, since the list stays on screen for another second and
    // a second tap would start the base twice. startBase follows 2 s after the choice: 1 s of
    // waiting, 0.5 s of sliding and 0.5 s of pause.
    flavours_.setEnabled(false);
    eng::ui::ScrollView* list = flavours_.list();
    run(list, seq(wait(1), together(moveBy(0.5f, at(-820, 0)), playing(kExit), call([list] {
                                         if (list) list->jumpToRight();
                                     })),
                  wait(0.5f), call([this] { startBase(); })));
}

void R5V1::startBase() {
    step::playEffect(kEntry);
    run(bowlBack_, backOut(moveTo(0.5f, at(kBowlPoint))));
    run(milkPanel_, backOut(moveTo(0.5f, at(650, 312))));

    const int f = flavor_no;
    const r5v1::FruitLook& look = fruitOf(f);
    texture(pan_, name("R5V1PanP_%d.png", f));
    for (int k = 1; k <= look.panFruits && k <= r5v1::kMaxPanFruits; ++k) {
        eng::Sprite* fruit = panFruit_[static_cast<std::size_t>(k - 1)];
        texture(fruit, name("R5V1PanF%d_%d.png", f, k));
        // The centre is taken again after the pan has received its new texture, as pictures of
        // different flavours may differ in size.
        if (pan_) place(fruit, Gen.GetCenter(pan_));
    }
    if (!tipsPan(f)) {
        texture(fruitInHandSprite_, name("R5UseF_%d.png", f));
        // All the sprites get the texture, but only the first cutFruits of them are placed on the
        // board. The rest stay parked at kFarAway.
        for (int k = 0; k < r5v1::kMaxCutFruits; ++k) {
            eng::Sprite* cutFruit = cutFruit_[static_cast<std::size_t>(k)];
            texture(cutFruit, name("R5UseFL_%d.png", f));
            if (k < look.cutFruits) place(cutFruit, look.cutFruitAt[static_cast<std::size_t>(k)]);
        }
    }
    texture(fruitMix_, name("R5V1MixF%d_1.png", f));
    setFruitStage();
    scheduleOnce(&R5V1::show_indication, 1.0f);
}

// ---- the stage engine's callbacks ---------------------------------------------------------

void R5V1::touchMoved(eng::Touch* /*touch*/) {
    stages_.touchMoved(touchPoint());
    if (knifeHeld_)
        moveKnife(touchPoint());
    else if (boardHeld_)
        moveBoard(touchPoint());
}

void R5V1::touchEnded(eng::Touch* /*touch*/) {
    // Only a release without a cut gets here, because cut() clears knifeHeld_ as soon as the tip
    // meets the line. Lifting the finger after a cut therefore does not send the knife back.
    if (knifeHeld_) {
        releaseKnife();
        return;
    }
    stages_.touchEnded();
}

void R5V1::show_indication(float /*dt*/) {
    // The raised front is down again, except for the last stage, whose hint
    // shows it over the jar in the bowl.
    setPourOn(stages_.current() == kBlenderButton);
    stages_.show_indication();
}

// A plain forwarder, needed because scheduleOnce takes a member of the scene. cut() schedules it
// 1.5 s after a fruit's last cut if another fruit is waiting.
void R5V1::moveBack(float /*dt*/) { stages_.moveBack(); }

void R5V1::touchEnable(float /*dt*/) { stages_.touchEnable(); }

void R5V1::setPourOn(bool on) {
    show(raisedFront_, on);
    show(bowlFront_, !on);
}

void R5V1::praise() {
    show_particle(positionOf(bowlBack_));
    play_vac_snd();
}

// ---- the fruit stage ---------------------------------------------------------------------

void R5V1::layOutFruit() {
    praise();
    // A flavour that tips its pan needs no board or knife, so only the pan comes in and the bowl
    // stays in the middle.
    if (tipsPan(flavor_no)) {
        run(pan_, seq(wait(1), moveToX(0.5f, pan_, 384)));
        return;
    }
    for (eng::Node* n : std::initializer_list<eng::Node*>{bowlBack_, raisedFront_, board_, pan_, knifePanel_}) {
        // The bowl and its raised front are separate nodes and must share one x and one timing, or
        // the front would come off the bowl. They make room at 195 for the board and the pan at
        // 565.
        const float x = n == bowlBack_ || n == raisedFront_ ? 195.f : n == knifePanel_ ? 215.f : 565.f;
        run(n, seq(wait(1), moveToX(0.5f, n, x)));
    }
}

bool R5V1::knifeOrBoardTap(eng::Vec2 point) {
    // knifeBusy_ outlasts knifeHeld_ and boardHeld_: it is set at the pick and stays set through
    // the animations until AllTouchSet clears it. The opacity alone would not do, since the knife
    // panel keeps kTakeable after its first release.
    if (knifeBusy_) return false;
    if (opacityOf(knifePanel_) == kTakeable && step::boxContains(knifePanel_, point)) {
        step::playEffect(kTap);
        if (knife_) knife_->setLocalZOrder(kHeldZ);
        step::clearHint(this);
        knifeBusy_ = true;
        knifeHeld_ = true;
        show(knifePanel_, false);
        place(knife_, point);
        return true;
    }
    if (opacityOf(board_) == kTakeable && step::boxContains(board_, point)) {
        step::playEffect(kTap);
        if (board_) board_->setLocalZOrder(kHeldZ);
        step::clearHint(this);
        knifeBusy_ = true;
        boardHeld_ = true;
        place(board_, point);
        return true;
    }
    return false;
}

void R5V1::moveKnife(eng::Vec2 point) {
    place(knife_, point);
    knifeTip_.follow(point, at(kKnifeTipOffset));
    const r5v1::FruitLook& look = fruitOf(flavor_no);
    const int c = currentCut_;
    // Outside 1 to lineCount() there is no line to index, as with a flavour that has none or after
    // the last cut.
    if (c < 1 || c > look.lineCount()) return;
    eng::Sprite* line = lines()[static_cast<std::size_t>(c - 1)];
    // The line has to be visible, so a knife cannot cut before the fruit has landed on the board.
    // Only the current line is tested, which forces the cuts into order.
    if (line && line->isVisible() && knifeTip_.meets(line)) cut(c);
}

void R5V1::cut(int c) {
    const r5v1::FruitLook& look = fruitOf(flavor_no);
    const int n = look.pieces;
    const auto& piece = pieces();
    eng::Sprite* line = lines()[static_cast<std::size_t>(c - 1)];

    knifeHeld_ = false;
    if (MUSIC == 1) step::playEffect(kKnifeSound);
    // Sets the depths in two passes. With four pieces and c = 2, pieces 2 to 4 first go to 4, then
    // pieces 3 and 4 rise to 6, and the knife at 5 passes between piece 2 and the rest.
    for (int p = c; p <= n; ++p)
        if (eng::Sprite* s = piece[static_cast<std::size_t>(p - 1)]) s->setLocalZOrder(kCutPieceZ);
    if (knife_) knife_->setLocalZOrder(kKnifeInStrokeZ);
    for (int p = c + 1; p <= n; ++p)
        if (eng::Sprite* s = piece[static_cast<std::size_t>(p - 1)]) s->setLocalZOrder(kRestOfFruitZ);
    show(line, false);

    // The stroke takes 0.2 s to reach the line, 0.8 s to go down from 320 to 80 and 0.5 s to
    // leave. The 1.5 s of AllTouchSet below is the sum of these and must change with them.
    run(knife_, seq(moveTo(0.2f, eng::Vec2(positionOf(line).x + 30 * SCALE_RATIO_X, 320 * SCALE_RATIO_Y)),
                    moveBy(0.8f, at(0, -240)), call([this] { chngtxt(); }), moveTo(0.5f, at(150, 280)),
                    eng::Place::create(step::kFarAway)));
    // Starts at 1 s, when the blade is down. Every cut shifts all the pieces cut so far, so the
    // gaps add up: after three cuts pieces 1, 2 and 3 have moved by 24, 16 and 8 units, which
    // leaves neighbours 8 apart.
    for (int p = 1; p <= c; ++p) run(piece[static_cast<std::size_t>(p - 1)], seq(wait(1), moveBy(0.2f, at(8, 0))));

    currentCut_ = c + 1;
    // n pieces need n - 1 cuts: with four pieces, the third cut makes currentCut_ 4 and the fruit
    // is finished.
    if (currentCut_ != n) {
        followUp_ = kKnifeReady;
        scheduleOnce(&R5V1::AllTouchSet, 1.5f);
        return;
    }
    // The fruit is cut: its cut fruit shows on the board and the pieces go.
    if (currentFruit_ >= 1 && currentFruit_ <= r5v1::kMaxCutFruits)
        run(cutFruit_[static_cast<std::size_t>(currentFruit_ - 1)], seq(wait(1.2f), showing()));
    // 1.2 s is the end of the last shift (1 s plus 0.2 s), so the cut fruit replaces the pieces
    // only after they have come apart.
    for (int p = 1; p <= n; ++p) run(piece[static_cast<std::size_t>(p - 1)], seq(wait(1.2f), hiding()));
    ++currentFruit_;
    if (currentFruit_ > look.panFruits) {
        // The board is finished: the knife and the pan leave.
        run(knifePanel_, seq(wait(1.5f), showing(), moveToX(0.5f, knifePanel_, -500)));
        run(pan_, seq(wait(1.5f), moveToX(0.5f, pan_, 1200)));
        followUp_ = kBoardReady;
        // The knife panel and the pan are gone after 1.5 s of waiting and 0.5 s of sliding, and
        // the board becomes takeable at that moment.
        scheduleOnce(&R5V1::AllTouchSet, 2.0f);
        return;
    }
    // The next fruit: the pan takes a pick again.
    stages_.setDone(kFruit, false);
    followUp_ = kNextFruit;
    scheduleOnce(&R5V1::moveBack, 1.5f);
    scheduleOnce(&R5V1::AllTouchSet, 1.5f);
}

// Called when the blade has reached the bottom. It lifts the knife from z 5 to 15, above all the
// pieces, for its way out.
void R5V1::chngtxt() {
    if (knife_) knife_->setLocalZOrder(kKnifeAfterStrokeZ);
}

// Handles a knife let go before it met the line. currentCut_ stays as it is, so the same line is
// still waiting, and the pieces return to one common depth. The panel, and with it the next pick,
// comes back after the knife's 0.8 s flight.
void R5V1::releaseKnife() {
    for (eng::Sprite* s : pieces())
        if (s) s->setLocalZOrder(0);
    knifeHeld_ = false;
    run(knife_, seq(moveTo(0.8f, positionOf(knifePanel_)), eng::Place::create(step::kFarAway)));
    run(knifePanel_, seq(wait(0.8f), showing()));
    followUp_ = kKnifeReady;
    scheduleOnce(&R5V1::AllTouchSet, 0.8f);
}

void R5V1::moveBoard(eng::Vec2 point) {
    place(board_, point);
    if (!step::boxesMeet(board_, boardTarget_)) return;
    // The board stops following the finger, but knifeBusy_ stays set, so neither the board nor the
    // knife can be picked up again.
    boardHeld_ = false;
    run(board_, seq(together(moveTo(0.5f, at(450, 550)), rotateTo(0.5f, -40)), wait(0.5f),
                    together(moveTo(0.5f, at(1350, 450)), rotateTo(0.5f, 0))));
    for (eng::Sprite* fruit : cutFruit_) run(fruit, seq(wait(0.5f), moveBy(0.5f, eng::Vec2(-350, 0)), hiding()));
    run(fruitMix_, seq(wait(0.5f), playing(kExit), fadeIn(0.5f)));
    run(bowlBack_, seq(wait(1), call([this] { show_particle(positionOf(bowlBack_)); }), wait(0.5f),
                       moveToX(0.5f, bowlBack_, 384)));
    // The front sets off at 1.5 s, like the bowl above (1 s plus 0.5 s), to keep the two together.
    // This sequence ends at 2 s with both in the middle, which is why it makes the call to
    // fruitFinished.
    run(raisedFront_, seq(wait(1.5f), moveToX(0.5f, raisedFront_, 384), call([this] { fruitFinished(); })));
}

void R5V1::fruitOnBoard() {
    const r5v1::FruitLook& look = fruitOf(flavor_no);
    if (currentFruit_ != look.panFruits) fruitInHand_ = false;
    run(fruitInHandSprite_, seq(moveTo(0.5f, at(look.piecesAt)), eng::Place::create(step::kFarAway)));
    // The carried fruit needs 0.5 s to reach piecesAt. Pieces and lines appear there at the same
    // moment as it is parked away, so the whole fruit seems to become the one to be cut.
    for (eng::Sprite* s : pieces()) run(s, seq(wait(0.5f), showing()));
    for (eng::Sprite* s : lines()) run(s, seq(wait(0.5f), showing()));
    followUp_ = kKnifeReady;
    scheduleOnce(&R5V1::AllTouchSet, 0.5f);
}

void R5V1::tipPan() {
    const int f = flavor_no;
    const r5v1::PanTip tip = r5v1::panTipOf(f);
    // The pan stays tilted for a time set per flavour, then turns upright. The step goes on before
    // the pan has slid off the screen.
    run(pan_, seq(together(moveTo(0.5f, at(475, 450)), rotateTo(0.5f, -40)), wait(tip.tipped),
                  rotateTo(tip.rightIn, 0), call([this] {
                      show_particle(positionOf(bowlBack_));
                      fruitFinished();
                  }),
                  moveTo(0.5f, at(1275, 450))));
    // The fruits leave the pan one after another: the first after kFirstSlide, the third two
    // kNextSlide later. The moves are in the pan's own coordinates, because the fruits are its
    // children.
    for (int k = 1; k <= fruitOf(f).panFruits && k <= r5v1::kMaxPanFruits; ++k)
        run(panFruit_[static_cast<std::size_t>(k - 1)],
            seq(wait(r5v1::kFirstSlide + r5v1::kNextSlide * static_cast<float>(k - 1)),
                moveBy(0.5f, eng::Vec2(-150, -50)), hiding()));
    run(fruitMix_, seq(wait(0.5f), fadeIn(tip.mixFadeIn)));
}

void R5V1::fruitFinished() {
    // The cutting and the tipping paths meet here. The stage after the fruit accepts no touch, so
    // it must be marked done in code, or the jar's stage would not be reached.
    stages_.setDone(kFruitDone, true);
    run(jar_, seq(wait(1), withSound(kEntry, moveTo(0.5f, at(kJarHome)))));
    scheduleOnce(&R5V1::show_indication, 2.0f);
}

void R5V1::showDragHint(eng::Vec2 from, eng::Vec2 to) {
    // One hand at a time.
    step::clearHint(this);
    step::showHint(this, step::Hint::drag(from, to), 0);
}

void R5V1::AllTouchSet(float /*dt*/) {
    // followUp_ holds a single pending step and is read when the timer fires, not when it is set.
    // Code that schedules this method must set it first, and a second write before the timer fires
    // would replace the first.
    switch (followUp_) {
        case kKnifeReady:
            show(knifePanel_, true);
            knifeBusy_ = false;
            showDragHint(positionOf(knifePanel_), positionOf(board_));
            setOpacityOf(knifePanel_, kTakeable);
            break;
        case kNextFruit: {
            stages_.setDone(kFruit, false);
            // The panel shows again, but knifeBusy_ is left set: the knife stays refused until the
            // next fruit lies on the board and kKnifeReady follows.
            show(knifePanel_, true);
            currentCut_ = 1;
            // The cuts have pushed the hidden pieces apart, so they go back to their common place
            // before the next fruit shows them again.
            const eng::Vec2 home = at(fruitOf(flavor_no).piecesAt);
            for (eng::Sprite* s : pieces()) place(s, home);
            break;
        }
        case kBoardReady:
            setOpacityOf(board_, kTakeable);
            place(boardTarget_, at(195, 250));
            // The lock is shared with the knife, but the knife panel now stands off screen at x
            // -500, so in practice this frees the board.
            knifeBusy_ = false;
            showDragHint(positionOf(board_), at(kBowlPoint));
            break;
        default: break;
    }
}

// ---- the blender -------------------------------------------------------------------------------

void R5V1::runBlender() {
    for (eng::Sprite* s : {milkIn_, whipIn_, dropA_, dropB_, fruitMix_}) show(s, false);
    // The sugar sprite is reused as the mixture: the other fillings are hidden, and it moves to
    // the spot in the bowl where fruitMix_ was built.
    place(sugarIn_, eng::Vec2(194, 163));
    step::BlenderRun blend;
    blend.blender = jar_;
    blend.mixture = sugarIn_;
    blend.gauge = progress_;
    blend.sound = &sound_;
    blend.mixFrames = [](int pass) {
        // Each pass begins three pictures further on: pass 1 at picture 1, pass 2 at picture 4.
        const int first = 3 * pass - 2;
        return std::vector<std::string>{name("R5V1MixF%d_%d.png", flavor_no, first),
                                        name("R5V1MixF%d_%d.png", flavor_no, first + 1),
                                        name("R5V1MixF%d_%d.png", flavor_no, first + 1)};
    };
    blend.mixed = name("R5V1MixF%d_8.png", flavor_no);
    blend.done = [this] { finishStep(kRoute, sky_); };
    step::runBlender(blend);
}
