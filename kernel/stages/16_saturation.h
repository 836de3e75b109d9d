// Saturation, vibrance and colour response.
#pragma once

#include "kernel/types.h"

float3 kh_saturation(float3 c, const KHParams& p);
