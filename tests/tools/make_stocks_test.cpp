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

// Reference values per table. negShare is the share of entries with a channel
// below 0 before the colours are drawn into Rec.709, kept for reference: no
// entry of the tables has one now.
struct Reference {
    const char* name;
    // Both slopes are log10 Y per log10 exposure, range4 is a plain log10 difference, and blackY
    // and whiteY are linear luminances. sat is a ratio, where 1 means the table keeps the mean
    // distance from white. The initialisers below rely on this order of fields.
    double slopeMid, slopeMinus3, range4, blackY, whiteY, sat, negShare;
};

// The row number is the table number. Each negative takes two rows, the even one on 2383 and the
// odd one on 2393, and the order test counts on this: 2 * negative + print finds a pair, so 500T
// on 2393 is 2 * 3 + 1 = 7.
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
// The reference blacks run from 2.25e-04 to 3.64e-03, so one absolute band would be too loose for
// the deep ones or too tight for the others. For 1.53e-03 the band allows about 1.15e-03 to
// 1.91e-03.
constexpr double kBlackBand = 0.25;  // relative
constexpr double kWhiteBand = 0.03, kSatBand = 0.03;
// The drift is a distance in u'v' chromaticity; the mid-grey band is absolute, on each linear
// channel.
constexpr double kGreyDriftLimit = 0.005, kMidGreyBand = 0.002;

const std::vector<float>& stocksBin() {
    // The file is read once, on the first call, and every later caller shares the same block.
    // Failure is reported as an empty vector, so callers must go through the fixture's size check
    // before they index into it.
    static const std::vector<float> block = [] {
        std::vector<float> b(kStockFloats);
        std::ifstream in(KH_STOCKS_BIN, std::ios::binary);
        in.read(reinterpret_cast<char*>(b.data()), std::streamsize(kStockBytes));
        // A missing or short file leaves the stream failed after the read. A file that is too long
        // still has a byte to peek at. Both cases end as an empty block instead of a partly valid
        // one.
        if (!in || in.peek() != std::char_traits<char>::eof()) b.clear();
        return b;
    }();
    return block;
}

float shape(float linear) {
    // Maps encoded values from -0.05 to 0.80 onto 0 to 1, the span of the 65 nodes per axis. The
    // clamp below holds inputs outside that span at the end nodes.
    const float u = (kh_di_encode(linear) + 0.05f) / 0.85f;
    return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
}

// Takes scene-linear channels: the shaper runs on each of them before the lookup, so callers must
// not shape the values themselves.
float3 through(int table, float r, float g, float b) {
    return kh_lut(stocksBin().data(), table, shape(r), shape(g), shape(b));
}

double lumY(float3 c) { return 0.2126390 * c.x + 0.7151687 * c.y + 0.0721923 * c.z; }

// CIE 1976 u'v' of a linear Rec.709 colour. Brightness cancels out, so exposures can be compared
// by tint alone. Black has no chromaticity: d would be 0.
std::array<double, 2> uv(float3 c) {
    const double X = 0.4123908 * c.x + 0.3575843 * c.y + 0.1804808 * c.z;
    const double Y = lumY(c);
    const double Z = 0.0193308 * c.x + 0.1191948 * c.y + 0.9505322 * c.z;
    const double d = X + 15.0 * Y + 3.0 * Z;
    return {4.0 * X / d, 9.0 * Y / d};
}

double uvFromD65(float3 c) {
    // This white is the row sums of the matrix in uv, for example 0.4123908 + 0.3575843 +
    // 0.1804808 = 0.9504559. Equal channels therefore measure a distance of 0 up to rounding, and
    // what remains is the tint a table adds.
    const double X = 0.9504559, Y = 1.0, Z = 1.0890578, d = X + 15.0 * Y + 3.0 * Z;
    const std::array<double, 2> w = {4.0 * X / d, 9.0 * Y / d}, p = uv(c);
    return std::hypot(p[0] - w[0], p[1] - w[1]);
}

// Stops count from mid grey: 0 gives 0.18, 1 gives 0.36 and -4 gives 0.01125.
float greyLinear(double stops) { return float(0.18 * std::exp2(stops)); }
double greyY(int table, double stops) {
    const float v = greyLinear(stops);
    return lumY(through(table, v, v, v));
}

