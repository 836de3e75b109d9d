// Selective-colour masks: skin, foliage and sky weights of the working colour.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/types.h"

// Per-pixel weights in [0, 1], measured once when the colour enters the working encoding.
template <class L>
struct KHMaskSet {
    L skin;
    L foliage;
    L sky;
};
using KHMasks = KHMaskSet<float>;

namespace KHMaskHues {
// Hue centres and widths in turns.
constexpr float kSkinHue = 0.075f;
constexpr float kFoliageHue = 0.285f;
constexpr float kFoliageWidth = 0.105f;
constexpr float kSkyHue = 0.605f;
constexpr float kSkyWidth = 0.08f;
}  // namespace KHMaskHues

// Gaussian weight of the distance around the hue circle.
template <class L>
L kh_hue_weight(L h, float centre, float sigma) {
    L d = kh_abs(h - L(centre));
    d = kh_fmin(d, L(1.0f) - d);
    const L r = kh_div(d, sigma);
    return kh_exp(L(-0.5f) * (r * r));
}

// Which masks a render reads; a mask nobody reads is left at 0, unmeasured.
struct KHMaskUse {
    bool skin = true, foliage = true, sky = true;
};

template <class L>
KHMaskSet<L> kh_masks(KHRgb<L> c, const KHParams& p, const KHMaskUse& use = KHMaskUse{}) {
    using namespace KHMaskHues;
    // Hue in turns (a grey pixel counts as hue 0) and saturation of the signed values.
    const KHRgb<L> hsv = kh_hsv(c);
    const L satGate = kh_smoothstep(kh_div(hsv.y - L(0.045f), 0.155f));
    const L lumaGate = kh_smoothstep(kh_div(kh_luma(c) - L(0.015f), 0.095f));
    const auto weight = [&](bool read, float centre, float sigma) {
        return read ? kh_hue_weight(hsv.x, centre, sigma) * satGate * lumaGate : L(0.0f);
    };
    return KHMaskSet<L>{weight(use.skin, kSkinHue, p.skinWidth), weight(use.foliage, kFoliageHue, kFoliageWidth),
                        weight(use.sky, kSkyHue, kSkyWidth)};
}
