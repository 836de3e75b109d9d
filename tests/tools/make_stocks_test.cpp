// What the generated stocks.bin shows through the plug-in's shaper and sampler,
// table by table, against the reference build of the film model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/colour.h"
#include "kernel/types.h"
#include "resources/lut.h"
#include "resources/resources.h"
#include "tools/filmstock/model.h"

namespace {

// Reference values per table.
struct Reference {
    const char* name;
    // Slopes are log10 of output luminance over log10 of input, so 1.349 means one stop in
    // multiplies the output by about 2.55. range4 is a log10 ratio too: 2.71 is roughly 513 to 1.
    double slopeMid, slopeMinus3, range4, blackY, whiteY, sat, negShare;
};

// The row number is the table number, 2 x negative + print, with 2383 on even rows and 2393 on odd
// ones; measured() and the order test index by the same rule.
const Reference kReference[16] = {
    {"50D > 2383", 1.349, 1.52, 2.71, 1.53e-03, 1.391, 0.984, 0.139},
    {"50D > 2393", 1.379, 2.10, 3.03, 5.43e-04, 1.393, 1.013, 0.175},
    {"250D > 2383", 1.372, 1.57, 2.74, 9.95e-04, 1.382, 0.948, 0.112},
    {"250D > 2393", 1.405, 2.22, 3.08, 2.25e-04, 1.391, 0.977, 0.148},
    {"200T > 2383", 1.373, 1.43, 2.72, 1.47e-03, 1.390, 0.990, 0.141},
    {"200T > 2393", 1.405, 2.03, 3.04, 5.04e-04, 1.393, 1.021, 0.178},
    {"500T > 2383", 1.399, 1.22, 2.61, 1.79e-03, 1.394, 0.925, 0.086},
    {"500T > 2393", 1.432, 1.68, 2.86, 7.27e-04, 1.394, 0.952, 0.112},
    {"P160 > 2383", 1.378, 1.16, 2.54, 3.18e-03, 1.399, 0.878, 0.113},
    {"P160 > 2393", 1.415, 1.61, 2.76, 1.86e-03, 1.401, 0.899, 0.133},
    {"P400 > 2383", 1.400, 1.17, 2.57, 2.84e-03, 1.402, 0.917, 0.105},
    {"P400 > 2393", 1.440, 1.64, 2.82, 1.54e-03, 1.403, 0.940, 0.124},
    {"P800 > 2383", 1.345, 1.09, 2.47, 3.64e-03, 1.388, 0.912, 0.085},
    {"P800 > 2393", 1.383, 1.44, 2.66, 2.32e-03, 1.392, 0.938, 0.102},
    {"E100 > 2383", 1.498, 1.12, 2.67, 2.36e-03, 1.401, 0.992, 0.134},
    {"E100 > 2393", 1.537, 1.63, 2.96, 1.16e-03, 1.401, 1.015, 0.160},
};

// Bands around the reference values.
constexpr double kSlopeMidBand = 0.06, kSlopeMinus3Band = 0.35, kRangeBand = 0.12;
// Black levels here span more than a factor of ten, so one absolute band would be too loose for
// the darkest or too tight for the lightest.
constexpr double kBlackBand = 0.25;  // relative
constexpr double kWhiteBand = 0.03, kSatBand = 0.03, kNegBand = 0.02;
constexpr double kGreyDriftLimit = 0.005, kMidGreyBand = 0.002;

// Read once and shared by the tests. An empty vector stands for a file that could not be used,
// which the fixture's size check turns into a failure.
const std::vector<float>& stocksBin() {
    static const std::vector<float> block = [] {
        std::vector<float> b(kStockFloats);
        std::ifstream in(KH_STOCKS_BIN, std::ios::binary);
        in.read(reinterpret_cast<char*>(b.data()), std::streamsize(kStockBytes));
        // A short or absent file leaves the stream failed, and peek finds whatever follows a full
        // block, so one byte too few or too many both empty the result.
        if (!in || in.peek() != std::char_traits<char>::eof()) b.clear();
        return b;
    }();
    return block;
}

float shape(float linear) {
    // Spreads encoded values from -0.05 to 0.80 over the table's 0 to 1: an encoded 0.375 becomes
    // 0.425 / 0.85 = 0.5. Anything beyond either end is held at the first or last grid point.
    const float u = (kh_di_encode(linear) + 0.05f) / 0.85f;
    return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
}

float3 through(int table, float r, float g, float b) {
    return kh_lut(stocksBin().data(), table, shape(r), shape(g), shape(b));
}

// The three weights add up to 1, so a grey with equal channels has its own value as luminance.
double lumY(float3 c) { return 0.2126390 * c.x + 0.7151687 * c.y + 0.0721923 * c.z; }

// CIE 1976 u'v' of a linear Rec.709 colour. The sum d divides both results, so it must not be
// zero; black has no chromaticity.
std::array<double, 2> uv(float3 c) {
    const double X = 0.4123908 * c.x + 0.3575843 * c.y + 0.1804808 * c.z;
    const double Y = lumY(c);
    const double Z = 0.0193308 * c.x + 0.1191948 * c.y + 0.9505322 * c.z;
    const double d = X + 15.0 * Y + 3.0 * Z;
    return {4.0 * X / d, 9.0 * Y / d};
}

double uvFromD65(float3 c) {
    // This white is the sum of each matrix row in uv(), so equal red, green and blue come out at a
    // distance of zero, apart from rounding.
    const double X = 0.9504559, Y = 1.0, Z = 1.0890578, d = X + 15.0 * Y + 3.0 * Z;
    const std::array<double, 2> w = {4.0 * X / d, 9.0 * Y / d}, p = uv(c);
    return std::hypot(p[0] - w[0], p[1] - w[1]);
}

// Stops count from mid grey: +1 gives 0.36 and -3 gives 0.0225.
float greyLinear(double stops) { return float(0.18 * std::exp2(stops)); }
double greyY(int table, double stops) {
    const float v = greyLinear(stops);
    return lumY(through(table, v, v, v));
}

// Reads a grid node directly, past the shaper and the interpolation. The cast relies on float3
// being three packed floats, and the pointer stays good because the cached block is never changed.
const float3* entry(int table, int ri, int gi, int bi) {
    return reinterpret_cast<const float3*>(stocksBin().data() +
                                           3 * (size_t(table) * kStockTableEntries + size_t(bi) * 4225 + size_t(gi) * 65 + size_t(ri)));
}

// What a table shows, measured as the reference measured it.
struct Measured {
    double greyDrift, slopeMid, slopeMinus3, range4, blackY, whiteY, sat, negShare;
    float3 mid;
};

Measured measure(int t) {
    Measured m{};
    // Half-stop steps from -8 to +6 stops; the largest distance from white is kept, so a single
    // tinted grey is enough to fail the table.
    for (int h = -16; h <= 12; ++h) {
        const float v = greyLinear(h / 2.0);
        m.greyDrift = std::max(m.greyDrift, uvFromD65(through(t, v, v, v)));
    }
    m.mid = through(t, 0.18f, 0.18f, 0.18f);
    const double log2 = std::log10(2.0);
    // Both slopes are taken across one full stop centred on the point of interest, hence the
    // division by log10(2), the input's rise over that stop.
    m.slopeMid = (std::log10(greyY(t, 0.5)) - std::log10(greyY(t, -0.5))) / log2;
    m.slopeMinus3 = (std::log10(greyY(t, -2.5)) - std::log10(greyY(t, -3.5))) / log2;
    m.range4 = std::log10(greyY(t, 4.0)) - std::log10(greyY(t, -4.0));
    m.blackY = lumY(*entry(t, 0, 0, 0));
    m.whiteY = lumY(*entry(t, 64, 64, 64));

    const float3 colours[6] = {{0.40f, 0.10f, 0.10f}, {0.10f, 0.28f, 0.10f}, {0.10f, 0.12f, 0.50f},
                               {0.08f, 0.25f, 0.30f}, {0.35f, 0.10f, 0.35f}, {0.35f, 0.30f, 0.06f}};
    // Compares each colour's distance from white after the table with its distance before,
    // averaged over six colours; 1 means saturation is kept, below 1 that it is reduced.
    for (const float3& c : colours) m.sat += uvFromD65(through(t, c.x, c.y, c.z)) / uvFromD65(c) / 6.0;

    size_t negative = 0;
    for (size_t e = 0; e < kStockTableEntries; ++e) {
        const float* v = stocksBin().data() + 3 * (size_t(t) * kStockTableEntries + e);
        // An entry counts once however many of its channels are negative.
        if (v[0] < 0.0f || v[1] < 0.0f || v[2] < 0.0f) ++negative;
    }
    m.negShare = double(negative) / double(kStockTableEntries);
    return m;
}

// The first call measures all sixteen tables and later calls reuse them, so the block must already
// have passed the fixture's check by then.
const Measured& measured(int t) {
    static const std::vector<Measured> all = [] {
        std::vector<Measured> v;
        for (int k = 0; k < 16; ++k) v.push_back(measure(k));
        return v;
    }();
    return all[size_t(t)];
}

class StocksBin : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test indexes into an
    // empty block.
    void SetUp() override { ASSERT_EQ(stocksBin().size(), kStockFloats) << "no stocks.bin of the right size at " KH_STOCKS_BIN; }
};

