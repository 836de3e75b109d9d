#include "kernel/stages/19_foliage_sky.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

constexpr KHMasks kFoliage{0.0f, 1.0f, 0.0f};
constexpr KHMasks kSky{0.0f, 0.0f, 1.0f};
const float3 kLeaf = fromHsv(0.285, 0.6, 0.5);
const float3 kBlue = fromHsv(0.605, 0.55, 0.8);

TEST(FoliageSky, NeutralStyleAndSlidersLeaveEveryPixelBitIdentical) {
    const float3 colours[] = {kLeaf, kBlue, {1e-10f, 1.0f, 0.0f}, {-0.0f, 0.3f, 0.1f}};
    for (const float3& c : colours)
        for (const KHMasks& m : {kFoliage, kSky, KHMasks{1.0f, 1.0f, 1.0f}})
            EXPECT_TRUE(sameBits(kh_foliage_sky(c, m, neutralParams()), c));
}

TEST(Foliage, StylesAddToTheSlidersOnFoliageOnly) {
    struct Case {
        int32_t style;
        float hue, sat, depth;
    };
    const Case cases[] = {{kFoliageLush, -5.0f, 1.12f, 0.2f},
                          {kFoliageOlive, -20.0f, 0.75f, 0.12f},
                          {kFoliageAutumn, -55.0f, 0.88f, 0.15f},
                          {kFoliageDrySummer, -35.0f, 0.55f, 0.1f}};
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        p.folPreset = c.style;
        const float3 c2 = kh_saturate_about_luma(kh_hue_rotate(kLeaf, c.hue), c.sat);
        const float3 expected = kh_chroma_density(c2, c.depth, kh_chroma_ratio(c2));
        EXPECT_COLOUR_NEAR(kh_foliage(kLeaf, kFoliage, p), expected, 1e-6) << c.style;
        EXPECT_TRUE(sameBits(kh_foliage(kLeaf, KHMasks{0.0f, 0.0f, 1.0f}, p), kLeaf)) << c.style;

        // On skin the change is held back to 20 %.
        const float3 onSkin = kh_foliage(kLeaf, KHMasks{1.0f, 1.0f, 0.0f}, p);
        EXPECT_COLOUR_NEAR(onSkin, kh_blend(kLeaf, expected, 0.2f), 1e-6) << c.style;
    }
    // The style's offsets add to the sliders: "Lush" with -5 more degrees turns by 10.
    KHParams p = neutralParams();
    p.folPreset = kFoliageLush;
    p.folHue = -5.0f;
    p.folDepth = -0.2f;
    p.folSat = 1.0f / 1.12f;
    EXPECT_NEAR(turnDegrees(kLeaf, kh_foliage(kLeaf, kFoliage, p)), -10.0, 1e-3);
    // The style multiplies the saturation slider: 1/1.12 x 1.12 keeps the chroma.
    EXPECT_NEAR(chromaLength(kh_foliage(kLeaf, kFoliage, p)), chromaLength(kLeaf), 1e-6);
}

TEST(Foliage, ExposureAndContrastAct) {
    KHParams p = neutralParams();
    p.folExposure = 1.2f;
    const float g = std::sqrt(2.0f);
    EXPECT_COLOUR_NEAR(kh_foliage(kLeaf, kFoliage, p), kh_scale(kLeaf, g), 1e-6);

    // Contrast pivots on linear 0.18: a pixel there keeps its level, brighter
    // pixels gain and darker ones lose.
    p = neutralParams();
    p.folContrast = 1.8f;
    const float3 linearAtPivot = kh_scale(float3{0.1f, 0.2f, 0.12f}, 0.18f / static_cast<float>(lumaOf(float3{0.1f, 0.2f, 0.12f})));
    const float3 atPivot = kh_working_encode(linearAtPivot);
    EXPECT_COLOUR_NEAR(kh_foliage(atPivot, kFoliage, p), atPivot, 2e-6);
    const float3 bright = kh_working_encode(kh_scale(linearAtPivot, 3.0f));
    const float3 dark = kh_working_encode(kh_scale(linearAtPivot, 0.3f));
    EXPECT_GT(kh_foliage(bright, kFoliage, p).y, bright.y);
    EXPECT_LT(kh_foliage(dark, kFoliage, p).y, dark.y);
    EXPECT_TRUE(std::isfinite(kh_foliage(grey(0.0f), kFoliage, p).x));

    // The exponent is the contrast minus 1: linear grey 0.36 at contrast 1.5 gains
    // (sqrt(0.36^2 + 0.000009) / 0.180025)^0.5 = 1.4141399.
    p.folContrast = 1.5f;
    const float3 out = kh_working_decode(kh_foliage(kh_working_encode(grey(0.36f)), kFoliage, p));
    EXPECT_COLOUR_NEAR(out, grey(0.36f * 1.4141399f), 2e-6);
}

TEST(Foliage, UnknownStyleAddsNothingButStillRuns) {
    KHParams p = neutralParams();
    p.folPreset = 7;
    for (const float3& c : {kLeaf, kBlue}) EXPECT_COLOUR_NEAR(kh_foliage(c, kFoliage, p), c, 1e-6);
    // Not skipped: the saturation about luma of factor 1 loses a tiny channel next
    // to a bright one, which "Neutral" leaves alone.
    const float3 tiny{1e-10f, 1.0f, 0.0f};
    EXPECT_FALSE(sameBits(kh_foliage(tiny, kFoliage, p), tiny));
}

TEST(Sky, SaturationHueAndExposureWeightedByTheSkyMask) {
    KHParams p = neutralParams();
    p.skySat = 0.0f;
    const float Y = kh_luma(kBlue);
    EXPECT_COLOUR_NEAR(kh_sky(kBlue, kSky, p), grey(Y), 1e-7);
    EXPECT_COLOUR_NEAR(kh_sky(kBlue, KHMasks{0.0f, 0.0f, 0.5f}, p), kh_blend(kBlue, grey(Y), 0.5f), 1e-7);
    // No hold-back on skin, and the foliage mask plays no part.
    EXPECT_COLOUR_NEAR(kh_sky(kBlue, KHMasks{1.0f, 0.0f, 1.0f}, p), grey(Y), 1e-7);
    EXPECT_TRUE(sameBits(kh_sky(kBlue, kFoliage, p), kBlue));

    p = neutralParams();
    p.skyHue = -45.0f;
    p.skyExposure = 2.4f;  // one stop in the working encoding: twice the value
    const float3 out = kh_sky(kBlue, kSky, p);
    EXPECT_NEAR(turnDegrees(kBlue, out), -45.0, 1e-3);
    EXPECT_NEAR(lumaOf(out), 2.0 * lumaOf(kBlue), 1e-6);
}

}  // namespace
