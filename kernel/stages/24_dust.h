// Seeded, drifting dust particles.
#pragma once

#include "kernel/types.h"

float3 kh_dust(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame, const KHParams& p);
