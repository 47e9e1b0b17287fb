/*
 * Ties the timer to a sprite it retains, copying the sprite's size once at init, and bounds the
 * percentage.
 */
#include "engine/ProgressTimer.h"

#include <cmath>

#include "engine/Sprite.h"

namespace eng {

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return createAutoreleased<ProgressTimer>(sprite); }

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (sprite) {
        sprite->retain();
        sprite_ = sprite;
        setContentSize(sprite->getContentSize());
    }
    return true;
}

void ProgressTimer::setPercentage(float p) {
    // Infinity becomes 100; NaN fails the comparison and becomes 0, like negative infinity.
    if (!std::isfinite(p)) p = (p > 0) ? 100.0f : 0.0f;
    percentage_ = clampf(p, 0, 100);
}

}  // namespace eng
