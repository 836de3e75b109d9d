// Lens light pre-pass: diffusion, bloom and halation from a ring of source samples.
#pragma once

#include "kernel/types.h"
#include "kernel/source.h"

// Two rings of eight samples, inner ring first.
constexpr int32_t kLensSamples = 16;

// Per-render ring offsets in pixels, computed once from the parameters and the
// image height so that no pixel repeats the trigonometry.
struct KHLensTaps {
    int32_t dx[kLensSamples];
    int32_t dy[kLensSamples];
};

KHLensTaps kh_lens_prepare(const KHParams& p, int32_t height);

// False when the stage leaves every colour as it is: "Grey Ramp", or no amount above 0.
bool kh_lens_active(const KHParams& p);

float3 kh_lens(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHLensTaps& taps);
