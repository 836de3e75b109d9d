#include "kernel/stages/20_split_toning.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

struct SplitTones {
    float shadowHue;  // degrees
    float highHue;    // degrees
    float shadowAmount;
    float highAmount;
};

// Rows in the option order of "Split Toning - Preset", from kSplitTealAmber;
// "Custom" takes its tones from the sliders or the pickers.
constexpr SplitTones kSplitPresets[kSplitPresetCount - kSplitTealAmber] = {
    {195.0f, 38.0f, 0.11f, 0.085f},   // "Teal and Amber"
    {225.0f, 46.0f, 0.10f, 0.08f},    // "Blue and Gold"
    {285.0f, 48.0f, 0.075f, 0.055f},  // "Plum and Cream"
    {155.0f, 345.0f, 0.075f, 0.06f},  // "Emerald and Rose"
    {185.0f, 18.0f, 0.09f, 0.075f},   // "Cyan and Coral"
    {32.0f, 42.0f, 0.065f, 0.065f},   // "Warm Sepia"
    {220.0f, 215.0f, 0.08f, 0.025f},  // "Cool Silver"
};

// Luma ramps: centre, and half-width per unit of "Split Toning - Softness";
// "Split Toning - Balance" shifts both centres by a quarter of its value.
constexpr float kShadowCentre = 0.365f, kShadowHalfWidth = 0.285f;
constexpr float kHighCentre = 0.625f, kHighHalfWidth = 0.325f;
constexpr float kBalanceShift = 0.25f;

SplitTones tones(const KHParams& p) {
    if (p.splitPreset >= kSplitTealAmber && p.splitPreset < kSplitPresetCount)
        return kSplitPresets[p.splitPreset - kSplitTealAmber];
    if (p.splitPreset == kSplitCustom && p.splitColourMode == kSplitColoursPickers) {
        // The pickers give the hue; weakly saturated picks scale the slider amounts down.
        const float3 s = kh_hsv(p.splitShadowColour);
        const float3 h = kh_hsv(p.splitHighColour);
        return SplitTones{s.x * 360.0f, h.x * 360.0f, p.shadowTone * kh_unit_ratio(s.y),
                          p.highTone * kh_unit_ratio(h.y)};
    }
    return SplitTones{p.shadowHue, p.highHue, p.shadowTone, p.highTone};
}

// Position on a ramp clamped to [0, 1]; a NaN position (a zero-width ramp at its
// lower end) counts as 0, so such a ramp is a hard step.
float rampPosition(float Y, float lower, float upper) {
    const float t = (Y - lower) / (upper - lower);
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Fully saturated, full-value colour of a hue in degrees; not wrapped, 360 is red.
float3 tint(float degrees) {
    const float h6 = 6.0f * (degrees / 360.0f);
    return float3{clamp01(std::fabs(h6 - 3.0f) - 1.0f), clamp01(2.0f - std::fabs(h6 - 2.0f)),
                  clamp01(2.0f - std::fabs(h6 - 4.0f))};
}

// Per-channel exponent: the tint's deviation from its own luma, so the exponents
// have zero luma-weighted sum and the tint adds no general brightening.
float exponent(float channel, float tintLuma, float amount, float weight) {
    return ((channel - tintLuma) * amount) * weight * 2.0f;
}

// The toning proper, out of line so that the skip tests of kh_split_toning stay
// a few compares.
[[gnu::noinline]] float3 tone(float3 c, const SplitTones& t, float shadowAmount, float highAmount,
                              const KHParams& p) {
    const float Y = kh_luma(c);
    const float shadowMid = kShadowCentre + kBalanceShift * p.splitBalance;
    const float shadowHalf = kShadowHalfWidth * p.splitSoftness;
    const float highMid = kHighCentre + kBalanceShift * p.splitBalance;
    const float highHalf = kHighHalfWidth * p.splitSoftness;
    const float wS = 1.0f - kh_smoothstep(rampPosition(Y, shadowMid - shadowHalf, shadowMid + shadowHalf));
    const float wH = kh_smoothstep(rampPosition(Y, highMid - highHalf, highMid + highHalf));

    const float3 TS = tint(t.shadowHue), TH = tint(t.highHue);
    const float YS = kh_luma(TS), YH = kh_luma(TH);
    const float3 toned{
        (c.x * exp2f(exponent(TS.x, YS, shadowAmount, wS))) * exp2f(exponent(TH.x, YH, highAmount, wH)),
        (c.y * exp2f(exponent(TS.y, YS, shadowAmount, wS))) * exp2f(exponent(TH.y, YH, highAmount, wH)),
        (c.z * exp2f(exponent(TS.z, YS, shadowAmount, wS))) * exp2f(exponent(TH.z, YH, highAmount, wH))};
    return kh_blend(c, toned, p.splitMix);
}

}  // namespace

float3 kh_split_toning(float3 c, const KHParams& p) {
    if (p.splitOn == 0 || !(p.splitMix > 0.0f)) return c;
    const SplitTones t = tones(p);
    const float shadowAmount = p.splitStrength * t.shadowAmount;
    const float highAmount = p.splitStrength * t.highAmount;
    // No tint to apply: leave the colour exactly as it is.
    if (shadowAmount == 0.0f && highAmount == 0.0f) return c;
    return tone(c, t, shadowAmount, highAmount, p);
}
