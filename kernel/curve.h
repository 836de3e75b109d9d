// Five-point tone curves: outputs at the inputs 0, 0.25, 0.5, 0.75 and 1,
// joined by a monotone cubic (Fritsch-Butland harmonic-mean tangents on equally
// spaced points) and continued as straight lines outside [0, 1].
#pragma once

#include <cstdint>

#include "kernel/lane.h"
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

// The four segments of a curve through five points, worked out once: the
// points and each segment's end tangents (the harmonic mean of the two slopes
// meeting at a point; flat at an extremum).
struct KHCurveSegments {
    float p[5];
    float m0[4], m1[4];
};

inline KHCurveSegments kh_curve_segments(const float p[5]) {
    KHCurveSegments s{{p[0], p[1], p[2], p[3], p[4]}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        const float dc = p[i + 1] - p[i];
        const float dp = i > 0 ? p[i] - p[i - 1] : dc;
        const float dn = i < 3 ? p[i + 2] - p[i + 1] : dc;
        s.m0[i] = dp * dc > 0.0f ? (2.0f * dp) * dc / (dc + dp) : 0.0f;
        s.m1[i] = dn * dc > 0.0f ? (2.0f * dn) * dc / (dc + dn) : 0.0f;
    }
    return s;
}

// Evaluates the curve at x, without any identity short-cut. A NaN x fails both
// range tests and has no segment, so it is returned unchanged: NaN in, NaN out,
// as the identity curve does.
template <class L>
L kh_curve_eval(L x, const KHCurveSegments& s) {
    const float* p = s.p;
    const L below = (L(p[1]) - L(p[0])) * (L(4.0f) * x) + L(p[0]);
    const L above = (L(p[4]) - L(p[3])) * ((x - L(1.0f)) * L(4.0f)) + L(p[4]);
    const KHMask<L> inside = (x >= L(0.0f)) & (x < L(1.0f));

    // Inside, 0 <= x < 1, so the segment index is 0 to 3; the other lanes
    // read segment 0 and are not used.
    const L t = L(4.0f) * kh_select(inside, x, L(0.0f));
    const L fi = kh_floor(t);
    const KHInt<L> i = kh_trunc(fi);
    const L f = t - fi;
    const L p0 = kh_lookup4(p, i), p1 = kh_lookup4(p + 1, i);
    const L m0 = kh_lookup4(s.m0, i), m1 = kh_lookup4(s.m1, i);

    const L f2 = f * f, f3 = f2 * f;
    const L h00 = L(2.0f) * f3 - L(3.0f) * f2 + L(1.0f);
    const L h10 = f3 - L(2.0f) * f2 + f;
    const L h01 = L(-2.0f) * f3 + L(3.0f) * f2;
    const L h11 = f3 - f2;
    const L inner = ((h00 * p0 + h10 * m0) + h01 * p1) + h11 * m1;
    return kh_select(x < L(0.0f), below, kh_select(x >= L(1.0f), above, kh_select(inside, inner, x)));
}

// The curve through p[0..4] at x.
template <class L>
L kh_curve_eval(L x, const float p[5]) {
    return kh_curve_eval(x, kh_curve_segments(p));
}

// Whether the five points are the identity curve.
inline bool kh_curve_is_identity(float p0, float p1, float p2, float p3, float p4) {
    return p0 == 0.0f && p1 == 0.25f && p2 == 0.5f && p3 == 0.75f && p4 == 1.0f;
}

// The curve through (0, p0), (0.25, p1), (0.5, p2), (0.75, p3), (1, p4) at x.
// Identity points return x itself, bit for bit, whatever x is.
template <class L>
L kh_curve(L x, float p0, float p1, float p2, float p3, float p4) {
    if (kh_curve_is_identity(p0, p1, p2, p3, p4)) return x;
    const float p[5] = {p0, p1, p2, p3, p4};
    return kh_curve_eval(x, p);
}

// Whether the option of "Curve Preset" has a curve; the others pass values unchanged.
inline bool kh_curve_preset_shapes(int32_t preset) { return preset >= kCurveGentleS && preset < kCurvePresetCount; }

// The preset curve of "Curve Preset" at x; x itself for a preset without a curve.
template <class L>
L kh_curve_preset(L x, int32_t preset) {
    if (!kh_curve_preset_shapes(preset)) return x;
    return kh_curve_eval(x, kCurvePresetPoints[preset - kCurveGentleS]);
}
