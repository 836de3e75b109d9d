#include "kernel/hue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(Hsv, HueSaturationAndValueOfTypicalColours) {
    struct Case {
        const char* name;
        float3 colour, hsv;
    };
    const Case cases[] = {
        // Red and green tie for the maximum: the red formula wins.
        {"yellow", {1.0f, 1.0f, 0.0f}, {1.0f / 6.0f, 1.0f, 1.0f}},
        {"grey has hue 0", {0.2f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.2f}},
        {"blue", {0.0f, 0.0f, 1.0f}, {2.0f / 3.0f, 1.0f, 1.0f}},
        // Mixed signs: the saturation is not clamped.
        {"mixed signs", {1.0f, -0.5f, 0.0f}, {17.0f / 18.0f, 1.5f, 1.0f}},
        {"orange", {1.0f, 0.5f, 0.0f}, {1.0f / 12.0f, 1.0f, 1.0f}},
        {"all negative", {-0.2f, -0.4f, -0.8f}, {1.0f / 9.0f, 0.75f, -0.2f}},
        // A span of at most 1e-6 has no hue.
        {"tiny span", {0.5f, 0.5000005f, 0.5f}, {0.0f, 0.0000005f / 0.5000005f, 0.5000005f}},
        // Just above 1e-6 the span has its hue.
        {"small span", {0.5f, 0.500002f, 0.5f}, {1.0f / 3.0f, (0.500002f - 0.5f) / 0.500002f, 0.500002f}},
        // Near black the saturation's denominator stops at 1e-5.
        {"near black", {2e-6f, 0.0f, 0.0f}, {0.0f, 0.2f, 2e-6f}},
    };
    for (const Case& c : cases) {
        const float3 hsv = kh_hsv(c.colour);
        EXPECT_COLOUR_NEAR(hsv, c.hsv, 1e-6) << c.name;
        EXPECT_GE(hsv.x, 0.0f) << c.name;
        EXPECT_LT(hsv.x, 1.0f) << c.name;
    }
}

TEST(Hsv, ChromaRatioIsTheSaturationClampedWithNaNAsZero) {
    EXPECT_EQ(kh_chroma_ratio(float3{1.0f, -0.5f, 0.0f}), 1.0f);
    EXPECT_EQ(kh_chroma_ratio(float3{1.0f, 0.5f, 0.5f}), 0.5f);
    EXPECT_EQ(kh_chroma_ratio(grey(0.3f)), 0.0f);
    EXPECT_EQ(kh_chroma_ratio(grey(kNaN)), 0.0f);
    // A NaN channel is ignored by the maximum and minimum.
    EXPECT_EQ(kh_hsv(float3{kNaN, 0.5f, 0.25f}).z, 0.5f);
}

TEST(SaturationAboutLuma, KeepsLumaAndScalesTheChroma) {
    const float3 colours[] = {{0.8f, 0.4f, 0.1f}, {-0.2f, 0.5f, 1.3f}, {0.02f, 0.03f, 0.9f}};
    for (const float3& c : colours) {
        for (float k : {0.0f, 0.5f, 1.7f}) {
            const float3 out = kh_saturate_about_luma(c, k);
            EXPECT_NEAR(lumaOf(out), lumaOf(c), 1e-6) << k;
            EXPECT_NEAR(chromaLength(out), k * chromaLength(c), 1e-6) << k;
        }
        const float Y = kh_luma(c);
        EXPECT_COLOUR_NEAR(kh_saturate_about_luma(c, 0.0f), grey(Y), 0.0);
    }
}

TEST(ChromaDensity, GainAndDarkeningFollowAmountAndChromaRatio) {
    const float3 green{0.0f, 1.0f, 0.0f};
    struct Case {
        float D, sigma, k, stops;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.14f, -0.55f},
        {-4.5f, 1.0f, 0.37f, 2.475f},
        {2.0f, 0.5f, 1.14f, -0.55f},
        {-20.0f, 1.0f, 0.1f, 11.0f},  // the chroma gain stops at 0.1, so chroma never inverts
        {3.0f, 0.0f, 1.0f, 0.0f},     // grey: nothing happens
    };
    for (const Case& c : cases) {
        const float3 expected = kh_scale(kh_saturate_about_luma(green, c.k), std::exp2(c.stops));
        EXPECT_COLOUR_NEAR(kh_chroma_density(green, c.D, c.sigma), expected, 2e-6 * std::exp2(c.stops))
            << "D " << c.D << " sigma " << c.sigma;
    }
}

