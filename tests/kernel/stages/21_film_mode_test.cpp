/*
 * Checks kh_film_mode, which replaces a colour by the rendering of the chosen mode and then blends
 * from the original towards it by modeMix. Fixed input and output pairs pin each rendering, and
 * the blend is checked against kh_blend of the full result. The neutral mode must return its input
 * bit for bit, including values outside 0 to 1.
 */
#include "kernel/stages/21_film_mode.h"

#include <gtest/gtest.h>

#include "kernel/hue.h"
#include "kernel/options.h"
#include "tests/kernel/finishing_checks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

KHParams mode(int32_t m, float mix = 1.0f) {
    KHParams p = neutralParams();
    p.filmMode = m;
    p.modeMix = mix;
    return p;
}

TEST(FilmMode, ColourLeavesThePixelBitIdentical) {
    for (const float3& c : {float3{0.8f, 0.4f, 0.1f}, float3{-0.0f, 2.0f, -0.3f}})
        EXPECT_TRUE(sameBits(kh_film_mode(c, neutralParams()), c));
}

TEST(FilmMode, Renderings) {
    struct Case {
        const char* name;
        int32_t mode;
        float3 in, out;
        // The two-colour results are written to three decimals, hence their wider tolerance of
        // 5e-4.
        double tolerance;
    };
    const Case cases[] = {
        {"silver red", kFilmModeSilverMono, {1.0f, 0.0f, 0.0f}, grey(0.2126f), 1e-7},
        {"blue sensitive red", kFilmModeBlueSensitiveMono, {1.0f, 0.0f, 0.0f}, grey(0.08f), 1e-7},
        {"blue sensitive blue", kFilmModeBlueSensitiveMono, {0.0f, 0.0f, 1.0f}, grey(0.35f), 1e-7},
        {"two colour green", kFilmModeTwoColour, {0.0f, 1.0f, 0.0f}, {0.139f, 0.607f, 0.463f}, 5e-4},
        {"two colour red", kFilmModeTwoColour, {1.0f, 0.0f, 0.0f}, {0.780f, 0.060f, 0.060f}, 5e-4},
        {"out of range is silver", 6, {0.3f, 0.6f, 0.9f}, grey(0.2126f * 0.3f + 0.7152f * 0.6f + 0.0722f * 0.9f), 1e-7},
        {"negative is silver", -1, {1.0f, 0.0f, 0.0f}, grey(0.2126f), 1e-7},
    };
    // The blend c + (t - c) x 1 rounds by an ulp.
    for (const Case& c : cases) EXPECT_COLOUR_NEAR(kh_film_mode(c.in, mode(c.mode)), c.out, c.tolerance) << c.name;
    // Every rendering keeps a grey.
    for (int32_t m = kFilmModeSilverMono; m < kFilmModeCount; ++m)
        EXPECT_COLOUR_NEAR(kh_film_mode(grey(0.4f), mode(m)), grey(0.4f), 1e-7) << m;
}

TEST(FilmMode, BlendMovesTowardsTheRendering) {
    const float3 c{0.8f, 0.4f, 0.1f};
    const float3 full = kh_film_mode(c, mode(kFilmModeSilverMono));
    // Silver luma here is 0.46338, so half the blend gives about (0.6317, 0.4317, 0.2817).
    EXPECT_COLOUR_NEAR(kh_film_mode(c, mode(kFilmModeSilverMono, 0.5f)), kh_blend(c, full, 0.5f), 0.0);
    EXPECT_COLOUR_NEAR(kh_film_mode(c, mode(kFilmModeTwoColour, 0.0f)), c, 0.0);
}

}  // namespace
