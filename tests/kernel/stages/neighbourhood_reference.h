// Straightforward per-pixel forms of the lens pre-pass and the glow: every ring
// offset, angle, weight and weight sum is computed again for every pixel. The
// kernel's per-render tables must reproduce these bit for bit; the benchmarks
// measure what the tables save.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/colour.h"
#include "kernel/source.h"
#include "kernel/types.h"
#include "tests/kernel/kernel_fixture.h"

namespace reference {

inline int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline float3 sampleDecoded(const KHSource& src, int32_t sx, int32_t sy, int32_t space) {
    sx = clampTo(sx, 0, src.width() - 1);
    sy = clampTo(sy, 0, src.height() - 1);
    return kh_decode(float3{src.r.at(sx, sy), src.g.at(sx, sy), src.b.at(sx, sy)}, space);
}

inline float3 lens(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p) {
    float Dt = p.diffusion, Bt = p.bloom, Ht = p.halation;
    if (p.lens == 1) {
        Dt += 0.10f;
        Bt += 0.12f;
        Ht += 0.0f;
    } else if (p.lens == 2) {
        Dt += 0.08f;
        Bt += 0.0f;
        Ht += 0.10f;
    } else {
        Dt += 0.0f;
        Bt += 0.0f;
        Ht += 0.0f;
    }
    if (p.view == 5 || (Ht <= 0.0f && Dt <= 0.0f && Bt <= 0.0f)) return c;
    const float R = static_cast<float>(src.height()) * p.radius / 1080.0f;
    float meanR = 0.0f, meanG = 0.0f, meanB = 0.0f, meanBright = 0.0f;
    for (float factor : {0.42f, 1.0f}) {
        const float r = factor * R;
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.7853982f;
            const int32_t dx = static_cast<int32_t>(roundf(cosf(a) * r));
            const int32_t dy = static_cast<int32_t>(roundf(sinf(a) * r));
            const float3 s = sampleDecoded(src, x + dx, y + dy, p.space);
            meanR += s.x * 0.0625f;
            meanG += s.y * 0.0625f;
            meanB += s.z * 0.0625f;
            meanBright += std::max(kh_luma(s) - p.threshold, 0.0f) * 0.0625f;
        }
    }
    const float q = std::max(kh_luma(c) - p.threshold, 0.0f);
    const float D = std::clamp(Dt, 0.0f, 1.0f) * 0.35f;
    const float H = Ht * std::max(meanBright - q, 0.0f);
    const float L = Bt * meanBright * 0.2f;
    return float3{c.x + D * (meanR - c.x) + L + 0.48f * H, c.y + D * (meanG - c.y) + L + 0.10f * H,
                  c.z + D * (meanB - c.z) + L + 0.018f * H};
}

inline float3 glow(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p) {
    if (!(p.glowOpacity > 0.0f) || p.view == 5) return c;
    const float step = static_cast<float>(src.height()) * p.glowRadius / 1080.0f;
    float sum = 0.0f, weights = 0.0f;
    for (int j = -4; j <= 4; ++j) {
        for (int k = -4; k <= 4; ++k) {
            const float w = expf(static_cast<float>(k * k + j * j) * -0.5f * 0.25f);
            const int32_t sy = y + static_cast<int32_t>(roundf(static_cast<float>(j) * step * 0.5f));
            const int32_t sx = x + static_cast<int32_t>(roundf(static_cast<float>(k) * step * 0.5f));
            const float3 s = sampleDecoded(src, sx, sy, p.space);
            sum += std::max(kh_luma(s) - p.glowThreshold, 0.0f) * w;
            weights += w;
        }
    }
    const float q = (sum / weights) * p.glowOpacity;
    return float3{c.x + q * p.glowColour.x, c.y + q * p.glowColour.y, c.z + q * p.glowColour.z};
}

// A busy picture with highlights well above the thresholds and a few negative
// values, so every sample of the neighbourhood counts.
inline TestImage texturedImage(int32_t width, int32_t height) {
    TestImage img(width, height, {0.0f, 0.0f, 0.0f});
    uint32_t n = 12345u;
    auto next = [&n] {
        n = n * 1664525u + 1013904223u;
        return static_cast<float>(n >> 8) / 16777216.0f;
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const float boost = next() < 0.15f ? 3.0f : 1.0f;
            img.set(x, y, {(next() * 1.1f - 0.05f) * boost, (next() * 1.1f - 0.1f) * boost, next() * boost});
        }
    return img;
}

// Every row of a small image; for a tall one the rows near both edges and every 97th between.
inline std::vector<int32_t> testRows(int32_t height) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < height; ++y)
        if (height <= 100 || y < 20 || y >= height - 20 || y % 97 == 0) rows.push_back(y);
    return rows;
}

inline KHSource sourceOf(const TestImage& img) { return KHSource{img.view(0), img.view(1), img.view(2)}; }

}  // namespace reference
