// What the player does in the finale once it has opened: the handlers bound
// at set-up and the timelines they start.
//
// - The mode choice (`event`): eating slides the product home and bakes its
//   edible parts into the eating canvas; serving shrinks it below its home
//   point and lets the character walk in.
// - The touch-began handler, in this order: the top bar (level and recipe
//   buttons), a bite or the recipe card's close button, then the Good-Job
//   popup's buttons once the play has finished, or else the start of the
//   serving drag. Touch-moved drags the product and hands it over; touch-
//   ended lets go of it.
// - The finishes (ten counted bites, or the character walking off with the
//   product), the cheer, the Good-Job popup and the back key.
//
// Every timeline that turns input back on or ends the play runs on a node
// that exists (`carrier`), so a product that could not be built (a level
// outside 1..5) never leaves the scene without input.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Particle.h"
#include "engine/Random.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "finale/Eat_View.h"
#include "frame/Ad_Popup.h"
#include "frame/GameState.h"
#include "frame/SceneFactory.h"
#include "levels/common/StepHelpers.h"
#include "menus/LevelScreen.h"
#include "menus/LoadingScreen.h"
#include "toolkit/GeneratorClass.h"

namespace {

using step::playEffect;
using step::scaled;

// ---- sounds and particles --------------------------------------------------------
constexpr const char* kZoomSound = "ZInOut.mp3";
constexpr const char* kEntrySound = "entry_sfx.mp3";
constexpr const char* kExitSound = "exit_sfx.mp3";
constexpr const char* kClickSound = "Other button.mp3";
constexpr const char* kBiteSound = "eat.mp3";
constexpr const char* kGrabSound = "Tap Button.mp3";
constexpr const char* kThanksSound = "Thank You.mp3";
constexpr const char* kDropSound = "drop.mp3";
constexpr const char* kCheerClipOne = "vac_snd_12.mp3";
constexpr const char* kCheerClipTwo = "vac_snd_4.mp3";
constexpr const char* kCheerSound = "ParticleSound2.mp3";
constexpr const char* kBiteParticle = "biting.plist";
constexpr const char* kCheerParticle = "FullScreenPar_3.plist";
// A burst whose description runs forever would pile up, one per bite: it is
// cut to this many seconds.
constexpr float kCrumbsLongest = 1.0f;

// ---- the character's animations ---------------------------------------------------
constexpr const char* kWaitAnimation = "Idle_EB";
constexpr const char* kLeaveAnimation = "Take and Walk";

// ---- images ---------------------------------------------------------------------------
constexpr const char* kHitAreaImage = "CloseNormal.png";
constexpr const char* kBoardImage = "com_board.png";
constexpr const char* kCloseImage = "CamClose.png";
constexpr const char* kNamePlateImage = "com_name.png";

// ---- mode choice ------------------------------------------------------------------------
constexpr float kModeFadeOut = 0.5f;
constexpr float kModeButtonShrink = 0.4f;
constexpr float kSlideDelay = 0.5f;   // eat: from the tap to the slide home
constexpr float kSlideTime = 0.5f;
constexpr float kInputAfterBake = 0.2f;
constexpr float kWalkInPause = 0.2f;  // serve: after the serve button has shrunk
constexpr float kServeScale = 0.7f;
constexpr float kServeDrop = 60;      // design units below the home point
constexpr float kCharacterWait = 0.5f;
constexpr float kCharacterWalkIn = 4.0f;
constexpr eng::Vec2 kCharacterSeat{240, 50};
constexpr float kHandOverTargetScale = 2.0f;
// The eating canvas holds the baked parts in the layer's own coordinates
// (the bake draws each part through its transform in the layer), so it
// stands unscaled over the whole layer and its image covers the parts
// exactly where they stood.
constexpr eng::Vec2 kCanvasCentre{384, 512};
constexpr float kCanvasScaleY = 1.0f;

// ---- serving --------------------------------------------------------------------------------
constexpr float kHintMove = 0.7f;
constexpr float kHintRest = 0.2f;
constexpr float kHandOverTime = 0.5f;
constexpr float kWalkOffTime = 5.0f;
constexpr float kWalkOffDistance = 700;  // design units to the right
constexpr float kSnapBackTime = 0.5f;
constexpr float kHintAgainDelay = 0.1f;

// ---- top bar -------------------------------------------------------------------------------------
constexpr float kRecipeButtonRest = 1.0f;
// The press pulse of the recipe card's close button.
constexpr float kPulseTime = 0.1f;
constexpr float kPulseShrink = 0.9f;

// ---- recipe card ------------------------------------------------------------------------------------
constexpr float kCardFadeIn = 0.4f;
constexpr float kCardSlide = 0.5f;
constexpr float kBoardScaleX = 1.15f;
constexpr eng::Vec2 kCloseButtonOnBoard{390, 741};  // the board's own space
constexpr eng::Vec2 kBoardPlace{384, 538};
constexpr eng::Vec2 kNamePlatePlace{384, 843};
constexpr eng::Vec2 kSmallCopyPlace{579, 312};
constexpr float kIngredientDelay = 0.5f;
constexpr float kToolDelay = 1.0f;
constexpr float kCardItemMove = 0.5f;
constexpr float kSmallCopyDelay = 1.0f;
constexpr float kSmallCopyMove = 0.5f;
constexpr float kCloseButtonDelay = 2.0f;
constexpr float kCloseButtonGrow = 0.5f;
constexpr float kCloseButtonRest = 0.5f;
constexpr float kCardFadeOut = 1.0f;
constexpr float kCardItemsBack = 0.5f;
constexpr float kBoardLeaveDelay = 1.0f;
constexpr float kBoardLeave = 0.5f;
constexpr float kNamePlateRest = 0.5f;

// ---- finish ------------------------------------------------------------------------------------------
constexpr float kCheerDelay = 1.0f;
constexpr float kPopupBackdropFade = 0.4f;
constexpr float kPopupGrow = 0.5f;
constexpr float kEatenPopupScale = 1.3f;
constexpr float kServedPopupScale = 1.0f;
constexpr eng::Vec2 kCheerPlace{384, 512};
constexpr float kNextFade = 1.0f;
constexpr float kBackKeyFade = 0.5f;
constexpr int kLevelSelectRoute = 17;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 5;
constexpr int kLevelWithFixedFourthPart = 1;  // its fourth part is a piece of the cup

eng::Vec2 scaled(eng::Vec2 p) { return scaled(p.x, p.y); }

eng::Action* pulse(float rest) {
    return eng::Sequence::create(eng::ScaleTo::create(kPulseTime, kPulseShrink * rest),
                                 eng::ScaleTo::create(kPulseTime, rest));
}

}  // namespace

