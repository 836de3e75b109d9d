#include "kernel/stages/07_linear_colour.h"

// Per-channel gains in linear light; -1 zeroes a channel.
float3 kh_linear_colour(float3 c, const KHParams& p) {
    if (p.colourRed == 0.0f && p.colourGreen == 0.0f && p.colourBlue == 0.0f) return c;
    return float3{c.x * (1.0f + p.colourRed), c.y * (1.0f + p.colourGreen), c.z * (1.0f + p.colourBlue)};
}
