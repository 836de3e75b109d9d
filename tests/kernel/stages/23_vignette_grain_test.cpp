#include "kernel/stages/23_vignette_grain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kernel/colour.h"
#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/grade.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

const float3 kGrey{0.4f, 0.35f, 0.3f};

TEST(Vignette, NeutralSettingsAndTheInnerEllipseLeaveTheColourBitForBit) {
    KHParams off = neutralParams();  // vignette 0, "Neutral"
    KHParams on = neutralParams();
    on.vignette = 2.0f;
    const float3 colours[] = {kGrey, {-0.2f, 3.0f, 0.0f}, {NAN, -0.0f, INFINITY}};
    for (float3 c : colours) {
        for (int32_t x : {0, 960, 1919})
            for (int32_t y : {0, 540, 1079}) EXPECT_TRUE(sameBits(kh_vignette_grain(c, x, y, 1920, 1080, 0, off), c));
        // The centre, and a pixel inside q = 0.2 (u = 0.4, v = 0.2: q = 0.2).
        EXPECT_TRUE(sameBits(kh_vignette_grain(c, 960, 540, 1920, 1080, 0, on), c));
        EXPECT_TRUE(sameBits(kh_vignette_grain(c, 1343, 647, 1920, 1080, 0, on), c));
    }
}

TEST(Vignette, CornersReachTheFullStops) {
    struct Case {
        float vignette;
        int32_t lens;
        float gain;
    };
    const Case cases[] = {
        {2.0f, 0, 0.561231f},                    // 2 ^ (-2 / 2.4)
        {0.0f, 2, std::exp2(-0.25f / 2.4f)},     // "Warm Vintage" alone
        {1.0f, 2, std::exp2(-1.25f / 2.4f)},     // and on top of the user stops
        {1.0f, 1, std::exp2(-1.0f / 2.4f)},      // "Soft Bloom" adds none
    };
    for (const Case& k : cases) {
        KHParams p = neutralParams();
        p.vignette = k.vignette;
        p.lens = k.lens;
        for (int32_t x : {0, 1919})
            for (int32_t y : {0, 1079}) {
                const float3 out = kh_vignette_grain(kGrey, x, y, 1920, 1080, 0, p);
                EXPECT_NEAR(out.x / kGrey.x, k.gain, 1e-6f) << k.vignette << " " << k.lens;
                EXPECT_NEAR(out.z / kGrey.z, k.gain, 1e-6f);
            }
        // Halfway out the darkening is partial.
        const float mid = kh_vignette_grain(kGrey, 1600, 540, 1920, 1080, 0, p).y / kGrey.y;
        EXPECT_GT(mid, k.gain);
        EXPECT_LT(mid, 1.0f);
    }
    // Between the inner ellipse and the rim: (1600, 540) of 1920 x 1080 has q = 0.44514,
    // t = (q - 0.2) / 1.4 = 0.1751 and smoothstep(t) = 0.0812429, so 2 stops give
    // 2 ^ (-0.0812429 x 2 / 2.4).
    KHParams two = neutralParams();
    two.vignette = 2.0f;
    EXPECT_NEAR(kh_vignette_grain(kGrey, 1600, 540, 1920, 1080, 0, two).y / kGrey.y, 0.9541563f, 1e-6f);
}

TEST(Grain, HashValues) {
    const uint32_t cases[][2] = {{0u, 0u}, {1u, 7149736u}, {911u, 15604452u}};
    for (const auto& k : cases) EXPECT_EQ(kh_grain_hash(k[0]), k[1]) << k[0];
}

TEST(Grain, CellScalesWithHeightDownToAQuarterPixel) {
    const struct {
        float size;
        int32_t height;
        float cell;
    } cases[] = {{1.2f, 1080, 1.2f}, {1.2f, 2160, 2.4f}, {0.5f, 100, 0.25f}, {4.0f, 540, 2.0f}};
    for (const auto& k : cases) EXPECT_FLOAT_EQ(kh_grain_cell(k.size, k.height), k.cell) << k.size << " " << k.height;
}

