// The forty look presets, with skin protection.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

float3 kh_looks(float3 c, const KHMasks& m, const KHParams& p);
