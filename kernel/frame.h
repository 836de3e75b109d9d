// The pixel kernel: one call grades one pixel.
#pragma once

#include <cstdint>

#include "kernel/stages/02_lens.h"
#include "kernel/stages/03_glow.h"
#include "kernel/types.h"

// Values that depend only on the snapshot and the image size, computed once per
// render so that no pixel repeats them.
struct KHPrepared {
    KHLensTaps lens;
    KHGlowTaps glow;
};

KHPrepared kh_prepare(const KHParams& params, int32_t width, int32_t height);

// Grades the pixel at image-relative (x, y); returns red, green, blue in the
// encoding named by params.space, the same encoding the source arrived in.
float3 transform(int32_t width, int32_t height, int32_t x, int32_t y, KHTex red, KHTex green, KHTex blue,
                 KHParams params, const float* stocks, int32_t frame, const KHPrepared& prepared);
