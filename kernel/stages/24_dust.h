// Seeded, drifting dust particles.
#pragma once

#include <cstdint>

#include "kernel/types.h"

// Integer hash of the dust cells: 32-bit wrap-around arithmetic, 24-bit result.
uint32_t kh_dust_hash(uint32_t n);

float3 kh_dust(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame, const KHParams& p);
