/*
 * Checks the contrast stage, which scales a whole colour by one gain: its norm relative to the
 * pivot's, raised to a power set by the contrast. Expected values for greys come from a
 * double-precision form of the same formula.
 */
#include "kernel/stages/06_contrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernel/kernel_fixture.h"

namespace {

float3 grey(float v) { return float3{v, v, v}; }

// The gain of a neutral grey g: (norm / pivot norm) ^ (2^(contrast * 0.008) - 1), in double.
double greyGain(double g, double pivot, double contrast) {
    // The 0.000009 is 0.003 squared, which keeps the norm at 0.003 or more and the ratio finite at
    // black. The exponent has 1 taken off because the result multiplies g, which already supplies
    // one power.
    return std::pow(std::sqrt(g * g + 0.000009) / std::sqrt(pivot * pivot + 0.000009),
                    std::pow(2.0, contrast * 0.008) - 1.0);
}

TEST(Contrast, ScalesNeutralsAboutThePivot) {
    struct Case {
        float grey, pivot, contrast;
    };
    const Case cases[] = {
        {0.18f, 0.18f, 100.0f},  // at the pivot: unchanged
        {0.36f, 0.18f, 100.0f},  // about 2 ^ (2^0.8 - 1) = 1.67
        {0.09f, 0.18f, 100.0f},
        {0.36f, 0.36f, -60.0f},
        {0.5f, 0.04f, 30.0f},
    };
    for (const Case& k : cases) {
        KHParams p = neutralParams();
        p.pivot = k.pivot;
        p.contrast = k.contrast;
        const float3 out = kh_contrast(grey(k.grey), p);
        const double expected = k.grey * greyGain(k.grey, k.pivot, k.contrast);
        EXPECT_NEAR(out.x, expected, 2e-6 * expected) << k.grey << " " << k.pivot << " " << k.contrast;
        EXPECT_EQ(out.x, out.z);
    }
    EXPECT_NEAR(greyGain(0.36, 0.18, 100.0), 1.67, 0.005);
}

TEST(Contrast, BlackStaysBlackAndSignsSurvive) {
    KHParams p = neutralParams();
    p.contrast = 50.0f;
    EXPECT_TRUE(sameBits(kh_contrast(grey(0.0f), p), grey(0.0f)));
    // Near black the norm is floored: the gain is finite and below 1.
    const float gain = kh_contrast(grey(1e-6f), p).x / 1e-6f;
    // The ratio is about 0.0167 and the exponent 2^0.4 - 1 = 0.32, so the gain levels off near
    // 0.27.
    EXPECT_NEAR(gain, std::pow(0.003 / std::sqrt(0.18 * 0.18 + 0.000009), std::pow(2.0, 0.4) - 1.0), 1e-4);
    EXPECT_LT(gain, 1.0f);
    const float3 mixed = kh_contrast(float3{-0.2f, 0.4f, 0.1f}, p);
    EXPECT_LT(mixed.x, 0.0f);
    EXPECT_GT(mixed.y, 0.0f);
    // One gain for all channels keeps their ratio, -0.2 / 0.4 = -0.5.
    EXPECT_FLOAT_EQ(mixed.x / mixed.y, -0.5f);
}

TEST(Contrast, DefaultsLeaveEveryColourBitIdentical) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float3 colours[] = {grey(0.36f), {-0.0f, 3.0f, -1.0f}, {nan, 0.5f, 1e-30f}};
    for (const float3& c : colours) EXPECT_TRUE(sameBits(kh_contrast(c, neutralParams()), c));
}

}  // namespace
