/*
 * Exercises kh_split_toning, which multiplies each channel by a power of two whose exponent comes
 * from a shadow tint and a highlight tint, each weighted by a ramp over luma. The tests start from
 * neutral parameters, change a few fields and often compare base-2 logarithms of the gains, where
 * weight, amount and strength are plain factors. A dark grey isolates the shadow tint and a bright
 * grey the highlight tint. Bit equality is required where the stage must not act or where two
 * settings must agree exactly.
 */
#include "kernel/stages/20_split_toning.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Base-2 logarithm of each channel's gain: the exponents the stage applied.
float3 exponents(float3 in, float3 out) {
    // Needs input and output channels above zero: a black pixel would give 0 / 0 and a NaN
    // exponent.
    return float3{static_cast<float>(std::log2(out.x / in.x)), static_cast<float>(std::log2(out.y / in.y)),
                  static_cast<float>(std::log2(out.z / in.z))};
}

KHParams preset(int32_t which) {
    KHParams p = neutralParams();
    p.splitPreset = which;
    return p;
}

KHParams shadowSlider(float hue, float amount) {
    KHParams p = neutralParams();
    p.shadowHue = hue;
    p.shadowTone = amount;
    return p;
}

const float3 kDark = grey(0.05f);    // luma below the shadow ramp: full shadow weight
const float3 kBright = grey(0.96f);  // luma above both ramps: full highlight weight

TEST(SplitToning, NewInstanceSwitchOffAndBlendZeroLeaveTheColourBitIdentical) {
    // The -0.0 channel exposes a blend that adds a zero difference where the input should be
    // returned: -0.0 + 0.0 is +0.0, equal in value but not in bits.
    const float3 colours[] = {kDark, {0.8f, 0.4f, 0.1f}, {-0.0f, 0.5f, 1.2f}, {-0.2f, 0.3f, 0.6f}};
    KHParams off = preset(kSplitTealAmber);
    off.splitOn = 0;
    KHParams unmixed = preset(kSplitTealAmber);
    unmixed.splitMix = 0.0f;
    for (const float3& c : colours) {
        EXPECT_TRUE(sameBits(kh_split_toning(c, neutralParams()), c));
        EXPECT_TRUE(sameBits(kh_split_toning(c, off), c));
        EXPECT_TRUE(sameBits(kh_split_toning(c, unmixed), c));
    }
}

TEST(SplitToning, TealAndAmberPushesShadowsAndHighlightsApart) {
    const KHParams p = preset(kSplitTealAmber);
    // Shadow tint (0, 0.75, 1) of luma 0.6086, amount 0.11, doubled.
    EXPECT_COLOUR_NEAR(exponents(kDark, kh_split_toning(kDark, p)), (float3{-0.134f, 0.031f, 0.086f}), 5e-4);
    // Bright pixels get the highlight tint only: the same as hue 38, amount 0.085 alone.
    KHParams highOnly = neutralParams();
    highOnly.highHue = 38.0f;
    highOnly.highTone = 0.085f;
    EXPECT_TRUE(sameBits(kh_split_toning(kBright, p), kh_split_toning(kBright, highOnly)));
    // The exponents have zero luma-weighted sum: no general brightening.
    EXPECT_NEAR(lumaOf(exponents(kDark, kh_split_toning(kDark, p))), 0.0, 1e-6);
}

TEST(SplitToning, TintIsTheFullySaturatedColourOfTheHue) {
    // A dark pixel under the shadow slider alone: each exponent is (tint - tint luma) x amount x 2.
    const struct {
        float hue;
        float3 tint;
    } cases[] = {{0.0f, {1.0f, 0.0f, 0.0f}},   {90.0f, {0.5f, 1.0f, 0.0f}},  {150.0f, {0.0f, 1.0f, 0.5f}},
                 {270.0f, {0.5f, 0.0f, 1.0f}}, {330.0f, {1.0f, 0.0f, 0.5f}}, {360.0f, {1.0f, 0.0f, 0.0f}}};
    // Hue 90 has tint luma 0.2126 x 0.5 + 0.7152 = 0.8215, so its exponents are -0.0643, 0.0357
    // and -0.1643. Hue 360 must wrap round to the red of hue 0.
    for (const auto& k : cases) {
        const double Y = lumaOf(k.tint);
        const float3 expected{static_cast<float>((k.tint.x - Y) * 0.2), static_cast<float>((k.tint.y - Y) * 0.2),
                              static_cast<float>((k.tint.z - Y) * 0.2)};
        EXPECT_COLOUR_NEAR(exponents(kDark, kh_split_toning(kDark, shadowSlider(k.hue, 0.1f))), expected, 2e-6)
            << k.hue;
    }
}