eng::Sprite* Eat_View::recipeTool(int number) const {
    if (number < 1 || number > eatview::kRecipeRows) return nullptr;
    return tools_[static_cast<std::size_t>(number - 1)];
}

eng::Sprite* Eat_View::recipeIngredient(int number) const {
    if (number < 1 || number > eatview::kRecipeRows) return nullptr;
    return ingredients_[static_cast<std::size_t>(number - 1)];
}

eng::Node* Eat_View::carrier(eng::Node* preferred) {
    if (preferred) return preferred;
    if (delaySprite_) return delaySprite_;
    return this;
}

void Eat_View::TouchDisable() { eng::EventDispatcher::instance().setEnabled(false); }

void Eat_View::TouchEnable() { eng::EventDispatcher::instance().setEnabled(true); }

// ---- touch handlers ------------------------------------------------------------------------

bool Eat_View::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return true;
    const eng::Vec2 world = touch->getLocation();
    lastTouch_ = convertToNodeSpace(world);
    // Before a mode is chosen nothing else reacts: neither the top bar nor
    // the product. The mode buttons answer through `event`.
    if (!modeChosen_) return true;

    // Three steps, each taken in turn by the same touch: the top bar; a
    // bite, or else the card's close button; then the popup's buttons once
    // the play has finished (also when this very touch was the finishing
    // bite), or else the start of the drag. The flags each step sets keep
    // the later ones from acting on a touch that should do one thing only:
    // the card that opens blocks the bite and the drag, the popup that
    // starts growing at a finish is still at scale 0.
    if (!recipeOpen_ && !finished_) topBarTouch();
    if (!bite() && recipeOpen_) recipeCloseTouch(world);
    if (finished_)
        popupTouch(world);
    else
        dragStart();
    return true;
}

