// Tinted highlight glow from a 9 x 9 Gaussian grid of source samples.
#pragma once

#include "kernel/types.h"
#include "kernel/source.h"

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

float3 kh_glow(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHGlowTaps& taps);
