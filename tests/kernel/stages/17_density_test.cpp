#include "kernel/stages/17_density.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/hue.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

const float3 kGreen{0.0f, 1.0f, 0.0f};
const float3 kRed{1.0f, 0.0f, 0.0f};

TEST(Density, SwitchOffOrNoAmountLeavesTheColourBitIdentical) {
    const float3 colours[] = {{0.8f, 0.4f, 0.1f}, {1e-10f, 1.0f, 0.0f}, {-0.3f, 0.6f, 1.4f}, grey(0.5f)};
    KHParams off = neutralParams();
    off.densityOn = 0;
    off.density = 2.0f;
    off.densGreen = 1.5f;
    for (const float3& c : colours) {
        EXPECT_TRUE(sameBits(kh_density(c, neutralParams()), c));
        EXPECT_TRUE(sameBits(kh_density(c, off), c));
    }
}

TEST(Density, GreysAreUnchangedWhateverTheAmounts) {
    KHParams p = neutralParams();
    p.density = 3.0f;
    p.densRed = -1.5f;
    for (float v : {0.0f, 0.18f, 1.0f, -0.4f, 7.0f}) EXPECT_TRUE(sameBits(kh_density(grey(v), p), grey(v))) << v;
}

TEST(Density, AmountsActOnTheirOwnHueFamily) {
    struct Case {
        const char* name;
        float3 colour;
        float density, densGreen;
        float k, stops;  // expected chroma gain and darkening
    };
    const Case cases[] = {
        {"green, densGreen 1", kGreen, 0.0f, 1.0f, 1.14f, -0.55f},
        {"green at the extreme", kGreen, -3.0f, -1.5f, 0.37f, 2.475f},
        {"red ignores densGreen", kRed, 0.0f, 1.0f, 1.0f, 0.0f},
        {"red, global 1", kRed, 1.0f, 1.0f, 1.14f, -0.55f},
    };
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        p.density = c.density;
        p.densGreen = c.densGreen;
        const float3 expected = kh_scale(kh_saturate_about_luma(c.colour, c.k), std::exp2(c.stops));
        EXPECT_COLOUR_NEAR(kh_density(c.colour, p), expected, 2e-6 * std::exp2(c.stops)) << c.name;
    }
    KHParams p = neutralParams();
    p.densGreen = 1.0f;
    EXPECT_TRUE(sameBits(kh_density(kRed, p), kRed));
}

TEST(Density, EachFamilyAmountActsOnItsOwnHueCentre) {
    // Red, yellow, green, cyan, blue, magenta at their centres, each with only its own
    // amount at 1: k = 1.14 and 2 ^ -0.55 for that family, nothing for the others.
    float KHParams::*const amounts[6] = {&KHParams::densRed,  &KHParams::densYellow, &KHParams::densGreen,
                                         &KHParams::densCyan, &KHParams::densBlue,   &KHParams::densMagenta};
    const float3 centres[6] = {{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                               {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (int j = 0; j < 6; ++j) {
        KHParams p = neutralParams();
        p.*amounts[j] = 1.0f;
        for (int i = 0; i < 6; ++i) {
            const float3 expected = i == j ? kh_scale(kh_saturate_about_luma(centres[i], 1.14f), std::exp2(-0.55f))
                                           : centres[i];
            EXPECT_COLOUR_NEAR(kh_density(centres[i], p), expected, 2e-6) << "amount " << j << " on hue " << i;
        }
    }
}

TEST(Density, HueWeightsAreSmoothBumpsThatShareTheCircle) {
    float w[6];
    kh_density_weights(1.0f / 12.0f, w);  // halfway between red and yellow
    EXPECT_NEAR(w[0], 0.5f, 1e-6);
    EXPECT_NEAR(w[1], 0.5f, 1e-6);
    for (int j = 2; j < 6; ++j) EXPECT_EQ(w[j], 0.0f) << j;

    // Off the midpoint the weights follow smoothstep, not a straight line: at hue
    // 0.03 red has u = 0.82 and yellow u = 0.18.
    kh_density_weights(0.03f, w);
    EXPECT_NEAR(w[0], 0.914464f, 1e-6);
    EXPECT_NEAR(w[1], 0.085536f, 1e-6);

    for (int j = 0; j < 6; ++j) {
        kh_density_weights(j / 6.0f, w);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(w[i], i == j ? 1.0f : 0.0f, 1e-6) << j << " " << i;
    }
    // Between neighbouring centres the weights add up to 1, across the wrap too.
    for (float h : {0.03f, 0.2f, 0.47f, 0.71f, 0.97f}) {
        kh_density_weights(h, w);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3] + w[4] + w[5], 1.0f, 1e-6) << h;
    }

    // The stage uses the weighted mean: orange with red 1 and yellow -1 cancels out.
    KHParams p = neutralParams();
    p.densRed = 1.0f;
    p.densYellow = -1.0f;
    const float3 orange{1.0f, 0.5f, 0.0f};
    EXPECT_COLOUR_NEAR(kh_density(orange, p), orange, 1e-6);
    p.densYellow = 0.0f;
    EXPECT_COLOUR_NEAR(kh_density(orange, p), kh_chroma_density(orange, 0.5f, 1.0f), 1e-6);
}

}  // namespace
