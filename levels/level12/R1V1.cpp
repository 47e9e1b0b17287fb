/*
 * Runs one cooking step: an intro popup, a flavour choice, then a fixed series of taps and drags
 * that fill a bowl and blend it. buildScene creates the sprites and the stage table up front;
 * closing the intro brings in the flavour list, and choosing a flavour leads to startMixing. From
 * there each stage's action animates its tool, brings in the next one where needed and schedules
 * show_indication, which hands over to the stage engine. flavor_no is shared by the list, the
 * flavour stage and the blending pictures, while routeCode helps pick the backdrop and decides
 * where finish goes.
 */
#include "levels/level12/R1V1.h"

#include "engine/Action.h"
#include "engine/Particle.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/EggCrack.h"
#include "levels/common/SugarPour.h"
#include "levels/common/HitArea.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;
using step::frames;
using step::names;

namespace {

constexpr const char* kEntry = "entry_sfx.mp3";
constexpr const char* kExit = "exit_sfx.mp3";
constexpr const char* kDrop = "drop.mp3";
constexpr int kRaisedFrontZ = 10;
constexpr int kDripZ = 10;

constexpr int kLevelOneRoute = 1;
constexpr int kLevelTwoRoute = 2;
constexpr int kFreezingStepRoute = 6;
constexpr int kConeStepRoute = 7;
constexpr int kDetour = 2;  // SET_FOURTH_VIEW_PART while level 4 runs this step

const step::StepSceneSpec kSpec = [] {
    step::StepSceneSpec s;
    s.adCalls = {step::AdCall::HideIconAd, step::AdCall::ShowBannerAdsTop, step::AdCall::HideRectangleBanner,
                 step::AdCall::RemoveRewardListener};
    s.whichLevel = 1;
    s.topBar.levelZ = 0;
    s.topBar.moreGamesZ = 0;
    s.topBar.nextZ = 5;
    s.topBar.nextPosition = eng::Vec2(1100, 750);
    return s;
}();

// The bowl point: where the bowl back stands once it is in.
eng::Vec2 bowlPoint() { return at(384, 262); }

// A hit area at a design point, scaled `scale` times the two ratios.
eng::Sprite* hitArea(eng::Node* layer, float x, float y, float scale) {
    return step::hitArea(layer, at(x, y), eng::Vec2(scale * SCALE_RATIO_X, scale * SCALE_RATIO_Y));
}

}  // namespace

eng::Scene* R1V1::createScene() { return sceneHoldingNew<R1V1>(); }

R1V1* R1V1::create() { return eng::createAutoreleased<R1V1>(); }

const step::StepSceneSpec& R1V1::stepSpec() const { return kSpec; }

// False only during the detour, when this step runs on behalf of another level and must not be
// recorded as the current one.
bool R1V1::recordsWhichLevel() const { return SET_FOURTH_VIEW_PART != kDetour; }

// Works from the routeCode stored by buildScene: 1 leads to 6, 2 leads to 7, and other values give
// -1.
int R1V1::nextRoute() const {
    if (routeCode == kLevelOneRoute) return kFreezingStepRoute;
    if (routeCode == kLevelTwoRoute) return kConeStepRoute;
    return -1;
}

// ---- set-up --------------------------------------------------------------------------

void R1V1::buildScene() {
    // Read once here, so the backdrop and the later nextRoute agree even if LEVEL_NO changes while
    // the step runs.
    routeCode = LEVEL_NO;
    if (routeCode == kLevelTwoRoute)
        backdrop_ = step::buildBeachBackdrop(this);
    else if (routeCode == kLevelOneRoute && SET_FOURTH_VIEW_PART == kDetour)
        backdrop_ = step::buildParkBackdrop(this);
    else
        backdrop_ = step::buildStreetBackdrop(this);

    carrier_ = Gen.GetSprite(this);
    buildTopBar();
    buildIntroPopup();
    buildFlavourList();
    buildBowl();
    buildTools();
    buildHitAreas();
    progress_.build(this);
    buildVideoOffer([this](bool on) { flavours_.setEnabled(on); });
    // Has to follow the bowl, tools and hit areas: the stage table copies their sprite pointers as
    // it is built, and would hold nulls if it came earlier.
    buildStages();
}