TEST(Grain, ZeroAmountLeavesTheColourBitForBit) {
    KHParams p = neutralParams();
    p.grainSize = 4.0f;
    p.grainChroma = 1.0f;
    for (float amount : {0.0f, -1.0f, NAN}) {
        p.grain = amount;
        for (int32_t frame : {0, 11})
            EXPECT_TRUE(sameBits(kh_vignette_grain(kGrey, 7, 9, 64, 48, frame, p), kGrey)) << amount;
    }
}

TEST(Grain, LatticeValueAtTheOriginOfFrameZero) {
    // At (0, 0) the fractions are 0, so the noise is the corner's own value: hash(911) / 2^24.
    KHParams p = neutralParams();
    p.grain = 1.0f;
    p.grainChroma = 0.0f;
    const float L = 15604452.0f * 5.9604645e-08f - 0.5f;
    const float3 out = kh_vignette_grain({0.0f, 0.0f, 0.0f}, 0, 0, 1920, 1080, 0, p);
    EXPECT_FLOAT_EQ(out.x, 0.045f * L);
    EXPECT_TRUE(sameBits(float3{out.x, out.x, out.x}, out));  // no chroma: one grain for all channels
}

TEST(Grain, LatticeKeysCombineCornerFrameAndLayer) {
    // Cell 1 at 1080 lines: pixel (37, 21) sits on its lattice corner, so each layer's
    // noise is that corner's value. Key = 37 x 1973 + 21 x 9277 + 5 x 26699 + 911 + k x 31847.
    KHParams p = neutralParams();
    p.grain = 1.0f;
    p.grainSize = 1.0f;
    const float3 black{0.0f, 0.0f, 0.0f};
    auto layer = [](uint32_t k) {
        return static_cast<float>(kh_grain_hash(402224u + k * 31847u)) * 5.9604645e-08f - 0.5f;
    };
    p.grainChroma = 0.0f;  // luminance layer 0 on every channel
    EXPECT_FLOAT_EQ(kh_vignette_grain(black, 37, 21, 1920, 1080, 5, p).y, 0.045f * layer(0));
    p.grainChroma = 1.0f;  // layers 1, 2, 3 on red, green, blue
    const float3 out = kh_vignette_grain(black, 37, 21, 1920, 1080, 5, p);
    EXPECT_FLOAT_EQ(out.x, 0.045f * layer(1));
    EXPECT_FLOAT_EQ(out.y, 0.045f * layer(2));
    EXPECT_FLOAT_EQ(out.z, 0.045f * layer(3));

    // Between corners the value noise eases in by smoothstep: a cell of 4 pixels puts
    // x = 1 a quarter of the way from corner (0, 0) (key 911) to (1, 0) (key 2884),
    // with weight smoothstep(0.25) = 0.15625.
    p.grainSize = 4.0f;
    p.grainChroma = 0.0f;
    const float n0 = static_cast<float>(kh_grain_hash(911u)) * 5.9604645e-08f;
    const float n1 = static_cast<float>(kh_grain_hash(2884u)) * 5.9604645e-08f;
    EXPECT_FLOAT_EQ(kh_vignette_grain(black, 1, 0, 1920, 1080, 0, p).x, 0.045f * (n0 + (n1 - n0) * 0.15625f - 0.5f));
}

TEST(Grain, AmplitudeFallsWithLumaAndChromaSeparatesTheChannels) {
    KHParams p = neutralParams();
    p.grain = 2.0f;
    p.grainChroma = 0.0f;
    const float3 black{0.0f, 0.0f, 0.0f}, white{1.0f, 1.0f, 1.0f}, brighter{1.5f, 1.5f, 1.5f};
    for (int32_t x : {3, 17, 40}) {
        const float dBlack = kh_vignette_grain(black, x, 5, 64, 48, 3, p).y - black.y;
        const float dWhite = kh_vignette_grain(white, x, 5, 64, 48, 3, p).y - white.y;
        const float dBrighter = kh_vignette_grain(brighter, x, 5, 64, 48, 3, p).y - brighter.y;
        EXPECT_NEAR(dWhite, 0.25f * dBlack, 1e-6f);
        EXPECT_NEAR(dBrighter, 0.25f * dBlack, 1e-6f);
    }
    p.grainChroma = 1.0f;
    const float3 out = kh_vignette_grain(black, 17, 5, 64, 48, 3, p);
    EXPECT_NE(out.x, out.y);
    EXPECT_NE(out.y, out.z);
}

