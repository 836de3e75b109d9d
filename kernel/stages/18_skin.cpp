#include "kernel/stages/18_skin.h"

#include "kernel/colour.h"
#include "kernel/hue.h"

namespace {
constexpr float kSkinHueCentre = 0.075f;   // of the hue circle, 27 degrees
constexpr float kEvenPull = 0.7f;          // share of the hue distance "Even Skin" removes
constexpr float kRosyDegrees = -5.0f;      // per unit of "Rosy Skin", towards magenta
constexpr float kRadianceStops = 0.25f;    // per unit of "Radiant Skin"
constexpr float kPopStops = 0.22f;         // per unit of "Skin Pop"

// The full skin correction of a pixel with weight w. Kept out of line so that
// the neutral and zero-weight exits of kh_skin stay a few compares.
[[gnu::noinline]] float3 skinCorrection(float3 c, float w, const KHParams& p) {
    // Signed distance to the skin hue, in [-0.5, 0.5], positive below the centre.
    const float h = kh_hsv(c).x;
    float d = kSkinHueCentre - h;
    if (d > 0.5f) d = d - 1.0f;
    if (d < -0.5f) d = d + 1.0f;

    // "Even Skin" pulls towards the centre, fading out over the far half of the circle.
    const float even = d * 360.0f * p.skinEven * kEvenPull;
    const float fade = kh_smoothstep((std::fabs(d) - 0.25f) * 4.0f);
    const float angle = ((1.0f - fade) * even + p.skinHue) + p.skinRosy * kRosyDegrees;

    const float3 c1 = kh_hue_rotate(c, angle);
    const float gain = exp2f(kRadianceStops * p.skinRadiance + kPopStops * p.skinPop);
    const float3 c2 = kh_scale(kh_saturate_about_luma(c1, p.skinSat), gain);
    return kh_blend(c, c2, w);
}

}  // namespace

// Neutral controls would still round the colour through the saturation about
// luma; the stage leaves it exactly as it is instead.
bool kh_skin_active(const KHParams& p) {
    return p.skinOn != 0 && !(p.skinRadiance == 0.0f && p.skinRosy == 0.0f && p.skinEven == 0.0f &&
                              p.skinPop == 0.0f && p.skinHue == 0.0f && p.skinSat == 1.0f);
}

float3 kh_skin(float3 c, const KHMasks& m, const KHParams& p) {
    if (!kh_skin_active(p)) return c;
    const float w = p.skinMix * m.skin;
    if (w == 0.0f) return c;
    return skinCorrection(c, w, p);
}
