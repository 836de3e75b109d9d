// Trilinear sampler of one film-stock table.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/types.h"

// Samples table `table` (0 to 15, not checked) of the block at (r, g, b).
// Inputs are clamped to [0, 1]; a NaN input counts as 0. Grid index i stands
// for i / 64; an input of exactly 1 falls in cell 63 with fraction 1.
inline float3 kh_lut(const float* block, int32_t table, float r, float g, float b) {
    constexpr int32_t kGrid = 65;
    constexpr int32_t kPlane = kGrid * kGrid;
    constexpr int32_t kTable = kPlane * kGrid;
    // The comparisons are written so that NaN fails the first and lands on 0.
    auto clamp01 = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    const float u = 64.0f * clamp01(r), v = 64.0f * clamp01(g), w = 64.0f * clamp01(b);
    const int32_t i = std::min(static_cast<int32_t>(std::floor(u)), 63);
    const int32_t j = std::min(static_cast<int32_t>(std::floor(v)), 63);
    const int32_t l = std::min(static_cast<int32_t>(std::floor(w)), 63);
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j), fw = w - static_cast<float>(l);
    const float* base = block + 3 * (static_cast<int64_t>(table) * kTable + l * kPlane + j * kGrid + i);

    // Corners P<a><c><e>: a steps red, c green, e blue.
    float out[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t e = 0; e < 2; ++e) {
        const float we = e ? fw : 1.0f - fw;
        for (int32_t c = 0; c < 2; ++c) {
            const float wc = c ? fv : 1.0f - fv;
            for (int32_t a = 0; a < 2; ++a) {
                const float weight = (a ? fu : 1.0f - fu) * wc * we;
                const float* entry = base + 3 * (e * kPlane + c * kGrid + a);
                for (int32_t ch = 0; ch < 3; ++ch) out[ch] += weight * entry[ch];
            }
        }
    }
    return float3{out[0], out[1], out[2]};
}
