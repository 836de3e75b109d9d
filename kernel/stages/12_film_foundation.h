// Film foundation: negative and print stock tables.
#pragma once

#include "kernel/types.h"

float3 kh_film_foundation(float3 c, const float* stocks, const KHParams& p);
