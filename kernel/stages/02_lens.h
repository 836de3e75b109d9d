// Lens light pre-pass: diffusion, bloom and halation from a ring of source samples.
#pragma once

#include "kernel/types.h"
#include "kernel/source.h"

// Per-render ring offsets, computed once from the parameters and the image height.
struct KHLensTaps {
    int32_t unused;
};

KHLensTaps kh_lens_prepare(const KHParams& p, int32_t height);

float3 kh_lens(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHLensTaps& taps);