// Red runs fastest, then green in strides of 65, then blue in strides of 65 * 65 = 4225, so node
// (64, 64, 64) is entry 274624 of its table. The cast needs x, y and z to lie as three consecutive
// floats at the start of float3.
const float3* entry(int table, int ri, int gi, int bi) {
    return reinterpret_cast<const float3*>(stocksBin().data() +
                                           3 * (size_t(table) * kStockTableEntries + size_t(bi) * 4225 + size_t(gi) * 65 + size_t(ri)));
}

// What a table shows, measured as the reference measured it.
struct Measured {
    double greyDrift, slopeMid, slopeMinus3, range4, blackY, whiteY, sat;
    size_t belowZero;  // entries with a channel below 0
    float3 mid;
};

Measured measure(int t) {
    Measured m{};
    // Half stops from -8 to +6. The largest drift on the ramp is kept, so one tinted grey is
    // enough to fail a table.
    for (int h = -16; h <= 12; ++h) {
        const float v = greyLinear(h / 2.0);
        m.greyDrift = std::max(m.greyDrift, uvFromD65(through(t, v, v, v)));
    }
    m.mid = through(t, 0.18f, 0.18f, 0.18f);
    const double log2 = std::log10(2.0);
    // The two greys lie one stop apart, which is log10(2) = 0.301 in exposure. Dividing by that
    // gives the log-log slope: at 1.349, doubling the light multiplies Y by 2^1.349, about 2.55.
    // The next line does the same around -3 stops.
    m.slopeMid = (std::log10(greyY(t, 0.5)) - std::log10(greyY(t, -0.5))) / log2;
    m.slopeMinus3 = (std::log10(greyY(t, -2.5)) - std::log10(greyY(t, -3.5))) / log2;
    // Not divided by the exposure span: 2.71 means that the grey at +4 stops is about 513 times as
    // bright as the one at -4.
    m.range4 = std::log10(greyY(t, 4.0)) - std::log10(greyY(t, -4.0));
    // The corner nodes are read directly, without shaper or interpolation, so these are the
    // darkest and brightest ends of the grey diagonal whatever input would reach them.
    m.blackY = lumY(*entry(t, 0, 0, 0));
    m.whiteY = lumY(*entry(t, 64, 64, 64));

    const float3 colours[6] = {{0.40f, 0.10f, 0.10f}, {0.10f, 0.28f, 0.10f}, {0.10f, 0.12f, 0.50f},
                               {0.08f, 0.25f, 0.30f}, {0.35f, 0.10f, 0.35f}, {0.35f, 0.30f, 0.06f}};
    // Averages output distance from white over input distance. The six colours are all clearly off
    // grey, which keeps the divisor away from 0, and the sum starts at 0 because m is
    // value-initialised.
    for (const float3& c : colours) m.sat += uvFromD65(through(t, c.x, c.y, c.z)) / uvFromD65(c) / 6.0;

    for (size_t e = 0; e < kStockTableEntries; ++e) {
        const float* v = stocksBin().data() + 3 * (size_t(t) * kStockTableEntries + e);
        // Counts entries, not channels: an entry with two negative channels adds one.
        if (v[0] < 0.0f || v[1] < 0.0f || v[2] < 0.0f) ++m.belowZero;
    }
    return m;
}

const Measured& measured(int t) {
    // All 16 tables are measured on the first call and shared by the tests that ask for them. That
    // first call must come after the fixture has checked the block, since measure reads it without
    // a size check.
    static const std::vector<Measured> all = [] {
        std::vector<Measured> v;
        for (int k = 0; k < 16; ++k) v.push_back(measure(k));
        return v;
    }();
    return all[size_t(t)];
}

class StocksBin : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is what keeps the tests
    // from indexing into an empty block.
    void SetUp() override { ASSERT_EQ(stocksBin().size(), kStockFloats) << "no stocks.bin of the right size at " KH_STOCKS_BIN; }
};

