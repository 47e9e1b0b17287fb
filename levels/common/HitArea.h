#pragma once
// Invisible hit areas and the finger probe of the making steps.
//
// A hit area is a sprite of "CloseNormal.png" that only serves its bounding
// box: a tap target, a drop target, or the moving target a scene carries from
// stage to stage. By default it sits at z -100, behind the backdrop, so it is
// never seen; an overlay hit area sits over the scene at opacity 0 (and may
// be hidden: hidden and transparent nodes still hit).
//
// The probe is a hit area that follows the finger at a fixed offset, so a
// held tool is judged by a point of its own (a spoon's tip, a knife's edge)
// rather than by its picture:
//
//   probe.build(this, {SCALE_RATIO, SCALE_RATIO});         // at set-up
//   probe.follow(touchPoint(), at(-100, -120));            // on every move
//   if (probe.meets(target)) ...                           // the drop test
//
// The hit tests themselves are StepHelpers.h's boxContains, boxesMeet and
// worldPointHits, all safe with zero scales: a node (or a parent) at scale 0
// has an empty box and is hit by nothing.
#include "engine/Types.h"
#include "levels/common/StepHelpers.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace step {

inline constexpr const char* kHitAreaImage = "CloseNormal.png";
inline constexpr int kHitAreaBehindZ = -100;

// A hit area on `parent` at `at` (the parent's space), scaled (scale.x,
// scale.y), at z `z` (behind the backdrop by default).
eng::Sprite* hitArea(eng::Node* parent, eng::Vec2 at, eng::Vec2 scale, int z = kHitAreaBehindZ);
// The same with one scale for both axes.
eng::Sprite* hitArea(eng::Node* parent, eng::Vec2 at, float scale, int z = kHitAreaBehindZ);
// A hit area over the scene: opacity 0, hidden too when `hidden`.
eng::Sprite* overlayHitArea(eng::Node* parent, eng::Vec2 at, float scale, int z, bool hidden);

class Probe {
public:
    // The probe: a hit area on `layer` (z -100) scaled by `scale`, first at `at`.
    void build(eng::Node* layer, eng::Vec2 scale, eng::Vec2 at = eng::Vec2::ZERO);
    // Puts the probe at the finger plus `offset` (both in the layer's space).
    void follow(eng::Vec2 finger, eng::Vec2 offset);
    // The probe's box meets the target's box (touching edges count).
    bool meets(const eng::Node* target) const;
    eng::Sprite* sprite() const { return sprite_; }

private:
    eng::Sprite* sprite_ = nullptr;
};

}  // namespace step
