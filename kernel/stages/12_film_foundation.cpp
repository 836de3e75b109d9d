#include "kernel/stages/12_film_foundation.h"

#include <algorithm>
#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "resources/lut.h"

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

struct Quadratic {
    double c0, c1, c2;
};

// The quadratic in t, t in [0, 1] across a segment, through the curve's values
// at its start, middle and end: no step between segments.
Quadratic throughThree(double f0, double fm, double f1) {
    const double c2 = 2.0 * (f0 + f1 - 2.0 * fm);
    return {f0, f1 - f0 - c2, c2};
}

// Where the curve's second derivative jumps (the toe's knee, the log's cut),
// a quadratic through three points misses by up to 2e-7: the segment that
// holds one takes the quadratic nearest the curve at its worst point instead,
// by Lawson's reweighted least squares over 129 points across it.
Quadratic nearestAcross(double sign, double v0, double width, double exposure) {
    constexpr int32_t kPoints = 129;
    double t[kPoints], f[kPoints], w[kPoints];
    for (int32_t k = 0; k < kPoints; ++k) {
        t[k] = double(k) / (kPoints - 1);
        f[k] = shapedInDouble(sign * (v0 + t[k] * width), exposure);
        w[k] = 1.0 / kPoints;
    }
    Quadratic q = throughThree(f[0], f[kPoints / 2], f[kPoints - 1]);
    // It gains little after the first twenty rounds.
    for (int32_t round = 0; round < 24; ++round) {
        // The weighted normal equations, solved by Cramer's rule.
        double m[3][3] = {}, r[3] = {};
        for (int32_t k = 0; k < kPoints; ++k) {
            const double powers[3] = {1.0, t[k], t[k] * t[k]};
            for (int32_t i = 0; i < 3; ++i) {
                r[i] += w[k] * powers[i] * f[k];
                for (int32_t j = 0; j < 3; ++j) m[i][j] += w[k] * powers[i] * powers[j];
            }
        }
        const auto det = [](const double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double d = det(m);
        if (!(std::fabs(d) > 0.0)) break;
        double c[3];
        for (int32_t col = 0; col < 3; ++col) {
            double a[3][3];
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j) a[i][j] = j == col ? r[i] : m[i][j];
            c[col] = det(a) / d;
        }
        q = {c[0], c[1], c[2]};
        double total = 0.0;
        for (int32_t k = 0; k < kPoints; ++k) {
            w[k] *= std::fabs(q.c0 + t[k] * (q.c1 + t[k] * q.c2) - f[k]);
            total += w[k];
        }
        if (!(total > 0.0)) break;
        for (double& weight : w) weight /= total;
    }
    return q;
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

    // Where the log's straight segment ends on the positive side.
    const double cut = cutEnd <= toeEnd ? cutEnd
                                        : (std::pow(double(DaVinciIntermediate::kLinCut) / exposure, 1.0 / double(kExponent)) -
                                           double(kOffset)) / double(kScale);
    float* c = s.coefficients;
    for (const double sign : {1.0, -1.0}) {
        const int32_t octaves = sign > 0.0 ? kRisingOctaves : kFallingOctaves;
        double f0 = shapedInDouble(sign * double(kStart), exposure);
        for (int32_t o = 0; o < octaves; ++o) {
            const double width = std::ldexp(1.0, kFirstOctave + o - kSegmentBits);
            for (int32_t i = 0; i < kSegments; ++i) {
                const double v0 = std::ldexp(1.0, kFirstOctave + o) + i * width;
                const double fm = shapedInDouble(sign * (v0 + 0.5 * width), exposure);
                const double f1 = shapedInDouble(sign * (v0 + width), exposure);
                const auto holds = [&](double joint) { return v0 < joint && joint < v0 + width; };
                const bool joint = holds(toeEnd) || (sign > 0.0 && holds(cut));
                const Quadratic q = joint ? nearestAcross(sign, v0, width, exposure) : throughThree(f0, fm, f1);
                f0 = f1;
                *c++ = static_cast<float>(q.c0);
                *c++ = static_cast<float>(q.c1);
                *c++ = static_cast<float>(q.c2);
                *c++ = 0.0f;
            }
        }
    }

    // Ready when the straight part reaches the first segment and the coordinate
    // is held at 1 (0) by the end of the rising (falling) segments.
    s.ready = s.straightEnd >= kStart && shapedInDouble(double(kRisingEnd), exposure) >= 1.0 &&
              shapedInDouble(-double(kFallingEnd), exposure) <= 0.0;
    return s;
}
