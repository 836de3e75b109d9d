/*
 * Turns the lens parameters and the image height into the table that the per-pixel lens code
 * reads. The style's base amounts are added first, and both the on/off answer and the stored
 * amounts come from those same totals.
 */
#include "kernel/stages/02_lens.h"

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/sampling.h"

namespace {

constexpr float kReferenceHeight = 1080.0f;
constexpr float kAngleStep = 0.7853982f;  // 45 degrees
constexpr float kRingFactor[2] = {0.42f, 1.0f};
}  // namespace

KHLensAmounts kh_lens_totals(const KHParams& p) {
    KHLensAmounts base{0.0f, 0.0f, 0.0f};
    if (p.lens == kLensSoftBloom) base = {0.10f, 0.12f, 0.0f};
    else if (p.lens == kLensWarmVintage) base = {0.08f, 0.0f, 0.10f};
    return KHLensAmounts{p.diffusion + base.diffusion, p.bloom + base.bloom, p.halation + base.halation};
}

KHLensTaps kh_lens_prepare(const KHParams& p, int32_t height) {
    KHLensTaps taps{};
    taps.active = kh_lens_active(p);
    taps.amounts = kh_lens_totals(p);
    // The radius follows the image height: height 2160 and radius 10 give R = 20, so the inner
    // ring has radius 8.4 and its 45-degree tap rounds from 5.94 to offset (6, 6).
    const float R = static_cast<float>(height) * p.radius / kReferenceHeight;
    for (int32_t ring = 0; ring < 2; ++ring) {
        const float r = kRingFactor[ring] * R;
        for (int32_t i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * kAngleStep;
            taps.dx[ring * 8 + i] = kh_to_int(kh_round(kh_cos(a) * r));
            taps.dy[ring * 8 + i] = kh_to_int(kh_round(kh_sin(a) * r));
        }
    }
    return taps;
}

bool kh_lens_active(const KHParams& p) {
    const KHLensAmounts t = kh_lens_totals(p);
    // The negated test keeps the stage running when an amount is NaN.
    return p.view != kViewGreyRamp && !(t.halation <= 0.0f && t.diffusion <= 0.0f && t.bloom <= 0.0f);
}
