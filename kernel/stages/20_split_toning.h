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
    const L t = (Y - L(lower)) / L(upper - lower);
    return kh_select(t > L(0.0f), kh_select(t < L(1.0f), t, L(1.0f)), L(0.0f));
}

// Per-channel exponent: the tint's deviation from its own luma, so the exponents
// have zero luma-weighted sum and the tint adds no general brightening.
template <class L>
L kh_split_exponent(float channel, float tintLuma, float amount, L weight) {
    return L((channel - tintLuma) * amount) * weight * L(2.0f);
}

template <class L>
KHRgb<L> kh_split_tone(KHRgb<L> c, const KHSplitTones& t, float shadowAmount, float highAmount,
                       const KHParams& p) {
    using namespace KHSplit;
    const L Y = kh_luma(c);
    const float shadowMid = kShadowCentre + kBalanceShift * p.splitBalance;
    const float shadowHalf = kShadowHalfWidth * p.splitSoftness;
    const float highMid = kHighCentre + kBalanceShift * p.splitBalance;
    const float highHalf = kHighHalfWidth * p.splitSoftness;
    const L wS = L(1.0f) - kh_smoothstep(kh_ramp_position(Y, shadowMid - shadowHalf, shadowMid + shadowHalf));
    const L wH = kh_smoothstep(kh_ramp_position(Y, highMid - highHalf, highMid + highHalf));

    const float3 TS = kh_tint_colour(t.shadowHue), TH = kh_tint_colour(t.highHue);
    const float YS = kh_luma(TS), YH = kh_luma(TH);
    const KHRgb<L> toned{
        (c.x * kh_exp2(kh_split_exponent(TS.x, YS, shadowAmount, wS))) * kh_exp2(kh_split_exponent(TH.x, YH, highAmount, wH)),
        (c.y * kh_exp2(kh_split_exponent(TS.y, YS, shadowAmount, wS))) * kh_exp2(kh_split_exponent(TH.y, YH, highAmount, wH)),
        (c.z * kh_exp2(kh_split_exponent(TS.z, YS, shadowAmount, wS))) * kh_exp2(kh_split_exponent(TH.z, YH, highAmount, wH))};
    return kh_blend(c, toned, L(p.splitMix));
}

template <class L>
KHRgb<L> kh_split_toning(KHRgb<L> c, const KHParams& p) {
    if (p.splitOn == 0 || !(p.splitMix > 0.0f)) return c;
    const KHSplitTones t = kh_split_tones(p);
    const float shadowAmount = p.splitStrength * t.shadowAmount;
    const float highAmount = p.splitStrength * t.highAmount;
    // No tint to apply: leave the colour exactly as it is.
    if (shadowAmount == 0.0f && highAmount == 0.0f) return c;
    return kh_split_tone(c, t, shadowAmount, highAmount, p);
}
