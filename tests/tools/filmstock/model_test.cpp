// The film model step by step at mid grey, against the worked numbers of the
// reference build for 50D on 2383 (table 0) and Ektar 100 on 2393 (table 15).
#include "tools/filmstock/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace filmstock {
namespace {

// Each worked number is printed to a fixed number of decimals; a value passes
// within one unit of its last digit (the reference ran on unrounded figures).
struct Worked {
    int table;
    Mat3 exposure;         // 4 decimals
    Vec3 density;          // 4
    Vec3 dyes;             // 4
    Vec3 lights;           // 4
    Vec3 printExposure;    // 4
    Vec3 printDensity;     // 4, calibrated
    Vec3 white;            // 5
    double scale;          // 4
    // (offset R, offset B) at -8, -4, 0, +4 stops, 3 decimals
    std::array<std::array<double, 2>, 4> offsets;
};

const Worked kWorked[] = {
    {0,
     {{{0.8879, 0.0867, 0.0255}, {0.0156, 0.9381, 0.0462}, {0.0428, 0.0811, 0.8761}}},
     {0.8009, 1.2900, 1.5381},
     {0.5895, 0.6180, 0.6494},
     {0.6040, 1.3250, 1.7077},
     {0.7406, 0.6937, 0.6813},
     {1.1329, 1.0600, 1.0759},
     {0.82268, 0.90170, 0.82465},
     1.4574,
     {{{+0.100, -0.061}, {+0.073, -0.031}, {+0.011, +0.015}, {-0.073, -0.036}}}},
    {15,
     {{{0.8600, 0.1094, 0.0307}, {0.0189, 0.8563, 0.1247}, {0.0474, 0.0829, 0.8697}}},
     {0.7774, 1.2342, 1.6155},
     {0.5339, 0.5090, 0.7142},
     {0.7609, 1.2646, 1.8304},
     {0.7818, 0.7109, 0.7005},
     {1.1286, 1.0600, 1.0049},
     {0.80547, 0.86744, 0.87116},
     1.4169,
     {{{+0.034, -0.225}, {+0.037, -0.207}, {+0.011, -0.008}, {-0.134, -0.034}}}},
};

void expectNear(const Vec3& actual, const Vec3& expected, double unit, const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], unit) << what << " channel " << c;
}

class WorkedNumbers : public ::testing::TestWithParam<Worked> {};

