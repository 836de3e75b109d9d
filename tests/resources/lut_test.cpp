/*
 * Pins down kh_lut, which looks a colour up in the block of stock tables, with results that must
 * match to the last bit. One test samples a block whose entries spell out their own position, so a
 * wrong index, axis order or table shows in the number returned. The other fills a single corner
 * of one cell at a time and checks its weight. Both place their data through entryIndex, which
 * must agree with the sampler's layout.
 */
#include "resources/lut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "resources/resources.h"

namespace {

// Counts floats, not entries: red runs fastest, then green, then blue, with 4225 = 65 x 65 entries
// in a blue plane. A step in red moves 3 floats, in green 195, in blue 12675.
size_t entryIndex(int table, int ri, int gi, int bi) {
    return 3 * (static_cast<size_t>(table) * kStockTableEntries + static_cast<size_t>(bi) * 4225 + gi * 65 + ri);
}

// Entry (ri, gi, bi) of table k holds (ri, gi, bi) + 100 k: linear in each axis,
// so every trilinear sample has an exact expected value. The very last entry of
// the block is marked instead, to show where table 15 ends.
const std::vector<float>& rampBlock() {
    static const std::vector<float> block = [] {
        std::vector<float> b(kStockFloats);
        for (int k = 0; k < kStockTables; ++k)
            for (int bi = 0; bi < kStockGrid; ++bi)
                for (int gi = 0; gi < kStockGrid; ++gi)
                    for (int ri = 0; ri < kStockGrid; ++ri) {
                        float* e = &b[entryIndex(k, ri, gi, bi)];
                        e[0] = static_cast<float>(ri + 100 * k);
                        e[1] = static_cast<float>(gi + 100 * k);
                        e[2] = static_cast<float>(bi + 100 * k);
                    }
        // Without the mark this entry would read (1564, 1564, 1564).
        b[kStockFloats - 3] = -7.0f;
        b[kStockFloats - 2] = -8.0f;
        b[kStockFloats - 1] = -9.0f;
        return b;
    }();
    return block;
}

// Stricter than ==, since 0 and -0 differ here; the fractions sampled in these tests are binary
// ones that floats hold exactly.
bool sameBits(float3 a, float3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Lut, SamplesGridPointsFractionsAndClampedInputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int table;
        // Coordinates run from 0 to 1 over 64 cells: 10.25 / 64 falls a quarter into cell 10, so
        // table 1 gives red 100 + 10.25 = 110.25.
        float r, g, b;
        float3 expected;
    } cases[] = {
        {"origin is entry (0, 0, 0)", 3, 0.0f, 0.0f, 0.0f, {300, 300, 300}},
        {"1 is entry (64, 64, 64) in cell 63", 3, 1.0f, 1.0f, 1.0f, {364, 364, 364}},
        {"(0.5, 0.25, 1) is exactly entry (32, 16, 64)", 3, 0.5f, 0.25f, 1.0f, {332, 316, 364}},
        {"out of range and NaN read as (0, 1, 0)", 3, -0.3f, 1.7f, nan, {300, 364, 300}},
        {"infinities clamp", 2, -inf, inf, 0.0f, {200, 264, 200}},
        {"each axis takes its own fraction", 1, 10.25f / 64, 20.5f / 64, 63.75f / 64, {110.25f, 120.5f, 163.75f}},
        {"table 15 ends at the end of the block", 15, 1.0f, 1.0f, 1.0f, {-7, -8, -9}},
        {"table 15 entry before the last", 15, 63.0f / 64, 1.0f, 1.0f, {1563, 1564, 1564}},
    };
    const float* block = rampBlock().data();
    for (const Case& c : cases) {
        const float3 out = kh_lut(block, c.table, c.r, c.g, c.b);
        EXPECT_TRUE(sameBits(out, c.expected))
            << c.name << ": " << out.x << ", " << out.y << ", " << out.z << " expected " << c.expected.x << ", "
            << c.expected.y << ", " << c.expected.z;
    }
    EXPECT_EQ(entryIndex(15, 64, 64, 64) + 3, kStockFloats);
}

TEST(Lut, EachCornerWeighsTheProductOfItsAxisFractions) {
    // One table is enough: the sampler reads only the table it is given.
    const float fu = 0.25f, fv = 0.5f, fw = 0.125f;
    for (int corner = 0; corner < 8; ++corner) {
        const int a = corner & 1, c = (corner >> 1) & 1, e = (corner >> 2) & 1;
        std::vector<float> table(3 * kStockTableEntries, 0.0f);
        // Only this corner is non-zero, so the sample is its weight alone; corner 0 gives 0.75 x
        // 0.5 x 0.875 = 0.328125.
        float* entry = &table[entryIndex(0, 40 + a, 7 + c, 63 + e)];
        entry[0] = 1.0f;
        entry[1] = 2.0f;
        entry[2] = 4.0f;
        const float weight = (a ? fu : 1 - fu) * (c ? fv : 1 - fv) * (e ? fw : 1 - fw);
        const float3 out = kh_lut(table.data(), 0, (40 + fu) / 64, (7 + fv) / 64, (63 + fw) / 64);
        EXPECT_TRUE(sameBits(out, float3{weight, 2 * weight, 4 * weight})) << "corner " << a << c << e;
    }
}

}  // namespace
