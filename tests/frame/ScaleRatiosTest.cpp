// The scale ratios and the tall-device flag computed from a visible size.
#include <gtest/gtest.h>

#include "frame/GameState.h"
#include "frame/ScaleRatios.h"

namespace {

struct RatioCase {
    float w, h;
    float x, y, mean;
};

class FrameScaleRatios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(FrameScaleRatios, RatiosFollowTheOrientation) {
    const RatioCase c = GetParam();
    const ScaleRatios r = computeScaleRatios(eng::Size(c.w, c.h));
    EXPECT_FLOAT_EQ(r.x, c.x);
    EXPECT_FLOAT_EQ(r.y, c.y);
    EXPECT_FLOAT_EQ(r.mean, c.mean);
}

INSTANTIATE_TEST_SUITE_P(
    VisibleSizes, FrameScaleRatios,
    ::testing::Values(RatioCase{768, 1024, 1.0f, 1.0f, 1.0f},    // exact fit: always the design size
                      RatioCase{1024, 768, 1.0f, 1.0f, 1.0f},    // landscape: over 1024 and 768
                      RatioCase{2048, 1536, 2.0f, 2.0f, 2.0f},
                      RatioCase{1080, 1920, 1080.0f / 768.0f, 1920.0f / 1024.0f,
                                (1080.0f / 768.0f + 1920.0f / 1024.0f) * 0.5f},
                      RatioCase{1536, 1536, 2.0f, 1.5f, 1.75f}));  // square counts as portrait

struct TallCase {
    float w, h;
    bool tall;
};

class FrameTallDevice : public ::testing::TestWithParam<TallCase> {};

TEST_P(FrameTallDevice, OnlyTheTableSizesOfTheirOrientationAreTall) {
    const TallCase c = GetParam();
    EXPECT_EQ(isTallDevice(eng::Size(c.w, c.h)), c.tall) << c.w << " x " << c.h;
    EXPECT_EQ(computeScaleRatios(eng::Size(c.w, c.h)).tallDevice, c.tall);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameTallDevice,
    ::testing::Values(
        // landscape table
        TallCase{1136, 640, true}, TallCase{1334, 750, true}, TallCase{1920, 1242, true},
        TallCase{2208, 1242, true}, TallCase{1704, 960, true}, TallCase{2436, 1125, true},
        // portrait table
        TallCase{640, 1136, true}, TallCase{750, 1334, true}, TallCase{1242, 2208, true},
        TallCase{1242, 1920, true}, TallCase{960, 1704, true}, TallCase{1536, 2048, true},
        TallCase{2048, 2732, true}, TallCase{1125, 2436, true},
        // the two tablet sizes are portrait only; the landscape-only size turned
        TallCase{2048, 1536, false}, TallCase{2732, 2048, false}, TallCase{1920, 1242 + 1, false},
        TallCase{1242, 1920 + 1, false},
        // the exact-fit visible size and a size close to a table entry
        TallCase{768, 1024, false}, TallCase{1024, 768, false}, TallCase{1136.5f, 640, false},
        TallCase{1080, 1920, false}));

TEST(FrameScaleRatiosApply, WritesTheRatiosAndOnlyEverSetsTheTallFlag) {
    resetGameState();
    applyScaleRatios(eng::Size(640, 1136));
    EXPECT_TRUE(iPhone5);
    EXPECT_FLOAT_EQ(SCALE_RATIO_X, 640.0f / 768.0f);
    EXPECT_FLOAT_EQ(SCALE_RATIO_Y, 1136.0f / 1024.0f);
    EXPECT_FLOAT_EQ(SCALE_RATIO, (640.0f / 768.0f + 1136.0f / 1024.0f) * 0.5f);
    applyScaleRatios(eng::Size(768, 1024));
    EXPECT_TRUE(iPhone5);  // never cleared by a later computation
    EXPECT_FLOAT_EQ(SCALE_RATIO, 1.0f);
    resetGameState();
}

}  // namespace