TEST_F(StocksBin, EveryTableMatchesItsReference) {
    for (int t = 0; t < 16; ++t) {
        const Reference& r = kReference[t];
        const Measured& m = measured(t);
        SCOPED_TRACE(std::string("table ") + std::to_string(t) + " " + r.name);
        EXPECT_LE(m.greyDrift, kGreyDriftLimit);
        EXPECT_NEAR(m.mid.x, 0.18, kMidGreyBand);
        EXPECT_NEAR(m.mid.y, 0.18, kMidGreyBand);
        EXPECT_NEAR(m.mid.z, 0.18, kMidGreyBand);
        EXPECT_NEAR(m.slopeMid, r.slopeMid, kSlopeMidBand);
        EXPECT_NEAR(m.slopeMinus3, r.slopeMinus3, kSlopeMinus3Band);
        EXPECT_NEAR(m.range4, r.range4, kRangeBand);
        EXPECT_NEAR(m.blackY, r.blackY, kBlackBand * r.blackY);
        EXPECT_NEAR(m.whiteY, r.whiteY, kWhiteBand);
        EXPECT_NEAR(m.sat, r.sat, kSatBand);
        EXPECT_NEAR(m.negShare, r.negShare, kNegBand);
        // Printed whether or not the checks above passed, so the log holds the measured figures
        // for every table.
        std::printf("%2d %-12s drift %.5f mid %.4f %.4f %.4f slope %.3f %.2f range %.2f black %.2e white %.3f sat %.3f neg %.3f\n", t,
                    r.name, m.greyDrift, m.mid.x, m.mid.y, m.mid.z, m.slopeMid, m.slopeMinus3, m.range4, m.blackY,
                    m.whiteY, m.sat, m.negShare);
    }
}

