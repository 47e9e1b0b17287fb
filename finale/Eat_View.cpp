// The finale's set-up: every node of the scene, built at once.
#include "finale/Eat_View.h"

#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "frame/SceneFactory.h"
#include "levels/common/BackdropCircus.h"
#include "levels/common/BackdropNightStreet.h"
#include "toolkit/GeneratorClass.h"
#include "toolkit/SceneInput.h"

namespace {

// Toolkit scale modes.
constexpr int kScaleXY = 2;
constexpr int kUnscaled = 0;

constexpr int kOpaque = 255;
constexpr float kLayerScaleY = 0.85f;
constexpr float kTallScaleY = 1.3f;    // the dark overlays
// Children inherit the layer's y scale, so this almost cancels kLayerScaleY: 1.18 x 0.85 = 1.003.
// Change one of the two and the other has to follow, or the table no longer stands at its full
// height.
constexpr float kFrontScaleY = 1.18f;  // the table and its upper copy

constexpr float kCharacterScale = 0.7f;
constexpr float kModeRevealDelay = 1.0f;
constexpr float kModeBackdropFade = 0.4f;
constexpr float kModeButtonGrow = 0.5f;
constexpr float kPopupFrameTime = 0.5f;
constexpr float kHaloTurnTime = 2.0f;
constexpr float kTextRockTime = 0.5f;
constexpr float kTextRockAngle = 3.0f;
constexpr float kSprinkleJumpTime = 1.0f;
constexpr float kSprinkleJumpHeight = 25.0f;
constexpr int kSprinkleJumps = 2;
constexpr float kSprinkleRest = 0.5f;
constexpr int kFinalLevel = 5;  // its finale has no Next button

// Each axis has its own ratio, so a design point keeps its relative place on a screen of another
// shape: with ratios 0.5 and 0.75, (384, 512) becomes (192, 384).
eng::Vec2 scaled(float x, float y) { return eng::Vec2(x * SCALE_RATIO_X, y * SCALE_RATIO_Y); }

void playEffect(const char* file) { eng::AudioEngine::play2d(file, false, static_cast<float>(MUSIC)); }

}  // namespace

eng::Scene* Eat_View::createScene() { return sceneHoldingNew<Eat_View>(); }

Eat_View* Eat_View::create() { return eng::createAutoreleased<Eat_View>(); }

// Either pointer may still be null here: init can fail before the eraser is built, and the canvas
// exists only after the eat choice.
Eat_View::~Eat_View() {
    // The two nodes the scene holds besides their parent.
    if (eraser_) eraser_->release();
    if (canvas_) canvas_->release();
}

eng::Sprite* Eat_View::biteTarget(int number) const {
    if (number < 1 || number > eatview::kBiteTargetCount) return nullptr;
    // Numbers count from 1 and slots from 0, so target 50 sits in slot 49. The result can be null
    // for a valid number too, when the target's image failed to load.
    return biteTargets_[static_cast<std::size_t>(number - 1)];
}

eng::Sprite* Eat_View::decoration(int category) const {
    if (category < 0 || category >= static_cast<int>(decorations_.size())) return nullptr;
    return decorations_[static_cast<std::size_t>(category)];
}

bool Eat_View::init() {
    if (!eng::Layer::init()) return false;
    // Must be read before buildGoodJobPopup, which centres the popup on it.
    visibleSize_ = eng::Director::getInstance()->getVisibleSize();

    // Input: the scene's own listeners, and the dispatcher on.
    registerListeners();

    // Shared state and the ad bridge: no detour of level 4 runs any more, and
    // no rewarded-video callback may reach a scene that went.
    const int level = LEVEL;
    SET_FOURTH_VIEW_PART = 1;
    biteCount_ = 0;
    Pelvranoth::removePelvranothRewardListener();

    // The nodes: backdrop first, so that everything else stands in front.
    buildBackdrop(level);
    delaySprite_ = Gen.GetSprite(this);
    buildTopBar();
    buildCharacterAndTable();
    buildModeChoice();
    buildBiteTargets();
    // Only moves sprites that exist already, so it has to follow buildBiteTargets; run earlier, it
    // would find null slots and place nothing.
    set_dummy_pos();
    buildProduct();
    buildEraser();
    buildGoodJobPopup();
    hintHand_ = eng::Sprite::create("Indication.png");
    if (hintHand_) {
        hintHand_->setScale(SCALE_RATIO);
        hintHand_->setPosition(kHintParking);
        hintHand_->setVisible(false);
        addChild(hintHand_, kHintZ);
    }
    nextBtn_ = eng::Sprite::create("UI_Next.png");
    if (nextBtn_) {
        nextBtn_->setScale(1.0f);
        // This point lies in the popup's own space. As a child of the popup the button also shares
        // its scale, so it stays unseen while the popup stands at scale 0.
        nextBtn_->setPosition(eng::Vec2(270, 10));
        if (gjPopup_)
            gjPopup_->addChild(nextBtn_, kNextButtonZ);
        else
            nextBtn_ = nullptr;  // nothing holds it: it goes with the pool
    }

    // Final scales, and no Next after the last level.
    finishScales();
    // The test reads WHICHLEVEL_NO, a different global from the LEVEL that picks the backdrop and
    // the bite layout.
    if (WHICHLEVEL_NO == kFinalLevel && nextBtn_) nextBtn_->setVisible(false);
    return true;
}

