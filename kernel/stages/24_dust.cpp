#include "kernel/stages/24_dust.h"

#include <algorithm>
#include <cmath>

#include "kernel/colour.h"
#include "kernel/sampling.h"

namespace {

constexpr float kUnitScale = 5.9604645e-08f;  // 2^-24: a 24-bit value to [0, 1)

// Offsets of a particle's random values from its cell key.
enum DustKey : uint32_t { kExists = 0, kCentreX = 11, kCentreY = 29, kSize = 47, kShape = 71, kOpacity = 97 };

float unit(uint32_t cellKey, uint32_t offset) { return static_cast<float>(kh_dust_hash(cellKey + offset)) * kUnitScale; }

}  // namespace

uint32_t kh_dust_hash(uint32_t n) {
    n ^= n >> 16;
    n *= 0x7FEB352Du;
    n ^= n >> 15;
    n *= 0x846CA68Bu;
    return (n ^ (n >> 16)) & 0xFFFFFFu;
}

float3 kh_dust(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame, const KHParams& p) {
    (void)width;
    if (!(p.dustAmount > 0.0f) || !(p.dustOpacity > 0.0f)) return c;

    // Positions in units of the 1080-line frame; the field drifts towards decreasing y.
    const float s = static_cast<float>(height) / 1080.0f;
    const float px = static_cast<float>(x) / s;
    const float py = static_cast<float>(y) / s + (static_cast<float>(frame) * p.dustSpeed) * 0.65f;
    const float cell = 64.0f * p.dustSize;
    const int32_t cx = kh_to_int(floorf(px / cell));
    const int32_t cy = kh_to_int(floorf(py / cell));
    const uint32_t seedKey = static_cast<uint32_t>(kh_to_int(p.dustSeed)) * 83492791u;
    const float chance = p.dustAmount * 0.45f;

    // A particle never reaches beyond its neighbouring cells, so nine cells hold
    // every particle that can cover this pixel.
    float acc = 0.0f;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t col = cx + dx;
            const int32_t row = cy + dy;
            const uint32_t h = (static_cast<uint32_t>(col) * 73856093u) ^ (static_cast<uint32_t>(row) * 19349663u) ^ seedKey;
            if (!(chance > unit(h, kExists))) continue;
            const float qx = (static_cast<float>(col) + unit(h, kCentreX)) * cell;
            const float qy = (static_cast<float>(row) + unit(h, kCentreY)) * cell;
            const float rx = (unit(h, kSize) * 2.8f + 0.65f) * p.dustSize;
            const float ry = (unit(h, kShape) + 0.5f) * rx;
            const float ex = (px - qx) / rx;
            const float ey = (py - qy) / ry;
            const float d = std::sqrt(ex * ex + ey * ey);
            // Solid within a quarter of the radii, fading to nothing at the radii.
            const float t = (d - 0.25f) / 0.75f;
            const float alpha = (unit(h, kOpacity) * 0.65f + 0.35f) * (1.0f - kh_smoothstep(t));
            acc = std::max(acc, alpha);
        }
    }
    const float w = p.dustOpacity * acc;
    return float3{c.x + (p.dustColour.x - c.x) * w, c.y + (p.dustColour.y - c.y) * w, c.z + (p.dustColour.z - c.z) * w};
}
