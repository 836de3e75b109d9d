#include "kernel/recipe.h"

#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"

namespace {

constexpr float kWarmthStops = 0.16f;
constexpr float kTintExponent = 2.0f;
constexpr float kDensityChroma = 0.14f;
constexpr float kDensityChromaFloor = 0.1f;
constexpr float kDensityStops = -0.55f;
constexpr float kKnee = 0.65f;
constexpr float kSpan = 0.35f;
constexpr float kLumaGuard = 0.000001f;
constexpr float kLiftFade = 0.65f;

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The fully saturated, full-value colour of a hue in degrees. The hue is not
// wrapped: 360 gives red like 0, and hues outside 0..360 saturate to the nearer end.
inline float3 tintColour(float degrees) {
    const float h6 = 6.0f * (degrees / 360.0f);
    return float3{clamp01(std::fabs(h6 - 3.0f) - 1.0f), clamp01(2.0f - std::fabs(h6 - 2.0f)),
                  clamp01(2.0f - std::fabs(h6 - 4.0f))};
}

// Multiplies c by the tint's per-channel factors; the tint colour's own luma is
// taken out so that the tint moves colour balance, not brightness.
inline float3 applyTint(float3 c, float hue, float amount, float weight) {
    if (amount == 0.0f) return c;  // every factor would be 2^0 = 1
    const float3 t = tintColour(hue);
    const float Lt = kh_luma(t);
    return float3{c.x * exp2f(kTintExponent * (t.x - Lt) * amount * weight),
                  c.y * exp2f(kTintExponent * (t.y - Lt) * amount * weight),
                  c.z * exp2f(kTintExponent * (t.z - Lt) * amount * weight)};
}

}  // namespace

float3 kh_apply_recipe(float3 colour, KHRecipe recipe) {
    // Contrast acts on linear light about 0.18 grey.
    float3 lin = kh_working_decode(colour);
    const float e = recipe.contrastPower - 1.0f;
    if (std::fabs(e) >= 1e-7f) {
        const float gain = kh_pivot_gain_norm(lin, kPivotNorm018, e);
        lin = float3{lin.x * gain, lin.y * gain, lin.z * gain};
    }
    float3 c = kh_working_encode(lin);

    c = kh_saturate_about_luma(c, recipe.chromaScale);

    if (recipe.warmth != 0.0f) {
        c.x *= exp2f(kWarmthStops * recipe.warmth);
        c.z *= exp2f(-kWarmthStops * recipe.warmth);
    }

    // Both tints are weighted by the luma after warmth, measured once.
    const float Y2 = kh_luma(c);
    const float wS = 1.0f - kh_smoothstep((Y2 - 0.08f) / 0.57f);
    const float wH = kh_smoothstep((Y2 - 0.3f) / 0.65f);
    c = applyTint(c, recipe.shadowTintHue, recipe.shadowTintAmount, wS);
    c = applyTint(c, recipe.highlightTintHue, recipe.highlightTintAmount, wH);

    // Chroma density: saturated colours gain chroma and darken.
    const float S = kh_chroma_ratio(c);
    const float k = std::fmax(1.0f + kDensityChroma * recipe.chromaDensity * S, kDensityChromaFloor);
    c = kh_saturate_about_luma(c, k);
    if (recipe.chromaDensity != 0.0f) {
        const float darken = exp2f(kDensityStops * recipe.chromaDensity * S);
        c = float3{c.x * darken, c.y * darken, c.z * darken};
    }

    // Roll-off of the luma above the knee, one ratio for all channels.
    const float Y4 = kh_luma(c);
    float Y5 = Y4;
    if (recipe.rolloff > 0.0f && Y4 > kKnee) {
        const float u = (Y4 - kKnee) / kSpan;
        Y5 = kSpan * u / (recipe.rolloff * u + 1.0f) + kKnee;
    }
    if (std::fabs(Y4) > kLumaGuard) {
        const float ratio = Y5 / Y4;
        c = float3{c.x * ratio, c.y * ratio, c.z * ratio};
    }

    // Lift fades out towards the target luma 0.65; a NaN luma counts as 0.
    const float q = clamp01((Y5 > 0.0f ? Y5 : 0.0f) / kLiftFade);
    const float lift = recipe.lift * (1.0f - kh_smoothstep(q));
    return float3{c.x + lift, c.y + lift, c.z + lift};
}
