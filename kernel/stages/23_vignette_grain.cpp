#include "kernel/stages/23_vignette_grain.h"

#include <algorithm>
#include <cmath>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/sampling.h"

namespace {

constexpr float kWarmVintageStops = 0.25f;
constexpr float kUnitScale = 5.9604645e-08f;  // 2^-24: a 24-bit value to [0, 1)

float3 vignette(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, const KHParams& p) {
    const float V = p.vignette + (p.lens == kLensWarmVintage ? kWarmVintageStops : 0.0f);
    if (V == 0.0f) return c;
    // u and v run from -1 to 1, so the ellipse follows the frame's aspect ratio.
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
    const float q = u * u + v * v;
    const float t = (q - 0.2f) / 1.4f;
    // Stops become a working-encoded gain through the encoding's 2.4 power.
    const float gain = exp2f(kh_smoothstep(t) * V / -2.4f);
    return float3{c.x * gain, c.y * gain, c.z * gain};
}

// Lattice value of layer k at corner (X, Y), in [0, 1).
float latticeValue(int32_t X, int32_t Y, uint32_t frameKey, uint32_t k) {
    const uint32_t n = static_cast<uint32_t>(X) * 1973u + static_cast<uint32_t>(Y) * 9277u + frameKey + k * 31847u + 911u;
    return static_cast<float>(kh_grain_hash(n)) * kUnitScale;
}

float3 grain(float3 c, int32_t x, int32_t y, int32_t height, int32_t frame, const KHParams& p) {
    const float cell = kh_grain_cell(p.grainSize, height);
    const float gx = static_cast<float>(x) / cell;
    const float gy = static_cast<float>(y) / cell;
    const int32_t ix = kh_to_int(floorf(gx));
    const int32_t iy = kh_to_int(floorf(gy));
    const float sx = kh_smoothstep(gx - static_cast<float>(ix));
    const float sy = kh_smoothstep(gy - static_cast<float>(iy));
    const uint32_t frameKey = static_cast<uint32_t>(frame) * 26699u;

    // Layer 0 is the luminance grain, layers 1 to 3 the red, green and blue grain.
    float N[4];
    for (uint32_t k = 0; k < 4; ++k) {
        const float n00 = latticeValue(ix, iy, frameKey, k);
        const float n10 = latticeValue(ix + 1, iy, frameKey, k);
        const float n01 = latticeValue(ix, iy + 1, frameKey, k);
        const float n11 = latticeValue(ix + 1, iy + 1, frameKey, k);
        const float row0 = n00 + (n10 - n00) * sx;
        const float row1 = n01 + (n11 - n01) * sx;
        N[k] = row0 + (row1 - row0) * sy;
    }
    const float L = N[0] - 0.5f;
    const float D[3] = {N[1] - 0.5f, N[2] - 0.5f, N[3] - 0.5f};

    // Shadows get four times the grain of highlights.
    const float Y = std::min(std::max(kh_luma(c), 0.0f), 1.0f);
    const float A = ((1.0f - Y) * 0.75f + 0.25f) * (p.grain * 0.045f);
    return float3{c.x + A * (L + (D[0] - L) * p.grainChroma), c.y + A * (L + (D[1] - L) * p.grainChroma),
                  c.z + A * (L + (D[2] - L) * p.grainChroma)};
}

}  // namespace

uint32_t kh_grain_hash(uint32_t n) {
    n ^= n >> 16;
    n *= 0x85EBCA77u;
    n ^= n >> 13;
    n *= 0xC2B2AE3Du;
    return (n ^ (n >> 16)) & 0xFFFFFFu;
}

float kh_grain_cell(float grainSize, int32_t height) {
    return std::max(grainSize * static_cast<float>(height) / 1080.0f, 0.25f);
}

float3 kh_vignette_grain(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame, const KHParams& p) {
    c = vignette(c, x, y, width, height, p);
    if (p.grain > 0.0f) c = grain(c, x, y, height, frame, p);
    return c;
}