// Both popup and close button start at scale 0. The popup grows from 1 s to 1.5 s, and the close
// button follows at 2.5 s, then keeps pulsing.
void R1V1::buildIntroPopup() {
    intro_ = Gen.GetSprite(this, 0, "common_popup1.png", at(384, 550));
    if (!intro_) return;
    intro_->setScale(0);
    introClose_ = Gen.GetSprite(intro_, 0, "common_popup_close.png", eng::Vec2(305, 85));
    if (introClose_) introClose_->setScale(0);
    eng::Sprite* close = introClose_;
    run(intro_, seq(wait(1), withSound(kEntry, backOut(scaleTo(0.5f, 1))), wait(1),
                    call([close] { run(close, seq(backOut(scaleTo(0.5f, 1)), pulsing(1.2f, 0.3f))); })));
}

void R1V1::buildFlavourList() {
    step::ItemListSpec spec;
    spec.count = kFlavours;
    spec.imagePattern = "common_flavor_panel_%i.png";
    spec.viewSize = eng::Size(768, 170);
    spec.innerSize = eng::Size(1785, 170);
    spec.position = eng::Vec2(10000, 444);
    // Far off screen, where the list stays until closeIntro slides it to x 0.
    spec.firstX = 210;
    spec.stepX = 210;
    spec.buttonY = 85;
    spec.badgeScale = 0.6f;
    spec.firstLockable = 3;
    spec.runFlags = flav_Btn_Check;
    spec.keyPattern = "R1V1_flavor_key_%d";
    flavours_.build(this, spec, locks_, [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        flavor_btn_pressed(sender, type);
    });
    // Stays disabled until the introduction of the list in closeIntro has ended, so no flavour can
    // be picked before then.
    flavours_.setEnabled(false);
    locks_.applyBadgeRule();
}

void R1V1::buildBowl() {
    // Starts left of the screen; startMixing moves it to bowlPoint.
    bowlBack_ = Gen.GetSprite(this, 1, "common_main_bowl_bck.png", at(-300, 262));
    if (bowlBack_) {
        const eng::Vec2 c = Gen.GetCenter(bowlBack_);
        // The contents are children of the bowl back, all at its centre, so they travel with it
        // when it slides in. The front is added last so that it is drawn over them.
        auto filling = [this, c](const char* file) { return Gen.GetSprite(bowlBack_, 0, file, c); };
        milkIn_ = filling("com_milk_in_bowl_1.png");
        whipIn_ = filling("com_whip_in_bowl_1.png");
        egg1In_ = filling("com_egg_in_bowl_1.png");
        egg2In_ = filling("com_egg_in_bowl_2.png");
        dropsA_ = filling("com_fav_drop_1.png");
        dropsB_ = filling("com_fav_drop_1_1.png");
        saltIn_ = filling("com_bowl_in_salt.png");
        sugarIn_ = filling("com_sugar_in_bowl_1.png");
        bowlFront_ = filling("common_main_bowl_frnt.png");
        // These contents appear by growing from nothing, while the drops and the salt below appear
        // by fading in.
        for (eng::Sprite* s : {milkIn_, whipIn_, egg1In_, egg2In_, sugarIn_})
            if (s) s->setScale(0);
        for (eng::Sprite* s : {dropsA_, dropsB_, saltIn_})
            if (s) s->setOpacity(0);
    }
    // A second picture of the bowl front, placed on the layer itself where the bowl will stand.
    // setPourOn shows it in place of the front inside the bowl, so that it can cover tools on the
    // layer, which a child of the bowl back could not do by its own z.
    raisedFront_ = Gen.GetSprite(this, 1, "common_main_bowl_frnt.png", bowlPoint(), kRaisedFrontZ);
    if (raisedFront_) raisedFront_->setVisible(false);
}

