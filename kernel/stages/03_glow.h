// Tinted highlight glow from a 9 x 9 Gaussian grid of source samples.
#pragma once

#include "kernel/colour.h"
#include "kernel/source.h"
#include "kernel/types.h"

// Taps per side of the grid, offsets -4..4.
constexpr int32_t kGlowSide = 9;

// Per-render tap offsets, weights and weight sum, computed once from the
// parameters and the image height. dy is indexed by the grid row j + 4, dx by
// the grid column k + 4, weight by (j + 4) * 9 + (k + 4).
struct KHGlowTaps {
    int32_t dx[kGlowSide];
    int32_t dy[kGlowSide];
    float weight[kGlowSide * kGlowSide];
    float weightSum;
};

KHGlowTaps kh_glow_prepare(const KHParams& p, int32_t height);

// False when the stage leaves every colour as it is: no opacity, or "Grey Ramp".
bool kh_glow_active(const KHParams& p);

template <class L>
KHRgb<L> kh_glow(KHRgb<L> c, const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                 const KHGlowTaps& taps) {
    if (!kh_glow_active(p)) return c;

    L sum(0.0f);
    for (int32_t j = 0; j < kGlowSide; ++j) {
        const KHInt<L> sy(y + taps.dy[j]);
        for (int32_t k = 0; k < kGlowSide; ++k) {
            const KHRgb<L> s = src.linearAt(x + KHInt<L>(taps.dx[k]), sy, p.space);
            sum = sum + kh_max(kh_luma(s) - L(p.glowThreshold), L(0.0f)) * L(taps.weight[j * kGlowSide + k]);
        }
    }
    const L q = (sum / L(taps.weightSum)) * L(p.glowOpacity);
    return KHRgb<L>{c.x + q * L(p.glowColour.x), c.y + q * L(p.glowColour.y), c.z + q * L(p.glowColour.z)};
}
