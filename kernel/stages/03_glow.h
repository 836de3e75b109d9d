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
    // When the driver has measured it once for the render: max(luma - threshold, 0)
    // of every linear source pixel, the part of a sample that glows. Without it
    // each sample is measured as it is read; both give the same bits.
    KHPlane bright;
};

// The glowing part of one linear sample.
template <class L>
L kh_glow_bright(const KHRgb<L>& s, float threshold) {
    return kh_max(kh_luma(s) - L(threshold), L(0.0f));
}

KHGlowTaps kh_glow_prepare(const KHParams& p, int32_t height);

// False when the stage leaves every colour as it is: no opacity, or "Grey Ramp".
bool kh_glow_active(const KHParams& p);

template <class L>
KHRgb<L> kh_glow(KHRgb<L> c, const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                 const KHGlowTaps& taps) {
    if (!kh_glow_active(p)) return c;

    L sum(0.0f);
    for (int32_t j = 0; j < kGlowSide; ++j) {
        const int32_t sy = y + taps.dy[j];
        for (int32_t k = 0; k < kGlowSide; ++k) {
            const KHInt<L> sx = x + KHInt<L>(taps.dx[k]);
            const L b = taps.bright.data ? taps.bright.at(sx, sy)
                                         : kh_glow_bright(src.linearAt<L>(sx, KHInt<L>(sy), p.space), p.glowThreshold);
            // A damaged sample lights nothing around it.
            sum = sum + kh_select(kh_finite(b), b, L(0.0f)) * L(taps.weight[j * kGlowSide + k]);
        }
    }
    // Its own pixel still glows with it, as its centre tap would have made it: the
    // glowing part is at least 0, so the sum is infinite or NaN just the same.
    const L own = taps.bright.data ? taps.bright.at(x, y)
                                   : kh_glow_bright(src.linearAt<L>(x, KHInt<L>(y), p.space), p.glowThreshold);
    sum = kh_select(kh_finite(own), sum, sum + own);
    const L q = (sum / L(taps.weightSum)) * L(p.glowOpacity);
    return KHRgb<L>{c.x + q * L(p.glowColour.x), c.y + q * L(p.glowColour.y), c.z + q * L(p.glowColour.z)};
}
