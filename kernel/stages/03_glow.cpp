/*
 * Prepares the glow's tap offsets and its Gaussian weights in two forms: a full table for summing
 * the grid at once, and a pair of factors for summing along rows, then down columns. The scalar
 * run functions carry out those two passes, the second reading the first one's results.
 */
#include "kernel/stages/03_glow.h"

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/sampling.h"

namespace {
constexpr float kReferenceHeight = 1080.0f;
}  // namespace

KHGlowTaps kh_glow_prepare(const KHParams& p, int32_t height) {
    KHGlowTaps taps{};
    const float step = static_cast<float>(height) * p.glowRadius / kReferenceHeight;
    for (int32_t n = -4; n <= 4; ++n) {
        const int32_t offset = kh_to_int(kh_round(static_cast<float>(n) * step * 0.5f));
        taps.dy[n + 4] = offset;
        taps.dx[n + 4] = offset;
    }
    // Summed in the order the pixels use the taps, rows outside, columns inside.
    float sum = 0.0f;
    for (int32_t j = -4; j <= 4; ++j) {
        for (int32_t k = -4; k <= 4; ++k) {
            // Weights depend on the grid position alone, so the radius moves the taps but not
            // their weights; the corner k = j = 4 gets exp(-32 / 8), about 0.018.
            const float w = kh_exp(static_cast<float>(k * k + j * j) * -0.5f * 0.25f);
            taps.weight[(j + 4) * kGlowSide + (k + 4)] = w;
            sum += w;
        }
    }
    taps.weightSum = sum;
    // exp(-(k^2 + 16) / 8) and exp((16 - j^2) / 8), in double so that each rounds once.
    for (int32_t n = -4; n <= 4; ++n) {
        taps.across[n + 4] = static_cast<float>(std::exp(-0.125 * double(n * n + 16)));
        taps.down[n + 4] = static_cast<float>(std::exp(0.125 * double(16 - n * n)));
    }
    return taps;
}

void kh_glow_across_run_scalar(const KHGlowTaps& taps, int32_t width, const float* bright, float* across) {
    const KHPlane row{bright, width, width, 1};
    // Each sum reads glowing parts on both sides of x, so `across` must not overlap `bright`.
    for (int32_t x = 0; x < width; ++x) across[x] = kh_glow_across<float>(taps, row, x, 0);
}

void kh_glow_down_run_scalar(const KHGlowTaps& taps, const KHPlane& across, int32_t y, int32_t x, int32_t count,
                             float* row) {
    for (int32_t i = 0; i < count; ++i) row[i] = kh_glow_down<float>(taps, across, x + i, y, row[i]);
}