void Eat_View::registerListeners() {
    scene_input::listenToKeys(this);
    // A touch the system takes away ends like a release, so that a drag in
    // progress slides back instead of holding the product forever.
    scene_input::listenToTouches(this, scene_input::Cancelled::EndsTheTouch);
    // The dispatcher is shared by the whole engine, so a switch-off made by an earlier scene would
    // otherwise still hold here.
    eng::EventDispatcher::instance().setEnabled(true);
}

void Eat_View::buildBackdrop(int level) {
    switch (level) {
        case 1: backdrop_ = step::buildStreetBackdrop(this); break;
        case 2: backdrop_ = step::buildBeachBackdrop(this); break;
        case 3: backdrop_ = step::buildCircusBackdrop(this); break;
        case 4: backdrop_ = step::buildParkBackdrop(this); break;
        case 5: backdrop_ = step::buildNightStreetBackdrop(this); break;
        default: break;  // no level, no backdrop
    }
}

void Eat_View::buildTopBar() {
    step::TopBarSpec spec;
    spec.hasMoreGames = false;
    spec.hasNext = false;
    spec.hasRecipe = true;
    topBar_.build(this, spec);
    topBar_.applyBannerShift();
}

void Eat_View::buildCharacterAndTable() {
    character_ = eng::SkeletonAnimation::createWithJsonFile("brother_cross_sit.json", "brother_cross_sit.atlas", 1.0f);
    if (character_) {
        character_->setScale(SCALE_RATIO * kCharacterScale);
        // The negative x starts the character beyond the left edge, with the walk already looping
        // in place.
        character_->setPosition(scaled(-200, 50));
        addChild(character_);
        character_->setAnimation(0, "Walk", true);
    }
    table_ = eng::Sprite::create("com_table_bg.png");
    if (table_) {
        table_->setPosition(scaled(384, 512));
        table_->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        // Added after the character at the same default z, so the table is drawn over him;
        // swapping the two blocks would put him in front of it.
        addChild(table_);
    }
    upperTable_ = eng::Sprite::create("com_table_bg.png");
    if (upperTable_) {
        upperTable_->setPosition(scaled(384, 512));
        upperTable_->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        upperTable_->setVisible(false);
        // At this z the copy would cover the product's front part (4) and the eating canvas (3),
        // so it starts hidden. The Good-Job backdrop and popup share the z but are added later and
        // still draw above it.
        addChild(upperTable_, kPopupZ);
    }
}

void Eat_View::buildModeChoice() {
    modeBg_ = eng::Sprite::create("BlackBg.png");
    if (modeBg_) {
        modeBg_->setPosition(scaled(384, 512));
        modeBg_->setScale(SCALE_RATIO_X, kTallScaleY * SCALE_RATIO_Y);
        modeBg_->setOpacity(0);
        addChild(modeBg_, kModeBackdropZ);
    }
    auto makeButton = [this](const char* image, eng::Vec2 at) -> eng::ui::Button* {
        eng::ui::Button* button = eng::ui::Button::create(image);
        if (!button) return nullptr;
        button->setPosition(at);
        // Scale 0 keeps the button out of sight until revealModeChoice grows it.
        button->setScale(0);
        button->addTouchEventListener(
            [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) { event(sender, type); });
        addChild(button, kModeButtonZ);
        return button;
    };
    // The two buttons stand at fixed points, not scaled by the ratios.
    eatBtn_ = makeButton("EP_tap_to_eat.png", eng::Vec2(384, 362));
    serveBtn_ = makeButton("EP_searve_it.png", eng::Vec2(384, 612));

    // The timeline runs on a child of this layer, so it ends with the scene and the captured
    // pointer is not used after that.
    if (modeBg_)
        modeBg_->runAction(eng::Sequence::create(eng::DelayTime::create(kModeRevealDelay),
                                                 eng::CallFunc::create([this] { revealModeChoice(); })));
}

void Eat_View::revealModeChoice() {
    playEffect("ZInOut.mp3");
    if (modeBg_) modeBg_->runAction(eng::FadeTo::create(kModeBackdropFade, kOpaque));
    // The back ease overshoots full size before settling at 1.0. That end scale is as free of the
    // screen ratios as the buttons' positions.
    for (eng::ui::Button* button : {eatBtn_, serveBtn_})
        if (button) button->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kModeButtonGrow, 1.0f)));
    eng::EventDispatcher::instance().setEnabled(true);
}

