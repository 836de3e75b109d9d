/*
 * Tests the skin stage, which turns hue, scales chroma about luma and brightens, then blends the
 * result with the input by the skin mask. Masks are passed in by hand, so any hue can be treated
 * as skin and the mask stage plays no part. Turns are measured in degrees and checked together
 * with luma, which a pure hue change must keep.
 */
#include "kernel/stages/18_skin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/hue.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

constexpr KHMasks kSkin{1.0f, 0.0f, 0.0f};
// This tone sits on the skin hue centre of 0.075, so evening the skin would not turn it.
const float3 kSkinTone = fromHsv(0.075, 0.5, 0.8);

TEST(Skin, SwitchMixOrMaskAtZeroLeaveThePixelBitIdentical) {
    KHParams active = neutralParams();
    active.skinHue = 20.0f;
    active.skinSat = 1.5f;
    active.skinRadiance = 1.0f;

    KHParams off = active;
    off.skinOn = 0;
    KHParams unmixed = active;
    unmixed.skinMix = 0.0f;
    const float3 colours[] = {kSkinTone, {1e-10f, 1.0f, 0.0f}, {-0.0f, 0.2f, 0.4f}};
    for (const float3& c : colours) {
        EXPECT_TRUE(sameBits(kh_skin(c, kSkin, off), c));
        EXPECT_TRUE(sameBits(kh_skin(c, kSkin, unmixed), c));
        // Foliage and sky are at full strength here to show that only the skin mask opens this
        // stage.
        EXPECT_TRUE(sameBits(kh_skin(c, KHMasks{0.0f, 1.0f, 1.0f}, active), c));
        // Neutral controls on full skin: not even the rounding of the luma round trip.
        EXPECT_TRUE(sameBits(kh_skin(c, kSkin, neutralParams()), c));
    }
}

TEST(Skin, HueRotationKeepsLumaAndLeavesGreyAlone) {
    KHParams p = neutralParams();
    p.skinHue = 30.0f;
    const float3 out = kh_skin(kSkinTone, kSkin, p);
    EXPECT_NEAR(turnDegrees(kSkinTone, out), 30.0, 1e-3);
    EXPECT_NEAR(lumaOf(out), lumaOf(kSkinTone), 1e-6);
    EXPECT_GT(kh_hsv(out).x, kh_hsv(kSkinTone).x);  // towards yellow
    // Grey has no hue to turn, so it must come back within rounding.
    for (float v : {0.1f, 0.6f}) EXPECT_COLOUR_NEAR(kh_skin(grey(v), kSkin, p), grey(v), 1e-7) << v;
}

TEST(Skin, EvenSkinPullsHuesTowardsTheSkinCentreAndFadesOnTheFarSide) {
    struct Case {
        double hue, turn;  // turn in degrees
    };
    // The turn is d x 360 x 0.7, with d the shorter way to the centre. It is full up to |d| = 0.25
    // and fades to 0 at 0.5. There d changes sign, and without the fade neighbouring hues would
    // jump between +126 and -126 degrees.
    const Case cases[] = {
        {0.025, 12.6},         // d = 0.05: 0.05 x 360 x 0.7
        {0.075, 0.0},          // at the centre
        {0.325, -63.0},        // |d| = 0.25: still the full turn
        {0.9, 44.1},           // d = 0.175 across the wrap
        {0.45, -47.25},        // |d| = 0.375: half faded
        {0.575, 0.0},          // opposite the centre: fully faded
    };
    KHParams p = neutralParams();
    p.skinEven = 1.0f;
    for (const Case& c : cases) {
        const float3 in = fromHsv(c.hue, 0.6, 0.7);
        const float3 out = kh_skin(in, kSkin, p);
        EXPECT_NEAR(turnDegrees(in, out), c.turn, 2e-3) << "hue " << c.hue;
        EXPECT_NEAR(lumaOf(out), lumaOf(in), 1e-6) << "hue " << c.hue;
    }
}

TEST(Skin, RosyTurnsAndBrighteningGainsOnMaskedPixels) {
    KHParams rosy = neutralParams();
    rosy.skinRosy = 1.0f;
    // The rosy turn is a fixed -5 degrees whatever the hue, unlike evening, which depends on the
    // distance to the centre.
    for (double hue : {0.075, 0.3, 0.7}) {
        const float3 in = fromHsv(hue, 0.5, 0.8);
        EXPECT_NEAR(turnDegrees(in, kh_skin(in, kSkin, rosy)), -5.0, 1e-3) << hue;
    }

    struct Case {
        float radiance, pop;
        double gain;
    };
    // Radiance adds 0.25 stops per unit and pop 0.22, and the stops add up: 1 and 1 give 0.25 +
    // 0.22 = 0.47.
    const Case cases[] = {{2.0f, 0.0f, std::exp2(0.5)}, {0.0f, 2.0f, std::exp2(0.44)}, {1.0f, 1.0f, std::exp2(0.47)}};
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        p.skinRadiance = c.radiance;
        p.skinPop = c.pop;
        const float3 expected{static_cast<float>(kSkinTone.x * c.gain), static_cast<float>(kSkinTone.y * c.gain),
                              static_cast<float>(kSkinTone.z * c.gain)};
        EXPECT_COLOUR_NEAR(kh_skin(kSkinTone, kSkin, p), expected, 1e-6) << c.radiance << " " << c.pop;
        // Half the mask, half the change.
        const float3 half = kh_skin(kSkinTone, KHMasks{0.5f, 0.0f, 0.0f}, p);
        // The mask blends colours, not stops: for a gain of 1.414 half the mask gives 1.207, not 2
        // ^ 0.25 = 1.189.
        EXPECT_NEAR(half.x, 0.5 * (kSkinTone.x + expected.x), 1e-6);
    }
}

TEST(Skin, SaturationAboutLuma) {
    KHParams p = neutralParams();
    // skinSat is a factor, so 0 removes the chroma and leaves the luma as grey.
    p.skinSat = 0.0f;
    EXPECT_COLOUR_NEAR(kh_skin(kSkinTone, kSkin, p), grey(kh_luma(kSkinTone)), 1e-7);
}

}  // namespace
