/*
 * Tests the film character stage, which picks a recipe by film number, applies it and blends the
 * result with the input by the film mix. That mix is shared with the film foundation stage, which
 * runs first and passes its output on, so one test chains the two. Differences between channels
 * are used where contrast may also move the luma.
 */
#include "kernel/stages/13_film_character.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/stages/12_film_foundation.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

const float3 kColour{0.7f, 0.45f, 0.3f};

KHParams filmParams(int32_t film, float mix) {
    KHParams p = neutralParams();
    p.film = film;
    p.filmMix = mix;
    return p;
}

TEST(FilmCharacter, NeutralOrZeroMixLeavesTheColourBitIdentical) {
    // A negative film number is treated as neutral, not as a table position.
    const KHParams cases[] = {filmParams(kFilmNeutral, 1.0f), filmParams(kFilmWarmSuper8, 0.0f),
                              filmParams(-2, 1.0f)};
    for (const KHParams& p : cases) EXPECT_TRUE(sameBits(kh_film_character(kColour, p), kColour)) << p.film;
}

TEST(FilmCharacter, FilmMixZeroSkipsFoundationAndCharacter) {
    KHParams p = filmParams(kFilmVividSlide, 0.0f);
    p.negativeStock = kNegativeVision3_500T;
    p.printStock = kPrint2393;
    p.stockExposure = 1.5f;
    // The mix of 0 must disable both stages, despite the chosen stock, the exposure and the film.
    // The null block shows that no table data is needed for this.
    const float3 out = kh_film_character(kh_film_foundation(kColour, nullptr, p), p);
    EXPECT_TRUE(sameBits(out, kColour));
}

TEST(FilmCharacter, TableRowsMatchTheirOptions) {
    // Rows 1 to 8 differ only in contrast and in warmth of +-0.75, +-0.625, 0.5.
    const float warmth[] = {0.75f, 0.75f, 0.75f, -0.625f, -0.625f, -0.625f, 0.5f, -0.75f};
    const float contrast[] = {1.14f, 1.07f, 1.02f, 1.14f, 1.07f, 1.02f, 1.14f, 1.14f};
    for (int32_t film = kFilmWarmPrint; film <= kFilmTungstenNegative; ++film) {
        // Row 0 is the neutral film, so film 1 is checked against element 0 of the arrays.
        const KHRecipe r = kh_film_recipe(film);
        EXPECT_EQ(r.warmth, warmth[film - 1]) << film;
        EXPECT_EQ(r.contrastPower, contrast[film - 1]) << film;
        EXPECT_EQ(r.chromaScale, 0.96f) << film;
        EXPECT_EQ(r.shadowTintAmount + r.highlightTintAmount + r.chromaDensity, 0.0f) << film;
    }
    EXPECT_EQ(kh_film_recipe(kFilmSilverHalideMono).chromaScale, 0.0f);
    EXPECT_EQ(kh_film_recipe(kFilmFadedInstant).contrastPower, 0.93f);
    // Positions past the last option use the last row.
    const KHRecipe last = kh_film_recipe(kFilmWarmSuper8);
    EXPECT_EQ(last.warmth, 0.65f);
    for (int32_t film : {int32_t{kFilmCount}, int32_t{99}}) {
        const KHRecipe r = kh_film_recipe(film);
        EXPECT_EQ(std::memcmp(&r, &last, sizeof r), 0) << film;
    }
}

TEST(FilmCharacter, SilverHalideMonoIsGreyAtFullMixAndHalvesChromaAtHalf) {
    const float3 grey = kh_film_character(kColour, filmParams(kFilmSilverHalideMono, 1.0f));
    EXPECT_NEAR(grey.x, grey.y, 1e-6f);
    EXPECT_NEAR(grey.y, grey.z, 1e-6f);
    const float3 half = kh_film_character(kColour, filmParams(kFilmSilverHalideMono, 0.5f));
    // The full result is grey, so half-way to it each channel difference halves: 0.7 - 0.45 = 0.25
    // becomes 0.125. Taking the difference cancels the luma shift common to both channels.
    EXPECT_NEAR(half.x - half.y, 0.5f * (kColour.x - kColour.y), 1e-6f);
    EXPECT_NEAR(half.y - half.z, 0.5f * (kColour.y - kColour.z), 1e-6f);
}

TEST(FilmCharacter, WarmAndCoolPrintsMoveRedAndBlueOppositeWays) {
    const float3 warm = kh_film_character(kColour, filmParams(kFilmWarmPrint, 1.0f));
    const float3 cool = kh_film_character(kColour, filmParams(kFilmCoolPrint, 1.0f));
    // The films are compared with each other and not with the input, since a recipe may change
    // contrast and chroma along with warmth.
    EXPECT_GT(warm.x, cool.x);
    EXPECT_LT(warm.z, cool.z);
}

}  // namespace
