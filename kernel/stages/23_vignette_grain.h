// Elliptical vignette and animated grain.
#pragma once

#include <cstdint>

#include "kernel/types.h"

// Integer hash of the grain lattice: 32-bit wrap-around arithmetic, 24-bit result.
uint32_t kh_grain_hash(uint32_t n);

// Grain lattice cell in pixels: the size at 1080 lines scaled to the height, at least 0.25.
float kh_grain_cell(float grainSize, int32_t height);

float3 kh_vignette_grain(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame, const KHParams& p);
