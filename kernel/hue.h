// Hue, saturation and chroma helpers shared by the finishing stages.
// 32-bit float throughout; the order of operations is kept as written because
// stored grades depend on the exact float results.
#pragma once

#include <cmath>

#include "kernel/colour.h"
#include "kernel/types.h"

// Hue as a fraction of the circle in [0, 1) (0 red, 1/3 green, 2/3 blue), the
// saturation (not clamped: mixed signs can take it above 1) and the value
// (largest channel). fmaxf/fminf ignore a NaN operand and take the other one.
inline float3 kh_hsv(float3 c) {
    const float mx = fmaxf(fmaxf(c.z, c.y), c.x);
    const float mn = fminf(fminf(c.z, c.y), c.x);
    const float d = mx - mn;
    float h = 0.0f;
    if (d > 1e-6f) {
        // Exact comparisons in the order red, green, blue: on a tie the earlier
        // channel's formula wins.
        if (mx == c.x) {
            h = (c.y - c.z) / d;
        } else if (mx == c.y) {
            h = (c.z - c.x) / d + 2.0f;
        } else {
            h = (c.x - c.y) / d + 4.0f;
        }
        h = h / 6.0f;
        h = h - floorf(h);
    }
    // Magnitudes in the denominator keep s finite for negative and mixed-sign colours.
    const float s = d / fmaxf(fmaxf(std::fabs(mx), std::fabs(mn)), 1e-5f);
    return float3{h, s, mx};
}

// A kh_hsv saturation clamped to [0, 1]; NaN counts as 0.
inline float kh_unit_ratio(float s) { return s > 0.0f ? (s < 1.0f ? s : 1.0f) : 0.0f; }

// The chroma ratio: the saturation of kh_hsv clamped to [0, 1].
inline float kh_chroma_ratio(float3 c) { return kh_unit_ratio(kh_hsv(c).y); }

// Blend from a stage's input p towards its result q: p + (q - p) * mix per
// channel; a mix above 1 extrapolates.
inline float3 kh_blend(float3 p, float3 q, float mix) {
    return float3{p.x + (q.x - p.x) * mix, p.y + (q.y - p.y) * mix, p.z + (q.z - p.z) * mix};
}

// Every channel multiplied by the gain g.
inline float3 kh_scale(float3 c, float g) { return float3{c.x * g, c.y * g, c.z * g}; }

// Scales each channel's distance from the Rec.709 luma of the same three values by k.
inline float3 kh_saturate_about_luma(float3 c, float k) {
    const float Y = kh_luma(c);
    return float3{(c.x - Y) * k + Y, (c.y - Y) * k + Y, (c.z - Y) * k + Y};
}

// Density of a colour layer: amount D raises chroma and darkens in proportion to
// the chroma ratio sigma; a negative amount does the opposite. The chroma gain
// never falls below 0.1, so the chroma cannot invert.
inline float3 kh_chroma_density(float3 c, float D, float sigma) {
    const float kRaw = 0.14f * D * sigma + 1.0f;
    const float k = kRaw > 0.1f ? kRaw : 0.1f;
    const float3 c1 = kh_saturate_about_luma(c, k);
    return kh_scale(c1, exp2f(sigma * D * -0.55f));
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
inline float3 kh_hue_rotate(float3 c, float degrees) {
    using namespace KHLumaAxis;
    if (std::fabs(degrees) < kSmallestAngle) return c;
    const float Y = kh_luma(c);
    const float vR = c.x - Y, vG = c.y - Y, vB = c.z - Y;
    const float a = degrees * kDegreesToRadians;
    const float co = cosf(a), si = sinf(a);
    return float3{(vR * co + Y) + si * (kG * vB - kB * vG),
                  (vG * co + Y) + si * (kB * vR - kR * vB),
                  (vB * co + Y) + si * (kR * vG - kG * vR)};
}

