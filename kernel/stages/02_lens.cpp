#include "kernel/stages/02_lens.h"

#include <algorithm>
#include <cmath>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/sampling.h"

namespace {

constexpr float kReferenceHeight = 1080.0f;
constexpr float kAngleStep = 0.7853982f;  // 45 degrees
constexpr float kRingFactor[2] = {0.42f, 1.0f};
constexpr float kSampleWeight = 0.0625f;  // 1 / 16
constexpr float kDiffusionStrength = 0.35f;
constexpr float kBloomFactor = 0.2f;
constexpr float kHalation[3] = {0.48f, 0.10f, 0.018f};

struct LensAmounts {
    float diffusion, bloom, halation;
};

// User amounts plus the base amounts of the lens style.
LensAmounts lensTotals(const KHParams& p) {
    LensAmounts base{0.0f, 0.0f, 0.0f};
    if (p.lens == kLensSoftBloom) base = {0.10f, 0.12f, 0.0f};
    else if (p.lens == kLensWarmVintage) base = {0.08f, 0.0f, 0.10f};
    return LensAmounts{p.diffusion + base.diffusion, p.bloom + base.bloom, p.halation + base.halation};
}

}  // namespace

KHLensTaps kh_lens_prepare(const KHParams& p, int32_t height) {
    KHLensTaps taps{};
    const float R = static_cast<float>(height) * p.radius / kReferenceHeight;
    for (int32_t ring = 0; ring < 2; ++ring) {
        const float r = kRingFactor[ring] * R;
        for (int32_t i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * kAngleStep;
            taps.dx[ring * 8 + i] = kh_to_int(roundf(cosf(a) * r));
            taps.dy[ring * 8 + i] = kh_to_int(roundf(sinf(a) * r));
        }
    }
    return taps;
}

bool kh_lens_active(const KHParams& p) {
    const LensAmounts t = lensTotals(p);
    return p.view != kViewGreyRamp && !(t.halation <= 0.0f && t.diffusion <= 0.0f && t.bloom <= 0.0f);
}

float3 kh_lens(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHLensTaps& taps) {
    if (!kh_lens_active(p)) return c;
    const LensAmounts t = lensTotals(p);

    float meanR = 0.0f, meanG = 0.0f, meanB = 0.0f, meanBright = 0.0f;
    for (int32_t i = 0; i < kLensSamples; ++i) {
        const float3 s = src.linearAt(x + taps.dx[i], y + taps.dy[i], p.space);
        meanR += s.x * kSampleWeight;
        meanG += s.y * kSampleWeight;
        meanB += s.z * kSampleWeight;
        meanBright += std::max(kh_luma(s) - p.threshold, 0.0f) * kSampleWeight;
    }

    const float q = std::max(kh_luma(c) - p.threshold, 0.0f);
    const float D = std::min(std::max(t.diffusion, 0.0f), 1.0f) * kDiffusionStrength;
    // Light spills only from surroundings brighter than the pixel itself.
    const float H = t.halation * std::max(meanBright - q, 0.0f);
    const float L = t.bloom * meanBright * kBloomFactor;
    return float3{c.x + D * (meanR - c.x) + L + kHalation[0] * H, c.y + D * (meanG - c.y) + L + kHalation[1] * H,
                  c.z + D * (meanB - c.z) + L + kHalation[2] * H};
}
