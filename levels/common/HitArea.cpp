/*
 * Builds sprites that serve as hit boxes and moves one of them with the finger, so that a drop
 * test compares the probe's bounding box with the target's.
 */
#include "levels/common/HitArea.h"

#include "engine/Sprite.h"
#include "toolkit/GeneratorClass.h"

namespace step {

eng::Sprite* hitArea(eng::Node* parent, eng::Vec2 at, eng::Vec2 scale, int z) {
    eng::Sprite* s = Gen.GetSprite(parent, 0, kHitAreaImage, at, z);
    if (s) s->setScale(scale.x, scale.y);
    return s;
}

eng::Sprite* hitArea(eng::Node* parent, eng::Vec2 at, float scale, int z) {
    eng::Sprite* s = Gen.GetSprite(parent, 0, kHitAreaImage, at, z);
    if (s) s->setScale(scale);
    return s;
}

eng::Sprite* overlayHitArea(eng::Node* parent, eng::Vec2 at, float scale, int z, bool hidden) {
    eng::Sprite* s = hitArea(parent, at, scale, z);
    if (!s) return nullptr;
    s->setOpacity(0);
    if (hidden) s->setVisible(false);
    return s;
}

void Probe::build(eng::Node* layer, eng::Vec2 scale, eng::Vec2 at) { sprite_ = hitArea(layer, at, scale); }

void Probe::follow(eng::Vec2 finger, eng::Vec2 offset) {
    if (sprite_) sprite_->setPosition(finger + offset);
}

// Before build() the sprite is null and the answer is false; the target should share the probe's
// parent, as each box is taken in its own parent's space.
bool Probe::meets(const eng::Node* target) const { return boxesMeet(sprite_, target); }

}  // namespace step