TEST_F(StocksBin, EveryTableMatchesItsReference) {
    for (int t = 0; t < 16; ++t) {
        const Reference& r = kReference[t];
        const Measured& m = measured(t);
        SCOPED_TRACE(std::string("table ") + std::to_string(t) + " " + r.name);
        EXPECT_LE(m.greyDrift, kGreyDriftLimit);
        // Mid grey has one target for all stocks instead of a reference per table: 0.18 in must
        // give 0.18 out on each channel.
        EXPECT_NEAR(m.mid.x, 0.18, kMidGreyBand);
        EXPECT_NEAR(m.mid.y, 0.18, kMidGreyBand);
        EXPECT_NEAR(m.mid.z, 0.18, kMidGreyBand);
        EXPECT_NEAR(m.slopeMid, r.slopeMid, kSlopeMidBand);
        EXPECT_NEAR(m.slopeMinus3, r.slopeMinus3, kSlopeMinus3Band);
        EXPECT_NEAR(m.range4, r.range4, kRangeBand);
        EXPECT_NEAR(m.blackY, r.blackY, kBlackBand * r.blackY);
        EXPECT_NEAR(m.whiteY, r.whiteY, kWhiteBand);
        EXPECT_NEAR(m.sat, r.sat, kSatBand);
        EXPECT_EQ(m.belowZero, 0u) << "entries with a channel below 0";
        std::printf("%2d %-12s drift %.5f mid %.4f %.4f %.4f slope %.3f %.2f range %.2f black %.2e white %.3f sat %.3f below 0 %zu\n",
                    t, r.name, m.greyDrift, m.mid.x, m.mid.y, m.mid.z, m.slopeMid, m.slopeMinus3, m.range4, m.blackY,
                    m.whiteY, m.sat, m.belowZero);
    }
}

TEST_F(StocksBin, DiagonalNeverFallsAndEveryValueIsFinite) {
    for (int t = 0; t < 16; ++t) {
        // This runs before the diagonal is compared and ends the test at the first NaN or
        // infinity, so a damaged table does not print a message for each of its floats.
        for (size_t f = 0; f < 3 * kStockTableEntries; ++f)
            ASSERT_TRUE(std::isfinite(stocksBin()[3 * size_t(t) * kStockTableEntries + f])) << "table " << t;
        // Equal neighbours pass, so the curve may be flat at its ends. Luminance is checked along
        // with each channel to show whether a fall is visible as a darker grey or confined to one
        // colour.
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
        // Adding print to an even table number keeps both sides of each comparison on the same
        // print, so only the negative differs.
        const double ektar = measured(14 + print).sat;
        for (int portra : {8, 10, 12}) EXPECT_GT(ektar, measured(portra + print).sat) << "Ektar over table " << portra + print;
        EXPECT_GE(measured(0 + print).sat, measured(6 + print).sat) << "50D at least 500T";
    }
    // Tables 2n and 2n + 1 share a negative. By the reference values for n = 0, the second print
    // gains 3.03 - 2.71 = 0.32 in range and 2.10 - 1.52 = 0.58 in shadow slope, while the mid
    // slopes differ by only 0.03.
    for (int negative = 0; negative < 8; ++negative) {
        const Measured& a = measured(2 * negative);
        const Measured& b = measured(2 * negative + 1);
        SCOPED_TRACE(kReference[2 * negative].name);
        EXPECT_GE(b.range4 - a.range4, 0.15);
        EXPECT_GE(b.slopeMinus3 - a.slopeMinus3, 0.25);
        EXPECT_LE(b.blackY, 0.85 * a.blackY);
        EXPECT_NEAR(b.slopeMid, a.slopeMid, 0.05);
    }
}

using Triple = std::array<double, 3>;

