/*
 * Checks the exposure stage, which multiplies a colour by a power of two. The stops are the plain
 * exposure plus the shadow, highlight, black and white amounts, each weighted by where the pixel's
 * luma lies relative to mid grey. The tests first pin those weights, then the gain they lead to,
 * including negative and near-black luma, the range switch and the untouched defaults.
 */
#include "kernel/stages/04_exposure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernel/kernel_fixture.h"

namespace {

float3 grey(float v) { return float3{v, v, v}; }

TEST(Exposure, ZoneWeightsFollowTheLumaInStops) {
    struct Case {
        float luma, shadows, highlights, blacks, whites;
    };
    // Mid grey sits where shadows and highlights overlap symmetrically; black and
    // negative luma are floored at about -14 stops, fully in shadows and blacks.
    const Case cases[] = {
        {0.18f, 0.216f, 0.216f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {-0.5f, 1.0f, 0.0f, 1.0f, 0.0f},
        {-1e30f, 1.0f, 0.0f, 1.0f, 0.0f},
        {0.18f * 32.0f, 0.0f, 1.0f, 0.0f, 1.0f},  // +5 stops
        {0.18f / 16.0f, 1.0f, 0.0f, 0.5f, 0.0f},  // -4 stops: half-way down the blacks ramp
    };
    for (const Case& c : cases) {
        const KHZoneWeights w = kh_zone_weights(c.luma, 2.5f);
        EXPECT_NEAR(w.shadows, c.shadows, 1e-6f) << c.luma;
        EXPECT_NEAR(w.highlights, c.highlights, 1e-6f) << c.luma;
        EXPECT_NEAR(w.blacks, c.blacks, 1e-6f) << c.luma;
        EXPECT_NEAR(w.whites, c.whites, 1e-6f) << c.luma;
    }
}

// Going by magnitude, -0.5 would lie about 1.5 stops above mid grey and catch the highlights. Both
// upper zones are therefore set to 100 and must do nothing, before the lower zones are shown to
// act in full.
TEST(Exposure, NegativeLumaIsTreatedAsDeepShadowNotAsHighlight) {
    const float3 c{-0.5f, -0.5f, -0.5f};
    KHParams p = neutralParams();
    p.highlightStops = 100.0f;
    p.whites = 100.0f;
    EXPECT_TRUE(sameBits(kh_exposure(c, p), c));

    p = neutralParams();
    p.shadowStops = 100.0f;  // +2.5 stops at full weight
    p.blacks = 50.0f;        // +1 stop at full weight
    const float3 out = kh_exposure(c, p);
    // 2.5 + 1 = 3.5 stops is a gain of 11.3, so -0.5 becomes about -5.66: the sign stays and the
    // value moves away from zero.
    const float gain = exp2f(3.5f);
    EXPECT_FLOAT_EQ(out.x, -0.5f * gain);
    EXPECT_FLOAT_EQ(out.z, -0.5f * gain);
}

TEST(Exposure, BlackPixelGetsFullBlacksAndShadows) {
    // A luma below the floor counts as black.
    const float3 c = grey(1e-7f);
    KHParams p = neutralParams();
    p.exposure = 0.5f;
    p.blacks = -100.0f;
    p.shadowStops = 40.0f;
    const float3 out = kh_exposure(c, p);
    // The floor applies only to the zone measurement, not to the pixel: 1e-7 is still scaled, by
    // 0.5 - 2 + 1 = -0.5 stops, to about 7.07e-8.
    EXPECT_FLOAT_EQ(out.y, 1e-7f * exp2f(0.5f - 2.0f + 0.025f * 40.0f));
}

TEST(Exposure, OneStopDoublesExactlyAndIgnoresTheZonesWhenRangeIsOff) {
    const float3 colours[] = {grey(0.18f), {0.3f, -0.2f, 1.7f}, {0.0f, 1e-8f, 40.0f}};
    for (const float3& c : colours) {
        KHParams p = neutralParams();
        p.exposure = 1.0f;
        EXPECT_TRUE(sameBits(kh_exposure(c, p), float3{c.x * 2.0f, c.y * 2.0f, c.z * 2.0f}));

        p.rangeOn = 0;
        p.shadowStops = 100.0f;
        p.highlightStops = -100.0f;
        p.blacks = 100.0f;
        p.whites = -100.0f;
        EXPECT_TRUE(sameBits(kh_exposure(c, p), float3{c.x * 2.0f, c.y * 2.0f, c.z * 2.0f}));
        // The zone amounts are still at their extremes here, so getting the input back shows that
        // the switch alone removes them.
        p.exposure = 0.0f;
        EXPECT_TRUE(sameBits(kh_exposure(c, p), c));
    }
}

TEST(Exposure, ExposureDoesNotMoveTheZones) {
    // The zone weight is measured before the exposure is applied.
    KHParams p = neutralParams();
    p.highlightStops = 40.0f;
    const float3 c = grey(0.18f);
    const float base = kh_exposure(c, p).x;
    p.exposure = 3.0f;
    // Three stops must be a factor of exactly 8 on top of the highlight gain. Measured after the
    // exposure, the luma would be 1.44 instead of 0.18 and the highlight weight would change with
    // it.
    EXPECT_FLOAT_EQ(kh_exposure(c, p).x, base * 8.0f);
}

TEST(Exposure, DefaultsLeaveEveryColourBitIdentical) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The third colour has a NaN luma. A gain worked out from it would turn the 0.5 into NaN as
    // well, so the defaults must not let it reach the colour.
    const float3 colours[] = {grey(0.18f), {-0.0f, 0.0f, -2.0f}, {nan, 0.5f, inf}, {1e-30f, 5.0f, -inf}};
    for (const float3& c : colours) EXPECT_TRUE(sameBits(kh_exposure(c, neutralParams()), c));
}

}  // namespace
