// Five-point tone curves: outputs at the inputs 0, 0.25, 0.5, 0.75 and 1,
// joined by a monotone cubic (Fritsch-Butland harmonic-mean tangents on equally
// spaced points) and continued as straight lines outside [0, 1].
#pragma once

#include <cmath>
#include <cstdint>

#include "kernel/options.h"

// The five points of each preset with a curve, rows in option order from
// kCurveGentleS; the other options have no curve.
constexpr float kCurvePresetPoints[kCurvePresetCount - kCurveGentleS][5] = {
    {0.0f, 0.21f, 0.5f, 0.79f, 1.0f},     // 1 "Gentle S"
    {0.0f, 0.16f, 0.5f, 0.84f, 1.0f},     // 2 "Strong S"
    {0.045f, 0.28f, 0.51f, 0.74f, 0.95f}, // 3 "Lifted Film"
    {0.0f, 0.25f, 0.49f, 0.70f, 0.90f},   // 4 "Soft Highlights"
    {0.035f, 0.20f, 0.49f, 0.78f, 0.97f}, // 5 "Matte Contrast"
};

// Evaluates the curve through p[0..4] at x, without any identity short-cut.
// A NaN x fails both range tests and would reach the segment lookup with no
// valid index, so it is returned unchanged: NaN in, NaN out, as the identity
// curve does, and no point outside p[0..4] is ever read.
inline float kh_curve_eval(float x, const float p[5]) {
    if (x < 0.0f) return (p[1] - p[0]) * (4.0f * x) + p[0];
    if (x >= 1.0f) return (p[4] - p[3]) * ((x - 1.0f) * 4.0f) + p[4];
    if (std::isnan(x)) return x;

    // Here 0 <= x < 1, so the segment index is 0 to 3.
    const float t = 4.0f * x;
    const float fi = floorf(t);
    const int i = static_cast<int>(fi);
    const float f = t - fi;

    const float dc = p[i + 1] - p[i];
    const float dp = i > 0 ? p[i] - p[i - 1] : dc;
    const float dn = i < 3 ? p[i + 2] - p[i + 1] : dc;
    // Harmonic mean of the two slopes meeting at a point; flat at an extremum.
    const float m0 = dp * dc > 0.0f ? (2.0f * dp) * dc / (dc + dp) : 0.0f;
    const float m1 = dn * dc > 0.0f ? (2.0f * dn) * dc / (dc + dn) : 0.0f;

    const float f2 = f * f, f3 = f2 * f;
    const float h00 = 2.0f * f3 - 3.0f * f2 + 1.0f;
    const float h10 = f3 - 2.0f * f2 + f;
    const float h01 = -2.0f * f3 + 3.0f * f2;
    const float h11 = f3 - f2;
    return ((h00 * p[i] + h10 * m0) + h01 * p[i + 1]) + h11 * m1;
}

// The curve through (0, p0), (0.25, p1), (0.5, p2), (0.75, p3), (1, p4) at x.
// Identity points return x itself, bit for bit, whatever x is.
inline float kh_curve(float x, float p0, float p1, float p2, float p3, float p4) {
    if (p0 == 0.0f && p1 == 0.25f && p2 == 0.5f && p3 == 0.75f && p4 == 1.0f) return x;
    const float p[5] = {p0, p1, p2, p3, p4};
    return kh_curve_eval(x, p);
}

// Whether the option of "Curve Preset" has a curve; the others pass values unchanged.
inline bool kh_curve_preset_shapes(int32_t preset) { return preset >= kCurveGentleS && preset < kCurvePresetCount; }

// The preset curve of "Curve Preset" at x; x itself for a preset without a curve.
inline float kh_curve_preset(float x, int32_t preset) {
    if (!kh_curve_preset_shapes(preset)) return x;
    return kh_curve_eval(x, kCurvePresetPoints[preset - kCurveGentleS]);
}
