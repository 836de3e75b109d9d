// Skin-tone controls, weighted by the skin mask.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

// False when the stage is off or every control is neutral: it then leaves every
// colour as it is and reads no mask.
bool kh_skin_active(const KHParams& p);

float3 kh_skin(float3 c, const KHMasks& m, const KHParams& p);
