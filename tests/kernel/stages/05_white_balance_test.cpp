/*
 * Checks the white balance stage, which gives each channel its own gain in stops. Temperature
 * moves red and blue in opposite directions, and tint moves green against both; the defaults must
 * change no bit.
 */
#include "kernel/stages/05_white_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(WhiteBalance, TemperatureAndTintAreStopsPerChannel) {
    struct Case {
        float temp, tint, red, green, blue;  // stops per channel
    };
    // The last row shows that the two controls add up in stops: red gets -0.28 + 0.12 = -0.16, a
    // gain of about 0.895.
    const Case cases[] = {
        {1.0f, 0.0f, 0.14f, 0.0f, -0.14f},
        {0.0f, 1.0f, 0.06f, -0.12f, 0.06f},
        {-2.0f, 2.0f, -0.28f + 0.12f, -0.24f, 0.28f + 0.12f},
    };
    const float3 c{0.18f, 0.18f, 0.18f};
    for (const Case& k : cases) {
        KHParams p = neutralParams();
        p.temp = k.temp;
        p.tint = k.tint;
        const float3 out = kh_white_balance(c, p);
        EXPECT_FLOAT_EQ(out.x, 0.18f * std::pow(2.0f, k.red)) << k.temp << " " << k.tint;
        EXPECT_FLOAT_EQ(out.y, 0.18f * std::pow(2.0f, k.green)) << k.temp << " " << k.tint;
        EXPECT_FLOAT_EQ(out.z, 0.18f * std::pow(2.0f, k.blue)) << k.temp << " " << k.tint;
    }
    // Temperature alone leaves green untouched bit for bit.
    KHParams p = neutralParams();
    p.temp = 1.0f;
    EXPECT_EQ(kh_white_balance(c, p).y, c.y);
}

TEST(WhiteBalance, DefaultsLeaveEveryColourBitIdentical) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in red must stay in red, as the channels do not share a gain.
    const float3 colours[] = {{0.18f, 0.18f, 0.18f}, {-0.0f, 3.0f, -1.0f}, {nan, 0.5f, 1e-30f}};
    for (const float3& c : colours) EXPECT_TRUE(sameBits(kh_white_balance(c, neutralParams()), c));
}

}  // namespace
