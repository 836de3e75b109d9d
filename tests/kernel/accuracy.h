// The accuracy rule that every comparison of a fast target follows. The fast
// path is not the reference's bits: its maths rounds differently and skips
// conversions that cancel. It is held to the truth (the same chain in double)
// instead, with room for what the float reference itself loses there:
//
//   |v - t| <= 1e-4 x max(1, |t|, 0.01 x max(|t.r|, |t.g|, |t.b|)) + 2 x |r - t|
//
// for each channel value v of a fast target, t the truth and r the float
// reference of the same pixel. The last term lets a fast value stray where the
// chain is ill-conditioned, as far as the float reference strays itself, and the
// pixel's brightest channel sets the scale of a dim channel beside it.
// The reference's own error is one sample of how far float rounding carries a
// value there, and where the chain is ill-conditioned the reference can land
// near the truth by chance. So a caller may also give the reference's error at
// the neighbouring sources, one unit in the last place away on a channel
// (`spread`): the second term then takes the largest of them, which is how far
// a float evaluation of that pixel may stray. Where the chain is well
// conditioned these are as small as the reference's error itself.
//
// Non-finite values stay where the reference has them: NaN where it is NaN (any
// NaN), the same infinity, and a finite value where it is finite. A channel whose
// truth is NaN or infinite while the reference is finite allows any finite value:
// the reference is then no nearer the truth than the fast path can be.
//
// Header only, with no kernel types: the golden comparer and the benchmark's
// report apply it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace kh::test {

constexpr double kAccuracyTolerance = 1e-4;

// What the rule says of one pixel.
struct Verdict {
    bool holds = true;
    // The worst channel's error over its allowance: at most 1 where the rule
    // holds, 0 where the values are the reference's non-finite ones, infinite
    // where a value is of another class than the reference's.
    double figure = 0.0;
    // The first channel that breaks the rule, in words; empty where it holds.
    std::string why;
};

// Judges `channels` values of one pixel (red, green, blue; or one) of a fast
// target against the truth and the float reference of the same pixel.
inline Verdict judgePixel(const float* fast, const double* truth, const float* reference, int channels = 3,
                          const double* spread = nullptr) {
    // NaN truths give no scale; an infinite one makes the scale infinite.
    double brightest = 0.0;
    for (int c = 0; c < channels; ++c)
        if (!std::isnan(truth[c])) brightest = std::max(brightest, std::fabs(truth[c]));
    Verdict verdict;
    for (int c = 0; c < channels; ++c) {
        const float v = fast[c], r = reference[c];
        const double t = truth[c];
        bool holds;
        double figure = 0.0;
        if (std::isnan(r)) {
            holds = std::isnan(v);
        } else if (std::isinf(r)) {
            holds = v == r;
        } else if (!std::isfinite(v)) {
            holds = false;
        } else if (!std::isfinite(t)) {
            holds = true;
        } else {
            const double own = std::max(std::fabs(double(r) - t), spread != nullptr ? spread[c] : 0.0);
            const double allowance = kAccuracyTolerance * std::max({1.0, std::fabs(t), 0.01 * brightest}) + 2.0 * own;
            figure = std::fabs(double(v) - t) / allowance;
            holds = figure <= 1.0;
        }
        // A value of the wrong class is infinitely far out.
        if (!holds && figure <= 1.0) figure = std::numeric_limits<double>::infinity();
        verdict.figure = std::max(verdict.figure, figure);
        if (!holds && verdict.holds) {
            std::ostringstream why;
            why.precision(9);
            why << "channel " << c << ": fast " << v << ", truth " << t << ", reference " << r;
            if (std::isfinite(figure)) why << " (" << figure << " of the allowance)";
            verdict.holds = false;
            verdict.why = why.str();
        }
    }
    return verdict;
}

}  // namespace kh::test
