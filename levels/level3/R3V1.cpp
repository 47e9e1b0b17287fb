/*
 * Sets up the mixing scene and passes its touches on to a stage engine. buildScene creates the
 * backdrop, the bowl with its contents at scale or opacity 0, the tools, the hit areas and the
 * gauge, then slides in the bowl and the milk. Touch handlers forward the finger's point to
 * stages_, whose table decides what a touch does and which hint is shown. The engine works back
 * through show_indication, moveBack and touchEnable, which the scene schedules or forwards, and
 * setPourOn swaps the two copies of the bowl's front.
 */
#include "levels/level3/R3V1.h"

#include "engine/Action.h"
#include "engine/Particle.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/Actions.h"
#include "levels/common/BackdropCircus.h"
#include "levels/common/HitArea.h"
#include "toolkit/GeneratorClass.h"

using namespace step::act;

namespace {

constexpr int kRaisedFrontZ = 10;
constexpr float kSlideIn = 0.5f;

const step::StepSceneSpec kSpec = [] {
    // Starts from the settings shared by levels 3 to 5 and replaces two of them, so a change to
    // the shared function reaches this step as well.
    step::StepSceneSpec s = step::levelsThreeToFiveSpec();
    s.whichLevel = R3V1::kWhichLevel;
    s.endRoute = R3V1::kEndRoute;
    return s;
}();

// Where the bowl back stands once it is in.
eng::Vec2 bowlPoint() { return at(384, 262); }

}  // namespace

eng::Scene* R3V1::createScene() { return sceneHoldingNew<R3V1>(); }

R3V1* R3V1::create() { return eng::createAutoreleased<R3V1>(); }

const step::StepSceneSpec& R3V1::stepSpec() const { return kSpec; }

// ---- set-up --------------------------------------------------------------------------

void R3V1::buildScene() {
    // The order matters: buildStages copies the pointer of the lid's hit area into the stage, so
    // buildHitAreas has to run first or the stage would keep a null target.
    backdrop_ = step::buildCircusBackdrop(this);
    buildTopBar();
    buildBowl();
    buildTools();
    buildHitAreas();
    progress_.build(this);
    buildStages();

    run(bowlBack_, backOut(moveTo(kSlideIn, bowlPoint())));
    run(milkPanel_, backOut(moveTo(kSlideIn, at(650, 312))));
    // The slides take 0.5 s and the first hint comes at 1 s, so it points at things that already
    // stand still.
    scheduleOnce(&R3V1::show_indication, kFirstHintAt);
}

void R3V1::buildBowl() {
    bowlBack_ = Gen.GetSprite(this, 1, "common_main_bowl_bck.png", at(-300, 262));
    if (bowlBack_) {
        const eng::Vec2 c = Gen.GetCenter(bowlBack_);
        // Every layer shares the bowl's centre, and the order of creation is the drawing order:
        // milk first, the bowl's front last, so that it covers the contents.
        auto layer = [this, c](const char* file) { return Gen.GetSprite(bowlBack_, 0, file, c); };
        milkIn_ = layer("com_milk_in_bowl_1.png");
        whipIn_ = layer("com_whip_in_bowl_1.png");
        egg1In_ = layer("com_egg_in_bowl_1.png");
        egg2In_ = layer("com_egg_in_bowl_2.png");
        saltIn_ = layer("com_bowl_in_salt.png");
        sugarIn_ = layer("com_sugar_in_bowl_1.png");
        bowlFront_ = layer("common_main_bowl_frnt.png");
        for (eng::Sprite* s : {milkIn_, whipIn_, egg1In_, egg2In_, sugarIn_})
            if (s) s->setScale(0);
        // Salt is hidden by opacity while the other contents are hidden by scale, so showing it
        // takes a fade and not a growth.
        if (saltIn_) saltIn_->setOpacity(0);
    }
    // A second front that belongs to the scene itself. The one inside the bowl moves in depth with
    // the bowl and cannot rise above a tool that is the bowl's sibling.
    raisedFront_ = Gen.GetSprite(this, 1, "common_main_bowl_frnt.png", bowlPoint(), kRaisedFrontZ);
    if (raisedFront_) raisedFront_->setVisible(false);
}