TEST_F(StocksBin, DiagonalNeverFallsAndEveryValueIsFinite) {
    for (int t = 0; t < 16; ++t) {
        // Runs ahead of the ordering checks, and ASSERT ends the test at the first bad value
        // instead of reporting up to 823875 of them for one table.
        for (size_t f = 0; f < 3 * kStockTableEntries; ++f)
            ASSERT_TRUE(std::isfinite(stocksBin()[3 * size_t(t) * kStockTableEntries + f])) << "table " << t;
        // Walks the 65 grey nodes from dark to bright. Equal neighbours pass, so a curve may
        // flatten at its ends but not turn back.
        for (int i = 1; i < 65; ++i) {
            const float3 a = *entry(t, i - 1, i - 1, i - 1), b = *entry(t, i, i, i);
            EXPECT_GE(lumY(b), lumY(a)) << "table " << t << " node " << i;
            EXPECT_GE(b.x, a.x) << "table " << t << " node " << i;
            EXPECT_GE(b.y, a.y) << "table " << t << " node " << i;
            EXPECT_GE(b.z, a.z) << "table " << t << " node " << i;
        }
    }
}

TEST_F(StocksBin, StocksAndPrintsKeepTheirOrder) {
    for (int print = 0; print < 2; ++print) {
        SCOPED_TRACE(print == 0 ? "2383" : "2393");
        const double ektar = measured(14 + print).sat;
        // Tables 8, 10 and 12 are P160, P400 and P800 on 2383; adding print compares them with
        // Ektar on the same print stock.
        for (int portra : {8, 10, 12}) EXPECT_GT(ektar, measured(portra + print).sat) << "Ektar over table " << portra + print;
        EXPECT_GE(measured(0 + print).sat, measured(6 + print).sat) << "50D at least 500T";
    }
    for (int negative = 0; negative < 8; ++negative) {
        const Measured& a = measured(2 * negative);
        const Measured& b = measured(2 * negative + 1);
        SCOPED_TRACE(kReference[2 * negative].name);
        // These margins compare the two prints of one negative with each other, not with the
        // references. A gap of 0.15 in log10 is a range about 1.41 times as wide.
        EXPECT_GE(b.range4 - a.range4, 0.15);
        EXPECT_GE(b.slopeMinus3 - a.slopeMinus3, 0.25);
        EXPECT_LE(b.blackY, 0.85 * a.blackY);
        EXPECT_NEAR(b.slopeMid, a.slopeMid, 0.05);
    }
}

// The file holds each negative-print pair at its own table position: table 7
// (500T on 2393) byte for byte as the model fills it.
TEST_F(StocksBin, TableSevenIsVision3_500TOn2393) {
    const filmstock::FilmModel model(filmstock::kNegativeStocks[3], filmstock::kPrintStocks[1]);
    std::vector<float> table(filmstock::kTableFloats);
    filmstock::fillTable(model, table.data());
    // Negative 3 on print 1 is table 2 x 3 + 1 = 7, and the offset counts floats. Comparing bytes
    // means that any change to the model's arithmetic calls for a newly generated file.
    EXPECT_EQ(0, std::memcmp(table.data(), stocksBin().data() + 7 * size_t(filmstock::kTableFloats),
                             table.size() * sizeof(float)));
}

}  // namespace
