// Film foundation: negative and print stock tables.
#pragma once

#include <cstdint>

#include "kernel/types.h"

// The stock table for a negative and print choice, or -1 when the pair names no
// table.
int32_t kh_stock_table(int32_t negativeStock, int32_t printStock);

// Linear light -> the tables' input domain: the DaVinci Intermediate log value,
// offset and spanned to [0, 1] and clamped there. Linear 0.18 lands near 0.454.
float kh_stock_shape(float linear);

// `stocks` is the film-stock block; it may be null (no block loaded), which is
// treated like a pair that names no table.
float3 kh_film_foundation(float3 c, const float* stocks, const KHParams& p);
