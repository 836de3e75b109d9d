// Tinted highlight glow from a 9 x 9 Gaussian grid of source samples.
#pragma once

#include "kernel/colour.h"
#include "kernel/options.h"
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
    // The grid's weights are exp(-(j^2 + k^2) / 8), a product of one weight per
    // row and one per column, so the grid can be summed in two passes of nine:
    // along rows with `across`, then down columns with `down`. The row pass
    // carries the smallest row weight (down[j] = exp(2 - j^2 / 8) >= 1) so that
    // no partial sum of it overflows where the whole grid's sum would not.
    float across[kGlowSide];
    float down[kGlowSide];
    // When the driver has measured it once for the render: max(luma - threshold, 0)
    // of every linear source pixel, the part of a sample that glows. Without it
    // each sample is measured as it is read; both give the same bits.
    KHPlane bright;
    // When the driver has made it: the grid's sum at every pixel of the render
    // window (kh_glow_across, then kh_glow_down). Only the fast path reads it; it
    // differs from the grid summed at once by rounding alone. The scalar
    // reference keeps the grid.
    KHPlane sum;
};

// The glowing part of one linear sample. The luma of a finite sample at the
// float range's end is held there, so that the sample still glows.
template <class L>
L kh_glow_bright(const KHRgb<L>& s, float threshold) {
    return kh_max(kh_held(kh_luma(s), kh_finite(s)) - L(threshold), L(0.0f));
}

KHGlowTaps kh_glow_prepare(const KHParams& p, int32_t height);

// False when the stage leaves every colour as it is: no opacity, or "Grey Ramp".
inline bool kh_glow_active(const KHParams& p) { return p.glowOpacity > 0.0f && p.view != kViewGreyRamp; }

// The glowing part of the samples of one grid row, weighted across its columns:
// the first pass of the grid's sum, over a plane of glowing parts.
template <class L>
L kh_glow_across(const KHGlowTaps& taps, const KHPlane& bright, KHInt<L> x, int32_t y) {
    L sum(0.0f);
    for (int32_t k = 0; k < kGlowSide; ++k) {
        const L b = bright.at(x + KHInt<L>(taps.dx[k]), y);
        // A damaged sample lights nothing around it.
        sum = sum + kh_select(kh_finite(b), b, L(0.0f)) * L(taps.across[k]);
    }
    return sum;
}

// The second pass: the rows' sums of kh_glow_across weighted down the grid,
// and the pixel's own glowing part `own` where it is damaged, as the grid does.
template <class L>
L kh_glow_down(const KHGlowTaps& taps, const KHPlane& across, KHInt<L> x, int32_t y, L own) {
    L sum(0.0f);
    for (int32_t j = 0; j < kGlowSide; ++j) sum = sum + across.at(x, y + taps.dy[j]) * L(taps.down[j]);
    return kh_select(kh_finite(own), sum, sum + own);
}

// The same pass over whole rows: `across` from a row of `width` glowing parts,
// and `count` sums of row y from column x on, each in place of its pixel's
// glowing part. The scalar forms; the fast targets have their own.
void kh_glow_across_run_scalar(const KHGlowTaps& taps, int32_t width, const float* bright, float* across);
void kh_glow_down_run_scalar(const KHGlowTaps& taps, const KHPlane& across, int32_t y, int32_t x, int32_t count,
                             float* row);

// The grid's sum at (x, y), 81 samples at once.
template <class L>
L kh_glow_grid(const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p, const KHGlowTaps& taps) {
    L sum(0.0f);
    for (int32_t j = 0; j < kGlowSide; ++j) {
        const int32_t sy = y + taps.dy[j];
        for (int32_t k = 0; k < kGlowSide; ++k) {
            const KHInt<L> sx = x + KHInt<L>(taps.dx[k]);
            const L b = taps.bright.data ? taps.bright.at(sx, sy)
                                         : kh_glow_bright(src.linearAt<L>(sx, sy, p.space), p.glowThreshold);
            // A damaged sample lights nothing around it.
            sum = sum + kh_select(kh_finite(b), b, L(0.0f)) * L(taps.weight[j * kGlowSide + k]);
        }
    }
    // Its own pixel still glows with it, as its centre tap would have made it: the
    // glowing part is at least 0, so the sum is infinite or NaN just the same.
    const L own = taps.bright.data ? taps.bright.at(x, y)
                                   : kh_glow_bright(src.linearAt<L>(x, y, p.space), p.glowThreshold);
    return kh_select(kh_finite(own), sum, sum + own);
}

template <class L>
KHRgb<L> kh_glow(KHRgb<L> c, const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                 const KHGlowTaps& taps) {
    if (!kh_glow_active(p)) return c;
    L sum;
    if constexpr (kh_is_batch<L>)
        sum = taps.sum.data ? taps.sum.at(x, y) : kh_glow_grid<L>(src, x, y, p, taps);
    else
        sum = kh_glow_grid<L>(src, x, y, p, taps);
    const L q = kh_div(sum, taps.weightSum) * L(p.glowOpacity);
    const KHRgb<L> glowing{c.x + q * L(p.glowColour.x), c.y + q * L(p.glowColour.y), c.z + q * L(p.glowColour.z)};
    // Samples near the float range's end can overflow the grid's sum. Where the
    // pixel and the glow's settings are finite, the glow is then held at the
    // range's end (a channel the colour leaves out takes none of it), and so is
    // the pixel; an infinite setting passes its infinity on.
    const auto finite = [](float v) { return kh_abs(v) < kKHInfinity; };
    if (!(finite(p.glowOpacity) && finite(p.glowThreshold) && finite(p.glowColour.x) && finite(p.glowColour.y) &&
          finite(p.glowColour.z)))
        return glowing;
    const KHMask<L> overflowed = kh_finite(c) && !kh_in_float_range(glowing);
    if (!kh_any(overflowed)) return glowing;
    const L held = kh_held(q, overflowed);
    return kh_select(overflowed,
                     kh_held(KHRgb<L>{c.x + held * L(p.glowColour.x), c.y + held * L(p.glowColour.y),
                                      c.z + held * L(p.glowColour.z)},
                             overflowed),
                     glowing);
}
