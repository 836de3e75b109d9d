// Skin-tone controls, weighted by the skin mask.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

float3 kh_skin(float3 c, const KHMasks& m, const KHParams& p);