TEST_P(WorkedNumbers, ChainAtMidGreyMatchesStepByStep) {
    const Worked& w = GetParam();
    const FilmModel model(tableNegative(w.table), tablePrint(w.table));
    const Vec3 grey = {0.18, 0.18, 0.18};

    for (int k = 0; k < 3; ++k) expectNear(model.exposureMatrix()[k], w.exposure[k], 1e-4, "exposure row");
    const Vec3 H = model.layerExposure(grey);
    expectNear(H, {1.0, 1.0, 1.0}, 1e-12, "layer exposure of mid grey");
    const Vec3 D = model.negativeDensity(H);
    expectNear(D, w.density, 1e-4, "negative density");
    expectNear(model.dyeAmounts(D), w.dyes, 1e-4, "dye amounts");
    expectNear(model.printerLights(), w.lights, 1e-4, "printer lights");
    const Vec3 xp = model.printLogExposure(grey);
    expectNear(xp, w.printExposure, 1e-4, "print log exposure");
    const Vec3 Dp = model.printDensity(xp);
    expectNear(Dp, w.printDensity, 1e-4, "calibrated print density");
    EXPECT_NEAR(Dp[1], tablePrint(w.table).aim[1], 1e-12) << "green prints at its aim, unshifted";
    expectNear(model.white(), w.white, 1e-5, "screen white");
    EXPECT_NEAR(model.scale(), w.scale, 1e-4);
    const Vec3 projected = model.projected(grey);
    expectNear(projected, {0.18, 0.18, 0.18}, 1e-9, "mid grey projected");
    EXPECT_EQ(model.render(grey), projected) << "drawing into Rec.709 leaves a neutral bit for bit";

    const double stops[4] = {-8, -4, 0, 4};
    for (int s = 0; s < 4; ++s) {
        const GreyLevel* level = nullptr;
        for (const GreyLevel& g : model.greyLevels())
            if (std::fabs(g.stops - stops[s]) < 1e-9) level = &g;
        ASSERT_NE(level, nullptr) << stops[s];
        EXPECT_NEAR(level->offsetR, w.offsets[s][0], 1e-3) << "offset R at " << stops[s] << " stops";
        EXPECT_NEAR(level->offsetB, w.offsets[s][1], 1e-3) << "offset B at " << stops[s] << " stops";
        // The folded offset curves pass through the solved offsets here.
        EXPECT_NEAR(model.offset(0, level->logExposure[0]), level->offsetR, 1e-12);
        EXPECT_NEAR(model.offset(2, level->logExposure[2]), level->offsetB, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, WorkedNumbers, ::testing::ValuesIn(kWorked),
                         [](const auto& info) { return "Table" + std::to_string(info.param.table); });

// Colours drawn into Rec.709: distances from the largest channel up to 0.8 keep
// their channel bit for bit; beyond, red's limit of 1.55 and green's and blue's
// of 1.1 land on 0. Values worked by hand from the compression form.
TEST(DrawIntoRec709, CompressesOnlyDistancesPastTheThreshold) {
    const struct {
        Vec3 in, out;
    } cases[] = {
        {{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}},                        // neutral
        {{1.0, 0.5, 0.25}, {1.0, 0.5, 0.25}},                      // within the threshold
        {{0.2, 1.0, 1.0}, {0.2, 1.0, 1.0}},                        // red exactly at it
        {{0.1, 1.0, 0.15}, {0.121941893137, 1.0, 0.152851002023}}, // just past it
        {{1.0, 0.0, 0.5}, {1.0, 0.0475642306742, 0.5}},            // green at the boundary
        {{2.0, 0.0, 1.0}, {2.0, 0.0951284613484, 1.0}},            // the same, twice as bright
        {{-0.1, 0.2, 0.16}, {0.000579633777813, 0.2, 0.16}},       // red 1.5 out
        {{-0.55, 1.0, 1.0}, {0.0, 1.0, 1.0}},                      // red at its limit
        {{0.5, 1.0, -0.05}, {0.5, 1.0, 0.0220326185056}},          // blue 1.05 out
        {{1.0, 0.9, -0.2}, {1.0, 0.9, -0.0358386599176}},          // past blue's limit: still below 0
        {{-0.1, -0.2, 0.0}, {-0.1, -0.2, 0.0}},                    // nothing above 0
        {{-0.1, -0.2, -0.3}, {-0.1, -0.2, -0.3}},
    };
    for (const auto& c : cases) {
        const Vec3 out = drawIntoRec709(c.in);
        const double a = std::max({c.in[0], c.in[1], c.in[2]});
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(::testing::Message() << c.in[0] << " " << c.in[1] << " " << c.in[2] << " channel " << k);
            if (!(a > 0.0) || (a - c.in[k]) / a <= 0.8) {
                EXPECT_EQ(out[k], c.in[k]);
            } else {
                EXPECT_NEAR(out[k], c.out[k], 1e-11);
            }
        }
    }
    const Vec3 nan = drawIntoRec709({NAN, 0.5, 0.5});
    EXPECT_TRUE(std::isnan(nan[0]));

    // The compressed distance rises with the distance and stays below 1 up to
    // each limit, so colours keep their order and end inside Rec.709.
    for (int channel : {0, 1}) {
        const double limit = channel == 0 ? 1.55 : 1.1;
        double last = -1.0;
        for (double d = 0.0; d <= limit; d += 1e-3) {
            Vec3 in = {1.0, 1.0, 1.0};
            in[size_t(channel)] = 1.0 - d;
            const double out = drawIntoRec709(in)[size_t(channel)];
            EXPECT_GT(out, -1e-12) << "channel " << channel << " distance " << d;
            if (d > 0.0) {
                EXPECT_LT(out, last) << "channel " << channel << " distance " << d;
            }
            last = out;
        }
    }
}

// Over the grid of every table, the colours beyond Rec.709 are drawn inside it
// and the rest keep their projected values bit for bit.
TEST(DrawIntoRec709, TablesEndInsideRec709AndKeepTheRest) {
    for (int table = 0; table < kTables; ++table) {
        const FilmModel model(tableNegative(table), tablePrint(table));
        for (int bi = 0; bi < kTableGrid; bi += 4)
            for (int gi = 0; gi < kTableGrid; gi += 4)
                for (int ri = 0; ri < kTableGrid; ri += 4) {
                    const Vec3 p = model.projected({tableNodeLinear(ri), tableNodeLinear(gi), tableNodeLinear(bi)});
                    const Vec3 out = drawIntoRec709(p);
                    const double a = std::max({p[0], p[1], p[2]});
                    ASSERT_GT(a, 0.0) << "table " << table;
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_GE(out[c], 0.0) << "table " << table << " node " << ri << " " << gi << " " << bi;
                        if ((a - p[c]) / a <= 0.8) {
                            EXPECT_EQ(out[c], p[c]) << "table " << table;
                        }
                    }
                }
    }
}

