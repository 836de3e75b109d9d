#include "kernel/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(Frame, BypassReturnsTheSourceBitForBitWhateverTheView) {
    TestImage img(4, 2, {0.3f, -0.2f, 1.7f});
    for (int32_t view = 0; view <= 6; ++view) {
        KHParams p = neutralParams();
        p.bypass = 1;
        p.view = view;
        p.exposure = 2.0f;
        const float3 out = img.transform(1, 1, p);
        EXPECT_TRUE(sameBits(out, img.pixel(1, 1))) << "view " << view;
    }
}

TEST(Frame, SplitViewShowsTheSourceLeftOfHalfTheWidth) {
    for (int32_t width : {1920, 1921}) {
        TestImage img(width, 1, {0.5f, 0.25f, 0.125f});
        KHParams p = neutralParams();
        p.view = 1;
        p.space = 3;
        p.master = 0.5f;
        p.exposure = 1.0f;  // once exposure is built the right half differs from the source
        const int32_t half = width / 2;
        EXPECT_TRUE(sameBits(img.transform(half - 1, 0, p), img.pixel(half - 1, 0))) << width;
        // The column at exactly half the width belongs to the result.
        const float3 right = img.transform(half, 0, p);
        p.view = 0;
        EXPECT_TRUE(sameBits(right, img.transform(half, 0, p))) << width;
    }
}

TEST(Frame, MasterHalfWithNeutralStagesReturnsTheSourceUpToRounding) {
    for (int32_t space = 0; space <= 3; ++space) {
        TestImage img(2, 2, {0.4f, 0.1f, 0.8f});
        KHParams p = neutralParams();
        p.space = space;
        p.master = 0.5f;
        const float3 out = img.transform(0, 0, p);
        EXPECT_NEAR(out.x, 0.4f, 2e-6f) << space;
        EXPECT_NEAR(out.y, 0.1f, 2e-6f) << space;
        EXPECT_NEAR(out.z, 0.8f, 2e-6f) << space;
    }
}

}  // namespace
