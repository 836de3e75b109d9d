// Tinted highlight glow from a 9 x 9 Gaussian grid of source samples.
#pragma once

#include "kernel/types.h"
#include "kernel/source.h"

// Per-render tap weights and offsets, computed once from the parameters and the image height.
struct KHGlowTaps {
    int32_t unused;
};

KHGlowTaps kh_glow_prepare(const KHParams& p, int32_t height);

float3 kh_glow(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHGlowTaps& taps);
