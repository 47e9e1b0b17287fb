#pragma once
// The night-street backdrop of level 5, shown by its three step scenes and
// by the finale: sky, nine twinkling stars, blinking building lights, the
// rocking moon, two street lights with blinking glows, two cars driving
// across in opposite directions and the table, all at z 0. The sky takes the
// vertical scale 1.3 at the end of set-up; the table 1.18, moving to
// (384, 200) scaled (Backdrop::applyFinalScale).
#include "engine/Types.h"
#include "levels/common/Backdrops.h"

namespace step {

// Where each star is made before it is placed.
inline constexpr eng::Vec2 kStarParking{100000, 100000};

// Adds the night-street pieces to `layer` and starts their endless
// animations. A null layer builds nothing.
Backdrop buildNightStreetBackdrop(eng::Node* layer);

}  // namespace step
