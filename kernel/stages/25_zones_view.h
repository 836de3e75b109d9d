// Exposure-zone map view, encoded for output.
#pragma once

#include "kernel/types.h"

float3 kh_zones_view(float3 c, const KHParams& p);
