/*
 * Pins the grey ramp: view 5 replaces the colour by x / (width - 1) in all three channels, while
 * the other views tried pass it through.
 */
#include "kernel/stages/01_grey_ramp.h"

#include <gtest/gtest.h>

#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(GreyRamp, RunsFromZeroAtTheLeftToOneAtTheRight) {
    KHParams p = neutralParams();
    p.view = 5;
    const float3 in{0.7f, -0.2f, 3.0f};
    const struct {
        int32_t x, width;
        // A width of 1 leaves nothing to divide by and must give 0; column 959 of 1919 is the
        // middle, 959 / 1918 = 0.5.
        float g;
    } cases[] = {{0, 1, 0.0f}, {0, 2, 0.0f}, {1, 2, 1.0f}, {0, 1920, 0.0f}, {1919, 1920, 1.0f}, {959, 1919, 0.5f}};
    for (const auto& k : cases)
        EXPECT_TRUE(sameBits(kh_grey_ramp(in, k.x, k.width, p), float3{k.g, k.g, k.g})) << k.x << " of " << k.width;
}

TEST(GreyRamp, OtherViewsKeepTheColour) {
    const float3 in{0.7f, -0.2f, 3.0f};
    for (int32_t view : {0, 1, 2, 6, 9}) {
        KHParams p = neutralParams();
        p.view = view;
        EXPECT_TRUE(sameBits(kh_grey_ramp(in, 3, 10, p), in)) << view;
    }
}

}  // namespace
