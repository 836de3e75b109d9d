// Selective-colour masks: skin, foliage and sky weights of the working colour.
#pragma once

#include "kernel/types.h"

// Per-pixel weights in [0, 1], measured once when the colour enters the working encoding.
struct KHMasks {
    float skin;
    float foliage;
    float sky;
};

KHMasks kh_masks(float3 c, const KHParams& p);
