// Linear colour gains.
#pragma once

#include "kernel/types.h"

float3 kh_linear_colour(float3 c, const KHParams& p);