// Tools start off screen, left or right, and slide in when their stage is near. Most have a hidden
// copy already standing in the working area; the copy is what gets dragged and animated, while the
// panel stands for the tool at rest.
void R1V1::buildTools() {
    auto tool = [this](const char* file, float x, float y) { return Gen.GetSprite(this, 1, file, at(x, y)); };
    auto hidden = [](eng::Sprite* s) {
        if (s) s->setVisible(false);
        return s;
    };
    // A missing parent gives null instead of a sprite, and hidden passes null through, so the
    // calls can be nested without checks.
    auto child = [](eng::Node* parent, const char* file, eng::Vec2 at) {
        return parent ? Gen.GetSprite(parent, 0, file, at) : nullptr;
    };

    milkPanel_ = tool("com_panel_milk_2.png", 1000, 312);
    lid_ = child(milkPanel_, "com_panel_milk_lid_1.png", eng::Vec2(72, 267));
    milkCopy_ = hidden(tool("com_milk_anim_1.png", 653, 312));
    milkStream_ = hidden(child(milkCopy_, "com_milk_eff_1.png", eng::Vec2(-45, 275)));
    // Cancels the later tilt of the milk copy: with the parent at -95 degrees and the stream at
    // 95, the stream hangs upright. The whisk in the bowl does the same with -80 against 80.
    if (milkStream_) milkStream_->setRotation(95);

    whiskPanel_ = tool("com_panel_whip_1.png", -300, 312);
    whiskCopy_ = hidden(tool("com_whip_use_1.png", 113, 312));
    whiskInBowl_ = hidden(child(whiskCopy_, "com_whip_use_in_1.png", eng::Vec2(225, 224)));
    if (whiskInBowl_) whiskInBowl_->setRotation(-80);

    shell2_ = hidden(tool("com_egg_2_shall_1_1.png", 604, 276));
    if (shell2_) {
        child(shell2_, "com_egg_2_shall_1.png", Gen.GetCenter(shell2_));
        child(shell2_, "com_egg_2_shall_2.png", eng::Vec2(165, 63));
    }
    shell1_ = hidden(tool("com_egg_1_shall_1_1.png", 576, 206));
    if (shell1_) {
        child(shell1_, "com_egg_1_shall_1.png", Gen.GetCenter(shell1_));
        child(shell1_, "com_egg_1_shall_2.png", eng::Vec2(178, 63));
    }
    egg2_ = tool("com_egg_2.png", 1000, 250);
    egg1_ = tool("com_egg_1.png", 1000, 219);
    // One copy serves both eggs, which is why the second egg's stage has to reset its picture.
    eggCopy_ = hidden(tool("com_egg_use_1.png", 687, 250));

    flavourPanel_ = tool("com_panel_fav_1.png", -300, 299);
    bottleCopy_ = hidden(tool("com_fav_1_metre_1.png", 126, 299));
    if (eng::Sprite* drop = child(bottleCopy_, "com_fav_1_drop.png", eng::Vec2(0, 0))) drop->setScale(0);

    salt_ = tool("com_salt_1.png", 1100, 299);
    saltCopy_ = hidden(tool("com_salt_2.png", 663, 299));

    sugarPanel_ = tool("com_sugar_panel_1.png", -300, 248);
    sugarCopy_ = hidden(tool("com_sugar_use_ani_1.png", 105, 248));
    sugarStream_ = hidden(child(sugarCopy_, "com_sugar_eff_1.png", eng::Vec2(192, 70)));
    if (sugarStream_) sugarStream_->setRotation(-60);

    blender_ = tool("com_blender_used_1.png", -500, 442);
    if (blender_) {
        // Positions now refer to a point four fifths up the blender's height, so the blender
        // targets further down place that point and not the centre.
        blender_->setAnchorPoint(eng::Vec2(0.5f, 0.8f));
        blenderButton_ = child(blender_, "com_blender_button.png", Gen.GetCenter(blender_));
    }
}

// Stages 0 and 10 test taps against these areas and not against the lid or the button, and the
// drag stages share the bowl area as their drop target.
void R1V1::buildHitAreas() {
    bowlTarget_ = hitArea(this, 384, 262, 1);
    blenderTarget_ = hitArea(this, 401, 466, 2);
    lidTarget_ = hitArea(this, 639, 441, 2);
}

// ---- the stage table -------------------------------------------------------------------

