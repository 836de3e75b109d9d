// Grey ramp substitution of the diagnostic view: replaces the linear colour by a horizontal ramp.
#pragma once

#include "kernel/types.h"

float3 kh_grey_ramp(float3 c, int32_t x, int32_t width, const KHParams& p);
