// Exposure and the four tonal zones, in linear light.
#pragma once

#include "kernel/types.h"

float3 kh_exposure(float3 c, const KHParams& p);