void R3V1::buildTools() {
    auto tool = [this](const char* file, float x, float y) { return Gen.GetSprite(this, 1, file, at(x, y)); };
    // The small helpers return the sprite they are given and let null through, so they can be
    // nested: a missing carton gives a null stream and no call on a null node.
    auto hidden = [](eng::Sprite* s) {
        if (s) s->setVisible(false);
        return s;
    };
    auto child = [](eng::Node* parent, const char* file, eng::Vec2 at) {
        return parent ? Gen.GetSprite(parent, 0, file, at) : nullptr;
    };
    auto turned = [](eng::Sprite* s, float degrees) {
        if (s) s->setRotation(degrees);
        return s;
    };

    milkPanel_ = tool("com_panel_milk_2.png", 1000, 312);
    lid_ = child(milkPanel_, "com_panel_milk_lid_1.png", eng::Vec2(72, 267));
    carton_ = hidden(tool("com_milk_anim_1.png", 653, 312));
    milkStream_ = turned(hidden(child(carton_, "com_milk_eff_1.png", eng::Vec2(-45, 275))), 95);

    whipPanel_ = tool("com_panel_whip_1.png", -300, 312);
    whip_ = hidden(tool("com_whip_use_1.png", 113, 312));
    creamDrop_ = turned(hidden(child(whip_, "com_whip_use_in_1.png", eng::Vec2(225, 224))), -80);

    firstShells_ = hidden(tool("com_egg_2_shall_1_1.png", 604, 276));
    if (firstShells_) {
        child(firstShells_, "com_egg_2_shall_1.png", Gen.GetCenter(firstShells_));
        child(firstShells_, "com_egg_2_shall_2.png", eng::Vec2(165, 63));
    }
    secondShells_ = hidden(tool("com_egg_1_shall_1_1.png", 576, 206));
    if (secondShells_) {
        child(secondShells_, "com_egg_1_shall_1.png", Gen.GetCenter(secondShells_));
        child(secondShells_, "com_egg_1_shall_2.png", eng::Vec2(178, 63));
    }
    egg2_ = tool("com_egg_2.png", 1000, 250);
    egg1_ = tool("com_egg_1.png", 1000, 219);
    eggInHand_ = hidden(tool("com_egg_use_1.png", 687, 250));

    salt_ = tool("com_salt_1.png", 1100, 299);
    saltInHand_ = hidden(tool("com_salt_2.png", 663, 299));
    // The emitter is created inside the condition, so it is made just when the salt in the hand
    // exists to own it; a file that fails to load skips the set-up.
    if (saltInHand_ && (saltGrains_ = eng::ParticleSystemQuad::create("salt_par.plist"))) {
        saltGrains_->setPosition(eng::Vec2(103, 220));
        saltGrains_->setRotation(150);
        saltGrains_->setPositionType(eng::ParticleSystemQuad::PositionType::RELATIVE);
        saltGrains_->setVisible(false);
        saltInHand_->addChild(saltGrains_);
    }

    sugarPack_ = tool("com_sugar_panel_1.png", -300, 248);
    sugarInHand_ = hidden(tool("com_sugar_use_ani_1.png", 105, 248));
    sugarStream_ = turned(hidden(child(sugarInHand_, "com_sugar_eff_1.png", eng::Vec2(192, 70))), -60);

    blender_ = tool("com_blender_used_1.png", -500, 442);
    if (blender_) {
        // Moves the blender's reference point to 80 percent of its height, so positions and turns
        // refer to a point near its top.
        blender_->setAnchorPoint(eng::Vec2(0.5f, 0.8f));
        blenderButton_ = child(blender_, "com_blender_button.png", Gen.GetCenter(blender_));
    }
}

void R3V1::buildHitAreas() {
    const eng::Vec2 ratios(SCALE_RATIO_X, SCALE_RATIO_Y);
    bowlTarget_ = step::hitArea(this, at(384, 262), ratios);
    // The lid and the button get areas of twice the bowl target's scale, which makes these taps
    // easier to hit.
    lidTarget_ = step::hitArea(this, at(639, 441), ratios * 2);
    buttonTarget_ = step::hitArea(this, at(401, 466), ratios * 2);
}

// ---- the stage table -------------------------------------------------------------------

void R3V1::buildStages() {
    using Engine = step::ByteFlagStageEngine;
    stages_.setLayer(this);
    stages_.setHintDelay(stepSpec().hintDelay);
    stages_.bind(this);

    // 1: open the milk (the lid slides aside).
    Engine::Stage lid;
    lid.kind = Engine::Kind::Tap;
    lid.touched = lidTarget_;
    lid.tapHint = at(680, 430);
    // The lid travels 200 design units to the right in 0.5 s; the next hint is asked for after 1
    // s, when it has stopped.
    lid.onTap = [this] {
        run(lid_, moveBy(0.5f, at(200, 0)));
        scheduleOnce(&R3V1::show_indication, 1.0f);
    };
    stages_.addStage(std::move(lid));
}

// ---- input and the stage engine's callbacks -----------------------------------------------

void R3V1::touchBegan(eng::Touch* /*touch*/) { stages_.touchBegan(touchPoint()); }

void R3V1::touchMoved(eng::Touch* /*touch*/) { stages_.touchMoved(touchPoint()); }

void R3V1::touchEnded(eng::Touch* /*touch*/) { stages_.touchEnded(); }

void R3V1::show_indication(float /*dt*/) {
    // The raised front is down again, except for the last stage, whose hint
    // shows it over the blender in the bowl.
    setPourOn(stages_.current() == kStartBlender);
    stages_.show_indication();
}

void R3V1::moveBack(float /*dt*/) { stages_.moveBack(); }

void R3V1::touchEnable(float /*dt*/) { stages_.touchEnable(); }

void R3V1::setPourOn(bool on) {
    // Exactly one front is visible at a time, so the bowl's edge is neither drawn twice nor lost.
    if (raisedFront_) raisedFront_->setVisible(on);
    if (bowlFront_) bowlFront_->setVisible(!on);
}
