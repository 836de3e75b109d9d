#include "kernel/stages/13_film_character.h"

#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// One row per film character, from kFilmWarmPrint on, in option order. A tint
// whose amount is 0 keeps the neutral hue; any hue gives the same result.
constexpr KHRecipe kFilms[kFilmCount - 1] = {
    // contrast, chroma, warmth, shadow hue, amount, highlight hue, amount, density, lift, roll-off
    {1.14f, 0.96f, 0.75f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Warm Print"
    {1.07f, 0.96f, 0.75f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Warm Print Soft"
    {1.02f, 0.96f, 0.75f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Warm Print Softer"
    {1.14f, 0.96f, -0.625f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Cool Print"
    {1.07f, 0.96f, -0.625f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Cool Print Soft"
    {1.02f, 0.96f, -0.625f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Cool Print Softer"
    {1.14f, 0.96f, 0.5f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Daylight Negative"
    {1.14f, 0.96f, -0.75f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.003f, 0.2f},  // "Tungsten Negative"
    {1.04f, 0.88f, 0.35f, 220.0f, 0.025f, 40.0f, 0.04f, 0.08f, 0.012f, 0.3f},  // "Soft Portrait Negative"
    {1.08f, 1.1f, 0.55f, 190.0f, 0.035f, 45.0f, 0.065f, 0.12f, 0.008f, 0.2f},  // "Golden Consumer 200"
    {1.13f, 0.91f, -0.45f, 210.0f, 0.085f, 25.0f, 0.04f, 0.15f, 0.003f, 0.3f},  // "Cool Tungsten 800"
    {1.22f, 1.23f, -0.05f, 235.0f, 0.025f, 48.0f, 0.025f, 0.2f, 0.0f, 0.12f},  // "Vivid Slide"
    {0.93f, 0.72f, 0.25f, 270.0f, 0.04f, 45.0f, 0.07f, 0.04f, 0.045f, 0.35f},  // "Faded Instant"
    {1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.006f, 0.22f},  // "Silver Halide Mono"
    {1.1f, 0.78f, -0.1f, 195.0f, 0.06f, 42.0f, 0.04f, 0.22f, 0.008f, 0.35f},  // "Muted Cinema Negative"
    {1.14f, 0.85f, 0.65f, 215.0f, 0.035f, 38.0f, 0.08f, 0.13f, 0.02f, 0.3f},  // "Warm Super 8"
};

}  // namespace

KHRecipe kh_film_recipe(int32_t film) {
    if (film <= kFilmNeutral) return kNeutralRecipe;
    return kFilms[(film < kFilmCount ? film : kFilmCount - 1) - 1];
}