// Colours of every kind the rotation meets: saturated, pastel, dark, negative, above 1.
const float3 kRotationColours[] = {
    {1.0f, 0.0f, 0.0f}, {0.9f, 0.6f, 0.45f}, {0.1f, 0.3f, 0.8f}, {0.02f, 0.01f, 0.005f}, {-0.2f, 0.4f, 1.6f},
};

TEST(LumaAxisRotation, TurnsByTheAngleAboutTheLumaAxisKeepingLumaAndChroma) {
    for (const float3& c : kRotationColours) {
        for (float angle : {30.0f, -5.0f, 12.6f, 90.0f, -170.0f}) {
            SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ", " << c.z << ") by " << angle);
            const float3 out = kh_hue_rotate(c, angle);
            EXPECT_NEAR(lumaOf(out), lumaOf(c), 1e-6);
            EXPECT_NEAR(chromaLength(out), chromaLength(c), 2e-6);
            EXPECT_NEAR(turnDegrees(c, out), angle, 2e-3 * (1.0 + 1e-3 / chromaLength(c)));
            EXPECT_COLOUR_NEAR(kh_hue_rotate(out, -angle), c, 2e-6);
        }
    }
}

// A stored angle of any size turns as its remainder within one turn, the same
// bits, and one within a turn as it is: sin and cos never meet a huge argument.
TEST(LumaAxisRotation, WholeTurnsComeOffFirst) {
    const float3 c{0.6f, 0.3f, 0.1f};
    for (float angle : {725.0f, -1e9f, 1e9f, 3.0e38f, 16777217.0f})
        EXPECT_TRUE(sameBits(kh_hue_rotate(c, angle), kh_hue_rotate(c, fmodf(angle, 360.0f)))) << angle;
    const float3 turned = kh_hue_rotate(c, -30.0f);
    const float a = -30.0f * KHLumaAxis::kDegreesToRadians;
    const float Y = kh_luma(c);
    EXPECT_EQ(turned.x, ((c.x - Y) * cosf(a) + Y) + sinf(a) * (KHLumaAxis::kG * (c.z - Y) - KHLumaAxis::kB * (c.y - Y)));
}

TEST(LumaAxisRotation, PositiveAnglesMoveHueTowardsYellowAndGreen) {
    const float3 red{1.0f, 0.0f, 0.0f};
    const float hRed = kh_hsv(red).x;
    EXPECT_GT(kh_hsv(kh_hue_rotate(red, 30.0f)).x, hRed);
    EXPECT_LT(kh_hsv(kh_hue_rotate(red, 30.0f)).x, 1.0f / 6.0f);
    // Negative angles go the other way, across the wrap into magenta.
    EXPECT_GT(kh_hsv(kh_hue_rotate(red, -30.0f)).x, 5.0f / 6.0f);
}

TEST(LumaAxisRotation, GreyAndTinyAnglesAreLeftAlone) {
    for (const float3& c : kRotationColours) {
        EXPECT_TRUE(sameBits(kh_hue_rotate(c, 0.0f), c));
        EXPECT_TRUE(sameBits(kh_hue_rotate(c, 0.9e-7f), c));
        EXPECT_TRUE(sameBits(kh_hue_rotate(c, -0.9e-7f), c));
    }
    // A grey has no chroma to turn: it stays grey at its value.
    for (float v : {0.0f, 0.18f, 1.0f, -0.4f}) {
        const float3 out = kh_hue_rotate(grey(v), 30.0f);
        EXPECT_COLOUR_NEAR(out, grey(v), 1e-7 * (1.0 + std::fabs(v))) << v;
    }
}

}  // namespace