void R1V1::buildStages() {
    using Engine = step::ByteFlagStageEngine;
    // Stages are played in the order they are added. show_indication compares the current stage
    // with kStartBlender, so a stage inserted or moved here has to keep that constant in step.
    stages_.setLayer(this);
    stages_.setHintDelay(kHintDelay);
    stages_.bind(this);

    auto tapStage = [](eng::Node* target, eng::Vec2 hint, std::function<void()> action) {
        Engine::Stage s;
        s.kind = Engine::Kind::Tap;
        s.touched = target;
        s.tapHint = hint;
        s.onTap = std::move(action);
        return s;
    };
    // The tool and copy pointers are fixed when the table is built, whereas the code inside drop
    // runs only once the tool reaches the bowl.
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

    // 0: open the milk.
    stages_.addStage(tapStage(lidTarget_, at(680, 430), [this] {
        // The lid is gone after 0.5 s, before the hint for the next stage comes at 1 s.
        run(lid_, moveBy(0.5f, at(200, 0)));
        scheduleOnce(&R1V1::show_indication, 1.0f);
    }));

    // 1: pour the milk.
    stages_.addStage(dragStage(milkPanel_, milkCopy_, Engine::Pick::CopyWhereItLies, [this] {
        // The carton needs 0.5 s to move and 0.5 s to tilt, so pouring starts after 1 s. It then
        // stays tilted for 3 s while the stream, the carton and the milk in the bowl animate side
        // by side.
        run(milkCopy_,
            seq(moveTo(0.5f, at(559, 475)), rotateTo(0.5f, -95), call([this] {
                    // Raised before the stream shows, so that the milk falls behind the rim.
                    setPourOn(true);
                    sound_.play("milkpoursound.mp3", false);
                    run(milkStream_, seq(showing(), frames(names("com_milk_eff_%d.png", 2, 12), 0.2f), hiding()));
                    // This overlaps the carton's main sequence, but that one is only waiting now,
                    // and the frames change the picture and not the position.
                    run(milkCopy_, frames(names("com_milk_anim_%d.png", 2, 14), 0.2f));
                    run(milkIn_, seq(scaleTo(0.3f, 1), frames(names("com_milk_in_bowl_%d.png", 2, 11), 0.2f)));
                }),
                wait(3), call([this] { sound_.stop(); }), rotateTo(0.5f, 0), moveBy(0.5f, at(500, 0)), hiding(),
                call([this] {
                    step::playEffect(kEntry);
                    // The whisk's hidden copy was built at this same point, so the swap from panel
                    // to copy causes no jump.
                    run(whiskPanel_, moveTo(0.5f, at(113, 312)));
                    praise();
                    scheduleOnce(&R1V1::show_indication, 1.0f);
                })));
    }));

    // 2: open the whisk panel.
    stages_.addStage(tapStage(whiskPanel_, at(94, 321), [this] {
        run(whiskPanel_, seq(wait(0.5f), call([this] {
                                 step::playEffect("Story_open.mp3");
                                 run(whiskPanel_, frames(names("com_panel_whip_%d.png", 2, 4), 0.2f));
                                 scheduleOnce(&R1V1::show_indication, 1.0f);
                             })));
    }));

    // 3: whisk.
    stages_.addStage(dragStage(whiskPanel_, whiskCopy_, Engine::Pick::CopyWhereItLies, [this] {
        // Same pattern as the milk, mirrored: the whisk came from the left and leaves to the left.
        // The 1.5 s wait gives the whisking its time before the tool is turned upright again.
        run(whiskCopy_,
            seq(moveTo(0.5f, at(234, 470)), rotateTo(0.5f, 80), call([this] {
                    setPourOn(true);
                    step::playEffect("whip_cream_drop.mp3");
                    run(whiskInBowl_,
                        seq(showing(), frames(names("com_whip_use_in_%d.png", 2, 4), 0.3f), wait(0.5f), hiding()));
                    run(whiskCopy_, frames(names("com_whip_use_%d.png", 2, 6), 0.3f));
                    run(whipIn_, seq(scaleTo(0.3f, 1), frames(names("com_whip_in_bowl_%d.png", 2, 4), 0.3f)));
                }),
                wait(1.5f), rotateTo(0.5f, 0), moveBy(0.5f, at(-500, 0)), hiding(), call([this] {
                    run(egg1_, withSound(kEntry, moveTo(0.5f, at(636, 219))));
                    // The second egg starts 0.5 s after the first and is in place at 1 s, before
                    // the hint at 1.5 s.
                    run(egg2_, seq(wait(0.5f), withSound(kEntry, moveTo(0.5f, at(687, 250)))));
                    praise();
                    scheduleOnce(&R1V1::show_indication, 1.5f);
                })));
    }));

    // 4 and 5: the eggs. The copy cracks over the bowl; the egg falls in and
    // the cracked shell appears on the table.
    auto eggDrop = [this](eng::Sprite* eggIn, eng::Sprite* shell, bool second) {
        return [this, eggIn, shell, second] {
            step::EggCrack crack;
            crack.egg = eggCopy_;
            crack.inBowl = eggIn;
            crack.shells = shell;
            crack.pour = [this](bool on) { setPourOn(on); };
            // The first egg schedules the next hint as soon as it is opened, since the second egg
            // is already on the table. The second one waits until it is done, because the flavour
            // panel has to be brought in first.
            if (!second) {
                crack.opened = [this] { scheduleOnce(&R1V1::show_indication, 1.5f); };
                crack.done = [this] { praise(); };
            } else {
                crack.done = [this] {
                    praise();
                    step::playEffect(kEntry);
                    run(flavourPanel_, moveTo(0.5f, at(126, 299)));
                    scheduleOnce(&R1V1::show_indication, 1.5f);
                };
            }
            step::crackEgg(crack);
        };
    };
    // Eggs and shells are paired crosswise: the first egg leaves shell2_ behind, the second
    // shell1_.
    stages_.addStage(dragStage(egg1_, eggCopy_, Engine::Pick::CopyAtTouch, eggDrop(egg1In_, shell2_, false)));
    {
        Engine::Stage s = dragStage(egg2_, eggCopy_, Engine::Pick::CopyAtTouch, eggDrop(egg2In_, shell1_, true));
        // The copy was used for the first egg and may still show a cracked picture, so it is made
        // whole again on pick-up.
        s.onPick = [this] {
            if (eggCopy_) eggCopy_->setTexture("com_egg_use_1.png");
        };
        stages_.addStage(std::move(s));
    }

    // 6: drip the flavour. The panel keeps its place and shows itself without
    // its bottle while the bottle is held.
    {
        // The frame names and the sprite to fill are captured by value, because the returned
        // action runs long after this lambda's caller has finished.
        auto drip = [this](std::vector<std::string> bottleFrames, eng::Sprite* fills) {
            return call([this, bottleFrames, fills] {
                run(bottleCopy_, frames(bottleFrames, 0.2f));
                if (!bottleCopy_) return;
                // Taken when the drip runs and not when the action is built, so the drop starts
                // 110 units below wherever the bottle stands by then.
                const eng::Vec2 from(bottleCopy_->getPositionX(), bottleCopy_->getPositionY() - 110 * SCALE_RATIO_Y);
                // Each drip makes its own drop sprite, which falls 30 units, fades in the matching
                // stain and then removes itself.
                eng::Sprite* drop = Gen.GetSprite(this, 2, step::name("com_fav_%d_drop.png", flavor_no), from, kDripZ);
                run(drop, seq(moveBy(0.5f, at(0, -30)), call([fills] {
                                  step::playEffect(kDrop);
                                  run(fills, fadeIn(0.5f));
                              }),
                              eng::RemoveSelf::create()));
            });
        };
        Engine::Stage s = dragStage(flavourPanel_, bottleCopy_, Engine::Pick::CopyAtTouch, [this, drip] {
            // Read when the bottle is dropped: the stage table is built before the player has
            // picked a flavour.
            const int f = flavor_no;
            run(bottleCopy_,
                seq(moveTo(0.5f, at(334, 450)), drip(names("com_fav_%i_metre_%d.png", f, 2, 4), dropsA_), wait(1),
                    moveTo(0.5f, at(288, 450)), drip(names("com_fav_%i_metre_%d.png", f, 4, 5), dropsB_), wait(0.5f),
                    moveTo(0.5f, at(113, 329)), hiding(), call([this] {
                        // Puts the bottle back into the panel's picture now that the copy is
                        // hidden.
                        if (flavourPanel_) flavourPanel_->setTexture(step::name("com_panel_fav_%i.png", flavor_no));
                        run(flavourPanel_, seq(wait(0.3f), withSound(kExit, moveBy(0.5f, at(-500, 0)))));
                        run(shell1_, seq(wait(0.3f), moveBy(0.5f, at(500, 0))));
                        run(shell2_, seq(wait(0.3f), moveBy(0.5f, at(500, 0))));
                        // The salt arrives after 1.5 s, so it stands still when the hint comes at
                        // 2 s.
                        run(salt_, seq(wait(1), withSound(kEntry, moveTo(0.5f, at(663, 299)))));
                        praise();
                        scheduleOnce(&R1V1::show_indication, 2.0f);
                    })));
        });
        s.hideToolOnPick = false;
        s.onPick = [this] {
            if (flavourPanel_) flavourPanel_->setTexture(step::name("com_panel_fav_%i_1.png", flavor_no));
        };
        s.onSlideBack = [this] {
            // Undoes a pick that missed the bowl. The panel gets its bottle back after the same
            // 0.5 s the copy needs to return, so that two bottles are not seen at once.
            run(bottleCopy_, seq(moveTo(0.5f, at(113, 329)), hiding()));
            run(flavourPanel_, seq(wait(0.5f), call([this] {
                                       if (flavourPanel_)
                                           flavourPanel_->setTexture(step::name("com_panel_fav_%i.png", flavor_no));
                                   })));
        };
        stages_.addStage(std::move(s));
    }

    // 7: shake salt.
    stages_.addStage(dragStage(salt_, saltCopy_, Engine::Pick::CopyWhereItLies, [this] {
        // The copy goes back to where the salt stands, then the salt itself is shown again and
        // leaves. The fixed point serves only when the sprite is missing.
        const eng::Vec2 saltAt = salt_ ? salt_->getPosition() : at(663, 299);
        run(saltCopy_, seq(moveTo(0.5f, at(519, 534)), rotateTo(0.3f, -150), call([this] {
                               // create gives null when the particle file cannot be loaded; the
                               // sound and the salt in the bowl then still go ahead.
                               if (eng::ParticleSystemQuad* p = eng::ParticleSystemQuad::create("salt_par.plist")) {
                                   p->setPosition(eng::Vec2(103, 220));
                                   p->setRotation(150);
                                   p->setPositionType(eng::ParticleSystemQuad::PositionType::RELATIVE);
                                   p->setDuration(0.9f);
                                   // Automatic removal is off, so the RemoveSelf below is what
                                   // takes the emitter away after its 0.9 s. The six shakes of 0.2
                                   // s last 1.2 s and outlive it.
                                   p->setAutoRemoveOnFinish(false);
                                   if (saltCopy_) saltCopy_->addChild(p);
                                   p->runAction(seq(wait(0.9f), eng::RemoveSelf::create()));
                               }
                               step::playEffect("SaltSound.mp3");
                               run(saltIn_, fadeIn(1));
                           }),
                           moveTo(0.2f, at(513, 521)), moveTo(0.2f, at(519, 534)), moveTo(0.2f, at(513, 521)),
                           moveTo(0.2f, at(519, 534)), moveTo(0.2f, at(513, 521)), moveTo(0.2f, at(519, 534)),
                           rotateTo(0.2f, 0), moveTo(0.5f, saltAt), hiding(), call([this] {
                               run(salt_, seq(showing(), wait(0.2f), withSound(kExit, moveBy(0.5f, at(500, 0)))));
                               run(sugarPanel_, seq(wait(1), withSound(kEntry, moveTo(0.5f, at(105, 248)))));
                               praise();
                               scheduleOnce(&R1V1::show_indication, 2.0f);
                           })));
    }));

    // 8: pour sugar.
    stages_.addStage(dragStage(sugarPanel_, sugarCopy_, Engine::Pick::CopyAtTouch, [this] {
        // Filled in at the drop and handed to the shared pouring routine; only what follows the
        // pour is specific to this step.
        step::SugarPour pour;
        pour.spoon = sugarCopy_;
        pour.stream = sugarStream_;
        pour.inBowl = sugarIn_;
        pour.pour = [this](bool on) { setPourOn(on); };
        pour.done = [this] {
            praise();
            run(blender_, seq(wait(1), withSound(kEntry, moveTo(0.5f, at(104, 442)))));
            scheduleOnce(&R1V1::show_indication, 2.0f);
        };
        step::pourSugar(pour);
    }));

    // 9: the blender into the bowl (the blender itself follows the finger).
    {
        Engine::Stage s = dragStage(blender_, blender_, Engine::Pick::ToolItself, [this] {
            run(blender_, seq(eng::JumpTo::create(0.5f, at(399, 512), 100, 1), call([this] {
                                  setPourOn(true);
                                  step::playEffect(kDrop);
                                  run(progress_.back, withSound(kEntry, backOut(moveTo(0.5f, at(384, 750)))));
                                  scheduleOnce(&R1V1::show_indication, 1.0f);
                              })));
        });
        // Repeats the point to which stage 8 moves the blender. Keep the two equal, because the
        // blender has no copy and is itself dragged away from there.
        s.home = at(104, 442);
        stages_.addStage(std::move(s));
    }

    // 10: start the blender. Its done flag is never set: once taken, nothing
    // reacts any more.
    {
        Engine::Stage s = tapStage(blenderTarget_, at(418, 439), [this] {
            // The button is a child of the blender, so the 65 units are in the blender's own
            // space, and the motor starts only when the press has ended.
            run(blenderButton_, seq(moveBy(0.3f, eng::Vec2(0, -65)), call([this] { runBlender(); })));
        });
        s.tapMarksDone = false;
        stages_.addStage(std::move(s));
    }
}

