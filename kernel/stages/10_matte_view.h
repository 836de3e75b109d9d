// Matte views: the chosen mask as a grey, encoded for output.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

// The mask of `view` ("Skin Matte" 2, "Foliage Matte" 3, "Sky Matte" 4) as an
// encoded grey; the caller returns it at once.
float3 kh_matte_view(const KHMasks& m, const KHParams& p);
