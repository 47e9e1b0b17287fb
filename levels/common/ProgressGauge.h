#pragma once
// The progress gauge of the making steps: a back sprite "com_prgrs_bck.png"
// (scale SCALE_RATIO, parked off screen until a stage brings it in), a
// bar-type progress timer on "com_prgrs_frnt.png" at the back's centre,
// filling from the left (midpoint (0, 0), change rate (1, 0), 0 %), and the
// star "com_prgrs_star.png" at (404, 64) of the back, anchor (0.9, 0.5),
// scale 0 until the gauge is full.
#include "engine/Types.h"

namespace eng {
class Node;
class ProgressTimer;
class Sprite;
}  // namespace eng

namespace step {

struct ProgressGauge {
    static constexpr eng::Vec2 kParked{1300, 750};  // design units
    static constexpr eng::Vec2 kShown{384, 750};    // design units

    eng::Sprite* back = nullptr;
    eng::ProgressTimer* bar = nullptr;
    eng::Sprite* star = nullptr;

    // Builds the gauge on `layer` (z 0) at `at` (design units, scaled).
    void build(eng::Node* layer, eng::Vec2 at = kParked);
};

}  // namespace step
