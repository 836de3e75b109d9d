// Split toning of shadows and highlights.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/recipe.h"
#include "kernel/types.h"

struct KHSplitTones {
    float shadowHue;  // degrees
    float highHue;    // degrees
    float shadowAmount;
    float highAmount;
};

// The tones of the preset, the hue sliders or the pickers.
KHSplitTones kh_split_tones(const KHParams& p);

namespace KHSplit {
// Luma ramps: centre, and half-width per unit of "Split Toning - Softness";
// "Split Toning - Balance" shifts both centres by a quarter of its value.
constexpr float kShadowCentre = 0.365f, kShadowHalfWidth = 0.285f;
constexpr float kHighCentre = 0.625f, kHighHalfWidth = 0.325f;
constexpr float kBalanceShift = 0.25f;
}  // namespace KHSplit

// Position on a ramp clamped to [0, 1]; a NaN position (a zero-width ramp at its
// lower end) counts as 0, so such a ramp is a hard step.
template <class L>
L kh_ramp_position(L Y, float lower, float upper) {
    const L t = kh_div(Y - L(lower), upper - lower);
    return kh_unit_ratio(t);
}

// On, mixed in, and with a tone of some amount.
bool kh_split_toning_runs(const KHParams& p);

// What the toning needs besides the colour, worked out once per render: the
// two luma ramps and, per channel, the tint's deviation from its own luma times
// the tint's amount, so that the exponents have zero luma-weighted sum and the
// tint adds no general brightening.
struct KHSplitPlan {
    bool tones;  // kh_split_toning_runs
    float shadowLower, shadowUpper, highLower, highUpper;
    float shadowFactor[3], highFactor[3];
    float mix;
};
KHSplitPlan kh_split_plan(const KHParams& p);

template <class L>
KHRgb<L> kh_split_toning(KHRgb<L> c, const KHParams& p, const KHSplitPlan& plan) {
    (void)p;
    if (!plan.tones) return c;
    const L Y = kh_luma(c);
    const L wS = L(1.0f) - kh_smoothstep(kh_ramp_position(Y, plan.shadowLower, plan.shadowUpper));
    const L wH = kh_smoothstep(kh_ramp_position(Y, plan.highLower, plan.highUpper));
    auto exponent = [](float factor, L weight) { return L(factor) * weight * L(2.0f); };
    const float* s = plan.shadowFactor;
    const float* h = plan.highFactor;
    const KHRgb<L> toned{kh_times_two_powers(c.x, exponent(s[0], wS), exponent(h[0], wH)),
                         kh_times_two_powers(c.y, exponent(s[1], wS), exponent(h[1], wH)),
                         kh_times_two_powers(c.z, exponent(s[2], wS), exponent(h[2], wH))};
    return kh_blend(c, toned, L(plan.mix));
}

// The same with the plan worked out on the spot.
template <class L>
KHRgb<L> kh_split_toning(KHRgb<L> c, const KHParams& p) {
    return kh_split_toning(c, p, kh_split_plan(p));
}
