// Six-hue density.
#pragma once

#include "kernel/types.h"

// Weights of the six hue families (red, yellow, green, cyan, blue, magenta) at
// hue h in [0, 1): smooth bumps reaching 1/6 of the circle to either side.
void kh_density_weights(float h, float w[6]);

float3 kh_density(float3 c, const KHParams& p);
