#include "kernel/stages/14_movie_looks.h"

#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// One row per movie look, from kMovieDesertEpic on, in option order.
constexpr KHRecipe kMovies[kMovieCount - 1] = {
    // contrast, chroma, warmth, shadow hue, amount, highlight hue, amount, density, lift, roll-off
    {1.16f, 0.72f, 0.55f, 205.0f, 0.045f, 38.0f, 0.12f, 0.2f, 0.008f, 0.4f},  // "Desert Epic"
    {1.2f, 1.1f, -0.25f, 200.0f, 0.14f, 325.0f, 0.12f, 0.1f, 0.002f, 0.3f},  // "Neon Noir"
    {1.22f, 0.7f, -0.2f, 145.0f, 0.12f, 55.0f, 0.055f, 0.2f, 0.0f, 0.3f},  // "Emerald Thriller"
    {1.03f, 0.94f, 0.45f, 250.0f, 0.035f, 42.0f, 0.09f, 0.08f, 0.018f, 0.35f},  // "Golden Romance"
    {1.1f, 0.62f, -0.55f, 220.0f, 0.1f, 205.0f, 0.035f, 0.15f, 0.005f, 0.4f},  // "Arctic Drama"
    {1.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.008f, 0.22f},  // "Silver Screen"
    {0.98f, 0.74f, 0.2f, 185.0f, 0.06f, 48.0f, 0.065f, 0.12f, 0.04f, 0.32f},  // "Faded Road Movie"
    {1.2f, 0.85f, 0.3f, 190.0f, 0.14f, 30.0f, 0.13f, 0.18f, 0.006f, 0.3f},  // "Amber Sci-Fi"
};

}  // namespace

KHRecipe kh_movie_recipe(int32_t movieLook) {
    if (movieLook <= kMovieNone) return kNeutralRecipe;
    return kMovies[(movieLook < kMovieCount ? movieLook : kMovieCount - 1) - 1];
}