// ---- the flavour choice -----------------------------------------------------------------

void R1V1::touchBegan(eng::Touch* touch) {
    // The first flavour button's opacity doubles as the intro's state: ready means the popup is
    // still up. closeIntro changes it at once, so a second touch on the close button goes to the
    // stage engine instead.
    eng::ui::Button* first = flavours_.button(1);
    if (touch && intro_ && first && first->getOpacity() == step::kOpacityReady &&
        step::worldPointHits(intro_, introClose_, touch->getLocation())) {
        closeIntro();
        return;
    }
    stages_.touchBegan(touchPoint());
}

void R1V1::closeIntro() {
    step::playEffect(kExit);
    if (eng::ui::Button* first = flavours_.button(1)) first->setOpacity(kIntroClosed);
    run(intro_, together(backIn(scaleTo(0.5f, 0)), playing(kExit)));
    eng::ui::ScrollView* list = flavours_.list();
    if (!list) return;
    // Slides the list in, then scrolls it to the right end and back to show that it holds more.
    // The waits and the slide add up to 3 s before the buttons are enabled.
    list->runAction(seq(wait(1), withSound(kEntry, moveTo(0.5f, at(0, 444))),
                        call([list] { list->scrollToRight(1.0f, false); }), wait(1),
                        call([list] { list->scrollToLeft(0.5f, false); }), wait(0.5f),
                        call([this] { flavours_.setEnabled(true); })));
}