void Eat_View::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch) lastTouch_ = convertToNodeSpace(touch->getLocation());
    if (delivered_ || !dragging_) return;
    for (eng::Sprite* part : {backPart_, middlePart_, frontPart_})
        if (part) part->setPosition(lastTouch_);
    if (fingerProbe_) fingerProbe_->setPosition(lastTouch_);
    // The hand-over happens during the move, as soon as the finger reaches
    // the character.
    if (step::boxesMeet(fingerProbe_, handOverTarget_)) handOverProduct();
}

void Eat_View::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch) lastTouch_ = convertToNodeSpace(touch->getLocation());
    releaseDrag();
}

void Eat_View::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (static_cast<int>(key) != kBackKey) return;
    // Once a switch has started, a second one would discard it.
    if (leaving_) return;
    eng::Scene* scene = LevelScreen::createScene();
    if (!scene) return;
    leaving_ = true;
    replaceWithFade(kBackKeyFade, scene);
}

// ---- mode choice ------------------------------------------------------------------------------

void Eat_View::event(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED || modeChosen_ || !sender) return;
    if (eatBtn_ && sender == eatBtn_)
        chooseEating();
    else if (serveBtn_ && sender == serveBtn_)
        chooseServing();
}

void Eat_View::chooseEating() {
    modeChosen_ = true;
    TouchDisable();
    playEffect(kZoomSound);
    if (modeBg_) modeBg_->runAction(eng::FadeOut::create(kModeFadeOut));
    for (eng::ui::Button* button : {eatBtn_, serveBtn_})
        if (button) button->runAction(eng::EaseBackIn::create(eng::ScaleTo::create(kModeButtonShrink, 0)));
    carrier(middlePart_)->runAction(
        eng::Sequence::create(eng::DelayTime::create(kSlideDelay), eng::CallFunc::create([this] { slideHome(); })));
}

void Eat_View::slideHome() {
    playEffect(kEntrySound);
    const eng::Vec2 home = homePoint();
    for (eng::Sprite* part : {middlePart_, backPart_})
        if (part) part->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kSlideTime, home)));
    eng::Action* arrive = frontPart_
                              ? static_cast<eng::Action*>(eng::EaseBackOut::create(eng::MoveTo::create(kSlideTime, home)))
                              : static_cast<eng::Action*>(eng::DelayTime::create(kSlideTime));
    carrier(frontPart_)->runAction(eng::Sequence::create(arrive, eng::CallFunc::create([this] { bake(); }),
                                                         eng::DelayTime::create(kInputAfterBake),
                                                         eng::CallFunc::create([this] { TouchEnable(); })));
}

void Eat_View::bake() {
    if (canvas_) return;  // baked once
    std::vector<eng::Sprite*> parts;
    if (eatview::bakesWholeProduct(LEVEL))
        parts = {backPart_, middlePart_, frontPart_};
    else
        parts = {middlePart_};
    // Behind the backdrop: the canvas shows them from now on. They keep
    // their places and boxes; the middle part's box is the bite area.
    for (eng::Sprite* part : parts)
        if (part) part->setLocalZOrder(kBehindBackdropZ);

    canvas_ = eng::RenderTexture::create(static_cast<int>(visibleSize_.width), static_cast<int>(visibleSize_.height));
    if (!canvas_) return;
    canvas_->retain();
    canvas_->setScaleY(kCanvasScaleY);
    canvas_->setPosition(scaled(kCanvasCentre));
    addChild(canvas_, kCanvasZ);
    canvas_->begin();
    for (eng::Sprite* part : parts)
        if (part) canvas_->visit(part);
    canvas_->end();
}

