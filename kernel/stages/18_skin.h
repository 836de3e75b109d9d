// Skin-tone controls, weighted by the skin mask.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/stages/09_masks.h"
#include "kernel/types.h"

// False when the stage is off or every control is neutral: it then leaves every
// colour as it is and reads no mask. Neutral controls would still round the
// colour through the saturation about luma; the stage leaves it exactly as it is instead.
inline bool kh_skin_active(const KHParams& p) {
    return p.skinOn != 0 && !(p.skinRadiance == 0.0f && p.skinRosy == 0.0f && p.skinEven == 0.0f &&
                              p.skinPop == 0.0f && p.skinHue == 0.0f && p.skinSat == 1.0f);
}

namespace KHSkin {
constexpr float kSkinHueCentre = 0.075f;  // of the hue circle, 27 degrees
constexpr float kEvenPull = 0.7f;         // share of the hue distance "Even Skin" removes
constexpr float kRosyDegrees = -5.0f;     // per unit of "Rosy Skin", towards magenta
constexpr float kRadianceStops = 0.25f;   // per unit of "Radiant Skin"
constexpr float kPopStops = 0.22f;        // per unit of "Skin Pop"
}  // namespace KHSkin

// The gain of "Radiant Skin" and "Skin Pop", worked out once per render.
inline float kh_skin_gain(const KHParams& p) {
    return kh_exp2(KHSkin::kRadianceStops * p.skinRadiance + KHSkin::kPopStops * p.skinPop);
}

// The full skin correction of a pixel with weight w; `gain` is kh_skin_gain.
template <class L>
KHRgb<L> kh_skin_correction(KHRgb<L> c, L w, const KHParams& p, float gain) {
    using namespace KHSkin;
    // Signed distance to the skin hue, in [-0.5, 0.5], positive below the centre.
    const L h = kh_hsv(c).x;
    L d = L(kSkinHueCentre) - h;
    d = kh_select(d > L(0.5f), d - L(1.0f), d);
    d = kh_select(d < L(-0.5f), d + L(1.0f), d);

    // "Even Skin" pulls towards the centre, fading out over the far half of the circle.
    const L even = d * L(360.0f) * L(p.skinEven) * L(kEvenPull);
    const L fade = kh_smoothstep((kh_abs(d) - L(0.25f)) * L(4.0f));
    const L angle = ((L(1.0f) - fade) * even + L(p.skinHue)) + L(p.skinRosy * kRosyDegrees);

    const KHRgb<L> c1 = kh_hue_rotate(c, angle);
    const KHRgb<L> c2 = kh_scale(kh_saturate_about_luma(c1, L(p.skinSat)), L(gain));
    return kh_blend(c, c2, w);
}

template <class L>
KHRgb<L> kh_skin(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p, float gain) {
    if (!kh_skin_active(p)) return c;
    const L w = L(p.skinMix) * m.skin;
    const KHMask<L> untouched = w == L(0.0f);
    if (kh_all(untouched)) return c;
    return kh_select(untouched, c, kh_skin_correction(c, w, p, gain));
}

template <class L>
KHRgb<L> kh_skin(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p) {
    return kh_skin(c, m, p, kh_skin_gain(p));
}