// Acts on release only. A locked flavour opens the video offer and goes no further, so it has to
// be pressed again once it is unlocked; flavor_no is simply overwritten by the next press.
void R1V1::flavor_btn_pressed(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) return;
    const int flavour = flavours_.itemOf(sender);
    if (flavour == 0) return;
    flavor_no = flavour;
    const int lock = flavours_.lockIndex(flavour);
    if (locks_.isLocked(lock)) {
        openVideoOffer(lock);
        return;
    }
    chooseFlavour(flavour);
}

void R1V1::chooseFlavour(int flavour) {
    // A button's position is relative to its parent, so it is converted to world space before the
    // particles are placed.
    if (eng::ui::Button* b = flavours_.button(flavour); b && b->getParent())
        show_particle(b->getParent()->convertToWorldSpace(b->getPosition()));
    // Blocks a second choice during the 2 s until startMixing runs.
    flavours_.setEnabled(false);
    // A shift of 820 is more than the list's view width of 768, so it leaves the screen entirely.
    run(flavours_.list(),
        seq(wait(1), withSound(kExit, moveBy(0.5f, at(-820, 0))), wait(0.5f), call([this] { startMixing(); })));
}

void R1V1::startMixing() {
    step::playEffect(kEntry);
    run(bowlBack_, backOut(moveTo(0.5f, bowlPoint())));
    run(milkPanel_, backOut(moveTo(0.5f, at(650, 312))));
    const int f = flavor_no;
    // The bowl and tool sprites were built with flavour 1, so their pictures are replaced here,
    // before the flavour stage can show them.
    if (dropsA_) dropsA_->setTexture(step::name("com_fav_drop_%i_1.png", f));
    if (dropsB_) dropsB_->setTexture(step::name("com_fav_drop_%i.png", f));
    if (flavourPanel_) flavourPanel_->setTexture(step::name("com_panel_fav_%i.png", f));
    if (bottleCopy_) bottleCopy_->setTexture(step::name("com_fav_%i_metre_1.png", f));
    scheduleOnce(&R1V1::show_indication, 1.0f);
}

