/*
 * Tests the movie looks, which map a number to a recipe, apply it to the colour and blend with the
 * input by the movie mix. The tests cover the ways to switch the stage off, the monochrome look,
 * the table's edge and the balance between shadow and highlight tints. Numbers past the table
 * reuse its last row, whereas negative ones do nothing.
 */
#include "kernel/stages/14_movie_looks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

const float3 kColour{0.7f, 0.45f, 0.3f};

KHParams movieParams(int32_t look, float mix) {
    KHParams p = neutralParams();
    p.movieLook = look;
    p.movieMix = mix;
    return p;
}

TEST(MovieLooks, NoneOrZeroMixLeavesTheColourBitIdentical) {
    // A negative look number and a negative mix behave as off, so no colour is pushed in the
    // opposite direction.
    const KHParams cases[] = {movieParams(kMovieNone, 1.0f), movieParams(kMovieNeonNoir, 0.0f),
                              movieParams(-1, 1.0f), movieParams(kMovieAmberSciFi, -0.2f)};
    for (const KHParams& p : cases) EXPECT_TRUE(sameBits(kh_movie_looks(kColour, p), kColour)) << p.movieLook;
}

TEST(MovieLooks, SilverScreenIsMonochromeAndItsMixKeepsTheRestOfTheChroma) {
    const float3 mono = kh_movie_looks(kColour, movieParams(kMovieSilverScreen, 1.0f));
    EXPECT_NEAR(mono.x, mono.y, 1e-6f);
    EXPECT_NEAR(mono.y, mono.z, 1e-6f);
    const float3 quarter = kh_movie_looks(kColour, movieParams(kMovieSilverScreen, 0.25f));
    // At a mix of 0.25 a grey target removes a quarter of each channel difference: 0.25 between
    // red and green becomes 0.1875.
    EXPECT_NEAR(quarter.x - quarter.y, 0.75f * (kColour.x - kColour.y), 1e-6f);
    EXPECT_NEAR(quarter.y - quarter.z, 0.75f * (kColour.y - kColour.z), 1e-6f);
}

TEST(MovieLooks, RowsAndPositionsPastTheTable) {
    EXPECT_EQ(kh_movie_recipe(kMovieDesertEpic).rolloff, 0.4f);
    EXPECT_EQ(kh_movie_recipe(kMovieNeonNoir).highlightTintHue, 325.0f);
    EXPECT_EQ(kh_movie_recipe(kMovieSilverScreen).contrastPower, 1.25f);
    const KHRecipe last = kh_movie_recipe(kMovieAmberSciFi);
    EXPECT_EQ(last.shadowTintHue, 190.0f);
    // One number just past the end and one far beyond it show that the position is limited, not
    // wrapped around.
    for (int32_t look : {int32_t{kMovieCount}, int32_t{500}}) {
        const KHRecipe r = kh_movie_recipe(look);
        EXPECT_EQ(std::memcmp(&r, &last, sizeof r), 0) << look;
        // The whole stage is compared as well, so it cannot treat a number past the table as off
        // while the recipe lookup holds the last row.
        EXPECT_TRUE(sameBits(kh_movie_looks(kColour, movieParams(look, 1.0f)),
                             kh_movie_looks(kColour, movieParams(kMovieAmberSciFi, 1.0f))));
    }
}

TEST(MovieLooks, NeonNoirTintsMidGreyTowardsCyanBlue) {
    // Mid grey lies mostly in the shadow ramp: the cyan-blue shadow tint wins over
    // the magenta-pink highlight tint, which reaches it only a little.
    const float3 g{0.45f, 0.45f, 0.45f};
    const float3 out = kh_movie_looks(g, movieParams(kMovieNeonNoir, 1.0f));
    // The input is grey, so the order blue, green, red in the output comes from the recipe's tints
    // alone.
    EXPECT_GT(out.z, out.y);
    EXPECT_GT(out.y, out.x);
    // Higher up the highlight tint takes over and red passes green.
    const float3 bright = kh_movie_looks(float3{0.9f, 0.9f, 0.9f}, movieParams(kMovieNeonNoir, 1.0f));
    EXPECT_GT(bright.x, bright.y);
}

}  // namespace
