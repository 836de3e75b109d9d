// The diagnostic views at their branch points in the whole kernel.
#include <gtest/gtest.h>

#include "kernel/colour.h"
#include "kernel/frame.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// At width 1921 half the width is 960.5, yet column 960 must already show the blend, so the split
// falls at the truncated half, 960, for both widths.
TEST(Views, SplitShowsTheSourceLeftOfHalfTheWidthAndTheBlendRight) {
    for (int32_t width : {1920, 1921}) {
        TestImage img(width, 2, {0.5f, 0.25f, 0.125f});
        KHParams p = neutralParams();
        p.view = 1;
        p.master = 0.5f;
        p.grain = 2.0f;  // the graded pixels differ from the source
        const float3 left = img.transform(959, 1, p);
        const float3 right = img.transform(960, 1, p);
        EXPECT_TRUE(sameBits(left, img.pixel(959, 1))) << width;
        EXPECT_FALSE(sameBits(right, img.pixel(960, 1))) << width;
        p.view = 0;
        // Both pixels were rendered with view 1. The right one must equal the normal render
        // exactly, and the left one must not, which proves that grading would have changed column
        // 959 had the split let it through.
        EXPECT_TRUE(sameBits(right, img.transform(960, 1, p))) << width;
        EXPECT_FALSE(sameBits(left, img.transform(959, 1, p))) << width;
    }
}

TEST(Views, UnknownViewRendersLikeNormal) {
    TestImage img(64, 48, {0.5f, 0.3f, 0.2f});
    KHParams p = neutralParams();
    p.grain = 1.0f;
    p.vignette = 1.0f;
    p.bloom = 1.0f;
    p.glowOpacity = 1.0f;
    p.glowThreshold = 0.1f;
    // The tests here use views 0 to 6, so these values lie above and below that range. Columns 0
    // and 31 are left of the middle of the 64-pixel image, where a fall-back to the split view
    // would show the bare source.
    for (int32_t view : {9, -1, 7}) {
        KHParams other = p;
        other.view = view;
        for (int32_t x : {0, 31, 63}) EXPECT_TRUE(sameBits(img.transform(x, 20, other), img.transform(x, 20, p))) << view;
    }
}

TEST(Views, MattesAndZonesIgnoreMaster) {
    TestImage img(16, 8, {0.8f, 0.45f, 0.3f});
    for (int32_t view : {2, 3, 4, 6}) {
        KHParams full = neutralParams();
        full.view = view;
        full.grain = 1.0f;
        KHParams dim = full;
        dim.master = view == 2 ? 0.3f : 0.5f;
        for (int32_t x : {0, 9}) EXPECT_TRUE(sameBits(img.transform(x, 3, dim), img.transform(x, 3, full))) << view;
    }
}

TEST(Views, GreyRampSkipsTheNeighbourhoodStagesAndBlendsWithTheSource) {
    TestImage img(11, 6, {2.5f, 2.0f, 1.5f});
    // A single highlight on the row under test gives bloom, halation and glow something to spread,
    // so a stage that still ran would change the pixels around it.
    img.set(5, 3, {9.0f, 9.0f, 9.0f});
    KHParams ramp = neutralParams();
    ramp.view = 5;
    ramp.space = 3;
    KHParams lit = ramp;
    lit.lens = 1;
    lit.bloom = 2.0f;
    lit.halation = 2.0f;
    lit.glowOpacity = 1.0f;
    lit.glowThreshold = 0.0f;
    for (int32_t x = 0; x < 11; ++x) EXPECT_TRUE(sameBits(img.transform(x, 3, lit), img.transform(x, 3, ramp))) << x;
    // Neutral grading returns the ramp, up to the working encoding's round trip.
    EXPECT_NEAR(img.transform(0, 3, ramp).x, 0.0f, 1e-6f);
    // The ramp divides by the width less one: on 11 columns x = 5 gives 5/10 = 0.5 and x = 10
    // gives exactly 1.
    EXPECT_NEAR(img.transform(10, 3, ramp).y, 1.0f, 1e-6f);
    EXPECT_NEAR(img.transform(5, 3, ramp).z, 0.5f, 1e-6f);
    // With master below 1 the ramp is blended with the source picture.
    ramp.master = 0.5f;
    EXPECT_NEAR(img.transform(10, 0, ramp).x, 0.5f * 2.5f + 0.5f * 1.0f, 1e-6f);
}

}  // namespace