// ---- the stage engine's callbacks ---------------------------------------------------------

void R1V1::touchMoved(eng::Touch* /*touch*/) { stages_.touchMoved(touchPoint()); }

void R1V1::touchEnded(eng::Touch* /*touch*/) { stages_.touchEnded(); }

// Runs first 1 s after startMixing and then once for each stage from 0 to 9, scheduled by that
// stage's own animation. The delay is chosen there so that the next tool has arrived.
void R1V1::show_indication(float /*dt*/) {
    // The raised front is down again, except for the last stage, whose hint
    // shows it over the blender in the bowl.
    setPourOn(stages_.current() == kStartBlender);
    stages_.show_indication();
}

void R1V1::moveBack(float /*dt*/) { stages_.moveBack(); }

void R1V1::touchEnable(float /*dt*/) { stages_.touchEnable(); }

// Swaps the two bowl fronts so that just one of them is visible at a time.
void R1V1::setPourOn(bool on) {
    if (raisedFront_) raisedFront_->setVisible(on);
    if (bowlFront_) bowlFront_->setVisible(!on);
}

void R1V1::praise() {
    show_particle(bowlPoint());
    play_vac_snd();
}

// ---- the blender -------------------------------------------------------------------------------

void R1V1::runBlender() {
    // Loops until endOfRun stops it, so that call must stay in the sequence below.
    sound_.play("blender_snd.mp3", true);
    // The bar fills in 6 s, matching three rounds of the path at five moves of 0.4 s, 2 s each.
    run(progress_.bar, eng::ProgressTo::create(6, 100));
    // The sugar sprite is left out on purpose: mixPass uses it to show the whole mixture.
    for (eng::Sprite* s : {milkIn_, whipIn_, egg1In_, egg2In_, dropsA_, dropsB_, saltIn_})
        if (s) s->setVisible(false);
    mixPass(1);
    // Builds new actions on each call, because one action object cannot stand in a sequence
    // several times.
    auto path = [] {
        return seq(moveTo(0.4f, at(490, 523)), moveTo(0.4f, at(394, 542)), moveTo(0.4f, at(311, 513)),
                   moveTo(0.4f, at(381, 505)), moveTo(0.4f, at(383, 512)));
    };
    // The passes change at the end of each round, and endOfRun comes at 6.2 s, just after the bar
    // is full. The blender then rises before it leaves to the right, and finish waits for the
    // exit.
    run(blender_, eng::Sequence::createWithVector(
                      {path(), call([this] { mixPass(2); }), path(), call([this] { mixPass(3); }), path(), wait(0.2f),
                       call([this] { endOfRun(); }), wait(0.5f), moveBy(0.5f, at(0, 100)),
                       withSound(kExit, moveBy(0.5f, at(500, 0))), call([this] { finish(); })}));
}

