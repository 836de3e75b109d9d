// Six-hue density.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/types.h"

namespace KHDensity {
// Family centres on the hue circle, in the order red, yellow, green, cyan, blue, magenta.
constexpr float kFamilyCentre[6] = {0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f};
constexpr float kWeightSlope = 6.0f;  // a weight falls to 0 one sixth of the circle away
constexpr float kSmallestWeightSum = 1e-6f;
}  // namespace KHDensity

// Weights of the six hue families (red, yellow, green, cyan, blue, magenta) at
// hue h in [0, 1): smooth bumps reaching 1/6 of the circle to either side.
template <class L>
void kh_density_weights(L h, L w[6]) {
    using namespace KHDensity;
    for (int j = 0; j < 6; ++j) {
        const L d = kh_abs(h - L(kFamilyCentre[j]));
        const L distance = kh_select(d < L(1.0f) - d, d, L(1.0f) - d);
        const L u = L(1.0f) - L(kWeightSlope) * distance;
        w[j] = kh_smoothstep(kh_select(u > L(0.0f), u, L(0.0f)));
    }
}

// Whether the stage is on with some amount.
inline bool kh_density_active(const KHParams& p) {
    return p.densityOn != 0 && !(p.density == 0.0f && p.densRed == 0.0f && p.densYellow == 0.0f &&
                                 p.densGreen == 0.0f && p.densCyan == 0.0f && p.densBlue == 0.0f &&
                                 p.densMagenta == 0.0f);
}

template <class L>
KHRgb<L> kh_density(KHRgb<L> c, const KHParams& p) {
    using namespace KHDensity;
    // With no amount at all the stage is neutral; skip it rather than round the colour.
    if (!kh_density_active(p)) return c;
    const float amounts[6] = {p.densRed, p.densYellow, p.densGreen, p.densCyan, p.densBlue, p.densMagenta};

    const KHRgb<L> hsv = kh_hsv(c);
    const L sigma = kh_unit_ratio(hsv.y);
    L w[6];
    kh_density_weights(hsv.x, w);
    L weighted(0.0f), sum(0.0f);
    for (int j = 0; j < 6; ++j) {
        weighted = weighted + L(amounts[j]) * w[j];
        sum = sum + w[j];
    }
    const L D = L(p.density) + weighted / kh_select(sum > L(kSmallestWeightSum), sum, L(kSmallestWeightSum));
    // Greys (and pixels whose amounts cancel) get k = 1 and g = 1: leave them
    // exactly as they are instead of letting the luma round trip wipe a tiny
    // channel next to a bright one.
    const KHMask<L> still = D * sigma == L(0.0f);
    if (kh_all(still)) return c;
    return kh_select(still, c, kh_chroma_density(c, D, sigma));
}
