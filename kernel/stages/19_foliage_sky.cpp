#include "kernel/stages/19_foliage_sky.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// What a foliage style adds to the sliders; exposure and contrast are never styled.
struct FoliageStyle {
    float hueDegrees;     // added to "Foliage Hue Degrees"
    float saturationMul;  // multiplies "Foliage Saturation"
    float depth;          // added to "Foliage Depth"
};

// Rows in the option order of "Foliage Style".
constexpr FoliageStyle kFoliageStyles[kFoliageCount] = {
    {0.0f, 1.0f, 0.0f},      // "Neutral"
    {-5.0f, 1.12f, 0.2f},    // "Lush"
    {-20.0f, 0.75f, 0.12f},  // "Olive"
    {-55.0f, 0.88f, 0.15f},  // "Autumn"
    {-35.0f, 0.55f, 0.1f},   // "Dry Summer"
};

constexpr float kSkinHoldBack = 0.8f;        // share of the foliage change withheld on skin
constexpr float kStopsToWorking = 2.4f;      // stops act on working-encoded values as 2^(stops / 2.4)
constexpr float kSmallestContrast = 1e-7f;   // smallest contrast exponent applied

// The corrections proper, kept out of line so that the skip tests of the two
// stages stay a few compares for the pixels and grades they do not touch.
[[gnu::noinline]] float3 foliageCorrection(float3 c, float w, float H, float S, float D, const KHParams& p) {
    const float3 c1 = kh_hue_rotate(c, H);
    const float3 c2 = kh_saturate_about_luma(c1, S);
    const float3 c3 = kh_chroma_density(c2, D, kh_chroma_ratio(c2));

    // Contrast about linear 0.18.
    float3 l = kh_working_decode(c3);
    const float e = p.folContrast - 1.0f;
    if (!(std::fabs(e) < kSmallestContrast)) l = kh_scale(l, kh_pivot_gain_norm(l, kPivotNorm018, e));
    const float3 c4 = kh_scale(kh_working_encode(l), exp2f(p.folExposure / kStopsToWorking));
    return kh_blend(c, c4, w);
}

[[gnu::noinline]] float3 skyCorrection(float3 c, float w, const KHParams& p) {
    const float3 c1 = kh_hue_rotate(c, p.skyHue);
    const float3 c2 = kh_saturate_about_luma(c1, p.skySat);
    const float3 c3 = kh_scale(c2, exp2f(p.skyExposure / kStopsToWorking));
    return kh_blend(c, c3, w);
}

// The sliders with the style added.
struct FoliageAmounts {
    float H, S, D;
};

FoliageAmounts foliageAmounts(const KHParams& p) {
    // Unknown styles add nothing.
    const bool known = p.folPreset >= 0 && p.folPreset < kFoliageCount;
    const FoliageStyle style = known ? kFoliageStyles[p.folPreset] : kFoliageStyles[kFoliageNeutral];
    return FoliageAmounts{p.folHue + style.hueDegrees, p.folSat * style.saturationMul, p.folDepth + style.depth};
}

}  // namespace

// Unknown styles, unlike "Neutral", are never skipped.
bool kh_foliage_active(const KHParams& p) {
    const FoliageAmounts a = foliageAmounts(p);
    return !(p.folPreset == kFoliageNeutral && a.H == 0.0f && a.S == 1.0f && a.D == 0.0f && p.folExposure == 0.0f &&
             p.folContrast == 1.0f);
}

bool kh_sky_active(const KHParams& p) { return !(p.skyExposure == 0.0f && p.skySat == 1.0f && p.skyHue == 0.0f); }

float3 kh_foliage(float3 c, const KHMasks& m, const KHParams& p) {
    if (!kh_foliage_active(p)) return c;
    const FoliageAmounts a = foliageAmounts(p);
    const float H = a.H, S = a.S, D = a.D;
    // The mask only weights the blend; where it is 0 the pixel is not foliage.
    const float w = m.foliage * (1.0f - kSkinHoldBack * m.skin);
    if (w == 0.0f) return c;
    return foliageCorrection(c, w, H, S, D, p);
}

float3 kh_sky(float3 c, const KHMasks& m, const KHParams& p) {
    if (!kh_sky_active(p)) return c;
    if (m.sky == 0.0f) return c;
    return skyCorrection(c, m.sky, p);
}

float3 kh_foliage_sky(float3 c, const KHMasks& m, const KHParams& p) { return kh_sky(kh_foliage(c, m, p), m, p); }