void R1V1::mixPass(int pass) {
    // Each pass has three pictures of its own: pass 1 uses 1 to 3, pass 2 uses 4 to 6 and pass 3
    // uses 7 to 9. endOfRun then sets picture 10.
    const int first = 3 * pass - 2;
    run(sugarIn_,
        eng::Repeat::create(frames(names("com_fav_%i_ani_in_bowl_%i.png", flavor_no, first, first + 2), 0.2f), 3));
    run(blender_, eng::Repeat::create(frames(names("com_blender_used_%d.png", 2, 3), 0.1f), 10));
}

void R1V1::endOfRun() {
    run(progress_.star, backOut(scaleTo(0.4f, 1)));
    // Leaves after 0.5 s, which gives the star's 0.4 s growth time to be seen.
    run(progress_.back, seq(wait(0.5f), withSound(kExit, backIn(moveTo(0.5f, at(1300, 750))))));
    if (sugarIn_) sugarIn_->setTexture(step::name("com_fav_%i_ani_in_bowl_10.png", flavor_no));
    sound_.stop();
    if (blender_) blender_->setTexture("com_blender_used.png");
}

// Last call of the blender's sequence; the route comes from the level code stored at set-up.
void R1V1::finish() {
    finishStep(nextRoute(), carrier_);
    stages_.setBusy(false);
}