// The grain of one frame over a small image, pixels visited in the given row order.
std::vector<float3> grainFrame(int32_t frame, bool reversed) {
    KHParams p = neutralParams();
    p.grain = 1.0f;
    p.vignette = 0.5f;
    std::vector<float3> out(64 * 48);
    for (int32_t i = 0; i < 48; ++i) {
        const int32_t y = reversed ? 47 - i : i;
        for (int32_t x = 0; x < 64; ++x) out[y * 64 + x] = kh_vignette_grain(kGrey, x, y, 64, 48, frame, p);
    }
    return out;
}

TEST(Grain, SameFrameSamePatternAndEveryFrameNew) {
    const std::vector<float3> a = grainFrame(10, false), again = grainFrame(10, true), next = grainFrame(11, false);
    int32_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(sameBits(a[i], again[i])) << i;
        differing += sameBits(a[i], next[i]) ? 0 : 1;
    }
    EXPECT_GT(differing, static_cast<int32_t>(a.size()) * 9 / 10);
}

// The fast path may take a lattice column for several lanes at once where a
// cell spans more than a pixel: at every cell size, from a quarter pixel to
// several, and at runs that start anywhere in a cell, each pixel draws the
// grain the reference draws. A lattice value taken from another column would
// move a pixel by a good part of the grain's reach, far beyond the rounding.
TEST(Grain, EveryFastTargetDrawsTheReferencesLatticeAtEveryCellSize) {
    constexpr int32_t kWidth = 203;
    TestImage image(kWidth, 1, kGrey);
    for (int32_t x = 0; x < kWidth; ++x) image.set(x, 0, float3{0.3f + 0.001f * x, 0.35f, 0.25f});
    KHParams p = neutralParams();
    p.grain = 1.0f;
    p.grainChroma = 0.6f;
    // Cells of 0.25 (held), 1, 1.1 (sixteen lanes reach seventeen columns), 1.2, 2 and 7.5 pixels.
    for (const auto& [size, height] : std::vector<std::pair<float, int32_t>>{
             {0.1f, 1080}, {1.0f, 1080}, {1.1f, 1080}, {1.2f, 1080}, {1.0f, 2160}, {2.5f, 3240}}) {
        p.grainSize = size;
        const KHPrepared prepared = kh_prepare(p, kWidth, 1);
        for (int32_t x0 : {0, 7, 333}) {
            SCOPED_TRACE("cell " + std::to_string(kh_grain_cell(size, height)) + " from column " + std::to_string(x0));
            const KHFrame f{&p, &prepared, KHSource{image.view(0), image.view(1), image.view(2)}, nullptr,
                            KHPictureFrame{x0 + kWidth + 5, height, x0, 300}, 42};
            std::vector<float> reference(4 * kWidth), fast(4 * kWidth);
            kh_grade_run(KHTarget::Scalar, f, 0, 0, kWidth, image.pixels.data(), reference.data());
            for (KHTarget t : kKHTargets) {
                if (t == KHTarget::Scalar || !kh_target_runs(t)) continue;
                kh_grade_run(t, f, 0, 0, kWidth, image.pixels.data(), fast.data());
                for (int32_t i = 0; i < 4 * kWidth; ++i)
                    ASSERT_NEAR(fast[i], reference[i], 2e-6f) << kh_target_name(t) << " pixel " << i / 4;
            }
        }
    }
}

}  // namespace