// Every calibrated grey level comes out neutral, over the whole 27-stop range,
// with offsets well inside the solver's +-1 clip.
TEST(Calibration, EveryGreyLevelIsNeutralOnScreen) {
    for (int table = 0; table < kTables; ++table) {
        const FilmModel model(tableNegative(table), tablePrint(table));
        ASSERT_EQ(model.greyLevels().size(), 271u);
        for (const GreyLevel& g : model.greyLevels()) {
            const Vec3 out = model.toRec709(model.screenXyz(model.printDensity(g.logExposure, g.offsetR, g.offsetB)));
            EXPECT_LT(std::fabs(std::log(out[0] / out[1])), 1e-6) << "table " << table << " at " << g.stops;
            EXPECT_LT(std::fabs(std::log(out[2] / out[1])), 1e-6) << "table " << table << " at " << g.stops;
            EXPECT_LT(std::fabs(g.offsetR), 0.5) << "table " << table << " at " << g.stops;
            EXPECT_LT(std::fabs(g.offsetB), 0.5) << "table " << table << " at " << g.stops;
        }
    }
}

// The corrected print exposure x + offset(x) never falls as x rises.
TEST(Calibration, CorrectedPrintExposureRises) {
    for (int table = 0; table < kTables; ++table) {
        const FilmModel model(tableNegative(table), tablePrint(table));
        for (int channel : {0, 2}) {
            double last = -INFINITY;
            for (double x = -1.0; x <= 2.0; x += 0.001) {
                const double corrected = x + model.offset(channel, x);
                EXPECT_GE(corrected, last - 1e-12) << "table " << table << " channel " << channel << " x " << x;
                last = corrected;
            }
        }
    }
}

// Forms the model leans on.
TEST(Forms, BasisSumsToOneAndCurvesInvert) {
    const std::array<Spectrum, 3> basis = sceneBasis(kBasis);
    for (int i = 0; i < kSamples; ++i) EXPECT_NEAR(basis[0][i] + basis[1][i] + basis[2][i], 1.0, 1e-12) << i;

    for (const PrintStock& print : kPrintStocks)
        for (int j = 0; j < 3; ++j)
            for (double d : {0.2, 1.0, 1.06, 2.5}) EXPECT_NEAR(printCurve(print.curve[j], inversePrintCurve(print.curve[j], d)), d, 1e-12);

    // sat follows small values and never exceeds its limit.
    EXPECT_NEAR(sat(0.01, 2.0, 10.0), 0.01, 1e-15);
    EXPECT_LT(sat(100.0, 2.0, 10.0), 2.0);
    EXPECT_NEAR(softplus(800.0), 800.0, 1e-12);
    EXPECT_NEAR(softplus(-800.0), 0.0, 1e-300);

    // A metered mid grey sits at 0.65 x 12.5 / ISO lux-s; 250D's axis is relative.
    for (const NegativeStock& n : kNegativeStocks)
        EXPECT_NEAR(n.xMid, n.iso == 250 ? 0.0 : std::log10(8.125 / n.iso), 5e-5) << n.name;

    // Bradford maps the source white onto the target white.
    const Vec3 from = {0.82268, 0.90170, 0.82465};
    expectNear(multiply(bradford(from, kD65), from), kD65, 1e-12, "adapted white");
}

// The bytes of a table do not depend on how many threads fill it.
TEST(FillTable, SameBytesForAnyThreadCount) {
    const FilmModel model(tableNegative(7), tablePrint(7));
    std::vector<float> one(kTableFloats), three(kTableFloats);
    fillTable(model, one.data(), 1);
    fillTable(model, three.data(), 3);
    EXPECT_EQ(0, std::memcmp(one.data(), three.data(), one.size() * sizeof(float)));
}

}  // namespace
}  // namespace filmstock
