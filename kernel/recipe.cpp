/*
 * Turns a recipe's settings into the factors, exponents and flags of a plan. Hues become RGB
 * tints, which are then centred on their luma and scaled by their amounts, while the flags record
 * whether warmth, either tint or density has a nonzero amount.
 */
#include "kernel/recipe.h"

float3 kh_tint_colour(float degrees) {
    // At 30 degrees h6 is 0.5, giving (1, 0.5, 0). Hues do not wrap: 420 gives h6 = 7 and plain
    // red, not the yellow of 60.
    const float h6 = 6.0f * (degrees / 360.0f);
    return float3{kh_clamp01(kh_abs(h6 - 3.0f) - 1.0f), kh_clamp01(2.0f - kh_abs(h6 - 2.0f)),
                  kh_clamp01(2.0f - kh_abs(h6 - 4.0f))};
}

KHRecipePlan kh_recipe_plan(const KHRecipe& r) {
    using namespace KHRecipeConstants;
    KHRecipePlan plan{};
    plan.contrastExponent = r.contrastPower - 1.0f;
    plan.chromaScale = r.chromaScale;
    plan.warms = r.warmth != 0.0f;
    plan.warmRed = kh_exp2(kWarmthStops * r.warmth);
    plan.warmBlue = kh_exp2(-kWarmthStops * r.warmth);
    // A tint whose amount is 0 would multiply by 2^0 = 1 and is left out.
    const auto tint = [](float hue, float amount, float factor[3]) {
        const float3 t = kh_tint_colour(hue);
        const float Lt = kh_luma(t);
        factor[0] = kTintExponent * (t.x - Lt) * amount;
        factor[1] = kTintExponent * (t.y - Lt) * amount;
        factor[2] = kTintExponent * (t.z - Lt) * amount;
        return amount != 0.0f;
    };
    plan.shadowTints = tint(r.shadowTintHue, r.shadowTintAmount, plan.shadowFactor);
    plan.highlightTints = tint(r.highlightTintHue, r.highlightTintAmount, plan.highlightFactor);
    plan.densityChroma = kDensityChroma * r.chromaDensity;
    plan.darkens = r.chromaDensity != 0.0f;
    plan.densityStops = kDensityStops * r.chromaDensity;
    plan.rolloff = r.rolloff;
    plan.lift = r.lift;
    return plan;
}
