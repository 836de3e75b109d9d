/*
 * Checks how a recipe changes a working-encoded colour, mostly one effect at a time. Most tests
 * copy the neutral recipe, change only the fields under test, and run the colour through
 * kh_apply_recipe. The result is compared with a value worked out by hand or with the neutral
 * recipe's output for the same colour. That second baseline allows bit-exact checks, because
 * neutral returns its input only up to rounding. The tests share nothing but constants, so they
 * can run in any order.
 */
#include "kernel/recipe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/colour.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Working-encoded colours across the range: black, shadows, skin, saturated, bright, negative.
const float3 kColours[] = {{0.0f, 0.0f, 0.0f},    {0.05f, 0.04f, 0.06f}, {0.45f, 0.45f, 0.45f}, {0.7f, 0.5f, 0.4f},
                           {0.9f, 0.1f, 0.2f},    {1.0f, 1.0f, 1.0f},    {1.6f, 1.2f, 0.9f},    {-0.2f, 0.3f, 0.1f}};

// A failure is reported at these lines, not at the caller's, so the label must tell which check
// failed.
void expectNear(float3 a, float3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(Recipe, NeutralReturnsTheInputUpToRounding) {
    for (const float3& c : kColours) expectNear(kh_apply_recipe(c, kNeutralRecipe), c, 1e-6f, "neutral");
}

TEST(Recipe, ZeroChromaGivesGreyOnItsLuma) {
    KHRecipe r = kNeutralRecipe;
    r.chromaScale = 0.0f;
    for (const float3& c : kColours) {
        const float3 out = kh_apply_recipe(c, r);
        // Exact on purpose: with no chroma left the channels must be identical, and only their
        // distance from the luma gets a tolerance.
        EXPECT_EQ(out.x, out.y);
        EXPECT_EQ(out.y, out.z);
        EXPECT_NEAR(out.x, kh_luma(c), 3e-6f);
    }
}

TEST(Recipe, ContrastIsSkippedOnlyWithin1e7OfOne) {
    const float3 c{0.7f, 0.5f, 0.4f};
    KHRecipe r = kNeutralRecipe;
    // Steps down because the next float above 1 is about 1.2e-7 away, already outside the band.
    r.contrastPower = std::nextafter(1.0f, 0.0f);  // 6e-8 below 1
    EXPECT_TRUE(sameBits(kh_apply_recipe(c, r), kh_apply_recipe(c, kNeutralRecipe)));
    r.contrastPower = 1.001f;
    const float3 out = kh_apply_recipe(c, r);
    EXPECT_GT(out.x, c.x);  // brighter than grey 0.18, so it gets brighter
    // The contrast acts on linear light about 0.18 grey.
    const float3 lin = kh_working_decode(c);
    // Takes the power's excess over 1, so 1.001 is passed as 0.001. One gain multiplies all three
    // channels, which keeps their ratios.
    const float gain = kh_pivot_gain_norm(lin, kPivotNorm018, 0.001f);
    expectNear(out, kh_working_encode(float3{lin.x * gain, lin.y * gain, lin.z * gain}), 1e-6f, "1.001");
}

TEST(Recipe, RolloffScalesAllChannelsByTheTargetLuma) {
    KHRecipe r = kNeutralRecipe;
    r.rolloff = 0.3f;
    const float3 out = kh_apply_recipe(float3{1.0f, 1.0f, 1.0f}, r);
    // The knee is at 0.65, with 0.35 left up to 1, so luma 1 gives u = 1: 0.35 / 1.3 = 0.269, plus
    // 0.65 makes 0.919.
    const float expected = 0.35f / 1.3f + 0.65f;  // u = 1
    EXPECT_NEAR(expected, 0.919f, 0.0005f);
    expectNear(out, float3{expected, expected, expected}, 1e-5f, "luma 1");
    // Below the knee nothing moves.
    expectNear(kh_apply_recipe(float3{0.6f, 0.6f, 0.6f}, r), float3{0.6f, 0.6f, 0.6f}, 1e-6f, "luma 0.6");
}

TEST(Recipe, LiftFadesOutAtLuma065) {
    KHRecipe r = kNeutralRecipe;
    r.lift = 0.02f;
    EXPECT_TRUE(sameBits(kh_apply_recipe(float3{0.0f, 0.0f, 0.0f}, r), float3{0.02f, 0.02f, 0.02f}));
    // Includes 0.65 itself: the lift must be exactly zero there, not merely small.
    for (float v : {0.65f, 0.8f, 1.5f}) {
        const float3 c{v, v, v};
        EXPECT_TRUE(sameBits(kh_apply_recipe(c, r), kh_apply_recipe(c, kNeutralRecipe))) << v;
    }
    // Negative luma gets the full lift.
    const float3 neg{-0.3f, -0.3f, -0.3f};
    const float3 base = kh_apply_recipe(neg, kNeutralRecipe);
    EXPECT_FLOAT_EQ(kh_apply_recipe(neg, r).x, base.x + 0.02f);
}

TEST(Recipe, RedShadowTintKeepsTheTintLumaNeutral) {
    KHRecipe r = kNeutralRecipe;
    r.shadowTintHue = 0.0f;
    r.shadowTintAmount = 0.1f;
    const float3 c{0.05f, 0.05f, 0.05f};  // luma below 0.08: full shadow weight, no highlight weight
    const float3 base = kh_apply_recipe(c, kNeutralRecipe);
    const float3 out = kh_apply_recipe(c, r);
    // Each channel moves by 2 * (its tint value - the tint's luma) * amount stops. Pure red has
    // luma 0.2126, so red gains 0.157 stops (x 1.115) and the others lose 0.043 (x 0.971).
    // Weighted by luma, these stops sum to zero.
    const double up = std::pow(2.0, 2.0 * (1.0 - 0.2126) * 0.1);
    const double down = std::pow(2.0, 2.0 * (0.0 - 0.2126) * 0.1);
    EXPECT_NEAR(out.x, base.x * up, 1e-7);
    EXPECT_NEAR(out.y, base.y * down, 1e-7);
    EXPECT_NEAR(out.z, base.z * down, 1e-7);
}

TEST(Recipe, TintHuesAreNotWrapped) {
    // 360 is red like 0; hues beyond either end saturate to the nearer end's colour.
    const float3 c{0.05f, 0.05f, 0.05f};
    auto tinted = [&](float hue) {
        KHRecipe r = kNeutralRecipe;
        r.shadowTintHue = hue;
        r.shadowTintAmount = 0.1f;
        return kh_apply_recipe(c, r);
    };
    EXPECT_TRUE(sameBits(tinted(360.0f), tinted(0.0f)));
    EXPECT_TRUE(sameBits(tinted(-90.0f), tinted(0.0f)));
    EXPECT_TRUE(sameBits(tinted(500.0f), tinted(360.0f)));
    // Without this the equalities above would also pass if the hue had no effect at all.
    EXPECT_FALSE(sameBits(tinted(120.0f), tinted(0.0f)));
}

TEST(Recipe, ChromaDensityRaisesChromaAndDarkensSaturatedColours) {
    KHRecipe r = kNeutralRecipe;
    r.chromaDensity = 1.0f;
    const float3 c{0.9f, 0.1f, 0.2f};
    const float3 out = kh_apply_recipe(c, r);
    const float3 base = kh_apply_recipe(c, kNeutralRecipe);
    // Chroma relative to luma rises while everything darkens.
    EXPECT_GT((out.x - out.y) / kh_luma(out), (base.x - base.y) / kh_luma(base));
    EXPECT_LT(kh_luma(out), kh_luma(base));
    // Greys have no saturation and stay put.
    const float3 g{0.45f, 0.45f, 0.45f};
    EXPECT_TRUE(sameBits(kh_apply_recipe(g, r), kh_apply_recipe(g, kNeutralRecipe)));
}

TEST(Recipe, OutputIsFiniteForExtremeInput) {
    // Values fill the recipe's members in declaration order, so reordering them changes what this
    // case tests.
    KHRecipe r{1.4f, 1.23f, 0.75f, 270.0f, 0.18f, 325.0f, 0.13f, 0.3f, 0.045f, 0.4f};
    const float3 colours[] = {{1e-30f, 0.0f, 0.0f}, {50.0f, -50.0f, 0.0f}, {-3.0f, -3.0f, -3.0f}};
    for (const float3& c : colours) {
        const float3 out = kh_apply_recipe(c, r);
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
    }
}

}  // namespace