void Eat_View::chooseServing() {
    modeChosen_ = true;
    serveMode_ = true;
    dragLock_ = true;

    handOverTarget_ = eng::Sprite::create(kHitAreaImage);
    if (handOverTarget_) {
        handOverTarget_->setPosition(scaled(kHandOverPoint));
        handOverTarget_->setScale(kHandOverTargetScale * SCALE_RATIO);
        addChild(handOverTarget_, kHandOverZ);
    }
    fingerProbe_ = eng::Sprite::create(kHitAreaImage);
    if (fingerProbe_) {
        fingerProbe_->setScale(SCALE_RATIO);
        addChild(fingerProbe_, kBehindBackdropZ);
    }

    playEffect(kZoomSound);
    if (modeBg_) modeBg_->runAction(eng::FadeOut::create(kModeFadeOut));
    if (eatBtn_) eatBtn_->runAction(eng::EaseBackIn::create(eng::ScaleTo::create(kModeButtonShrink, 0)));
    eng::Action* shrink =
        serveBtn_ ? static_cast<eng::Action*>(eng::EaseBackIn::create(eng::ScaleTo::create(kModeButtonShrink, 0)))
                  : static_cast<eng::Action*>(eng::DelayTime::create(kModeButtonShrink));
    carrier(serveBtn_)->runAction(eng::Sequence::create(shrink, eng::DelayTime::create(kWalkInPause),
                                                        eng::CallFunc::create([this] { walkIn(); })));
}

void Eat_View::walkIn() {
    const eng::Vec2 home = homePoint();
    const eng::Vec2 stand(home.x, home.y - kServeDrop * SCALE_RATIO_Y);
    for (eng::Sprite* part : {middlePart_, backPart_, frontPart_})
        if (part) part->setScale(kServeScale * SCALE_RATIO);
    playEffect(kEntrySound);
    for (eng::Sprite* part : {middlePart_, backPart_, frontPart_})
        if (part) part->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kSlideTime, stand)));

    eng::Action* walk = character_
                            ? static_cast<eng::Action*>(eng::MoveTo::create(kCharacterWalkIn, scaled(kCharacterSeat)))
                            : static_cast<eng::Action*>(eng::DelayTime::create(kCharacterWalkIn));
    carrier(character_)->runAction(eng::Sequence::create(eng::DelayTime::create(kCharacterWait), walk,
                                                         eng::CallFunc::create([this] { characterArrived(); })));
}

void Eat_View::characterArrived() {
    // The hint follows one length of the waiting animation; a skeleton
    // without it lets the serving go on at once.
    float wait = 0;
    if (character_) {
        character_->clearTrack(0);
        if (const eng::TrackEntry* entry = character_->setAnimation(0, kWaitAnimation, true))
            wait = entry->getAnimationEnd();
    }
    if (!std::isfinite(wait) || wait < 0) wait = 0;
    scheduleOnce(&Eat_View::show_ind, wait);
}

// ---- eating ---------------------------------------------------------------------------------------

bool Eat_View::bite() {
    if (!modeChosen_ || serveMode_ || finished_ || recipeOpen_) return false;
    if (!step::boxContains(middlePart_, lastTouch_)) return false;

    playEffect(kBiteSound);
    if (eng::ParticleSystemQuad* crumbs = eng::ParticleSystemQuad::create(kBiteParticle)) {
        crumbs->setAutoRemoveOnFinish(true);
        if (crumbs->getDuration() < 0) crumbs->setDuration(kCrumbsLongest);
        crumbs->setPosition(lastTouch_);
        crumbs->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        addChild(crumbs, kCrumbsZ);
    }
    if (eraser_) eraser_->setPosition(lastTouch_);
    drawTexture();

    // The first visible target under the bite counts, and only it.
    bool counted = false;
    for (eng::Sprite* target : biteTargets_) {
        if (!target || !target->isVisible() || !step::boxContains(target, lastTouch_)) continue;
        target->setVisible(false);
        ++biteCount_;
        counted = true;
        break;
    }
    if (counted && biteCount_ == kBitesToFinish) eatingFinish();
    return true;
}

