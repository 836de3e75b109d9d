// Exposure and the four tonal zones, in linear light.
#pragma once

#include "kernel/types.h"

// Weights of the four tonal zones for a luma in linear light.
struct KHZoneWeights {
    float shadows;
    float highlights;
    float blacks;
    float whites;
};

// Zones are measured on the signed luma, so black and negative-luma pixels sit
// at the floor (about -14 stops), fully in the shadows and blacks.
KHZoneWeights kh_zone_weights(float luma, float rangeWidth);

float3 kh_exposure(float3 c, const KHParams& p);
