// The fast path's film-stock coordinates from the per-render table against the
// chain they replace (working decode, stock exposure, shaper), worked out in
// double: dense along every segment, around every joint and end of the curve,
// over the whole float range and its special values, on every fast target this
// CPU runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/colour.h"
#include "kernel/fast/targets.h"
#include "kernel/stages/12_film_foundation.h"
#include "resources/stock_block.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/kernel/pre_pass.h"

namespace {

using kh::test::fastTargets;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The coordinate's error against the chain in double. The quadratic pieces
// follow the curve within 2e-8 (a segment's width cubed times the curve's
// third derivative), within about 7e-8 on a segment that holds a joint of the
// curve; the rest is float rounding of a value below 1 (ulp 6e-8): the
// coefficients', the two fused steps' (two more on SSE4.1) and the result's,
// up to about 1e-7 together. The worst seen is 1.15e-7.
constexpr double kBound = 2e-7;
// The float reference's own error against the same chain: its power and
// logarithm and a dozen roundings. Holding it to this shows the chain below is
// the one the reference computes.
constexpr double kReferenceBound = 4e-7;

float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

float nudge(float v, int32_t ulps) {
    for (int32_t k = 0; k < std::abs(ulps); ++k) v = std::nextafter(v, ulps < 0 ? -kInf : kInf);
    return v;
}

KHParams stockParams(float stops) {
    KHParams p = neutralParams();
    p.negativeStock = kNegativeVision3_250D;
    p.printStock = kPrint2383;
    p.stockExposure = stops;
    return p;
}

// kh_stock_shape(2^stops * kh_working_decode1(v)) in double, before the clamp.
double unclamped(double v, double stops) {
    using namespace KHWorking;
    const double a = std::fabs(v) * kScale;
    const double linear = std::copysign(a <= kKnee ? a * kKneeLinear / kKnee : std::pow(a + kOffset, double(kExponent)), v);
    const double s = std::exp2(stops) * linear;
    using namespace DaVinciIntermediate;
    const double log = s <= kLinCut ? s * kLinSlope : (std::log2(s + kLinOffset) + kLogOffset) * kLogScale;
    return (log + double(0.05f)) / double(0.85f);
}

// What the sampler reads from the chain: within [0, 1], NaN as 0.
double truth(double v, double stops) {
    const double u = unclamped(v, stops);
    return u > 0.0 ? (u < 1.0 ? u : 1.0) : 0.0;
}

double readAsTheSamplerDoes(float u) { return kh_unit_ratio(u); }

// The v at which the increasing curve passes `target`, between lo and hi.
double where(double target, double lo, double hi, double stops) {
    for (int32_t i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (unclamped(mid, stops) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Where the curve's pieces meet at this exposure: the knee on either side, the
// end of the log's straight segment, where the coordinate reaches 1 and 0, and
// the ends of the table.
std::vector<double> joints(double stops) {
    using namespace KHStockShaperLayout;
    const double knee = double(KHWorking::kKnee) / double(KHWorking::kScale);
    const double cutValue =
        (double(DaVinciIntermediate::kLinCut) * double(DaVinciIntermediate::kLinSlope) + double(0.05f)) / double(0.85f);
    return {0.0,
            knee,
            -knee,
            where(cutValue, 0.0, 16.0, stops),
            where(1.0, 0.0, 64.0, stops),
            where(0.0, -64.0, 0.0, stops),
            kStart,
            -kStart,
            kRisingEnd,
            -kFallingEnd};
}

// Eight points across every segment of both sides and the float just below
// each, from four octaves below the table to one beyond it; then every joint,
// a few units in the last place and a little way either side.
std::vector<float> samplesAlong(double stops) {
    using namespace KHStockShaperLayout;
    std::vector<float> v;
    for (const double sign : {1.0, -1.0})
        for (int32_t octave = kFirstOctave - 4; octave <= kFirstOctave + kRisingOctaves; ++octave)
            for (int32_t i = 0; i < 8 * kSegments; ++i) {
                const float x = static_cast<float>(sign * std::ldexp(1.0 + i / (8.0 * kSegments), octave));
                v.push_back(x);
                v.push_back(nudge(x, -1));
            }
    for (const double mark : joints(stops)) {
        for (int32_t ulps : {-8, -2, -1, 0, 1, 2, 8}) v.push_back(nudge(static_cast<float>(mark), ulps));
        for (double step : {-1e-3, -1e-5, 1e-5, 1e-3}) v.push_back(static_cast<float>(mark * (1.0 + step)));
    }
    return v;
}

// 129 points across the segments on either side of every joint: where a
// joint falls inside a segment moves with the exposure.
std::vector<float> samplesAcrossJoints(double stops) {
    using namespace KHStockShaperLayout;
    std::vector<float> v;
    for (const double mark : joints(stops)) {
        const double width = std::ldexp(std::fabs(mark), -kSegmentBits);
        for (int32_t k = -64; k <= 64; ++k) v.push_back(static_cast<float>(mark + width * k / 32.0));
    }
    return v;
}

// Every 4099th bit pattern of both signs (every exponent, NaNs and infinities
// among them) and the special values.
std::vector<float> everyKindOfFloat() {
    std::vector<float> v;
    for (uint64_t b = 0; b < (uint64_t(1) << 32); b += 4099u) v.push_back(fromBits(static_cast<uint32_t>(b)));
    for (float f : {0.0f, -0.0f, kInf, -kInf, kNaN, -kNaN, fromBits(0x7fc0beefu), fromBits(0xffc12345u),
                    fromBits(0x7f800001u), fromBits(0xff812345u), std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                    -std::numeric_limits<float>::denorm_min(), 1e30f, -1e30f})
        v.push_back(f);
    return v;
}

// The shaper between two runs of NaN: a segment index that left the table would
// read one of them, or another member, and miss the chain.
struct Guarded {
    float before[256];
    KHStockShaper shaper;
    float after[256];
};

std::unique_ptr<Guarded> guardedShaper(float stops) {
    auto g = std::make_unique<Guarded>();
    std::fill(std::begin(g->before), std::end(g->before), kNaN);
    std::fill(std::begin(g->after), std::end(g->after), kNaN);
    g->shaper = kh_stock_shaper(stockParams(stops));
    return g;
}

std::vector<float> coordinates(KHTarget target, const KHStockShaper& shaper, float stops, const std::vector<float>& v) {
    std::vector<float> out(v.size());
    kh_stock_coordinate_run(target, shaper, stops, static_cast<int32_t>(v.size()), v.data(), out.data());
    return out;
}

// The first input whose coordinate, as the sampler reads it, misses the chain
// by more than `bound`; empty when none does. `worst` gathers the largest miss.
std::string firstMiss(const std::vector<float>& v, const std::vector<float>& got, double stops, double bound,
                      double& worst) {
    for (size_t i = 0; i < v.size(); ++i) {
        const double want = std::isnan(v[i]) ? 0.0 : truth(v[i], stops);
        const double miss = std::fabs(readAsTheSamplerDoes(got[i]) - want);
        worst = std::max(worst, miss);
        if (!(miss <= bound)) {
            std::ostringstream why;
            why.precision(9);
            why << "v " << v[i] << ": " << got[i] << ", want " << want << " (off by " << miss << ")";
            return why.str();
        }
    }
    return "";
}

// The parameter's range, and beyond it to the ends of what the table holds.
constexpr float kExposures[] = {-5.3f, -3.0f, -2.7f, -1.0f, 0.0f, 0.3f, 1.0f, 2.0f, 3.0f, 4.9f};

TEST(StockShaper, FollowsTheChainInDoubleAlongTheWholeCurve) {
    const auto targets = fastTargets();
    for (const float stops : kExposures) {
        SCOPED_TRACE("stops " + std::to_string(stops));
        const std::unique_ptr<Guarded> g = guardedShaper(stops);
        ASSERT_TRUE(g->shaper.ready);
        const std::vector<float> v = samplesAlong(stops);
        double worst = 0.0;
        const std::string reference = firstMiss(v, coordinates(KHTarget::Scalar, g->shaper, stops, v), stops,
                                                kReferenceBound, worst);
        EXPECT_EQ(reference, "") << "the chain in double is not the reference's";
        for (KHTarget target : targets) {
            SCOPED_TRACE(kh_target_name(target));
            worst = 0.0;
            EXPECT_EQ(firstMiss(v, coordinates(target, g->shaper, stops, v), stops, kBound, worst), "");
            std::ostringstream shown;
            shown << worst;
            RecordProperty(std::string("worst_") + kh_target_name(target) + "_" + std::to_string(stops), shown.str());
        }
    }
}

TEST(StockShaper, FollowsTheChainAcrossItsJointsAtEveryExposure) {
    const auto targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    std::vector<double> worst(targets.size(), 0.0);
    for (int32_t hundredths = -530; hundredths <= 490; ++hundredths) {
        const float stops = static_cast<float>(hundredths) / 100.0f;
        const KHStockShaper shaper = kh_stock_shaper(stockParams(stops));
        ASSERT_TRUE(shaper.ready) << stops;
        const std::vector<float> v = samplesAcrossJoints(stops);
        for (size_t t = 0; t < targets.size(); ++t) {
            const std::string miss = firstMiss(v, coordinates(targets[t], shaper, stops, v), stops, kBound, worst[t]);
            ASSERT_EQ(miss, "") << kh_target_name(targets[t]) << ", stops " << stops;
        }
    }
    for (size_t t = 0; t < targets.size(); ++t) {
        std::ostringstream shown;
        shown << worst[t];
        RecordProperty(std::string("worst_") + kh_target_name(targets[t]), shown.str());
    }
}

TEST(StockShaper, EveryFloatGivesWhatTheSamplerReadsFromTheChain) {
    const auto targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    const std::vector<float> v = everyKindOfFloat();
    for (const float stops : {-5.3f, 0.0f, 4.9f}) {
        SCOPED_TRACE("stops " + std::to_string(stops));
        const std::unique_ptr<Guarded> g = guardedShaper(stops);
        for (KHTarget target : targets) {
            SCOPED_TRACE(kh_target_name(target));
            double worst = 0.0;
            EXPECT_EQ(firstMiss(v, coordinates(target, g->shaper, stops, v), stops, kBound, worst), "");
        }
    }
}

TEST(StockShaper, EveryFloatFindsItsSegmentWithinTheTable) {
    // The index is the same text on every target: checked here on this build's own.
    using B = xsimd::batch<float>;
    using namespace KHStockShaperLayout;
    // The last segment's first float: each lane reads its segment's kStride floats.
    constexpr int32_t kLast = kStride * (kRising + kFalling) - kStride;
    const std::vector<float> v = everyKindOfFloat();
    for (size_t i = 0; i + B::size <= v.size(); i += B::size) {
        const KHStockSegment<B::arch_type> s = kh_stock_segment<B::arch_type>(B::load_unaligned(&v[i]));
        alignas(64) int32_t at[B::size];
        alignas(64) float t[B::size];
        s.at.store_aligned(at);
        s.t.store_aligned(t);
        for (size_t k = 0; k < B::size; ++k) {
            ASSERT_TRUE(at[k] >= 0 && at[k] <= kLast && at[k] % kStride == 0) << "v " << v[i + k] << ": " << at[k];
            ASSERT_TRUE(t[k] >= 0.0f && t[k] < 1.0f) << "v " << v[i + k] << ": " << t[k];
        }
    }
}

TEST(StockShaper, IsReadyOnlyWhereTheTableHoldsTheWholeCurve) {
    struct Case {
        const char* what;
        KHParams p;
        bool ready;
    };
    KHParams noTable = stockParams(0.0f);
    noTable.printStock = kPrintCount;
    KHParams unmixed = stockParams(0.0f);
    unmixed.filmMix = 0.0f;
    // Below about -5.35 stops the coordinate is not yet 1 at 16 (nor 0 at -0.5);
    // above about 4.93 the log's straight segment ends below the first segment.
    const Case cases[] = {
        {"the parameter's range", stockParams(-3.0f), true},  {"", stockParams(3.0f), true},
        {"beyond it", stockParams(-5.3f), true},              {"", stockParams(4.9f), true},
        {"too dark for the table", stockParams(-5.4f), false}, {"too bright", stockParams(5.0f), false},
        {"", stockParams(-200.0f), false},                     {"", stockParams(200.0f), false},
        {"not a number", stockParams(kNaN), false},            {"", stockParams(kInf), false},
        {"no table read", noTable, false},                     {"", unmixed, false},
        {"", neutralParams(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kh_stock_shaper(c.p).ready, c.ready) << c.what << " (stops " << c.p.stockExposure << ")";
}

// Through the whole grade with the tables the bundle ships, the film foundation
// alone at work: on every fast target within 1e-4 of the reference where the
// table is ready and where it is not (the chain itself is taken there).
TEST(StockShaper, TheGradeTakesTheTableWhereReadyAndTheChainElsewhere) {
    const auto targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    static const std::unique_ptr<std::vector<float>> stocks = readStockFile(KH_TEST_STOCKS_DIR);
    // Channels apart across the working range and a little beyond, each side of 0.
    constexpr int32_t kWidth = 203;
    std::vector<float> row;
    for (int32_t i = 0; i < kWidth; ++i) {
        const float s = static_cast<float>(i) / (kWidth - 1);
        row.insert(row.end(), {-0.4f + 2.4f * s, 1.6f - 1.9f * s, 0.4f * s * s - 0.05f, 1.0f});
    }
    row.insert(row.end(), {kNaN, kInf, -kInf, 1.0f, 0.0f, -0.0f, 1e-30f, 1.0f, 20.0f, -20.0f, 0.18f, 1.0f});
    const int32_t width = static_cast<int32_t>(row.size() / 4);
    struct Case {
        float stops;
        bool ready;
    };
    const Case cases[] = {{-8.0f, false}, {-3.0f, true}, {0.0f, true}, {0.5f, true}, {3.0f, true}, {6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stops " + std::to_string(c.stops));
        const KHParams p = stockParams(c.stops);
        const KHPrepared prepared = kh_prepare(p, width, 1);
        ASSERT_EQ(prepared.stockShaper.ready, c.ready);
        const KHFrame f{&p, &prepared, KHSource{}, stocks->data(), kh_whole_picture(width, 1), 0};
        std::vector<float> reference(row.size()), fast(row.size());
        kh_grade_run(KHTarget::Scalar, f, 0, 0, width, row.data(), reference.data());
        for (KHTarget target : targets) {
            SCOPED_TRACE(kh_target_name(target));
            kh_grade_run(target, f, 0, 0, width, row.data(), fast.data());
            double worst = 0.0;
            for (size_t k = 0; k < row.size(); ++k) {
                if (std::isnan(reference[k]) || std::isnan(fast[k])) {
                    EXPECT_EQ(std::isnan(reference[k]), std::isnan(fast[k])) << "value " << k;
                    continue;
                }
                const double miss = std::fabs(double(fast[k]) - reference[k]) / std::max(1.0, std::fabs(double(reference[k])));
                worst = std::max(worst, miss);
                EXPECT_LE(miss, 1e-4) << "value " << k << " (" << row[k] << "): " << fast[k] << ", reference "
                                      << reference[k];
            }
            std::ostringstream shown;
            shown << worst;
            RecordProperty(std::string("grade_") + kh_target_name(target) + "_" + std::to_string(c.stops), shown.str());
        }
    }
}

}  // namespace