void Eat_View::drawTexture() {
    if (!canvas_ || !eraser_) return;
    eng::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    // This renderer draws at once, so no queued drawing has to be flushed
    // before the canvas is drawn into.
    canvas_->begin();
    canvas_->setColorMask(eng::ColorMask{false, false, false, true});
    canvas_->visit(eraser_);
    canvas_->setColorMask(eng::ColorMask{});
    canvas_->end();
}

// ---- serving ----------------------------------------------------------------------------------------

void Eat_View::show_ind(float /*dt*/) {
    snappingBack_ = false;
    dragLock_ = false;
    if (!hintHand_) return;
    const eng::Vec2 home = homePoint();
    hintHand_->stopAllActions();
    hintHand_->setPosition(home);
    hintHand_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::Show::create(), eng::MoveTo::create(kHintMove, scaled(kHandOverPoint)),
                              eng::DelayTime::create(kHintRest), eng::Hide::create(), eng::Place::create(home))));
}

bool Eat_View::dragStart() {
    if (finished_ || !serveMode_ || delivered_ || dragging_ || dragLock_ || recipeOpen_) return false;
    if (!step::boxContains(backPart_, lastTouch_)) return false;
    playEffect(kGrabSound);
    dragging_ = true;
    dragLock_ = true;
    if (hintHand_) {
        hintHand_->stopAllActions();
        hintHand_->setVisible(false);
    }
    if (LEVEL != kLevelWithFixedFourthPart && fourthPart_) fourthPart_->setVisible(false);
    for (eng::Sprite* part : {backPart_, middlePart_, frontPart_})
        if (part) part->setPosition(lastTouch_);
    return true;
}

void Eat_View::handOverProduct() {
    playEffect(kThanksSound);
    delivered_ = true;  // dragging stays set: nothing more follows the finger
    if (upperTable_) upperTable_->setVisible(true);
    const eatview::HandOver hold = eatview::handOver(LEVEL);
    const eng::Vec2 at = scaled(kHoldPoint.x, kHoldPoint.y + hold.rise);
    const float scale = hold.scale * SCALE_RATIO;
    auto shrink = [&] {
        return eng::Spawn::create(eng::ScaleTo::create(kHandOverTime, scale), eng::MoveTo::create(kHandOverTime, at));
    };
    for (eng::Sprite* part : {frontPart_, middlePart_})
        if (part) part->runAction(shrink());
    eng::Action* last = backPart_ ? static_cast<eng::Action*>(shrink())
                                  : static_cast<eng::Action*>(eng::DelayTime::create(kHandOverTime));
    carrier(backPart_)->runAction(eng::Sequence::create(last, eng::CallFunc::create([this] { walkOff(); })));
}

void Eat_View::walkOff() {
    const eng::Vec2 away(kWalkOffDistance * SCALE_RATIO_X, 0);
    if (character_) {
        character_->clearTrack(0);
        character_->setAnimation(0, kLeaveAnimation, true);
        character_->runAction(eng::MoveBy::create(kWalkOffTime, away));
    }
    for (eng::Sprite* part : {backPart_, middlePart_})
        if (part) part->runAction(eng::MoveBy::create(kWalkOffTime, away));
    eng::Action* walk = frontPart_ ? static_cast<eng::Action*>(eng::MoveBy::create(kWalkOffTime, away))
                                   : static_cast<eng::Action*>(eng::DelayTime::create(kWalkOffTime));
    carrier(frontPart_)->runAction(eng::Sequence::create(walk, eng::CallFunc::create([this] { servingFinish(); })));
}

