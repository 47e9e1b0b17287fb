/*
 * Places the bar's sprites on a layer, lowers them for a banner, and turns a press on the level
 * button into a delayed popup push. build has to come first: it stores the sprite pointers the
 * other methods use, and a button the spec leaves out stays null and is skipped. touch gets its
 * popup actions from the caller, so the bar itself holds nothing about the scene's popups.
 */
#include "levels/common/TopBar.h"

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "frame/Pelvranoth.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {
namespace {
constexpr const char* kClick = "Other button.mp3";
constexpr float kSquashTime = 0.15f;
constexpr float kSquashRest = 1.0f;
constexpr float kPulseTime = 0.1f;
constexpr float kPushDelay = 0.2f;
constexpr float kReArmFade = 0.1f;
}  // namespace

void TopBar::build(eng::Node* layer, const TopBarSpec& spec) {
    if (!layer) return;
    parkNext_ = spec.parkNext;
    level_ = Gen.GetSprite(layer, 1, kLevelImage, scaled(kLevelPosition.x, kLevelPosition.y), spec.levelZ);
    if (spec.hasMoreGames) {
        moreGames_ = Gen.GetSprite(layer, 1, kMoreGamesImage, scaled(kMoreGamesPosition.x, kMoreGamesPosition.y),
                                   spec.moreGamesZ);
        if (moreGames_) {
            const float m = meanRatio();
            // ScaleTo sets absolute scales, so each target carries m to keep the size the screen
            // ratio gives. One round lasts three times 0.15 s plus the 1 s rest, 1.45 s.
            moreGames_->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::ScaleTo::create(kSquashTime, 0.4f * m, m), eng::ScaleTo::create(kSquashTime, m, 0.4f * m),
                eng::ScaleTo::create(kSquashTime, m), eng::DelayTime::create(kSquashRest))));
        }
    }
    if (spec.hasNext)
        next_ = Gen.GetSprite(layer, 1, kNextImage, scaled(spec.nextPosition.x, spec.nextPosition.y), spec.nextZ);
    if (spec.hasRecipe)
        recipe_ = Gen.GetSprite(layer, 1, kRecipeImage, scaled(kRecipePosition.x, kRecipePosition.y), spec.recipeZ);
}

// The shift is relative to where each button stands, so a second call would lower them again. A
// height of 101 moves a button by 50.
void TopBar::applyBannerShift() {
    if (Pelvranoth::getBannerHeight() == 0) return;
    for (eng::Sprite* button : {level_, moreGames_, next_, recipe_}) {
        if (!button) continue;
        const int half = Pelvranoth::getBannerHeight() / 2;
        button->setPositionY(button->getPositionY() - static_cast<float>(half));
    }
}

void TopBar::parkForGood() {
    if (moreGames_) moreGames_->setPosition(kFarAway);
    if (parkNext_ && next_) next_->setPosition(kFarAway);
}

bool TopBar::touch(eng::Vec2 point, const PopupPusher& pusher) {
    if (!level_ || level_->getOpacity() != kOpacityReady || !boxContains(level_, point)) return false;
    playEffect(kClick);
    level_->setOpacity(kOpacityPressed);
    const float m = meanRatio();
    level_->runAction(
        eng::Sequence::create(eng::ScaleTo::create(kPulseTime, 0.9f * m), eng::ScaleTo::create(kPulseTime, m)));
    const int mark = pusher.pushCount ? pusher.pushCount() : 0;
    // The delayed callback outlives this call, so it captures a copy instead of the caller's
    // reference.
    PopupPusher p = pusher;
    // Returning early from the callback does not end the sequence, so the fade-in re-arms the
    // button even when no popup is pushed.
    level_->runAction(eng::Sequence::create(eng::DelayTime::create(kPushDelay), eng::CallFunc::create([p, mark] {
                                                // A popup pushed since the press (the back key) already
                                                // covers the scene: a second one would follow its No.
                                                if (p.pushCount && p.pushCount() != mark) return;
                                                if (p.push) p.push();
                                            }),
                                            eng::FadeIn::create(kReArmFade)));
    return true;
}

}  // namespace step
