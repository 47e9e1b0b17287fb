/*
 * Measures the visible size against the design size and publishes the result in the shared game
 * state: applyScaleRatios stores what computeScaleRatios works out.
 */
#include "frame/ScaleRatios.h"

#include "frame/GameState.h"

namespace {

struct PixelSize {
    float w, h;
};

constexpr PixelSize kTallLandscape[] = {
    {1136, 640}, {1334, 750}, {1920, 1242}, {2208, 1242}, {1704, 960}, {2436, 1125},
};
constexpr PixelSize kTallPortrait[] = {
    {640, 1136}, {750, 1334}, {1242, 2208}, {1242, 1920}, {960, 1704}, {1536, 2048}, {2048, 2732}, {1125, 2436},
};

template <std::size_t N>
bool inTable(const PixelSize (&table)[N], eng::Size s) {
    // Exact comparison works here because a float holds whole numbers of this size without
    // rounding.
    for (const PixelSize& p : table)
        if (s.width == p.w && s.height == p.h) return true;
    return false;
}

}  // namespace

bool isTallDevice(eng::Size visible) {
    if (visible.width > visible.height) return inTable(kTallLandscape, visible);
    return inTable(kTallPortrait, visible);
}

ScaleRatios computeScaleRatios(eng::Size visible) {
    ScaleRatios r;
    const float w = visible.width, h = visible.height;
    // Landscape swaps the design sides; a square size counts as portrait. For 1125 x 2436, x is
    // 1.46484375, y is 2.37890625 and the mean is 1.921875.
    if (w > h) {
        r.x = w * (1.0f / 1024.0f);
        r.y = h / 768.0f;
    } else {
        r.x = w / kFrameDesignWidth;
        r.y = h * (1.0f / kFrameDesignHeight);
    }
    r.mean = (r.x + r.y) * 0.5f;
    r.tallDevice = isTallDevice(visible);
    return r;
}

void applyScaleRatios(eng::Size visible) {
    const ScaleRatios r = computeScaleRatios(visible);
    SCALE_RATIO_X = r.x;
    SCALE_RATIO_Y = r.y;
    SCALE_RATIO = r.mean;
    if (r.tallDevice) iPhone5 = true;
}
