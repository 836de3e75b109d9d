/*
 * Checks the glow stage, which adds to a colour a tinted, Gaussian-weighted mean of how far the
 * luma around a pixel rises above a threshold. kh_glow_prepare turns the parameters and the image
 * height into a nine by nine grid of tap offsets and weights, and kh_glow then uses that one set
 * for each pixel. The tests hold this against a per-pixel reference, against sums worked out by
 * hand, and against the cases where the colour must come back untouched. The last test runs the
 * two-pass form, across and then down, on each target that can run and compares it with the grid
 * summed in double.
 */
#include "kernel/stages/03_glow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/fast/targets.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/kernel/stages/neighbourhood_reference.h"

namespace {

using reference::sourceOf;
using reference::texturedImage;

// The colour that receives the glow, c, is passed apart from the image the taps read, so a test
// can hand in values that img does not hold. The taps are prepared afresh on each call and must
// come from the same p and the height of the same image.
float3 glowAt(const TestImage& img, int32_t x, int32_t y, const KHParams& p, float3 c) {
    return kh_glow(c, sourceOf(img), x, y, p, kh_glow_prepare(p, img.height));
}

TEST(Glow, PerRenderTapsMatchThePerPixelFormBitForBit) {
    struct Case {
        int32_t space, width, height;
        float opacity, radius, threshold;
    };
    // Offsets grow with radius times height over 1080, and the outermost tap lies two such steps
    // out. Radius 24 at 1080 lines reaches 48 pixels, past both sides of a 24-pixel row, while
    // radius 1 at 40 lines rounds every offset to zero.
    const Case cases[] = {
        {3, 40, 30, 1.0f, 24.0f, 0.6f},  {0, 33, 21, 0.35f, 180.0f, 0.0f}, {1, 25, 40, 2.0f, 1.0f, 0.6f},
        {2, 31, 17, 0.7f, 55.55f, 0.9f}, {3, 24, 1080, 1.0f, 24.0f, 0.6f}, {0, 20, 2160, 0.5f, 7.25f, 1.5f},
    };
    for (const Case& k : cases) {
        const TestImage img = texturedImage(k.width, k.height);
        KHParams p = neutralParams();
        p.space = k.space;
        p.glowOpacity = k.opacity;
        p.glowRadius = k.radius;
        p.glowThreshold = k.threshold;
        p.glowColour = {0.9f, 0.7f, 1.3f};
        const KHSource src = sourceOf(img);
        // Prepared once for the whole image, as a render would; the reference gets only p and
        // works the same things out at each pixel.
        const KHGlowTaps taps = kh_glow_prepare(p, img.height);
        for (int32_t y : reference::testRows(k.height))
            for (int32_t x = 0; x < k.width; ++x) {
                const float3 c = img.pixel(x, y);
                ASSERT_TRUE(sameBits(kh_glow(c, src, x, y, p, taps), reference::glow(c, src, x, y, p)))
                    << "space " << k.space << " at " << x << "," << y;
            }
    }
}

TEST(Glow, OffAtOpacityZeroAndInGreyRamp) {
    const TestImage img = texturedImage(16, 12);
    // The wide radius and zero threshold keep the other settings from being the reason that
    // nothing is added.
    KHParams off = neutralParams();  // opacity 0
    off.glowRadius = 180.0f;
    off.glowThreshold = 0.0f;
    KHParams negative = off;
    negative.glowOpacity = -1.0f;
    KHParams ramp = off;
    ramp.glowOpacity = 1.0f;
    ramp.view = 5;
    // The bit comparison shows that the colour is passed through rather than given a glow of zero:
    // -0.0 + 0.0 would come back as +0.0.
    for (const KHParams& p : {off, negative, ramp})
        for (float3 c : {float3{0.2f, 5.0f, -0.3f}, float3{NAN, -0.0f, INFINITY}})
            EXPECT_TRUE(sameBits(glowAt(img, 5, 5, p, c), c));
}

TEST(Glow, UniformLumaOneAddsTheTintedExcess) {
    const TestImage img(30, 20, {1.0f, 1.0f, 1.0f});
    KHParams p = neutralParams();
    p.space = 3;
    p.glowOpacity = 1.0f;
    p.glowThreshold = 0.6f;
    p.glowColour = {1.0f, 0.8f, 0.55f};
    // Both ends of the last row, where taps fall outside the image. At 20 lines the default radius
    // of 24 puts the outermost taps 0.89 pixels out, which rounds to 1. They must still count as
    // luma 1, or the mean would drop at the edge. The excess is 1 - 0.6 = 0.4, and the tint makes
    // it 0.4, 0.32 and 0.22.
    for (int32_t x : {0, 15, 29}) {
        const float3 out = glowAt(img, x, 19, p, {1.0f, 1.0f, 1.0f});
        EXPECT_NEAR(out.x - 1.0f, 0.4f, 1e-6f);
        EXPECT_NEAR(out.y - 1.0f, 0.32f, 1e-6f);
        EXPECT_NEAR(out.z - 1.0f, 0.22f, 1e-6f);
    }
}

TEST(Glow, TinyRadiusReducesToThePixelItself) {
    const TestImage img = texturedImage(20, 100);
    KHParams p = neutralParams();
    p.space = 3;
    p.glowOpacity = 0.8f;
    p.glowRadius = 1.0f;  // 0.09 pixels at 100 lines: every tap rounds to the centre
    p.glowThreshold = 0.3f;
    const KHGlowTaps taps = kh_glow_prepare(p, img.height);
    for (int32_t n = 0; n < 9; ++n) {
        EXPECT_EQ(taps.dx[n], 0);
        EXPECT_EQ(taps.dy[n], 0);
    }
    for (int32_t x : {0, 3, 19}) {
        const float3 c = img.pixel(x, 50);
        // With all taps on the centre the weighted mean is the pixel's own excess. A luma of 0.5
        // gives (0.5 - 0.3) x 0.8 = 0.16, so red gains 0.16, green 0.128 and blue 0.088 through
        // the default tint of 1, 0.8, 0.55.
        const float q = std::max(kh_luma(c) - 0.3f, 0.0f) * 0.8f;
        const float3 out = glowAt(img, x, 50, p, c);
        EXPECT_NEAR(out.x, c.x + q * 1.0f, 1e-5f);
        EXPECT_NEAR(out.y, c.y + q * 0.8f, 1e-5f);
        EXPECT_NEAR(out.z, c.z + q * 0.55f, 1e-5f);
    }
}

TEST(Glow, TapOffsetsAndWeightsFollowTheGrid) {
    KHParams p = neutralParams();  // glowRadius 24
    // The step is the radius scaled from 1080 lines to the image height: 24 x 2160 / 1080 = 48.
    const KHGlowTaps taps = kh_glow_prepare(p, 2160);
    // step 48 pixels, taps 24 pixels apart; the Gaussian's sigma is two taps.
    EXPECT_EQ(taps.dx[0], -96);
    EXPECT_EQ(taps.dx[4], 0);
    EXPECT_EQ(taps.dy[5], 24);
    EXPECT_EQ(taps.weight[4 * 9 + 4], 1.0f);
    // Two taps from the centre is one sigma, hence exp(-0.5). The grid is stored row by row, nine
    // to a row, with the centre at index 40.
    EXPECT_FLOAT_EQ(taps.weight[4 * 9 + 6], std::exp(-0.5f));
    // Rounding is half away from zero: step 3 gives offsets of 1.5 x n.
    const KHGlowTaps odd = kh_glow_prepare(p, 135);
    // The offsets before rounding are 1.5, -1.5 and 4.5. Rounding halves to even would turn the
    // last into 4 and fail here.
    EXPECT_EQ(odd.dx[5], 2);
    EXPECT_EQ(odd.dx[3], -2);
    EXPECT_EQ(odd.dx[7], 5);  // 4.5
}

// The grid's weights are a row weight times a column weight, so the fast path
// sums it in two passes of nine over the plane of glowing parts. On every
// target the two passes must come within rounding of the grid summed in double
// (the terms are never negative, so that is a relative bound), and give a
// damaged pixel what the grid gives it.
TEST(Glow, TwoPassesOfNineGiveTheGridsSumWithinRounding) {
    const KHGlowTaps any = kh_glow_prepare(neutralParams(), 1080);
    for (int32_t j = 0; j < kGlowSide; ++j)
        for (int32_t k = 0; k < kGlowSide; ++k) {
            // The tolerance is relative, about two float epsilons: one product of two rounded
            // weights may differ from the directly rounded weight by that much.
            const float w = any.weight[j * kGlowSide + k];
            EXPECT_NEAR(any.across[k] * any.down[j], w, 2.5e-7 * w) << j << "," << k;
        }

    struct Case {
        int32_t width, height;
        float radius;
        bool damaged;  // NaN and infinite glowing parts among the pixels
    };
    const Case cases[] = {
        {40, 30, 24.0f, false}, {33, 21, 180.0f, true},  {64, 1, 121.6f, false},  // every tap on the pixel itself
        {1, 37, 55.55f, true},  {17, 240, 7.25f, true},  {300, 20, 1.0f, false},
    };
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        p.glowRadius = c.radius;
        // Not const, because the plane of glowing parts is attached below. The plane only points
        // into bright, which has to outlive its use.
        KHGlowTaps taps = kh_glow_prepare(p, c.height);
        const int32_t w = c.width, h = c.height;
        const TestImage img = texturedImage(w, h);
        std::vector<float> bright(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                float& b = bright[static_cast<size_t>(y) * w + x];
                b = kh_glow_bright(img.pixel(x, y), 0.3f);
                // A scattered pattern that mixes both kinds of damage: (0, 0) becomes NaN, and (2,
                // 3), where 14 + 9 = 23 and x + y is odd, becomes infinite.
                if (c.damaged && (x * 7 + y * 3) % 23 == 0) b = (x + y) % 2 ? INFINITY : NAN;
            }
        taps.bright = KHPlane{bright.data(), w, w, h};
        // Reads outside the image take the nearest edge pixel.
        const auto at = [&](int32_t x, int32_t y) {
            return bright[static_cast<size_t>(std::min(std::max(y, 0), h - 1)) * w + std::min(std::max(x, 0), w - 1)];
        };
        for (KHTarget t : kKHTargets) {
            if (!kh_target_runs(t)) continue;
            // sums starts as a copy of bright, so each row given to the down pass holds the
            // pixels' own glowing parts on entry.
            std::vector<float> across(bright.size()), sums = bright;
            for (int32_t y = 0; y < h; ++y)
                kh_glow_across_run(t, taps, w, bright.data() + static_cast<size_t>(y) * w,
                                   across.data() + static_cast<size_t>(y) * w);
            // A loop of its own, since the down pass reads rows above and below y and needs the
            // across plane finished first.
            for (int32_t y = 0; y < h; ++y)
                kh_glow_down_run(t, taps, KHPlane{across.data(), w, w, h}, y, 0, w,
                                 sums.data() + static_cast<size_t>(y) * w);
            int failures = 0;
            for (int32_t y = 0; y < h && failures < 5; ++y)
                for (int32_t x = 0; x < w && failures < 5; ++x) {
                    double sum = 0.0, weights = 0.0;
                    for (int32_t j = -4; j <= 4; ++j)
                        for (int32_t k = -4; k <= 4; ++k) {
                            // Sigma is two taps, so the exponent is -(j² + k²) / 8. The weights
                            // are computed anew in double, while the offsets come from taps, so
                            // only the summing is under test.
                            const double weight = std::exp(-0.125 * (j * j + k * k));
                            const float b = at(x + taps.dx[k + 4], y + taps.dy[j + 4]);
                            // A damaged tap adds nothing, yet its weight still counts in the
                            // divisor, so damage dims its neighbours slightly instead of spreading
                            // to them.
                            sum += std::isfinite(b) ? weight * b : 0.0;
                            weights += weight;
                        }
                    const float own = at(x, y);
                    // Only a pixel that is itself damaged gets a NaN or infinite answer, by adding
                    // its own value to the finite sum.
                    const double truth = (std::isfinite(own) ? sum : sum + own) / weights;
                    // The two passes leave a plain weighted sum; dividing by weightSum turns it
                    // into the mean that truth holds.
                    const double twoPasses = double(sums[static_cast<size_t>(y) * w + x]) / taps.weightSum;
                    // NaN needs its own branch because it never equals itself, and infinity must
                    // match exactly. For finite values the bound is relative, so a truth of zero
                    // allows no error at all.
                    const bool close = std::isfinite(truth)  ? std::fabs(twoPasses - truth) <= 1e-6 * truth
                                       : std::isnan(truth) ? std::isnan(twoPasses)
                                                           : twoPasses == truth;
                    if (!close) {
                        ++failures;
                        ADD_FAILURE() << kh_target_name(t) << ", " << w << "x" << h << " radius " << c.radius
                                      << " at " << x << "," << y << ": two passes " << twoPasses
                                      << ", double grid " << truth;
                    }
                }
        }
    }
}

}  // namespace
