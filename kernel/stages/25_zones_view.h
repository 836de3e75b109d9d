// Exposure-zone map view, encoded for output.
#pragma once

#include "kernel/types.h"

// Zone 1 (deepest shadows) to 5 (brightest) of a linear luma.
int32_t kh_exposure_zone(float linearLuma);

// The false colour of the graded working-encoded colour c, in the input
// encoding; the caller returns it at once.
float3 kh_zones_view(float3 c, const KHParams& p);