// CIE L*a*b* of a linear Rec.709 colour, white = Rec.709 (1, 1, 1).
Triple lab(const Triple& rgb) {
    const double xyz[3] = {0.4123908 * rgb[0] + 0.3575843 * rgb[1] + 0.1804808 * rgb[2],
                           0.2126390 * rgb[0] + 0.7151687 * rgb[1] + 0.0721923 * rgb[2],
                           0.0193308 * rgb[0] + 0.1191948 * rgb[1] + 0.9505322 * rgb[2]};
    const double white[3] = {0.9504559, 1.0, 1.0890578};
    double f[3];
    for (int c = 0; c < 3; ++c) {
        const double t = xyz[c] / white[c];
        // The straight segment meets the cube root at 216/24389, where both give 6/29. It also
        // takes values below 0, which colours from before the drawing into Rec.709 can have.
        f[c] = t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    }
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

// CIEDE2000 colour difference of two L*a*b* colours.
double ciede2000(const Triple& p, const Triple& q) {
    constexpr double kPi = 3.14159265358979323846, kDeg = kPi / 180.0;
    const auto pow7 = [](double x) { return x * x * x * x * x * x * x; };
    const double meanC = 0.5 * (std::hypot(p[1], p[2]) + std::hypot(q[1], q[2]));
    // G stretches the a axis for colours near grey: it approaches 0.5 at zero chroma, is about
    // 0.146 at a mean chroma of 25 and fades towards 0 beyond. It comes from the mean of both
    // colours, so they get the same stretch.
    const double G = 0.5 * (1.0 - std::sqrt(pow7(meanC) / (pow7(meanC) + pow7(25.0))));
    const double a1 = (1.0 + G) * p[1], a2 = (1.0 + G) * q[1];
    const double C1 = std::hypot(a1, p[2]), C2 = std::hypot(a2, q[2]);
    const auto hue = [&](double a, double b) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = std::atan2(b, a) / kDeg;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(a1, p[2]), h2 = hue(a2, q[2]);
    // A colour without chroma has no hue. The hue difference is then 0, and the sum h1 + h2 is
    // left unhalved further down, because the grey's hue counts as 0 and the sum is already the
    // other colour's hue.
    const bool grey = C1 * C2 == 0.0;
    double dh = grey ? 0.0 : h2 - h1;
    // Takes the short way round the circle: hues 350 and 20 differ by -330, which becomes 30.
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
    const double dL = q[0] - p[0], dC = C2 - C1, dH = 2.0 * std::sqrt(C1 * C2) * std::sin(0.5 * dh * kDeg);
    const double L = 0.5 * (p[0] + q[0]), C = 0.5 * (C1 + C2);
    double h = h1 + h2;
    // The mean hue must lie on the short arc too. For 350 and 20 the sum 370 gives 0.5 * (370 -
    // 360) = 5; for 350 and 4 the sum 354 gives 0.5 * (354 + 360) = 357.
    if (!grey) h = std::fabs(h1 - h2) <= 180.0 ? 0.5 * h : (h < 360.0 ? 0.5 * (h + 360.0) : 0.5 * (h - 360.0));
    const double T = 1.0 - 0.17 * std::cos((h - 30.0) * kDeg) + 0.24 * std::cos(2.0 * h * kDeg) +
                     0.32 * std::cos((3.0 * h + 6.0) * kDeg) - 0.20 * std::cos((4.0 * h - 63.0) * kDeg);
    const double rotation = 30.0 * std::exp(-std::pow((h - 275.0) / 25.0, 2.0));
    const double RC = 2.0 * std::sqrt(pow7(C) / (pow7(C) + pow7(25.0)));
    const double SL = 1.0 + 0.015 * (L - 50.0) * (L - 50.0) / std::sqrt(20.0 + (L - 50.0) * (L - 50.0));
    const double SC = 1.0 + 0.045 * C, SH = 1.0 + 0.015 * C * T;
    // Couples chroma and hue differences around hue 275, the blues. The sine is at most sin(60
    // degrees) and RC stays below 2, so RT stays above -1.74 and the sum under the root below
    // cannot go negative. Identical colours give exactly 0, which the grey checks rely on.
    const double RT = -std::sin(2.0 * rotation * kDeg) * RC;
    const double l = dL / SL, c = dC / SC, k = dH / SH;
    return std::sqrt(l * l + c * c + k * k + RT * c * k);
}

// Pairs with their published CIEDE2000 differences (Sharma, Wu and Dalal 2005).
TEST(ColourDifference, MatchesPublishedPairs) {
    const struct {
        Triple p, q;
        double dE;
    } pairs[] = {{{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
                 {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
                 {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
                 {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
                 {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644}};
    for (const auto& pair : pairs) {
        EXPECT_NEAR(ciede2000(pair.p, pair.q), pair.dE, 1e-4);
        // Swapping the colours flips the signs of the three differences but not their squares or
        // the product c * k, so the result must stay the same. This also runs the hue wrap in both
        // directions.
        EXPECT_NEAR(ciede2000(pair.q, pair.p), pair.dE, 1e-4);
    }
}

const filmstock::FilmModel& model(int table) {
    // Built once for all tables, because beforeAfter asks for a model at every corner that carries
    // weight.
    static const std::vector<filmstock::FilmModel> all = [] {
        std::vector<filmstock::FilmModel> v;
        for (int t = 0; t < 16; ++t) v.emplace_back(filmstock::tableNegative(t), filmstock::tablePrint(t));
        return v;
    }();
    return all[size_t(table)];
}

// A table's colour at a scene-linear input, from the eight corners of its cell
// with kh_lut's weights: as stocks.bin holds the corners, and as the tables held
// them before their colours were drawn into Rec.709 (the model's projected print).
struct BeforeAfter {
    Triple before{}, after{};
    // Exact comparison per channel, with no tolerance: one differing bit pattern of unequal value
    // in one corner sets it.
    bool moved = false;  // a corner that weighs in holds another value now
};

BeforeAfter beforeAfter(int table, float3 linear) {
    int cell[3];
    double fraction[3];
    const float shaped[3] = {shape(linear.x), shape(linear.y), shape(linear.z)};
    for (int c = 0; c < 3; ++c) {
        const float u = 64.0f * shaped[c];
        // The cap matters at the top: a shaped value of 1 gives u = 64, which becomes cell 63 with
        // fraction 1, so the upper corner is node 64 and not a node past the end.
        cell[c] = std::min(int(std::floor(u)), 63);
        fraction[c] = double(u - float(cell[c]));
    }
    BeforeAfter out;
    for (int e = 0; e < 2; ++e)
        for (int g = 0; g < 2; ++g)
            for (int a = 0; a < 2; ++a) {
                const double weight = (a ? fraction[0] : 1.0 - fraction[0]) * (g ? fraction[1] : 1.0 - fraction[1]) *
                                      (e ? fraction[2] : 1.0 - fraction[2]);
                // Corners without weight must not set moved, as they do not affect the colour. An
                // input exactly on a node is thus judged by that node alone.
                if (weight == 0.0) continue;
                const int ri = cell[0] + a, gi = cell[1] + g, bi = cell[2] + e;
                const filmstock::Vec3 projected = model(table).projected(
                    {filmstock::tableNodeLinear(ri), filmstock::tableNodeLinear(gi), filmstock::tableNodeLinear(bi)});
                const float3 now = *entry(table, ri, gi, bi);
                // The model's doubles are rounded to float before comparing, as the file holds
                // floats. An entry left alone then matches exactly, both sums take identical
                // steps, and the difference can be tested against 0.0.
                const float was[3] = {float(projected[0]), float(projected[1]), float(projected[2])};
                const float is[3] = {now.x, now.y, now.z};
                for (int c = 0; c < 3; ++c) {
                    out.before[c] += weight * was[c];
                    out.after[c] += weight * is[c];
                    out.moved = out.moved || was[c] != is[c];
                }
            }
    return out;
}

double sRgbDecode(int v) {
    const double e = v / 255.0;
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}

// Drawing the tables into Rec.709 leaves the grey ramp exactly as it was and
// moves the ColorChecker patches a little, the most saturated most.
TEST_F(StocksBin, DrawingIntoRec709KeepsGreysAndMovesPatchesLittle) {
    // The 24 patches as sRGB 8-bit values (X-Rite's post-2009 formulation), dark skin first.
    static const struct {
        const char* name;
        int r, g, b;
    } patches[24] = {{"dark skin", 115, 82, 68},     {"light skin", 194, 150, 130}, {"blue sky", 98, 122, 157},
                     {"foliage", 87, 108, 67},       {"blue flower", 133, 128, 177}, {"bluish green", 103, 189, 170},
                     {"orange", 214, 126, 44},       {"purplish blue", 80, 91, 166}, {"moderate red", 193, 90, 99},
                     {"purple", 94, 60, 108},        {"yellow green", 157, 188, 64}, {"orange yellow", 224, 163, 46},
                     {"blue", 56, 61, 150},          {"green", 70, 148, 73},         {"red", 175, 54, 60},
                     {"yellow", 231, 199, 31},       {"magenta", 187, 86, 149},      {"cyan", 8, 133, 161},
                     {"white", 243, 243, 242},       {"neutral 8", 200, 200, 200},   {"neutral 6.5", 160, 160, 160},
                     {"neutral 5", 122, 122, 121},   {"neutral 3.5", 85, 85, 85},    {"black", 52, 52, 52}};
    double sum = 0.0, worst = 0.0;
    int count = 0, worstTable = 0, worstPatch = 0, worstStops = 0;
    std::array<double, 24> patchWorst{};
    for (int t = 0; t < 16; ++t) {
        SCOPED_TRACE(kReference[t].name);
        for (int h = -16; h <= 12; ++h) {
            const float v = greyLinear(h / 2.0);
            const BeforeAfter grey = beforeAfter(t, {v, v, v});
            // A grey between nodes is interpolated from corners off the diagonal as well, such as
            // (n + 1, n, n), so this also demands that the nodes right beside the grey axis are
            // unmoved.
            EXPECT_FALSE(grey.moved) << "grey at " << h / 2.0 << " stops";
            EXPECT_EQ(ciede2000(lab(grey.before), lab(grey.after)), 0.0) << "grey at " << h / 2.0 << " stops";
        }
        double tableSum = 0.0, tableWorst = 0.0;
        for (int p = 0; p < 24; ++p)
            for (int stops = -2; stops <= 2; ++stops) {
                // The exposure change is applied in linear light, after decoding: -2 to +2 stops
                // are gains of 0.25 to 4.
                const float gain = float(std::exp2(stops));
                const BeforeAfter c = beforeAfter(t, {gain * float(sRgbDecode(patches[p].r)), gain * float(sRgbDecode(patches[p].g)),
                                                      gain * float(sRgbDecode(patches[p].b))});
                const double dE = ciede2000(lab(c.before), lab(c.after));
                // Patches from index 18 on are the neutral row. Two of them are a code value off
                // grey in blue, and they too must come through with no difference at all.
                if (p >= 18) {
                    EXPECT_EQ(dE, 0.0) << patches[p].name << " at " << stops << " stops";
                }
                tableSum += dE;
                tableWorst = std::max(tableWorst, dE);
                patchWorst[size_t(p)] = std::max(patchWorst[size_t(p)], dE);
                if (dE > worst) {
                    worst = dE;
                    worstTable = t;
                    worstPatch = p;
                    worstStops = stops;
                }
                sum += dE;
                ++count;
            }
        std::printf("%2d %-12s patches dE2000 mean %.3f worst %.3f\n", t, kReference[t].name, tableSum / 120.0, tableWorst);
    }
    const double mean = sum / count;
    std::printf("all tables: patches dE2000 mean %.3f, worst %.3f (%s, %s, %+d stops)\nworst per patch:", mean, worst,
                patches[worstPatch].name, kReference[worstTable].name, worstStops);
    for (int p = 0; p < 24; ++p) std::printf(" %s %.2f;", patches[p].name, patchWorst[size_t(p)]);
    std::printf("\n");
    // The mean covers 16 * 24 * 5 = 1920 samples, of which the 480 neutral ones contribute 0 when
    // they pass, so the coloured patches alone may average up to about 0.93.
    EXPECT_LE(mean, 0.7);
    EXPECT_LE(worst, 9.0);
}

// A colourist's sweep of hues and saturations at value 0.85 (Rec.709 gamma 2.4)
// through a table, as a display shows it. A channel of a table that crosses 0
// meets the encoding's vertical foot: the displayed colour bends at once, a
// hard edge. The sweep bends by at most 0.005 a step itself.
struct Sweep {
    double alongHue, alongSaturation;  // largest second difference of the displayed colour, per step
};

Sweep sweep(int table) {
    constexpr int kSteps = 1024;
    auto displayed = [table](int hueStep, int saturationStep) {
        // HSV to RGB with the hue circle cut into six sectors. Step 256 at full saturation gives h
        // = 1.5, sector 1 and f = 0.5, so p = 0, q = 0.425 and the colour is (0.425, 0.85, 0).
        const double h = 6.0 * hueStep / kSteps, s = double(saturationStep) / kSteps, v = 0.85;
        const int sector = int(h) % 6;
        const double f = h - std::floor(h);
        const double p = v * (1.0 - s), q = v * (1.0 - s * f), w = v * (1.0 - s * (1.0 - f));
        const double rgb[6][3] = {{v, w, p}, {q, v, p}, {p, v, w}, {p, q, v}, {w, p, v}, {v, p, q}};
        const double* e = rgb[sector];
        // The sweep is made in display values, while the table expects linear light, hence the
        // decoding here and the encoding of the result below. The bend is measured on what is
        // shown.
        const float3 out = through(table, kh_gamma24_decode(float(e[0])), kh_gamma24_decode(float(e[1])),
                                   kh_gamma24_decode(float(e[2])));
        const float shown[3] = {kh_gamma24_encode(out.x), kh_gamma24_encode(out.y), kh_gamma24_encode(out.z)};
        Triple d;
        for (int c = 0; c < 3; ++c) d[size_t(c)] = double(shown[c]);
        return d;
    };
    auto bend = [](const Triple& a, const Triple& b, const Triple& c) {
        double m = 0.0;
        // Evenly spaced values give 0, however steep they are; only a change of slope counts.
        // Shown values 0, 0, 0.02 give 0.02, over the limit.
        for (int k = 0; k < 3; ++k) m = std::max(m, std::fabs(a[size_t(k)] - 2.0 * b[size_t(k)] + c[size_t(k)]));
        return m;
    };
    Sweep out{};
    // Rows of hue around the circle at 16 saturations.
    for (int sRow = 1; sRow <= 16; ++sRow) {
        // Starts at saturation 64 of 1024, since at 0 every hue is the same grey and the row would
        // be constant.
        const int s = sRow * kSteps / 16;
        std::vector<Triple> row(kSteps);
        for (int h = 0; h < kSteps; ++h) row[size_t(h)] = displayed(h, s);
        // Hue is a circle, so step 0 is compared with steps 1023 and 1. Adding kSteps before the
        // remainder keeps the index from going negative.
        for (int h = 0; h < kSteps; ++h)
            out.alongHue = std::max(out.alongHue, bend(row[size_t((h + kSteps - 1) % kSteps)], row[size_t(h)],
                                                       row[size_t((h + 1) % kSteps)]));
    }
    // Columns from grey to full saturation at 64 hues.
    for (int hCol = 0; hCol < 64; ++hCol) {
        const int h = hCol * kSteps / 64;
        // Saturation has two real ends, so the column holds 1025 values and, unlike the hue rows,
        // only the inner ones have a bend.
        std::vector<Triple> column(kSteps + 1);
        for (int s = 0; s <= kSteps; ++s) column[size_t(s)] = displayed(h, s);
        for (int s = 1; s < kSteps; ++s)
            out.alongSaturation =
                std::max(out.alongSaturation, bend(column[size_t(s - 1)], column[size_t(s)], column[size_t(s + 1)]));
    }
    return out;
}

TEST_F(StocksBin, HueAndSaturationSweepShowsNoHardEdge) {
    for (int t = 0; t < 16; ++t) {
        const Sweep s = sweep(t);
        std::printf("%2d %-12s sweep second difference: along hue %.4f, along saturation %.4f\n", t, kReference[t].name,
                    s.alongHue, s.alongSaturation);
        EXPECT_LE(s.alongHue, 0.01) << kReference[t].name;
        EXPECT_LE(s.alongSaturation, 0.01) << kReference[t].name;
    }
}

// The file holds each negative-print pair at its own table position: table 7
// (500T on 2393) byte for byte as the model fills it.
TEST_F(StocksBin, TableSevenIsVision3_500TOn2393) {
    // Negative 3 and print 1 belong at 2 * 3 + 1 = 7. Building the model from the stock lists
    // directly, not through tableNegative and tablePrint, makes this a check of the table order
    // itself.
    const filmstock::FilmModel model(filmstock::kNegativeStocks[3], filmstock::kPrintStocks[1]);
    std::vector<float> table(filmstock::kTableFloats);
    filmstock::fillTable(model, table.data());
    // The offset counts floats, the length counts bytes. A difference in the last bit of one value
    // fails, so the model must compute here exactly as it did when the file was written.
    EXPECT_EQ(0, std::memcmp(table.data(), stocksBin().data() + 7 * size_t(filmstock::kTableFloats),
                             table.size() * sizeof(float)));
}

}  // namespace
