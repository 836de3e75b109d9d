/*
 * Checks that the linear colour stage multiplies each channel by one plus its own amount, and that
 * zero amounts return the input unchanged.
 */
#include "kernel/stages/07_linear_colour.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(LinearColour, GainsPerChannel) {
    KHParams p = neutralParams();
    // The factor is 1 + amount, so 0.5 turns -0.2 into -0.2 x 1.5 = -0.3.
    p.colourRed = -1.0f;
    p.colourGreen = 0.5f;
    const float3 out = kh_linear_colour(float3{0.4f, -0.2f, 0.7f}, p);
    EXPECT_EQ(out.x, 0.0f);   // -1 zeroes the channel
    EXPECT_EQ(out.y, -0.3f);  // sign kept
    EXPECT_EQ(out.z, 0.7f);
}

TEST(LinearColour, DefaultsLeaveEveryColourBitIdentical) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float3 colours[] = {{0.18f, 0.18f, 0.18f}, {-0.0f, 3.0f, -1.0f}, {nan, 0.5f, 1e-30f}};
    for (const float3& c : colours) EXPECT_TRUE(sameBits(kh_linear_colour(c, neutralParams()), c));
}

}  // namespace
