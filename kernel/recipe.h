// The look recipe: ten numbers that describe a complete creative grade, and the
// one procedure that applies any of them. Looks, film characters and movie
// looks are tables of these.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/types.h"

struct KHRecipe {
    float contrastPower;        // power on the linear luminance norm about 0.18 grey; 1 = none
    float chromaScale;          // chroma about luma in the working encoding; 0 = monochrome
    float warmth;               // red up, blue down by 0.16 stops per unit
    float shadowTintHue;        // degrees
    float shadowTintAmount;
    float highlightTintHue;     // degrees
    float highlightTintAmount;
    float chromaDensity;        // saturated colours gain chroma and lose brightness
    float lift;                 // added to dark tones
    float rolloff;              // highlight compression above luma 0.65; 0 = off
};

// Leaves a colour unchanged apart from the rounding of the decode/encode pair.
constexpr KHRecipe kNeutralRecipe{1.0f, 1.0f, 0.0f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f};

namespace KHRecipeConstants {
constexpr float kWarmthStops = 0.16f;
constexpr float kTintExponent = 2.0f;
constexpr float kDensityChroma = 0.14f;
constexpr float kDensityChromaFloor = 0.1f;
constexpr float kDensityStops = -0.55f;
constexpr float kKnee = 0.65f;
constexpr float kSpan = 0.35f;
constexpr float kLumaGuard = 0.000001f;
constexpr float kLiftFade = 0.65f;
}  // namespace KHRecipeConstants

// The fully saturated, full-value colour of a hue in degrees. The hue is not
// wrapped: 360 gives red like 0, and hues outside 0..360 saturate to the nearer end.
float3 kh_tint_colour(float degrees);

// What applying a recipe needs besides the colour, worked out once per render.
struct KHRecipePlan {
    float contrastExponent;  // applied when |e| >= 1e-7
    float chromaScale;
    bool warms;
    float warmRed, warmBlue;  // gains of red and blue
    // Per-channel exponent factors of the tints, applied as 2^(factor x weight).
    bool shadowTints, highlightTints;
    float shadowFactor[3], highlightFactor[3];
    float densityChroma;  // chroma gain per unit of chroma ratio
    bool darkens;
    float densityStops;   // stops per unit of chroma ratio
    float rolloff;
    float lift;
};
KHRecipePlan kh_recipe_plan(const KHRecipe& recipe);

// Applies the recipe to a working-encoded colour; returns a working-encoded
// colour. `linear`, when given, is the light the colour was encoded from, which
// the fast path takes instead of decoding it again.
template <class L>
KHRgb<L> kh_apply_recipe(KHRgb<L> colour, const KHRecipePlan& plan, const KHRgb<L>* linear = nullptr) {
    using namespace KHRecipeConstants;

    // Contrast acts on linear light about 0.18 grey.
    KHRgb<L> c = kh_working_contrast(colour, kh_abs(plan.contrastExponent) >= 1e-7f, plan.contrastExponent, linear);

    c = kh_saturate_about_luma(c, L(plan.chromaScale));

    if (plan.warms) {
        c.x = c.x * L(plan.warmRed);
        c.z = c.z * L(plan.warmBlue);
    }

    // Both tints are weighted by the luma after warmth, measured once. A tint
    // multiplies c by per-channel factors; the tint colour's own luma is taken
    // out so that the tint moves colour balance, not brightness.
    const L Y2 = kh_luma(c);
    const L wS = L(1.0f) - kh_smoothstep(kh_div(Y2 - L(0.08f), 0.57f));
    const L wH = kh_smoothstep(kh_div(Y2 - L(0.3f), 0.65f));
    auto applyTint = [](const KHRgb<L>& v, const float factor[3], L weight) {
        return KHRgb<L>{v.x * kh_exp2(L(factor[0]) * weight), v.y * kh_exp2(L(factor[1]) * weight),
                        v.z * kh_exp2(L(factor[2]) * weight)};
    };
    if (plan.shadowTints && plan.highlightTints) {
        const float* s = plan.shadowFactor;
        const float* h = plan.highlightFactor;
        c = KHRgb<L>{kh_times_two_powers(c.x, L(s[0]) * wS, L(h[0]) * wH),
                     kh_times_two_powers(c.y, L(s[1]) * wS, L(h[1]) * wH),
                     kh_times_two_powers(c.z, L(s[2]) * wS, L(h[2]) * wH)};
    } else {
        if (plan.shadowTints) c = applyTint(c, plan.shadowFactor, wS);
        if (plan.highlightTints) c = applyTint(c, plan.highlightFactor, wH);
    }

    // Chroma density: saturated colours gain chroma and darken.
    const L S = kh_chroma_ratio(c);
    const L k = kh_fmax(L(1.0f) + L(plan.densityChroma) * S, L(kDensityChromaFloor));
    c = kh_saturate_about_luma(c, k);
    if (plan.darkens) {
        const L darken = kh_exp2(L(plan.densityStops) * S);
        c = KHRgb<L>{c.x * darken, c.y * darken, c.z * darken};
    }

    // Roll-off of the luma above the knee, one ratio for all channels.
    const L Y4 = kh_luma(c);
    L Y5 = Y4;
    if (plan.rolloff > 0.0f) {
        const L u = kh_div(Y4 - L(kKnee), kSpan);
        Y5 = kh_select(Y4 > L(kKnee), L(kSpan) * u / (L(plan.rolloff) * u + L(1.0f)) + L(kKnee), Y4);
    }
    const L ratio = Y5 / Y4;
    c = kh_select(kh_abs(Y4) > L(kLumaGuard), KHRgb<L>{c.x * ratio, c.y * ratio, c.z * ratio}, c);

    // Lift fades out towards the target luma 0.65; a NaN luma counts as 0.
    const L q = kh_clamp01(kh_div(kh_select(Y5 > L(0.0f), Y5, L(0.0f)), kLiftFade));
    const L lift = L(plan.lift) * (L(1.0f) - kh_smoothstep(q));
    return KHRgb<L>{c.x + lift, c.y + lift, c.z + lift};
}

template <class L>
KHRgb<L> kh_apply_recipe(KHRgb<L> colour, const KHRecipe& recipe) {
    return kh_apply_recipe(colour, kh_recipe_plan(recipe));
}

// A stage made of one recipe: its result blended in by `mix`, or the colour as
// it is where the stage does not run.
template <class L>
KHRgb<L> kh_recipe_stage(KHRgb<L> c, bool runs, const KHRecipePlan& plan, float mix) {
    if (!runs) return c;
    return kh_blend(c, kh_apply_recipe(c, plan), L(mix));
}
