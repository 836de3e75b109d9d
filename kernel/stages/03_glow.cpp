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
            const float w = kh_exp(static_cast<float>(k * k + j * j) * -0.5f * 0.25f);
            taps.weight[(j + 4) * kGlowSide + (k + 4)] = w;
            sum += w;
        }
    }
    taps.weightSum = sum;
    return taps;
}

bool kh_glow_active(const KHParams& p) { return p.glowOpacity > 0.0f && p.view != kViewGreyRamp; }
