#include "kernel/stages/20_split_toning.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// Rows in the option order of "Split Toning - Preset", from kSplitTealAmber;
// "Custom" takes its tones from the sliders or the pickers.
constexpr KHSplitTones kSplitPresets[kSplitPresetCount - kSplitTealAmber] = {
    {195.0f, 38.0f, 0.11f, 0.085f},   // "Teal and Amber"
    {225.0f, 46.0f, 0.10f, 0.08f},    // "Blue and Gold"
    {285.0f, 48.0f, 0.075f, 0.055f},  // "Plum and Cream"
    {155.0f, 345.0f, 0.075f, 0.06f},  // "Emerald and Rose"
    {185.0f, 18.0f, 0.09f, 0.075f},   // "Cyan and Coral"
    {32.0f, 42.0f, 0.065f, 0.065f},   // "Warm Sepia"
    {220.0f, 215.0f, 0.08f, 0.025f},  // "Cool Silver"
};

}  // namespace

KHSplitTones kh_split_tones(const KHParams& p) {
    if (p.splitPreset >= kSplitTealAmber && p.splitPreset < kSplitPresetCount)
        return kSplitPresets[p.splitPreset - kSplitTealAmber];
    if (p.splitPreset == kSplitCustom && p.splitColourMode == kSplitColoursPickers) {
        // The pickers give the hue; weakly saturated picks scale the slider amounts down.
        const float3 s = kh_hsv(p.splitShadowColour);
        const float3 h = kh_hsv(p.splitHighColour);
        return KHSplitTones{s.x * 360.0f, h.x * 360.0f, p.shadowTone * kh_unit_ratio(s.y),
                            p.highTone * kh_unit_ratio(h.y)};
    }
    return KHSplitTones{p.shadowHue, p.highHue, p.shadowTone, p.highTone};
}

bool kh_split_toning_runs(const KHParams& p) {
    if (p.splitOn == 0 || !(p.splitMix > 0.0f)) return false;
    const KHSplitTones t = kh_split_tones(p);
    return !(p.splitStrength * t.shadowAmount == 0.0f && p.splitStrength * t.highAmount == 0.0f);
}

KHSplitPlan kh_split_plan(const KHParams& p) {
    using namespace KHSplit;
    KHSplitPlan plan{};
    if (!kh_split_toning_runs(p)) return plan;
    plan.tones = true;
    const KHSplitTones t = kh_split_tones(p);
    const float shadowAmount = p.splitStrength * t.shadowAmount;
    const float highAmount = p.splitStrength * t.highAmount;
    const float shadowMid = kShadowCentre + kBalanceShift * p.splitBalance;
    const float shadowHalf = kShadowHalfWidth * p.splitSoftness;
    const float highMid = kHighCentre + kBalanceShift * p.splitBalance;
    const float highHalf = kHighHalfWidth * p.splitSoftness;
    plan.shadowLower = shadowMid - shadowHalf;
    plan.shadowUpper = shadowMid + shadowHalf;
    plan.highLower = highMid - highHalf;
    plan.highUpper = highMid + highHalf;
    const float3 TS = kh_tint_colour(t.shadowHue), TH = kh_tint_colour(t.highHue);
    const float YS = kh_luma(TS), YH = kh_luma(TH);
    const float ts[3] = {TS.x, TS.y, TS.z}, th[3] = {TH.x, TH.y, TH.z};
    for (int ch = 0; ch < 3; ++ch) {
        plan.shadowFactor[ch] = (ts[ch] - YS) * shadowAmount;
        plan.highFactor[ch] = (th[ch] - YH) * highAmount;
    }
    plan.mix = p.splitMix;
    return plan;
}
