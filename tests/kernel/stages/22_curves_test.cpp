/*
 * Tests kh_curves, which sends each channel through the preset curve, then the master curve, then
 * that channel's own curve, and blends the result with the input by curveMix. The order matters
 * because the curves are not linear.
 */
#include "kernel/stages/22_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve.h"
#include "kernel/options.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(Curves, NewInstanceOrZeroAmountPassEveryValueBitForBit) {
    // With a zero amount the stage must skip the blend: infinity times 0 is NaN and would spoil
    // the infinite channels.
    const float3 colours[] = {{0.3f, 0.6f, 0.9f}, {-0.4f, 1.7f, -0.0f}, {kNaN, kInf, -kInf}, {1e-30f, 0.0f, 1.0f}};
    KHParams unmixed = neutralParams();
    unmixed.curvePreset = kCurveStrongS;
    unmixed.curveMasterMid = 0.7f;
    unmixed.curveMix = 0.0f;
    for (const float3& c : colours) {
        EXPECT_TRUE(sameBits(kh_curves(c, neutralParams()), c));
        EXPECT_TRUE(sameBits(kh_curves(c, unmixed), c));
    }
}

TEST(Curves, PresetThenMasterThenChannel) {
    KHParams p = neutralParams();
    p.curveMasterMid = 0.6f;
    const float3 in{0.5f, 0.25f, 0.375f};
    EXPECT_COLOUR_NEAR(kh_curves(in, p), (float3{0.6f, 0.25f, 0.4352f}), 5e-5);

    p.curvePreset = kCurveGentleS;
    p.curveRedShadow = 0.3f;
    const float3 out = kh_curves(in, p);
    auto chain = [&](float x, float s) {
        const float y = kh_curve(kh_curve_preset(x, kCurveGentleS), 0.0f, 0.25f, 0.6f, 0.75f, 1.0f);
        return kh_curve(y, 0.0f, s, 0.5f, 0.75f, 1.0f);
    };
    EXPECT_EQ(out.x, chain(in.x, 0.3f));
    // A shadow point of 0.25 is neutral, so green and blue end on a straight line.
    EXPECT_EQ(out.y, chain(in.y, 0.25f));
    EXPECT_EQ(out.z, chain(in.z, 0.25f));
}

TEST(Curves, ChannelCurvesTouchOnlyTheirChannelAndTheAmountBlends) {
    KHParams p = neutralParams();
    p.curveGreenWhite = 0.8f;
    const float3 in{0.9f, 0.9f, 0.9f};
    const float3 out = kh_curves(in, p);
    EXPECT_EQ(out.x, 0.9f);
    EXPECT_LT(out.y, 0.9f);
    EXPECT_EQ(out.z, 0.9f);

    p.curveMix = 0.5f;
    EXPECT_NEAR(kh_curves(in, p).y, 0.5 * (0.9 + out.y), 1e-7);
}

TEST(Curves, NaNChannelStaysNaNWithoutDisturbingTheOthers) {
    KHParams p = neutralParams();
    p.curvePreset = kCurveMatteContrast;
    // This makes the blue NaN pass through a channel curve as well as the preset.
    p.curveBlueMid = 0.55f;
    const float3 out = kh_curves(float3{kNaN, 0.5f, kNaN}, p);
    EXPECT_TRUE(std::isnan(out.x));
    EXPECT_NEAR(out.y, 0.49f, 1e-7);
    EXPECT_TRUE(std::isnan(out.z));
}

}  // namespace