void Eat_View::buildBiteTargets() {
    for (auto& target : biteTargets_) {
        target = eng::Sprite::create("Main_Brush_1.png");
        // A failed load leaves null in its slot instead of closing the gap, so target numbers keep
        // matching layout entries.
        if (!target) continue;
        target->setScale(SCALE_RATIO);
        addChild(target, kBehindBackdropZ);
    }
}

void Eat_View::set_dummy_pos() {
    const eatview::BiteLayout* layout = eatview::biteLayout(LEVEL, R2CONE_NO, RM_CUP_NO);
    if (!layout) return;
    // Layout entry k belongs to target k + 1: entry 0 places target 1 and entry 29 places target
    // 30. The layout is shorter than the target array, so k stays in range for both.
    for (std::size_t k = 0; k < layout->size(); ++k) {
        eng::Sprite* target = biteTargets_[k];
        if (target) target->setPosition(scaled((*layout)[k].x, (*layout)[k].y));
    }
}

void Eat_View::buildEraser() {
    eraser_ = eng::Sprite::create("Main_Brush_1.png");
    if (!eraser_) return;
    eraser_->setPosition(kEraserParking);
    eraser_->setScale(SCALE_RATIO);
    // With these factors the brush adds no colour and multiplies what is already drawn by one
    // minus its own alpha. An opaque brush pixel clears the canvas there, and one with alpha 0.25
    // leaves three quarters.
    eraser_->setBlendFunc(eng::BlendFunc{eng::BlendFactor::Zero, eng::BlendFactor::OneMinusSrcAlpha});
    addChild(eraser_, kBehindBackdropZ);
    // This second hold pairs with the release in the destructor. The early return above leaves the
    // pointer null, so a failed load releases nothing.
    eraser_->retain();
}

void Eat_View::buildGoodJobPopup() {
    gjBg_ = Gen.GetSprite(this, kScaleXY, "BlackBg.png", scaled(384, 512), kPopupZ, 0);
    if (gjBg_) gjBg_->setScaleY(kTallScaleY);

    gjPopup_ = Gen.GetSprite(this, kScaleXY, "GoodJobPop.png",
                             eng::Vec2(visibleSize_.width / 2, visibleSize_.height / 2), kPopupZ);
    // Everything below hangs on the popup, so without it the text, sprinkle, halo and buttons all
    // stay null.
    if (!gjPopup_) return;
    // Scale 0 hides the popup together with its children. They are created unscaled because they
    // take on whatever scale the popup is given later.
    gjPopup_->setScale(0);
    if (eng::Animation* frames = eng::Animation::create({"GoodJobPop.png", "GoodJobPop_1.png"}, kPopupFrameTime))
        gjPopup_->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));

    gjText_ = Gen.GetSprite(gjPopup_, kUnscaled, "GJ_text.png", eng::Vec2(238, 191));
    const eng::Vec2 sprinklePlace(246, 394);
    gjSprinkle_ = Gen.GetSprite(gjPopup_, kUnscaled, "GJ_sprinkle.png", sprinklePlace);
    // The z of -1 puts the halo behind the popup's own image although it is its child.
    gjHalo_ = Gen.GetSprite(gjPopup_, kUnscaled, "GJ_round.png", Gen.GetCenter(gjPopup_), -1);
    gjLevelBtn_ = Gen.GetSprite(gjPopup_, kUnscaled, "GJPLevel.png", eng::Vec2(50, 85));
    gjReplayBtn_ = Gen.GetSprite(gjPopup_, kUnscaled, "GJPReplay.png", eng::Vec2(450, 85));

    if (gjHalo_) gjHalo_->runAction(eng::RepeatForever::create(eng::RotateBy::create(kHaloTurnTime, 360)));
    // The four turns of -3, +3, +3 and -3 degrees add up to zero, so the text swings to both sides
    // over two seconds and repeats without drifting.
    if (gjText_)
        gjText_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::RotateBy::create(kTextRockTime, -kTextRockAngle), eng::RotateBy::create(kTextRockTime, kTextRockAngle),
            eng::RotateBy::create(kTextRockTime, kTextRockAngle),
            eng::RotateBy::create(kTextRockTime, -kTextRockAngle))));
    // The jump's target is the sprite's own place, so it hops twice on the spot within one second,
    // rests for half a second and begins again from the same point.
    if (gjSprinkle_)
        gjSprinkle_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::JumpTo::create(kSprinkleJumpTime, sprinklePlace, kSprinkleJumpHeight, kSprinkleJumps),
            eng::DelayTime::create(kSprinkleRest))));
}

// Has to run after all building steps, because it overwrites y scales they have set.
void Eat_View::finishScales() {
    setScaleY(kLayerScaleY);
    backdrop_.applyFinalScale();
    // Replaces the SCALE_RATIO_Y given when the table was built; the x scale keeps its ratio.
    if (table_) table_->setScaleY(kFrontScaleY);
    if (upperTable_) upperTable_->setScaleY(kFrontScaleY);
}
