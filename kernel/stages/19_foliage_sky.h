// Foliage styles and foliage and sky corrections, weighted by their masks.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/stages/09_masks.h"
#include "kernel/types.h"

// False when the stage leaves every colour as it is and reads no mask. Unknown
// styles, unlike "Neutral", are never skipped; "Neutral" adds nothing to the sliders.
inline bool kh_foliage_active(const KHParams& p) {
    return !(p.folPreset == kFoliageNeutral && p.folHue == 0.0f && p.folSat == 1.0f && p.folDepth == 0.0f &&
             p.folExposure == 0.0f && p.folContrast == 1.0f);
}
inline bool kh_sky_active(const KHParams& p) { return !(p.skyExposure == 0.0f && p.skySat == 1.0f && p.skyHue == 0.0f); }

// The foliage sliders with the style added.
struct KHFoliageAmounts {
    float H, S, D;
};
KHFoliageAmounts kh_foliage_amounts(const KHParams& p);

namespace KHFoliageSky {
constexpr float kSkinHoldBack = 0.8f;       // share of the foliage change withheld on skin
constexpr float kStopsToWorking = 2.4f;     // stops act on working-encoded values as 2^(stops / 2.4)
constexpr float kSmallestContrast = 1e-7f;  // smallest contrast exponent applied
}  // namespace KHFoliageSky

// What the two corrections work out once per render: the foliage sliders with
// the style added, and the exposure gains of foliage and sky.
struct KHFoliageSkyPlan {
    KHFoliageAmounts foliage;
    float foliageGain, skyGain;
};
inline KHFoliageSkyPlan kh_foliage_sky_plan(const KHParams& p) {
    using namespace KHFoliageSky;
    return {kh_foliage_amounts(p), kh_exp2(p.folExposure / kStopsToWorking), kh_exp2(p.skyExposure / kStopsToWorking)};
}

template <class L>
KHRgb<L> kh_foliage_correction(KHRgb<L> c, L w, const KHFoliageSkyPlan& plan, const KHParams& p) {
    const KHFoliageAmounts& a = plan.foliage;
    using namespace KHFoliageSky;
    const KHRgb<L> c1 = kh_hue_rotate(c, L(a.H));
    const KHRgb<L> c2 = kh_saturate_about_luma(c1, L(a.S));
    const KHRgb<L> c3 = kh_chroma_density(c2, L(a.D), kh_chroma_ratio(c2));

    // Contrast about linear 0.18.
    const float e = p.folContrast - 1.0f;
    const KHRgb<L> l4 = kh_working_contrast(c3, !(kh_abs(e) < kSmallestContrast), e);
    const KHRgb<L> c4 = kh_scale(l4, L(plan.foliageGain));
    return kh_blend(c, c4, w);
}

template <class L>
KHRgb<L> kh_sky_correction(KHRgb<L> c, L w, const KHFoliageSkyPlan& plan, const KHParams& p) {
    const KHRgb<L> c1 = kh_hue_rotate(c, L(p.skyHue));
    const KHRgb<L> c2 = kh_saturate_about_luma(c1, L(p.skySat));
    const KHRgb<L> c3 = kh_scale(c2, L(plan.skyGain));
    return kh_blend(c, c3, w);
}

// Foliage correction, held back on skin; the style adds to the sliders.
template <class L>
KHRgb<L> kh_foliage(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p, const KHFoliageSkyPlan& plan) {
    using namespace KHFoliageSky;
    if (!kh_foliage_active(p)) return c;
    // The mask only weights the blend; where it is 0 the pixel is not foliage.
    const L w = m.foliage * (L(1.0f) - L(kSkinHoldBack) * m.skin);
    const KHMask<L> untouched = w == L(0.0f);
    if (kh_all(untouched)) return c;
    return kh_select(untouched, c, kh_foliage_correction(c, w, plan, p));
}

template <class L>
KHRgb<L> kh_foliage(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p) {
    return kh_foliage(c, m, p, kh_foliage_sky_plan(p));
}

// Sky correction, weighted by the sky mask alone.
template <class L>
KHRgb<L> kh_sky(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p, const KHFoliageSkyPlan& plan) {
    if (!kh_sky_active(p)) return c;
    const KHMask<L> untouched = m.sky == L(0.0f);
    if (kh_all(untouched)) return c;
    return kh_select(untouched, c, kh_sky_correction(c, m.sky, plan, p));
}

template <class L>
KHRgb<L> kh_sky(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p) {
    return kh_sky(c, m, p, kh_foliage_sky_plan(p));
}

// Foliage, then sky.
template <class L>
KHRgb<L> kh_foliage_sky(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p, const KHFoliageSkyPlan& plan) {
    return kh_sky(kh_foliage(c, m, p, plan), m, p, plan);
}

template <class L>
KHRgb<L> kh_foliage_sky(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p) {
    return kh_foliage_sky(c, m, p, kh_foliage_sky_plan(p));
}
