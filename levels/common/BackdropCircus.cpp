/*
 * Builds the circus scenery piece by piece on the layer and returns a Backdrop that records what
 * was made. Sprites that could not be created are left out of the list, and the back and front are
 * also kept apart so that applyFinalScale can stretch them later.
 */
#include "levels/common/BackdropCircus.h"

#include "engine/Action.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "frame/GameState.h"
#include "levels/common/StepHelpers.h"
#include "toolkit/GeneratorClass.h"

namespace step {
namespace {

constexpr int kScaleXY = 2;  // toolkit scale modes
constexpr int kUnscaled = 0;
constexpr float kFlagFrameTime = 0.15f;

// Loops pictures 1 to 4 of the pattern on the node; without a node or an animation nothing is
// started.
void animateForever(eng::Node* node, const char* pattern, float frameTime) {
    if (!node) return;
    if (eng::ActionInterval* animation = frames(names(pattern, 1, 4), frameTime))
        node->runAction(eng::RepeatForever::create(animation));
}

}  // namespace

Backdrop buildCircusBackdrop(eng::Node* layer, float carouselFrameTime) {
    Backdrop b;
    if (!layer) return b;
    auto add = [&b](eng::Node* n) {
        if (n) b.pieces.push_back(n);
    };

    eng::Sprite* back = Gen.GetSprite(layer, kScaleXY, "v3_bg.png", scaled(384, 512));
    add(back);
    eng::Sprite* circus = Gen.GetSprite(layer, kScaleXY, "v3_circus.png", scaled(389, 763));
    add(circus);
    // The flag is a child of the circus sprite, placed in that sprite's own unscaled space, so it
    // follows its parent and is not listed as a piece.
    animateForever(Gen.GetSprite(circus, kUnscaled, eng::Vec2(152, 197)), "v3_flag_anim%d.png", kFlagFrameTime);

    eng::Sprite* carousel = Gen.GetSprite(layer, kScaleXY, scaled(179, 776));
    add(carousel);
    // A frame time that is no time at all would never let the endless
    // animation rest: it takes the usual one.
    const float carouselFrame = carouselFrameTime > 0 ? carouselFrameTime : kCarouselFrameTime;
    animateForever(carousel, "v3_marry_anim%d.png", carouselFrame);

    // If the skeleton cannot be loaded, the backdrop is built without it.
    if (eng::SkeletonAnimation* coaster = eng::SkeletonAnimation::createWithJsonFile("coster.json", "coster.atlas", 1.0f)) {
        coaster->setScale(SCALE_RATIO_X, SCALE_RATIO_Y);
        coaster->setPosition(scaled(493, 659));
        layer->addChild(coaster);
        coaster->setAnimation(0, "Idle", true);
        add(coaster);
    }

    add(Gen.GetSprite(layer, kScaleXY, "v3_circus_gate.png", scaled(384, 698)));
    b.front = Gen.GetSprite(layer, kScaleXY, "v3_front_table.png", scaled(384, 246));
    add(b.front);
    // Kept in design units, because applyFinalScale scales the point when it uses it; scaling it
    // here would apply the ratios twice.
    b.frontMovesTo = eng::Vec2(384, 200);
    if (back) b.backPieces = {back};
    return b;
}

}  // namespace step
