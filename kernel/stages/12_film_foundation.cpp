#include "kernel/stages/12_film_foundation.h"

#include <algorithm>
#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "resources/lut.h"

int32_t kh_stock_table(int32_t negativeStock, int32_t printStock) {
    if (negativeStock <= kNegativeOff || negativeStock >= kNegativeCount) return -1;
    if (printStock < kPrint2383 || printStock >= kPrintCount) return -1;
    return 2 * (negativeStock - 1) + printStock;
}

namespace {

// kh_stock_shape(exposure * kh_working_decode1(v)) in double, before its clamp.
double shapedInDouble(double v, double exposure) {
    using namespace KHWorking;
    const double a = std::fabs(v) * double(kScale);
    const double l = a <= double(kKnee) ? a * double(kKneeLinear) / double(kKnee)
                                        : std::pow(a + double(kOffset), double(kExponent));
    const double S = std::copysign(l, v) * exposure;
    using namespace DaVinciIntermediate;
    const double log = S <= double(kLinCut) ? S * double(kLinSlope)
                                            : (std::log2(S + double(kLinOffset)) + double(kLogOffset)) * double(kLogScale);
    return (log + double(0.05f)) / double(0.85f);
}

}  // namespace

KHStockShaper kh_stock_shaper(const KHParams& p) {
    using namespace KHStockShaperLayout;
    KHStockShaper s{};
    if (!kh_film_foundation_runs(p) || kh_stock_table(p.negativeStock, p.printStock) < 0) return s;
    const double exposure = std::exp2(double(p.stockExposure));
    if (!(exposure > 0.0 && exposure < 1e30)) return s;

    // The toe is straight up to the working knee, and the log up to its cut:
    // both hold at and below the smaller of the two.
    using namespace KHWorking;
    const double toeSlope = double(kScale) * double(kKneeLinear) / double(kKnee);
    const double toeEnd = double(kKnee) / double(kScale);
    const double cutEnd = double(DaVinciIntermediate::kLinCut) / (exposure * toeSlope);
    s.toeEnd = static_cast<float>(toeEnd);
    s.straightEnd = static_cast<float>(std::min(toeEnd, cutEnd));
    s.slope = static_cast<float>(toeSlope * exposure * double(DaVinciIntermediate::kLinSlope) / double(0.85f));
    s.intercept = static_cast<float>(double(0.05f) / double(0.85f));

    // Quadratics through each segment's ends and middle: no step between segments.
    float* c = s.coefficients;
    for (const double sign : {1.0, -1.0}) {
        const int32_t octaves = sign > 0.0 ? kRisingOctaves : kFallingOctaves;
        for (int32_t o = 0; o < octaves; ++o) {
            const double width = std::ldexp(1.0, kFirstOctave + o - kSegmentBits);
            for (int32_t i = 0; i < kSegments; ++i) {
                const double v0 = std::ldexp(1.0, kFirstOctave + o) + i * width;
                const double f0 = shapedInDouble(sign * v0, exposure);
                const double fm = shapedInDouble(sign * (v0 + 0.5 * width), exposure);
                const double f1 = shapedInDouble(sign * (v0 + width), exposure);
                const double c2 = 2.0 * (f0 + f1 - 2.0 * fm);
                *c++ = static_cast<float>(f0);
                *c++ = static_cast<float>(f1 - f0 - c2);
                *c++ = static_cast<float>(c2);
            }
        }
    }

    // Ready when the straight part reaches the first segment and the coordinate
    // is held at 1 (0) by the end of the rising (falling) segments.
    s.ready = s.straightEnd >= kStart && shapedInDouble(double(kRisingEnd), exposure) >= 1.0 &&
              shapedInDouble(-double(kFallingEnd), exposure) <= 0.0;
    return s;
}
