// Foliage styles and foliage and sky corrections, weighted by their masks.
#pragma once

#include "kernel/types.h"
#include "kernel/stages/09_masks.h"

// False when the stage leaves every colour as it is and reads no mask.
bool kh_foliage_active(const KHParams& p);
bool kh_sky_active(const KHParams& p);

// Foliage correction, held back on skin; the style adds to the sliders.
float3 kh_foliage(float3 c, const KHMasks& m, const KHParams& p);

// Sky correction, weighted by the sky mask alone.
float3 kh_sky(float3 c, const KHMasks& m, const KHParams& p);

// Foliage, then sky.
float3 kh_foliage_sky(float3 c, const KHMasks& m, const KHParams& p);
