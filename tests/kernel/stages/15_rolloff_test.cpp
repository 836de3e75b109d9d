/*
 * Tests the highlight shoulder and the black lift, both driven by luma. Luma above the knee of
 * 0.65 is compressed and the channels are scaled with it; the lift is then added in full at black
 * and fades out by luma 0.65. A helper finds greys that hit the knee exactly, since rounding
 * decides on which side of it a colour falls.
 */
#include "kernel/stages/15_rolloff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/colour.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

float3 grey(float v) { return float3{v, v, v}; }

KHParams rolloffParams(float shoulder, float lift) {
    KHParams p = neutralParams();
    p.shoulder = shoulder;
    p.blackLift = lift;
    return p;
}

// The grey whose luma is exactly `luma` in float.
float3 greyOfLuma(float luma) {
    // Rounding in the weighted sum can put the luma of (v, v, v) a step away from v, so v is
    // walked up, then down, one float at a time.
    float v = luma;
    while (kh_luma(grey(v)) < luma) v = std::nextafter(v, 2.0f);
    while (kh_luma(grey(v)) > luma) v = std::nextafter(v, 0.0f);
    return grey(v);
}

TEST(Rolloff, WhiteRollsTowardsTheShoulderLimit) {
    struct Case {
        float in, shoulder, out;
    };
    // With e = luma - 0.65 the result is 0.65 + e / (1 + shoulder x e / 0.35). White at shoulder 1
    // gives 0.65 + 0.35 / 2 = 0.825, and very large input approaches 1.
    const Case cases[] = {{1.0f, 1.0f, 0.825f}, {2.0f, 1.0f, 0.92794f}, {1.0f, 0.5f, 0.883333f}, {1000.0f, 1.0f, 0.999877f}};
    for (const Case& c : cases) {
        const float3 out = kh_rolloff(grey(c.in), rolloffParams(c.shoulder, 0.0f));
        EXPECT_NEAR(out.x, c.out, 1e-4f) << c.in << " " << c.shoulder;
        EXPECT_EQ(out.x, out.z);
    }
}

TEST(Rolloff, KneeIsStrict) {
    const float3 knee = greyOfLuma(0.65f);
    // Stops the test if no float grey reaches the knee exactly, because the next check would then
    // prove nothing.
    ASSERT_EQ(kh_luma(knee), 0.65f);
    EXPECT_TRUE(sameBits(kh_rolloff(knee, rolloffParams(1.0f, 0.0f)), knee));
    const float3 above = kh_rolloff(grey(0.66f), rolloffParams(1.0f, 0.0f));
    EXPECT_LT(above.x, 0.66f);
    EXPECT_GT(above.x, 0.65f);
}

TEST(Rolloff, KeepsChannelRatiosOfSaturatedHighlights) {
    // The luma is about 0.706, above the knee. One common factor scales the channels, which keeps
    // the hue; rolling each channel alone would not.
    const float3 out = kh_rolloff(float3{1.2f, 0.6f, 0.3f}, rolloffParams(1.0f, 0.0f));
    EXPECT_LT(out.x, 1.2f);
    EXPECT_FLOAT_EQ(out.x / out.y, 2.0f);
    EXPECT_FLOAT_EQ(out.y / out.z, 2.0f);
}

TEST(Rolloff, LiftIsFullAtBlackAndNegativeLumaAndGoneFromTheRolledLuma065) {
    struct Case {
        float3 in;
        float shoulder;
        float3 out;
    };
    const float3 lowLuma{0.0722f, 0.0f, -0.2126f};  // luma 0: lifted, never rescaled
    // Expected values are written as the same float sums the stage forms, because they are
    // compared bit for bit.
    const Case cases[] = {
        {grey(0.0f), 0.0f, grey(0.1f)},
        {grey(-0.2f), 0.0f, grey(-0.2f + 0.1f)},
        {lowLuma, 1.0f, {0.0722f + 0.1f, 0.1f, -0.2126f + 0.1f}},
        {grey(0.7f), 0.0f, grey(0.7f)},
        {greyOfLuma(0.65f), 0.0f, greyOfLuma(0.65f)},
    };
    for (const Case& c : cases) {
        const float3 out = kh_rolloff(c.in, rolloffParams(c.shoulder, 0.1f));
        EXPECT_TRUE(sameBits(out, c.out)) << c.in.x << " -> " << out.x << " " << out.y << " " << out.z;
    }
    // A luma rolled below 0.65 is never the case: the roll-off keeps values above the knee above it,
    // so a bright pixel gets no lift even with a strong shoulder.
    const float3 bright = kh_rolloff(grey(3.0f), rolloffParams(1.0f, 0.1f));
    EXPECT_NEAR(bright.x, kh_rolloff(grey(3.0f), rolloffParams(1.0f, 0.0f)).x, 1e-7f);
    // Half-way into the fade the lift follows the smoothstep; a negative lift lowers.
    const float3 mid = kh_rolloff(grey(0.325f), rolloffParams(0.0f, -0.04f));
    // 0.325 is half of 0.65, where smoothstep is 0.5, so the lift of -0.04 counts as -0.02 and
    // gives 0.305.
    EXPECT_NEAR(mid.x, 0.325f - 0.04f * 0.5f, 2e-6f);
}

TEST(Rolloff, NaNLumaGetsTheFullLift) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN luma is not above the knee, so nothing is rescaled and the finite channels stay
    // finite.
    const float3 out = kh_rolloff(float3{nan, 0.2f, 0.2f}, rolloffParams(1.0f, 0.05f));
    EXPECT_TRUE(std::isnan(out.x));
    EXPECT_EQ(out.y, 0.2f + 0.05f);
}

TEST(Rolloff, DefaultsLeaveEveryColourBitIdentical) {
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity would become NaN in a ratio of lumas, so a shoulder of 0 has to bypass that
    // arithmetic.
    const float3 colours[] = {grey(5.0f), {-0.0f, 0.0f, -2.0f}, {inf, 0.5f, 1e-30f}};
    for (const float3& c : colours) EXPECT_TRUE(sameBits(kh_rolloff(c, neutralParams()), c));
}

}  // namespace
