// Lens light pre-pass: diffusion, bloom and halation from a ring of source samples.
#pragma once

#include "kernel/colour.h"
#include "kernel/source.h"
#include "kernel/types.h"

// Two rings of eight samples, inner ring first.
constexpr int32_t kLensSamples = 16;

// User amounts plus the base amounts of the lens style.
struct KHLensAmounts {
    float diffusion, bloom, halation;
};
KHLensAmounts kh_lens_totals(const KHParams& p);

// False when the stage leaves every colour as it is: "Grey Ramp", or no amount above 0.
bool kh_lens_active(const KHParams& p);

// Per-render ring offsets in pixels and the stage's amounts, computed once from
// the parameters and the image height so that no pixel repeats them.
struct KHLensTaps {
    int32_t dx[kLensSamples];
    int32_t dy[kLensSamples];
    bool active;            // kh_lens_active
    KHLensAmounts amounts;  // kh_lens_totals
};

KHLensTaps kh_lens_prepare(const KHParams& p, int32_t height);

namespace KHLensConstants {
constexpr float kSampleWeight = 0.0625f;  // 1 / 16
constexpr float kDiffusionStrength = 0.35f;
constexpr float kBloomFactor = 0.2f;
constexpr float kHalation[3] = {0.48f, 0.10f, 0.018f};
}  // namespace KHLensConstants

template <class L>
KHRgb<L> kh_lens(KHRgb<L> c, const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                 const KHLensTaps& taps) {
    using namespace KHLensConstants;
    if (!taps.active) return c;
    const KHLensAmounts& t = taps.amounts;

    L meanR(0.0f), meanG(0.0f), meanB(0.0f), meanBright(0.0f);
    for (int32_t i = 0; i < kLensSamples; ++i) {
        KHRgb<L> s = src.linearAt<L>(x + KHInt<L>(taps.dx[i]), KHInt<L>(y + taps.dy[i]), p.space);
        // A damaged sample lights nothing around it; only its own pixel still reads it.
        const KHMask<L> finite = kh_finite(s);
        if (!kh_all(finite)) {
            const KHMask<L> keep =
                finite | KHSampling::ownTap(x, y, taps.dx[i], taps.dy[i], src.width(), src.height());
            s = kh_select(keep, s, KHRgb<L>{L(0.0f), L(0.0f), L(0.0f)});
        }
        meanR = meanR + s.x * L(kSampleWeight);
        meanG = meanG + s.y * L(kSampleWeight);
        meanB = meanB + s.z * L(kSampleWeight);
        meanBright = meanBright + kh_max(kh_luma(s) - L(p.threshold), L(0.0f)) * L(kSampleWeight);
    }

    const L q = kh_max(kh_luma(c) - L(p.threshold), L(0.0f));
    const L D = L(kh_min(kh_max(t.diffusion, 0.0f), 1.0f) * kDiffusionStrength);
    // Light spills only from surroundings brighter than the pixel itself.
    const L H = L(t.halation) * kh_max(meanBright - q, L(0.0f));
    const L B = L(t.bloom) * meanBright * L(kBloomFactor);
    return KHRgb<L>{c.x + D * (meanR - c.x) + B + L(kHalation[0]) * H, c.y + D * (meanG - c.y) + B + L(kHalation[1]) * H,
                    c.z + D * (meanB - c.z) + B + L(kHalation[2]) * H};
}