void Eat_View::releaseDrag() {
    if (delivered_ || !dragging_ || !dragLock_ || snappingBack_) return;
    snappingBack_ = true;
    dragging_ = false;
    const eng::Vec2 home = homePoint();
    for (eng::Sprite* part : {middlePart_, backPart_})
        if (part) part->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kSnapBackTime, home)));
    eng::Action* back = frontPart_
                            ? static_cast<eng::Action*>(eng::EaseBackOut::create(eng::MoveTo::create(kSnapBackTime, home)))
                            : static_cast<eng::Action*>(eng::DelayTime::create(kSnapBackTime));
    carrier(frontPart_)->runAction(eng::Sequence::create(back, eng::CallFunc::create([this] {
        if (fourthPart_) fourthPart_->setVisible(true);
        scheduleOnce(&Eat_View::show_ind, kHintAgainDelay);
    })));
}

// ---- top bar -----------------------------------------------------------------------------------------

bool Eat_View::topBarTouch() {
    // The fade-in that follows the push re-arms the level button once the
    // finale runs again, after the exit popup has closed.
    if (topBar_.touch(lastTouch_, step::TopBar::PopupPusher{nullptr, [this] { pushExitPopup(); }})) return true;
    // The recipe button acts when the level button did not act on this
    // touch (a level press still under way from an earlier touch does not
    // hold it back: the exit popup switches input on when it comes).
    eng::Sprite* recipeButton = topBar_.recipeButton();
    if (recipeButton && step::boxContains(recipeButton, lastTouch_)) {
        playEffect(kClickSound);
        Gen.PressButton(recipeButton, kRecipeButtonRest);
        show_recipe();
        TouchDisable();
        return true;
    }
    return false;
}

void Eat_View::pushExitPopup() {
    // A switch to another scene has started since the press: it stands.
    if (leaving_) return;
    if (eng::Scene* popup = Ad_Popup::createScene()) eng::Director::getInstance()->pushScene(popup);
}

// ---- recipe card ----------------------------------------------------------------------------------------

void Eat_View::dropRecipeCard() {
    // The previous card waits off screen; the new one takes its place.
    auto drop = [](eng::Sprite*& sprite) {
        if (sprite) sprite->removeFromParentAndCleanup(true);
        sprite = nullptr;
    };
    closeBtn_ = nullptr;  // goes with the board
    drop(board_);
    drop(namePlate_);
    for (eng::Sprite*& tool : tools_) drop(tool);
    for (eng::Sprite*& ingredient : ingredients_) drop(ingredient);
}

