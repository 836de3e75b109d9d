/*
 * Pins the five-point tone curve and its presets: worked values, passage through the points,
 * monotone presets, matching slopes at the inner points, and the inputs that must come back
 * unchanged or as NaN. Custom curves go through Points::at to kh_curve, presets through
 * kh_curve_preset, and both continue in straight lines outside 0 to 1.
 */
#include "kernel/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/kernel/finishing_checks.h"

namespace {

// Tells -0.0 from 0.0 and lets a NaN match itself, which the pass-through test relies on.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Points {
    // Heights at x = 0, 0.25, 0.5, 0.75 and 1, in that order.
    float p[5];
    float at(float x) const { return kh_curve(x, p[0], p[1], p[2], p[3], p[4]); }
};

constexpr Points kIdentity{{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}};
constexpr Points kMasterMid{{0.0f, 0.25f, 0.6f, 0.75f, 1.0f}};
// The middle point dips below its left neighbour, so the slopes change sign at both 0.25 and 0.5.
constexpr Points kNonMonotone{{0.0f, 0.25f, 0.2f, 0.75f, 1.0f}};

TEST(Curve, WorkedValues) {
    struct Case {
        const char* name;
        int preset;        // -1: use points
        Points points;
        float x, expected;
        double tolerance;
    };
    // The 0.4352 row fits a cubic whose tangents are harmonic means of the neighbouring slopes:
    // 1.1667 at 0.25 and 0.84 at 0.5 lift the midpoint 0.425 by 0.0102. In the non-monotone row
    // both tangents are 0, which leaves the plain average of 0.25 and 0.2.
    const Case cases[] = {
        {"Gentle S low", kCurveGentleS, {}, 0.125f, 0.1008f, 1e-6},
        {"Gentle S mid", kCurveGentleS, {}, 0.5f, 0.5f, 0.0},
        {"Gentle S high", kCurveGentleS, {}, 0.875f, 0.8992f, 1e-6},
        {"Gentle S straight above 1", kCurveGentleS, {}, 1.5f, 1.42f, 1e-6},
        {"Strong S straight below 0", kCurveStrongS, {}, -0.1f, -0.064f, 1e-6},
        {"Lifted Film at 0", kCurveLiftedFilm, {}, 0.0f, 0.045f, 0.0},
        {"Lifted Film at 1", kCurveLiftedFilm, {}, 1.0f, 0.95f, 0.0},
        {"Soft Highlights mid", kCurveSoftHighlights, {}, 0.5f, 0.49f, 0.0},
        {"Master Mid 0.6 at 0.5", -1, kMasterMid, 0.5f, 0.6f, 0.0},
        {"Master Mid 0.6 at 0.25", -1, kMasterMid, 0.25f, 0.25f, 0.0},
        {"Master Mid 0.6 at 0.375", -1, kMasterMid, 0.375f, 0.4352f, 5e-5},
        // Both tangents of the middle-left segment are 0 at the local extremum.
        {"non-monotone", -1, kNonMonotone, 0.375f, 0.225f, 1e-7},
    };
    for (const Case& c : cases) {
        const float y = c.preset >= 0 ? kh_curve_preset(c.x, c.preset) : c.points.at(c.x);
        EXPECT_NEAR(y, c.expected, c.tolerance) << c.name;
    }
}

TEST(Curve, PassesThroughItsPointsAndStaysMonotoneBetweenThem) {
    for (int preset = kCurveGentleS; preset < kCurvePresetCount; ++preset) {
        // The point table starts at Gentle S, so the preset number must be shifted before
        // indexing.
        const float* p = kCurvePresetPoints[preset - kCurveGentleS];
        for (int i = 0; i < 5; ++i) EXPECT_EQ(kh_curve_preset(0.25f * i, preset), p[i]) << preset << " point " << i;
        float previous = kh_curve_preset(-0.2f, preset);
        // Steps of 0.001 from -0.1 to 1.1 cover both straight continuations as well as the
        // segments. Equal neighbours are accepted, a drop is not.
        for (int s = 0; s <= 1200; ++s) {
            const float x = -0.1f + 1.2f * s / 1200.0f;
            const float y = kh_curve_preset(x, preset);
            EXPECT_GE(y, previous) << preset << " at " << x;
            previous = y;
        }
    }
}

TEST(Curve, ContinuousWithContinuousSlopeAtTheInnerPoints) {
    const Points curves[] = {kMasterMid, kNonMonotone, {{0.1f, 0.3f, 0.35f, 0.9f, 1.2f}}};
    for (const Points& c : curves) {
        for (float knot : {0.25f, 0.5f, 0.75f}) {
            // A power of two keeps knot - h and knot + h exact, so x adds no rounding to the
            // quotients. A kink would stand out: straight lines through kMasterMid change slope
            // from 1.4 to 0.6 at 0.5, far beyond 0.05.
            const float h = 1.0f / 1024.0f;
            const float below = c.at(knot - h), at = c.at(knot), above = c.at(knot + h);
            // Left and right difference quotients agree up to the curvature term.
            EXPECT_NEAR((at - below) / h, (above - at) / h, 0.05) << knot;
        }
    }
}

TEST(Curve, IdentityAndPresetsWithoutACurvePassEveryValueBitForBit) {
    const float values[] = {0.0f, -0.0f, 0.3f, -0.7f, 1.0f, 3.5f, 1e-30f, kInf, -kInf, kNaN};
    for (float x : values) {
        EXPECT_TRUE(sameFloat(kIdentity.at(x), x)) << x;
        // kCurvePresetCount is the first number past the presets; like the negative and the
        // far-off one, it must act as identity instead of indexing the point table.
        for (int preset : {int{kCurveIdentity}, int{kCurvePresetCount}, -1, 1000})
            EXPECT_TRUE(sameFloat(kh_curve_preset(x, preset), x)) << x << " preset " << preset;
    }
}

// NaN fails both straight-line tests; it must not pick a segment (that would read
// outside the five points). It comes back as NaN.
TEST(Curve, NaNThroughARealCurveStaysNaN) {
    for (int preset = kCurveGentleS; preset < kCurvePresetCount; ++preset)
        EXPECT_TRUE(std::isnan(kh_curve_preset(kNaN, preset))) << preset;
    EXPECT_TRUE(std::isnan(kMasterMid.at(kNaN)));
    // The sign of a NaN must make no difference, even on a curve with flat tangents.
    EXPECT_TRUE(std::isnan(kNonMonotone.at(-kNaN)));
    // Infinities take the straight continuations.
    EXPECT_EQ(kMasterMid.at(kInf), kInf);
    // The infinity keeps its sign because the curve rises at both ends.
    EXPECT_EQ(kMasterMid.at(-kInf), -kInf);
}

}  // namespace
