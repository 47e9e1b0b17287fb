#pragma once
// The design-to-visible scale ratios and the tall-device test, computed once
// at launch from the director's visible size.
#include "engine/Types.h"

inline constexpr float kFrameDesignWidth = 768.0f;    // portrait design resolution
inline constexpr float kFrameDesignHeight = 1024.0f;

struct ScaleRatios {
    float x = 0, y = 0, mean = 0;
    bool tallDevice = false;
};

// Portrait (width not greater than height): width / 768 and height x
// (1 / 1024); landscape: width x (1 / 1024) and height / 768; the mean is
// (x + y) x 0.5. `tallDevice` is true for the fixed table of phone and tablet
// sizes of the visible size's orientation (exact equality).
ScaleRatios computeScaleRatios(eng::Size visible);
bool isTallDevice(eng::Size visible);

// Writes SCALE_RATIO_X, SCALE_RATIO_Y, SCALE_RATIO, and sets iPhone5 when the
// size is a tall device (it is never cleared here).
void applyScaleRatios(eng::Size visible);