TEST(SplitToning, RampWeightsFollowLumaBalanceAndSoftness) {
    const KHParams p = shadowSlider(195.0f, 0.11f);
    // Dividing by this full-weight exponent cancels tint and amount and leaves the ramp weight.
    // The highlight checks can share it because they use the same hue and amount.
    const float full = exponents(kDark, kh_split_toning(kDark, p)).z;
    const float3 mid = grey(0.5f);
    EXPECT_NEAR(exponents(mid, kh_split_toning(mid, p)).z / full, 0.171, 1e-3);

    KHParams high = neutralParams();
    high.highHue = 195.0f;
    high.highTone = 0.11f;
    // The weights at luma 0.5, 0.171 and 0.226, do not add up to 1: the two ramps are not
    // complements.
    EXPECT_NEAR(exponents(mid, kh_split_toning(mid, high)).z / full, 0.226, 1e-3);

    // Balance 1 moves both ramps up by 0.25.
    KHParams balanced = p;
    balanced.splitBalance = 1.0f;
    // Luma 0.75 less the shift of 0.25 is 0.5, so both weights must repeat those measured at mid
    // grey.
    const float3 up = grey(0.75f);
    EXPECT_NEAR(exponents(up, kh_split_toning(up, balanced)).z / full, 0.171, 1e-3);
    KHParams highBalanced = high;
    highBalanced.splitBalance = 1.0f;
    EXPECT_NEAR(exponents(up, kh_split_toning(up, highBalanced)).z / full, 0.226, 1e-3);

    // Softness 0: the ramps become hard steps at their lower ends.
    KHParams hard = p;
    hard.splitSoftness = 0.0f;
    // At balance 0 the step lies between 0.36 and 0.37. Below it the shadow tint has full weight;
    // above it the exponent is 0 and the gain exactly 1.
    EXPECT_EQ(kh_split_toning(grey(0.36f), hard).z, 0.36f * std::exp2(full));
    EXPECT_EQ(kh_split_toning(grey(0.37f), hard).z, 0.37f);
}

TEST(SplitToning, PickersGiveTheHueAndScaleTheSliderAmount) {
    // The slider hue stays at 0, so matching hue 30 further down proves that the picked colour
    // replaces it while the slider amount still counts.
    KHParams p = shadowSlider(0.0f, 0.2f);
    p.splitColourMode = kSplitColoursPickers;
    p.splitShadowColour = grey(0.5f);
    EXPECT_TRUE(sameBits(kh_split_toning(kDark, p), kDark));

    p.splitShadowColour = float3{1.0f, 0.5f, 0.0f};  // hue 30 degrees, fully saturated
    EXPECT_COLOUR_NEAR(kh_split_toning(kDark, p), kh_split_toning(kDark, shadowSlider(30.0f, 0.2f)), 1e-7);

    // Saturation is (1 - 0.5) / 1 = 0.5, which turns the amount 0.2 into 0.1.
    p.splitShadowColour = float3{1.0f, 0.75f, 0.5f};  // same hue, saturation 0.5
    EXPECT_COLOUR_NEAR(kh_split_toning(kDark, p), kh_split_toning(kDark, shadowSlider(30.0f, 0.1f)), 1e-7);

    // The highlight picker works the same way on bright pixels.
    KHParams high = neutralParams();
    high.splitColourMode = kSplitColoursPickers;
    high.highTone = 0.2f;
    high.splitHighColour = grey(0.7f);
    EXPECT_TRUE(sameBits(kh_split_toning(kBright, high), kBright));
    high.splitHighColour = float3{0.25f, 0.5f, 1.0f};  // hue 220 degrees, saturation 0.75
    KHParams sliders = neutralParams();
    sliders.highHue = 220.0f;
    sliders.highTone = 0.15f;
    EXPECT_COLOUR_NEAR(kh_split_toning(kBright, high), kh_split_toning(kBright, sliders), 1e-6);
}

TEST(SplitToning, PresetsOverrideTheSlidersAndStrengthScalesTheExponents) {
    KHParams p = preset(kSplitPlumCream);
    const float3 c{0.3f, 0.25f, 0.2f};
    const float3 base = kh_split_toning(c, p);
    p.shadowHue = 90.0f;
    p.shadowTone = 0.3f;
    EXPECT_TRUE(sameBits(kh_split_toning(c, p), base));

    KHParams sepia = preset(kSplitWarmSepia);
    for (const float3& in : {kDark, c, kBright}) {
        const float3 e1 = exponents(in, kh_split_toning(in, sepia));
        sepia.splitStrength = 4.0f;
        const float3 e4 = exponents(in, kh_split_toning(in, sepia));
        // The parameters outlive the iteration; without this reset the next pixel's base exponents
        // would be measured at strength 4.
        sepia.splitStrength = 1.0f;
        EXPECT_COLOUR_NEAR(e4, kh_scale(e1, 4.0f), 1e-5);
    }
}

TEST(SplitToning, BlackStaysBlackUnderEveryPreset) {
    // The upper bound is inclusive, so the count value itself is also run as a preset.
    for (int32_t which = kSplitCustom; which <= kSplitPresetCount; ++which) {
        KHParams p = preset(which);
        p.splitStrength = 4.0f;
        p.shadowTone = 0.3f;
        p.highTone = 0.3f;
        p.splitMix = 1.0f;
        const float3 out = kh_split_toning(grey(0.0f), p);
        EXPECT_COLOUR_NEAR(out, grey(0.0f), 0.0) << which;
    }
}

}  // namespace
