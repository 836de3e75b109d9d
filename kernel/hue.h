// Hue, saturation and chroma helpers shared by the finishing stages.
// 32-bit float throughout; the order of operations is kept as written because
// stored grades depend on the exact float results.
#pragma once

#include "kernel/colour.h"
#include "kernel/types.h"

// Hue as a fraction of the circle in [0, 1) (0 red, 1/3 green, 2/3 blue), the
// saturation (not clamped: mixed signs can take it above 1) and the value
// (largest channel). fmaxf/fminf ignore a NaN operand and take the other one.
template <class L>
KHRgb<L> kh_hsv(const KHRgb<L>& c) {
    const L mx = kh_fmax(kh_fmax(c.z, c.y), c.x);
    const L mn = kh_fmin(kh_fmin(c.z, c.y), c.x);
    const L d = mx - mn;
    // Exact comparisons in the order red, green, blue: on a tie the earlier
    // channel's formula wins.
    // The difference and the sixth are chosen before the one division: each lane
    // divides what it would have divided anyway (a sign of zero the floor below
    // takes away either way).
    const KHMask<L> red = mx == c.x, green = mx == c.y;
    const L difference = kh_select(red, c.y - c.z, kh_select(green, c.z - c.x, c.x - c.y));
    L h = difference / d + kh_select(red, L(0.0f), kh_select(green, L(2.0f), L(4.0f)));
    h = kh_div(h, 6.0f);
    h = h - kh_floor(h);
    h = kh_select(d > L(1e-6f), h, L(0.0f));
    // Magnitudes in the denominator keep s finite for negative and mixed-sign colours.
    const L s = d / kh_fmax(kh_fmax(kh_abs(mx), kh_abs(mn)), L(1e-5f));
    return KHRgb<L>{h, s, mx};
}

// The chroma ratio: the saturation of kh_hsv clamped to [0, 1].
template <class L>
L kh_chroma_ratio(const KHRgb<L>& c) { return kh_unit_ratio(kh_hsv(c).y); }

// Blend from a stage's input p towards its result q: p + (q - p) * mix per
// channel; a mix above 1 extrapolates.
template <class L>
KHRgb<L> kh_blend(const KHRgb<L>& p, const KHRgb<L>& q, L mix) {
    return KHRgb<L>{p.x + (q.x - p.x) * mix, p.y + (q.y - p.y) * mix, p.z + (q.z - p.z) * mix};
}
inline float3 kh_blend(const float3& p, const float3& q, float mix) { return kh_blend<float>(p, q, mix); }

// (v 2^a) 2^b, as two tints in turn make it. The fast path takes 2^(a + b), one
// power instead of two, wherever neither step can overflow or vanish: there the
// two agree but for rounding. A lane with a large value or exponent takes the
// two steps, so that it overflows to what the reference meets.
template <class L>
L kh_times_two_powers(L v, L a, L b) {
    if constexpr (kh_is_batch<L>) {
        const L once = v * kh_exp2(a + b);
        const KHMask<L> steps = !(kh_abs(v) < L(1.8446744e19f)) || !(kh_abs(a) < L(32.0f)) || !(kh_abs(b) < L(32.0f));
        if (!kh_any(steps)) return once;
        return kh_select(steps, (v * kh_exp2(a)) * kh_exp2(b), once);
    }
    return (v * kh_exp2(a)) * kh_exp2(b);
}

// Every channel multiplied by the gain g.
template <class L>
KHRgb<L> kh_scale(const KHRgb<L>& c, L g) { return KHRgb<L>{c.x * g, c.y * g, c.z * g}; }

// Scales each channel's distance from the Rec.709 luma of the same three values by k.
template <class L>
KHRgb<L> kh_saturate_about_luma(const KHRgb<L>& c, L k) {
    const L Y = kh_luma(c);
    return KHRgb<L>{(c.x - Y) * k + Y, (c.y - Y) * k + Y, (c.z - Y) * k + Y};
}
inline float3 kh_saturate_about_luma(const float3& c, float k) { return kh_saturate_about_luma<float>(c, k); }

// Density of a colour layer: amount D raises chroma and darkens in proportion to
// the chroma ratio sigma; a negative amount does the opposite. The chroma gain
// never falls below 0.1, so the chroma cannot invert.
template <class L>
KHRgb<L> kh_chroma_density(const KHRgb<L>& c, L D, L sigma) {
    const L kRaw = L(0.14f) * D * sigma + L(1.0f);
    const L k = kh_select(kRaw > L(0.1f), kRaw, L(0.1f));
    const KHRgb<L> c1 = kh_saturate_about_luma(c, k);
    return kh_scale(c1, kh_exp2(sigma * D * L(-0.55f)));
}

// The Rec.709 luma weights divided by their Euclidean length: the grey axis of
// the luma-axis hue rotation.
namespace KHLumaAxis {
constexpr float kR = 0.283612251f;
constexpr float kG = 0.954089761f;
constexpr float kB = 0.0963161066f;
constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kSmallestAngle = 1e-7f;  // degrees
}  // namespace KHLumaAxis

// Turns the colour's chroma (its offset from its own luma) about the luma axis by
// `degrees`; a positive angle moves hues red -> yellow -> green. The offset has
// zero luma and so lies at right angles to the axis, which is why the axial term
// of the general rotation is absent: luma is kept and greys do not move.
template <class L>
KHRgb<L> kh_hue_rotate(const KHRgb<L>& c, L degrees) {
    using namespace KHLumaAxis;
    const KHMask<L> still = kh_abs(degrees) < L(kSmallestAngle);
    if (kh_all(still)) return c;
    const L Y = kh_luma(c);
    const L vR = c.x - Y, vG = c.y - Y, vB = c.z - Y;
    // Whole turns come off first, so that sin and cos meet no angle beyond one
    // turn whatever a host has stored; an angle within a turn keeps its bits.
    const L a = kh_fmod(degrees, 360.0f) * L(kDegreesToRadians);
    const L co = kh_cos(a), si = kh_sin(a);
    const KHRgb<L> turned{(vR * co + Y) + si * (L(kG) * vB - L(kB) * vG),
                          (vG * co + Y) + si * (L(kB) * vR - L(kR) * vB),
                          (vB * co + Y) + si * (L(kR) * vG - L(kG) * vR)};
    return kh_select(still, c, turned);
}
inline float3 kh_hue_rotate(const float3& c, float degrees) { return kh_hue_rotate<float>(c, degrees); }