void Eat_View::show_recipe() {
    recipeOpen_ = true;
    if (gjBg_) {
        gjBg_->stopAllActions();
        gjBg_->runAction(eng::FadeIn::create(kCardFadeIn));
    }
    dropRecipeCard();

    board_ = eng::Sprite::create(kBoardImage);
    if (board_) {
        board_->setPosition(scaled(kBoardParking));
        board_->setScale(kBoardScaleX * SCALE_RATIO_X, SCALE_RATIO_Y);
        addChild(board_, kBoardZ);
        closeBtn_ = eng::Sprite::create(kCloseImage);
        if (closeBtn_) {
            closeBtn_->setScale(0);
            closeBtn_->setPosition(kCloseButtonOnBoard);
            board_->addChild(closeBtn_);
        }
    }
    namePlate_ = eng::Sprite::create(kNamePlateImage);
    if (namePlate_) {
        namePlate_->setPosition(scaled(kNamePlateParking));
        namePlate_->setScale(SCALE_RATIO);
        addChild(namePlate_, kBoardZ);
    }

    playEffect(kEntrySound);
    if (board_) board_->runAction(eng::MoveTo::create(kCardSlide, scaled(kBoardPlace)));
    if (namePlate_) namePlate_->runAction(eng::MoveTo::create(kCardSlide, scaled(kNamePlatePlace)));

    const eatview::RecipeRows& rows = eatview::recipeRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        toolTargets_[i] = scaled(rows[i].tool);
        ingredientTargets_[i] = scaled(rows[i].ingredient);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        eng::Sprite* tool = eng::Sprite::create(eatview::recipeToolImage(static_cast<int>(i) + 1));
        tools_[i] = tool;
        if (!tool) continue;
        tool->setScale(SCALE_RATIO);
        tool->setPosition(scaled(kToolParking));
        addChild(tool, kBoardZ);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        eng::Sprite* ingredient = eng::Sprite::create(eatview::recipeIngredientImage(static_cast<int>(i) + 1));
        ingredients_[i] = ingredient;
        if (!ingredient) continue;
        ingredient->setScale(SCALE_RATIO);
        ingredient->setPosition(eng::Vec2(kIngredientParkingX * SCALE_RATIO_X, ingredientTargets_[i].y));
        addChild(ingredient, kBoardZ);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (eng::Sprite* ingredient = ingredients_[i])
            ingredient->runAction(eng::Sequence::create(
                eng::DelayTime::create(kIngredientDelay),
                eng::EaseBackOut::create(eng::MoveTo::create(kCardItemMove, ingredientTargets_[i]))));
        if (eng::Sprite* tool = tools_[i])
            tool->runAction(
                eng::Sequence::create(eng::DelayTime::create(kToolDelay),
                                      eng::EaseBackOut::create(eng::MoveTo::create(kCardItemMove, toolTargets_[i]))));
    }

    if (smallCopy_)
        smallCopy_->runAction(eng::Sequence::create(eng::DelayTime::create(kSmallCopyDelay), step::playing(kDropSound),
                                                    eng::MoveTo::create(kSmallCopyMove, scaled(kSmallCopyPlace))));

    // Input comes back once the close button has grown.
    eng::Action* grow = closeBtn_
                            ? static_cast<eng::Action*>(eng::EaseBackOut::create(eng::ScaleTo::create(kCloseButtonGrow, 1.0f)))
                            : static_cast<eng::Action*>(eng::DelayTime::create(kCloseButtonGrow));
    carrier(closeBtn_)->runAction(eng::Sequence::create(eng::DelayTime::create(kCloseButtonDelay), grow,
                                                        eng::DelayTime::create(kCloseButtonRest),
                                                        eng::CallFunc::create([this] { TouchEnable(); })));
}

bool Eat_View::recipeCloseTouch(eng::Vec2 world) {
    if (!step::worldPointHits(board_, closeBtn_, world)) return false;
    closeBtn_->runAction(pulse(step::meanRatio()));
    playEffect(kClickSound);
    remove_recipe();
    TouchDisable();
    return true;
}

void Eat_View::remove_recipe() {
    recipeOpen_ = false;
    // Also after a serving finish that came while the card was open: the
    // backdrop goes and the Good-Job popup stays.
    if (gjBg_) {
        gjBg_->stopAllActions();
        gjBg_->runAction(eng::FadeOut::create(kCardFadeOut));
    }
    playEffect(kExitSound);
    if (smallCopy_) smallCopy_->runAction(eng::MoveTo::create(kCardItemsBack, scaled(kSmallCopyParking)));
    for (eng::Sprite* ingredient : ingredients_)
        if (ingredient)
            ingredient->runAction(eng::EaseBackOut::create(eng::MoveTo::create(
                kCardItemsBack, eng::Vec2(kIngredientParkingX * SCALE_RATIO_X, ingredient->getPositionY()))));
    for (eng::Sprite* tool : tools_)
        if (tool) tool->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kCardItemsBack, scaled(kToolParking))));
    if (board_)
        board_->runAction(eng::Sequence::create(eng::DelayTime::create(kBoardLeaveDelay), step::playing(kExitSound),
                                                eng::MoveTo::create(kBoardLeave, scaled(kBoardParking))));
    eng::Action* leave = namePlate_
                             ? static_cast<eng::Action*>(eng::MoveTo::create(kBoardLeave, scaled(kNamePlateParking)))
                             : static_cast<eng::Action*>(eng::DelayTime::create(kBoardLeave));
    carrier(namePlate_)->runAction(eng::Sequence::create(eng::DelayTime::create(kBoardLeaveDelay), leave,
                                                         eng::DelayTime::create(kNamePlateRest),
                                                         eng::CallFunc::create([this] { TouchEnable(); })));
}

