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

// The ring's mean colour and mean glowing part at the scale `scale` (1, or a
// power of two that scales everything exactly). Checked, a damaged sample
// lights nothing around it and only its own pixel still reads it. Unchecked,
// it is summed as it stands: a sum that meets an infinity or a NaN stays
// non-finite, so that a ring whose sums are all finite had no damaged sample,
// and the checked sums would be the same bits.
template <bool kChecked, class L>
[[gnu::always_inline]] inline void kh_lens_means(const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                                                 const KHLensTaps& taps, float scale, KHRgb<L>& mean, L& meanBright) {
    using namespace KHLensConstants;
    const L k(scale), threshold(p.threshold * scale);
    L meanR(0.0f), meanG(0.0f), meanB(0.0f);
    meanBright = L(0.0f);
    for (int32_t i = 0; i < kLensSamples; ++i) {
        KHRgb<L> s = src.linearAt<L>(x + KHInt<L>(taps.dx[i]), y + taps.dy[i], p.space);
        if constexpr (kChecked) {
            const KHMask<L> finite = kh_finite(s);
            if (!kh_all(finite)) {
                const KHMask<L> keep =
                    finite | KHSampling::ownTap(x, y, taps.dx[i], taps.dy[i], src.width(), src.height());
                s = kh_select(keep, s, KHRgb<L>{L(0.0f), L(0.0f), L(0.0f)});
            }
        }
        if (scale != 1.0f) s = KHRgb<L>{s.x * k, s.y * k, s.z * k};
        meanR = meanR + s.x * L(kSampleWeight);
        meanG = meanG + s.y * L(kSampleWeight);
        meanB = meanB + s.z * L(kSampleWeight);
        meanBright = meanBright + kh_max(kh_luma(s) - threshold, L(0.0f)) * L(kSampleWeight);
    }
    mean = KHRgb<L>{meanR, meanG, meanB};
}

// The ring summed again with every sample checked. Rare: kept out of line, so
// that the chain's body stays its size.
template <class L>
[[gnu::noinline]] void kh_lens_checked_means(const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                                             const KHLensTaps& taps, float scale, KHRgb<L>& mean, L& meanBright) {
    kh_lens_means<true>(src, x, y, p, taps, scale, mean, meanBright);
}

// The lens light of c at the scale `scale`.
template <class L>
KHRgb<L> kh_lens_light(const KHRgb<L>& c, const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                       const KHLensTaps& taps, float scale) {
    using namespace KHLensConstants;
    const KHLensAmounts& t = taps.amounts;
    const L k(scale), threshold(p.threshold * scale);

    KHRgb<L> mean;
    L meanBright;
    kh_lens_means<false>(src, x, y, p, taps, scale, mean, meanBright);
    if (!kh_all(kh_finite(mean))) kh_lens_checked_means(src, x, y, p, taps, scale, mean, meanBright);
    const L meanR = mean.x, meanG = mean.y, meanB = mean.z;

    const KHRgb<L> own = scale != 1.0f ? KHRgb<L>{c.x * k, c.y * k, c.z * k} : c;
    const L q = kh_max(kh_luma(own) - threshold, L(0.0f));
    const L D = L(kh_min(kh_max(t.diffusion, 0.0f), 1.0f) * kDiffusionStrength);
    // Light spills only from surroundings brighter than the pixel itself.
    const L H = L(t.halation) * kh_max(meanBright - q, L(0.0f));
    const L B = L(t.bloom) * meanBright * L(kBloomFactor);
    return KHRgb<L>{own.x + D * (meanR - own.x) + B + L(kHalation[0]) * H,
                    own.y + D * (meanG - own.y) + B + L(kHalation[1]) * H,
                    own.z + D * (meanB - own.z) + B + L(kHalation[2]) * H};
}

// The lens light scaled down by 2^-8 and back up, held at the float range's
// end. Rare: kept out of line, so that the chain's body stays its size.
template <class L>
[[gnu::noinline]] KHRgb<L> kh_lens_rescaled(const KHRgb<L>& c, const KHSource& src, KHInt<L> x, int32_t y,
                                            const KHParams& p, const KHLensTaps& taps) {
    const KHRgb<L> scaled = kh_lens_light(c, src, x, y, p, taps, 0.00390625f);
    const L up(256.0f);
    return kh_held(KHRgb<L>{scaled.x * up, scaled.y * up, scaled.z * up}, kh_finite(c));
}

template <class L>
KHRgb<L> kh_lens(KHRgb<L> c, const KHSource& src, KHInt<L> x, int32_t y, const KHParams& p,
                 const KHLensTaps& taps) {
    if (!taps.active) return c;
    const KHRgb<L> light = kh_lens_light(c, src, x, y, p, taps, 1.0f);
    // Light near the float range's end can overflow on the way (a luma, or the
    // difference from a neighbour of the other sign): where the pixel and the
    // amounts are finite, such a pixel takes the light scaled down by 2^-8 and
    // back up, and is held at the range's end. An infinite amount passes its
    // infinity on.
    const KHLensAmounts& t = taps.amounts;
    if (!(kh_abs(t.diffusion) < kKHInfinity && kh_abs(t.bloom) < kKHInfinity && kh_abs(t.halation) < kKHInfinity &&
          kh_abs(p.threshold) < kKHInfinity))
        return light;
    const KHMask<L> overflowed = kh_finite(c) && !kh_in_float_range(light);
    if (!kh_any(overflowed)) return light;
    return kh_select(overflowed, kh_lens_rescaled(c, src, x, y, p, taps), light);
}
