// Six-hue density.
#pragma once

#include "kernel/types.h"

float3 kh_density(float3 c, const KHParams& p);
