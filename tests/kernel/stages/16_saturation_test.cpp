/*
 * Tests the saturation stage, which merges saturation and vibrance into one factor and moves the
 * channels about their luma by it. The colour response decides whether that happens on the encoded
 * values or in linear light, with a decode before and an encode after. A factor of exactly 1 must
 * return the input bits in both responses, without rounding from the round trip.
 */
#include "kernel/stages/16_saturation.h"

#include <gtest/gtest.h>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Includes a tiny channel next to a bright one, which a saturation of factor 1 would wipe.
const float3 kColours[] = {{0.8f, 0.4f, 0.1f}, {1e-10f, 1.0f, 0.0f}, {-0.2f, 0.5f, 1.3f}, grey(0.4f),
                           {-0.0f, 0.0f, 0.3f}, {kNaN, 0.2f, 0.1f}};

KHParams withResponse(int32_t response) {
    KHParams p = neutralParams();
    p.colourResponse = response;
    return p;
}

TEST(Saturation, NeutralOrFactorOneLeavesTheColourBitIdenticalInBothResponses) {
    for (int32_t response : {int32_t{kResponseLegacyPerceptual}, int32_t{kResponseLinearLight}}) {
        for (const float3& c : kColours) EXPECT_TRUE(sameBits(kh_saturation(c, withResponse(response)), c));
        // Vibrance does nothing to a fully saturated colour: the factor is exactly 1.
        KHParams p = withResponse(response);
        p.vibrance = 1.0f;
        EXPECT_TRUE(sameBits(kh_saturation(float3{1.0f, 0.0f, 0.0f}, p), float3{1.0f, 0.0f, 0.0f}));
    }
}

TEST(Saturation, VibranceFavoursWeakColours) {
    KHParams p = withResponse(kResponseLegacyPerceptual);
    p.vibrance = 1.0f;
    const float3 half{1.0f, 0.5f, 0.5f};  // chroma ratio 0.5
    // Vibrance adds 0.65 x (1 - chroma ratio): 1 + 0.65 x 0.5 = 1.325. A ratio of 1 adds nothing.
    EXPECT_COLOUR_NEAR(kh_saturation(half, p), kh_saturate_about_luma(half, 1.325f), 1e-7);
    p.vibrance = -1.0f;
    p.saturation = 2.0f;
    // Saturation multiplies the vibrance factor: 2 x (1 - 0.325) = 1.35.
    EXPECT_COLOUR_NEAR(kh_saturation(half, p), kh_saturate_about_luma(half, 1.35f), 1e-6);
}

TEST(Saturation, ResponseChoosesTheEncodingOfTheLuma) {
    const float3 c{0.8f, 0.4f, 0.1f};
    KHParams p = withResponse(kResponseLegacyPerceptual);
    // A saturation of 0 collapses the colour to its luma, which makes the encoding used for that
    // luma directly visible.
    p.saturation = 0.0f;
    const float3 legacy = kh_saturation(c, p);
    EXPECT_COLOUR_NEAR(legacy, grey(kh_luma(c)), 0.0);

    p.colourResponse = kResponseLinearLight;
    const float3 linear = kh_saturation(c, p);
    const float linearLuma = kh_luma(kh_working_decode(c));
    EXPECT_COLOUR_NEAR(linear, grey(kh_working_encode1(linearLuma)), 1e-6);
    // Guards the test itself: if both responses gave nearly the same grey, the checks above could
    // not tell them apart.
    EXPECT_GT(std::fabs(linear.x - legacy.x), 0.01f);

    // Unknown responses behave like "Legacy perceptual".
    p.colourResponse = 2;
    EXPECT_TRUE(sameBits(kh_saturation(c, p), legacy));
}

TEST(Saturation, KeepsTheLumaOfItsOwnEncoding) {
    const float3 c{0.7f, 0.35f, 0.2f};
    // One factor below 1 and one above it: both must scale the distances from luma without moving
    // the luma itself.
    for (float s : {0.3f, 1.8f}) {
        KHParams p = withResponse(kResponseLegacyPerceptual);
        p.saturation = s;
        EXPECT_NEAR(lumaOf(kh_saturation(c, p)), lumaOf(c), 1e-6) << s;
        p.colourResponse = kResponseLinearLight;
        EXPECT_NEAR(lumaOf(kh_working_decode(kh_saturation(c, p))), lumaOf(kh_working_decode(c)), 1e-6) << s;
    }
}

}  // namespace
