#pragma once
// The circus backdrop of level 3, shown by its three step scenes and by the
// finale: back, circus (with its waving flag), carousel, coaster skeleton,
// gate and front table, all at z 0 and scaled by the two ratios. The back
// takes the vertical scale 1.3 at the end of set-up; the front table 1.18,
// moving to (384, 200) scaled (Backdrop::applyFinalScale).
#include "levels/common/Backdrops.h"

namespace step {

// The carousel's usual frame time; level 3's freezing step turns it slower.
inline constexpr float kCarouselFrameTime = 0.13f;

// Adds the circus pieces to `layer` and starts their endless animations,
// the carousel changing frame every `carouselFrameTime` seconds. A null
// layer builds nothing.
Backdrop buildCircusBackdrop(eng::Node* layer, float carouselFrameTime = kCarouselFrameTime);

}  // namespace step
