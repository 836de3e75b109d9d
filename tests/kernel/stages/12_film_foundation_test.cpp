/*
 * Tests the film stock stage, which exposes the colour in linear light, shapes it into table
 * coordinates, interpolates in a 65-point cube and encodes the answer back to the working space.
 * Two synthetic blocks replace real stock data: one reveals which table was read, the other
 * inverts the shaper so that a colour should return to itself. The remaining tests cover the blend
 * with the stage input and the cases in which no table may be read.
 */
#include "kernel/stages/12_film_foundation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

constexpr int32_t kGrid = 65;
// Three floats per grid point: 3 x 65 x 65 x 65 = 823875 floats for one table.
constexpr size_t kTableFloats = 3u * kGrid * kGrid * kGrid;

// Sixteen tables, table k answering (k, k, k) everywhere: shows which table was read.
const std::vector<float>& markedBlock() {
    // The block takes about 53 MB, so it is built on the first call and shared. Being static, it
    // also keeps the data pointers handed to the stage valid.
    static const std::vector<float> block = [] {
        std::vector<float> b(16 * kTableFloats);
        for (size_t k = 0; k < 16; ++k)
            for (size_t i = 0; i < kTableFloats; ++i) b[k * kTableFloats + i] = static_cast<float>(k);
        return b;
    }();
    return block;
}

// One table that undoes the shaper: entry (ri, gi, bi) holds per channel the
// linear value of grid point i, kh_di_decode(i / 64 * 0.85 - 0.05). Red fastest.
const std::vector<float>& neutralTable() {
    static const std::vector<float> block = [] {
        std::vector<float> b(kTableFloats);
        auto value = [](int32_t i) { return kh_di_decode(static_cast<float>(i) / 64.0f * 0.85f - 0.05f); };
        size_t n = 0;
        // With blue outermost, grid point (ri, gi, bi) starts at float 3 x (ri + 65 x (gi + 65 x
        // bi)). Another nesting would swap the axes.
        for (int32_t bi = 0; bi < kGrid; ++bi)
            for (int32_t gi = 0; gi < kGrid; ++gi)
                for (int32_t ri = 0; ri < kGrid; ++ri) {
                    b[n++] = value(ri);
                    b[n++] = value(gi);
                    b[n++] = value(bi);
                }
        return b;
    }();
    return block;
}

KHParams stockParams(int32_t negative, int32_t print) {
    KHParams p = neutralParams();
    p.negativeStock = negative;
    p.printStock = print;
    return p;
}

TEST(FilmFoundation, EachNegativeAndPrintPairReadsItsTable) {
    EXPECT_EQ(kh_stock_table(kNegativeVision3_500T, kPrint2393), 7);
    const float3 c{0.45f, 0.3f, 0.6f};
    for (int32_t negative = kNegativeVision3_50D; negative <= kNegativeEktar100; ++negative)
        for (int32_t print = kPrint2383; print <= kPrint2393; ++print) {
            // Each negative owns two neighbouring tables, one per print, and negatives count from
            // 1: negative 4 with print 1 gives 2 x 3 + 1 = 7.
            const int32_t table = 2 * (negative - 1) + print;
            EXPECT_EQ(kh_stock_table(negative, print), table);
            const float3 out = kh_film_foundation(c, markedBlock().data(), stockParams(negative, print));
            // A table holds linear values, so its marker has to pass through the working encoding
            // before the comparison.
            const float expected = kh_working_encode1(static_cast<float>(table));
            EXPECT_NEAR(out.x, expected, 1e-6f * (1.0f + expected)) << negative << " " << print;
            EXPECT_NEAR(out.z, expected, 1e-6f * (1.0f + expected)) << negative << " " << print;
        }
    // Both numbers need their own range check. With negative 1 and a print of 2 the formula alone
    // would give 2 x 0 + 2 = 2, a table of the next negative.
    const int32_t noTable[][2] = {{kNegativeOff, 0}, {kNegativeCount, 0}, {1, kPrintCount}, {1, -1}, {-1, 0}};
    for (const auto& pair : noTable) EXPECT_EQ(kh_stock_table(pair[0], pair[1]), -1) << pair[0] << " " << pair[1];
}

