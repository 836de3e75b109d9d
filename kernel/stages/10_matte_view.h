// Matte views: the chosen mask as a grey, encoded for output.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

float3 kh_matte_view(const KHMasks& m, const KHParams& p);
