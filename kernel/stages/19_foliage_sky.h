// Foliage styles and foliage and sky corrections, weighted by their masks.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

float3 kh_foliage_sky(float3 c, const KHMasks& m, const KHParams& p);