TEST(FilmFoundation, ShaperHasABoundedDomain) {
    struct Case {
        float linear, u;
    };
    // The coordinate is (encoded value + 0.05) / 0.85, clamped to 0 to 1. Linear 0 encodes to 0
    // and lands on 0.05 / 0.85, about 0.059, which leaves room for slightly negative input.
    const Case cases[] = {{100.0f, 1.0f}, {15.08f, 1.0f}, {-1.0f, 0.0f}, {-0.0048f, 0.0f}, {0.0f, 0.05f / 0.85f}};
    for (const Case& c : cases) EXPECT_EQ(kh_stock_shape(c.linear), c.u) << c.linear;
    EXPECT_NEAR(kh_stock_shape(0.18f), 0.454f, 0.0005f);
    EXPECT_LT(kh_stock_shape(15.0f), 1.0f);
}

TEST(FilmFoundation, NeutralTableRoundTripsWithinTheDomain) {
    // Each channel must come back on its own axis, close to where it went in.
    KHParams p = stockParams(kNegativeVision3_50D, kPrint2383);
    const float3 colours[] = {{0.6f, 0.3f, 0.1f}, {0.45f, 0.45f, 0.45f}, {0.05f, 0.9f, 0.2f}};
    for (const float3& c : colours) {
        const float3 out = kh_film_foundation(c, neutralTable().data(), p);
        const float3 lin = kh_working_decode(c), got = kh_working_decode(out);
        // The tolerance is mostly relative because interpolating linearly between points of a
        // curved decode leaves an error that grows with the value; the 1e-5 covers channels near
        // black.
        EXPECT_NEAR(got.x, lin.x, 0.004f * lin.x + 1e-5f);
        EXPECT_NEAR(got.y, lin.y, 0.004f * lin.y + 1e-5f);
        EXPECT_NEAR(got.z, lin.z, 0.004f * lin.z + 1e-5f);
    }
    // Beyond the domain the stock's clipped response holds: 100 reads like 15.08.
    p.stockExposure = 3.0f;
    const float3 bright = kh_film_foundation(float3{2.0f, 2.0f, 2.0f}, neutralTable().data(), p);
    EXPECT_NEAR(kh_working_decode(bright).x, kh_di_decode(0.8f), 1e-3f);
}

TEST(FilmFoundation, FilmMixBlendsAgainstTheStageInput) {
    const float3 c{0.45f, 0.3f, 0.6f};
    KHParams p = stockParams(kNegativePortra400, kPrint2383);
    // This pair reads table 10, whose marker is linear 10.
    const float full = kh_working_encode1(10.0f);
    p.filmMix = 0.5f;
    EXPECT_NEAR(kh_film_foundation(c, markedBlock().data(), p).x, c.x + 0.5f * (full - c.x), 1e-6f);
    p.filmMix = 0.0f;
    // A mix of 0 must skip the stage as a whole, so even two stops of stock exposure leave no
    // trace.
    p.stockExposure = 2.0f;
    EXPECT_TRUE(sameBits(kh_film_foundation(c, markedBlock().data(), p), c));
}

TEST(FilmFoundation, WithoutATableOnlyTheStockExposureActs) {
    const float3 c{0.45f, 0.3f, -0.6f};
    const float3 lin = kh_working_decode(c);
    // Stock exposure is in stops: 1 doubles the linear value. The product is formed as in the
    // stage because the comparison is on bits.
    const float3 exposed = kh_working_encode(float3{lin.x * 2.0f, lin.y * 2.0f, lin.z * 2.0f});
    // Pairs that name no table, and a missing block, never read a table.
    const KHParams cases[] = {stockParams(9, kPrint2383), stockParams(kNegativeVision3_50D, 2),
                              stockParams(kNegativeVision3_50D, -1)};
    for (KHParams p : cases) {
        p.stockExposure = 1.0f;
        EXPECT_TRUE(sameBits(kh_film_foundation(c, markedBlock().data(), p), exposed)) << p.negativeStock;
    }
    // This pair is valid, so only the null block stops the table from being read.
    KHParams p = stockParams(kNegativeVision3_200T, kPrint2383);
    p.stockExposure = 1.0f;
    EXPECT_TRUE(sameBits(kh_film_foundation(c, nullptr, p), exposed));
}

TEST(FilmFoundation, OffLeavesTheColourBitIdentical) {
    const float3 c{0.45f, -0.3f, 0.6f};
    KHParams p = neutralParams();
    // Passing a real block matters here: a table read by mistake would replace the colour with its
    // marker.
    EXPECT_TRUE(sameBits(kh_film_foundation(c, markedBlock().data(), p), c));
    p.stockExposure = 2.0f;  // no effect while the negative is "Off"
    p.printStock = kPrint2393;
    EXPECT_TRUE(sameBits(kh_film_foundation(c, markedBlock().data(), p), c));
}

}  // namespace