// ---- finishes -----------------------------------------------------------------------------------------

void Eat_View::finish(float popupScale) {
    if (finished_) return;
    finished_ = true;
    for (eng::Sprite* button : {topBar_.levelButton(), topBar_.recipeButton()})
        if (button) button->setPosition(kTopBarGone);
    runAction(eng::Sequence::create(eng::DelayTime::create(kCheerDelay), eng::CallFunc::create([this] { cheer(); })));
    playEffect(kZoomSound);
    if (gjBg_) {
        gjBg_->stopAllActions();
        gjBg_->runAction(eng::FadeTo::create(kPopupBackdropFade, kReady));
    }
    if (gjPopup_)
        gjPopup_->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kPopupGrow, popupScale * SCALE_RATIO)));
}

void Eat_View::eatingFinish() {
    if (finished_) return;
    biteCount_ = kBitesAfterFinish;
    finish(kEatenPopupScale);
}

void Eat_View::servingFinish() { finish(kServedPopupScale); }

void Eat_View::cheer() {
    playEffect(eng::randomInt(1, 2) == 1 ? kCheerClipOne : kCheerClipTwo);
    playEffect(kCheerSound);
    if (eng::ParticleSystemQuad* burst = eng::ParticleSystemQuad::create(kCheerParticle)) {
        burst->setPosition(scaled(kCheerPlace));
        burst->setScale(step::meanRatio());
        addChild(burst, kCheerZ);
    }
}

// ---- Good-Job popup -------------------------------------------------------------------------------------

void Eat_View::popupTouch(eng::Vec2 world) {
    // One of Level, Replay and Next has been taken, or the back key: the
    // switch it started stands.
    if (leaving_ || !gjPopup_) return;
    // A popup still at scale 0 has no space of its own: nothing on it can be
    // hit (the tenth bite's own touch, for one).
    bool invertible = false;
    gjPopup_->getWorldToNodeTransform(&invertible);
    if (!invertible) return;
    const eng::Vec2 p = gjPopup_->convertToNodeSpace(world);

    if (gjPopup_->getOpacity() == kReady) {
        if (step::boxContains(gjLevelBtn_, p)) {
            leaveThroughRouter(kLevelSelectRoute, gjLevelBtn_);
            return;
        }
        // Replay starts the first step of the level played, whose route is
        // the level's number; there is none for a level outside 1..5.
        if (LEVEL >= kFirstLevel && LEVEL <= kLastLevel && step::boxContains(gjReplayBtn_, p)) {
            leaveThroughRouter(LEVEL, gjReplayBtn_);
            return;
        }
    }
    if (nextBtn_ && nextBtn_->isVisible() && step::boxContains(nextBtn_, p)) {
        eng::Scene* scene = LoadingScreen::createScene();
        if (!scene) return;
        playEffect(kClickSound);
        nextBtn_->setOpacity(kPressed);
        leaving_ = true;
        replaceWithFade(kNextFade, scene);
    }
}

void Eat_View::leaveThroughRouter(int route, eng::Sprite* button) {
    playEffect(kClickSound);
    gjPopup_->setOpacity(kPressed);
    Gen.PressButtonC(button, 1.0f);
    LEVEL_NO = route;
    leaving_ = true;
    // The router runs at the next update, after this handler has returned.
    carrier(delaySprite_)->runAction(
        eng::Sequence::create(eng::DelayTime::create(0), eng::CallFunc::create([] { Gen.replaceScreen(); })));
}
