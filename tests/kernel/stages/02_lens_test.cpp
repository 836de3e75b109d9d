/*
 * Checks the lens stage, which applies diffusion, bloom and halation to a decoded colour.
 * kh_lens_prepare turns the parameters and the image height into tap offsets once, and kh_lens
 * then reads the source at those offsets for each pixel, so the taps must belong to the same
 * parameters and height. One test compares this split with a reference that is given no taps; the
 * others use images simple enough to work the light out by hand.
 */
#include "kernel/stages/02_lens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_fixture.h"
#include "tests/kernel/stages/neighbourhood_reference.h"

namespace {

using reference::sourceOf;
using reference::texturedImage;

// Decodes the pixel in p's space before the stage sees it, then prepares the taps for this image's
// height. They are made again on each call, so a test may change p between calls without keeping
// stale offsets.
float3 lensAt(const TestImage& img, int32_t x, int32_t y, const KHParams& p) {
    const KHSource src = sourceOf(img);
    return kh_lens(kh_decode(img.pixel(x, y), p.space), src, x, y, p, kh_lens_prepare(p, img.height));
}

TEST(Lens, PerRenderTapsMatchThePerPixelFormBitForBit) {
    struct Case {
        int32_t lens, space, width, height;
        float diffusion, bloom, halation, radius, threshold;
    };
    // Radius x height / 1080 is below one pixel for the four small images, but 8.5 and 63 pixels
    // for the two tall ones. These are only 24 and 20 columns wide, so sideways taps also land
    // outside the image.
    const Case cases[] = {
        {0, 3, 40, 30, 0.5f, 0.7f, 1.2f, 8.0f, 0.7f},     {1, 0, 33, 21, 0.0f, 0.0f, 0.0f, 32.0f, 0.1f},
        {2, 1, 25, 40, 0.3f, 0.0f, 2.0f, 1.0f, 0.7f},     {0, 2, 31, 17, 1.0f, 2.0f, 2.0f, 12.75f, 0.45f},
        {1, 3, 24, 1080, 0.2f, 1.0f, 0.5f, 8.5f, 0.7f},   {2, 0, 20, 2160, 0.0f, 0.3f, 1.0f, 31.5f, 4.0f},
    };
    for (const Case& k : cases) {
        const TestImage img = texturedImage(k.width, k.height);
        KHParams p = neutralParams();
        p.lens = k.lens;
        p.space = k.space;
        p.diffusion = k.diffusion;
        p.bloom = k.bloom;
        p.halation = k.halation;
        p.radius = k.radius;
        p.threshold = k.threshold;
        const KHSource src = sourceOf(img);
        const KHLensTaps taps = kh_lens_prepare(p, img.height);
        for (int32_t y : reference::testRows(k.height))
            for (int32_t x = 0; x < k.width; ++x) {
                const float3 c = kh_decode(img.pixel(x, y), p.space);
                // ASSERT ends the test at the first differing pixel, so one wrong offset does not
                // report thousands of failures.
                ASSERT_TRUE(sameBits(kh_lens(c, src, x, y, p, taps), reference::lens(c, src, x, y, p)))
                    << "lens " << k.lens << " space " << k.space << " at " << x << "," << y;
            }
    }
}

TEST(Lens, NeutralWithZeroAmountsAndGreyRampLeaveTheColourBitForBit) {
    const TestImage img = texturedImage(16, 12);
    KHParams neutral = neutralParams();
    KHParams ramp = neutralParams();
    ramp.view = 5;
    ramp.lens = 1;
    ramp.bloom = 2.0f;
    ramp.halation = 2.0f;
    ramp.diffusion = 1.0f;
    KHParams negative = neutralParams();
    negative.diffusion = -0.5f;  // totals at or below 0 mean no lens light
    // The -0.0 channel tells a stage that is skipped from one that adds a light of zero: -0.0 +
    // 0.0 is +0.0, which has other bits.
    for (const KHParams& p : {neutral, ramp, negative})
        for (float3 c : {float3{0.2f, 5.0f, -0.3f}, float3{0.0f, -0.0f, 1.0f}, float3{NAN, 1.0f, INFINITY}}) {
            const float3 out = kh_lens(c, sourceOf(img), 3, 4, p, kh_lens_prepare(p, img.height));
            EXPECT_TRUE(sameBits(out, c));
        }
}

TEST(Lens, StyleBaseAmountsAddToTheUserAmounts) {
    const TestImage img = texturedImage(30, 20);
    struct Case {
        int32_t lens;
        float userDiffusion, userBloom, userHalation;  // given with the style
        float diffusion, bloom, halation;              // the same light with "Neutral"
    };
    // Each style base is added to a user amount of 0 or to a total that clamps, so styled and
    // plain reach the same float and can be compared bit for bit.
    const Case cases[] = {
        {1, 0.0f, 0.0f, 0.0f, 0.10f, 0.12f, 0.0f},  // "Soft Bloom" alone
        {2, 0.0f, 0.0f, 0.0f, 0.08f, 0.0f, 0.10f},  // "Warm Vintage" alone
        {1, 1.0f, 0.0f, 0.0f, 1.0f, 0.12f, 0.0f},   // diffusion total 1.1 clamps to 1
        {7, 0.3f, 0.4f, 0.5f, 0.3f, 0.4f, 0.5f},    // unknown styles add nothing
    };
    for (const Case& k : cases) {
        KHParams styled = neutralParams();
        styled.lens = k.lens;
        styled.diffusion = k.userDiffusion;
        styled.bloom = k.userBloom;
        styled.halation = k.userHalation;
        KHParams plain = neutralParams();
        plain.diffusion = k.diffusion;
        plain.bloom = k.bloom;
        plain.halation = k.halation;
        for (int32_t x : {0, 7, 29})
            EXPECT_TRUE(sameBits(lensAt(img, x, 9, styled), lensAt(img, x, 9, plain))) << "lens " << k.lens << " x " << x;
    }
    // Bloom totals are not clamped: 2 + 0.12 lifts a bright uniform image by 2.12 x 0.2 x (luma - threshold).
    const TestImage bright(12, 12, {2.0f, 2.0f, 2.0f});
    // The luma is 2, so the lift is 2.12 x 0.2 x 1.3 = 0.551. A bloom total clamped to 2 would
    // give 0.52, far outside the tolerance.
    KHParams soft = neutralParams();
    soft.space = 3;
    soft.lens = 1;
    soft.bloom = 2.0f;
    EXPECT_NEAR(lensAt(bright, 6, 6, soft).y, 2.0f + 2.12f * 0.2f * (kh_luma({2.0f, 2.0f, 2.0f}) - 0.7f), 1e-5f);
}

TEST(Lens, UniformImageGetsOnlyTheBloomLift) {
    const float3 colour{1.4f, 1.1f, 0.9f};
    const TestImage img(20, 20, colour);
    KHParams p = neutralParams();
    p.space = 3;
    p.lens = 1;
    p.diffusion = 0.8f;
    p.halation = 1.5f;
    p.bloom = 0.5f;
    // Diffusion and halation are missing from the sum on purpose: where all pixels are equal, the
    // surroundings hold nothing that the pixel lacks. The 0.12 is the bloom that lens 1 adds to
    // the user's 0.5.
    const float lift = (0.5f + 0.12f) * 0.2f * (kh_luma(colour) - p.threshold);
    for (int32_t x : {0, 10, 19}) {
        const float3 out = lensAt(img, x, 0, p);
        EXPECT_NEAR(out.x, colour.x + lift, 1e-6f);
        EXPECT_NEAR(out.y, colour.y + lift, 1e-6f);
        EXPECT_NEAR(out.z, colour.z + lift, 1e-6f);
    }
}

TEST(Lens, RingRadiusScalesWithTheRenderHeight) {
    KHParams p = neutralParams();  // radius 8
    // Entries from 0 are the inner ring and from 8 the outer one, in steps of 45 degrees, so 10 is
    // a quarter turn and 12 a half turn.
    const KHLensTaps taps = kh_lens_prepare(p, 2160);
    // Inner ring 0.42 x 16 = 6.72 pixels; outer ring 16 pixels, first sample straight to the right.
    EXPECT_EQ(taps.dx[0], 7);
    EXPECT_EQ(taps.dy[0], 0);
    EXPECT_EQ(taps.dx[8], 16);
    EXPECT_EQ(taps.dy[8], 0);
    EXPECT_EQ(taps.dx[10], 0);
    EXPECT_EQ(taps.dy[10], 16);
    EXPECT_EQ(taps.dx[12], -16);
    EXPECT_EQ(taps.dx[9], 11);  // round(cos 45 x 16) = round(11.31)
    EXPECT_EQ(kh_lens_prepare(p, 1080).dx[8], 8);

    // A dark image with one bright pixel 16 columns right of the pixel: the
    // halation reaches it at height 2160, red strongest, and misses the
    // neighbours one column nearer or farther.
    TestImage img(48, 2160, {0.01f, 0.01f, 0.01f});
    // From column 20, tap 8 reads 20 + 16 = 36, the bright pixel; from 19 and 21 it reads 35 and
    // 37, which are dark.
    img.set(36, 1000, {8.0f, 8.0f, 8.0f});
    p.space = 3;
    p.halation = 1.0f;
    const float3 dark{0.01f, 0.01f, 0.01f};
    const float3 hit = lensAt(img, 20, 1000, p);
    EXPECT_GT(hit.x, dark.x);
    EXPECT_GT(hit.x - dark.x, hit.y - dark.y);
    EXPECT_GT(hit.y - dark.y, hit.z - dark.z);
    // Bit equality holds because a luma of 0.01 is below the threshold of 0.7, so dark taps add
    // nothing at all.
    EXPECT_TRUE(sameBits(lensAt(img, 19, 1000, p), dark));
    EXPECT_TRUE(sameBits(lensAt(img, 21, 1000, p), dark));
}

TEST(Lens, HalationFringesDarkPixelsNextToLightButNotTheLightItself) {
    // Left half bright, right half dark; radius so that the rings reach across the border.
    TestImage img(40, 40, {0.02f, 0.02f, 0.02f});
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 20; ++x) img.set(x, y, {3.0f, 3.0f, 3.0f});
    KHParams p = neutralParams();
    p.space = 3;
    p.halation = 1.0f;
    p.radius = 200.0f;  // 7.4 pixels at 40 lines
    // Column 21 is the second dark one. The inner ring, 0.42 x 7.4 = 3.1 pixels, already reaches
    // column 18 in the bright half.
    const float3 fringe = lensAt(img, 21, 20, p);
    EXPECT_GT(fringe.x - 0.02f, 0.0f);
    // Dividing by the red gain cancels the strength and the number of bright taps, which leaves
    // only the tint, 0.48 : 0.10 : 0.018.
    EXPECT_NEAR((fringe.y - 0.02f) / (fringe.x - 0.02f), 0.10f / 0.48f, 1e-4f);
    EXPECT_NEAR((fringe.z - 0.02f) / (fringe.x - 0.02f), 0.018f / 0.48f, 1e-4f);
    // Column 18 has bright taps too, but is as bright as they are. Halation added without regard
    // to the pixel's own light would pass the ratios above and fail here.
    EXPECT_TRUE(sameBits(lensAt(img, 18, 20, p), float3{3.0f, 3.0f, 3.0f}));
}

}  // namespace
