#include "kernel/stages/11_looks.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// One row per "Look" option, in option order.
constexpr KHRecipe kLooks[kLookCount] = {
    // contrast, chroma, warmth, shadow hue, amount, highlight hue, amount, density, lift, roll-off
    kNeutralRecipe,  // "Neutral - No Look"
    {1.08f, 0.96f, 0.12f, 215.0f, 0.05f, 42.0f, 0.04f, 0.12f, 0.009f, 0.18f},  // "Film - Soft Negative"
    {1.17f, 0.94f, 0.3f, 210.0f, 0.08f, 40.0f, 0.08f, 0.2f, 0.004f, 0.25f},  // "Film - Warm Print"
    {1.15f, 0.91f, -0.18f, 220.0f, 0.1f, 42.0f, 0.025f, 0.18f, 0.003f, 0.28f},  // "Film - Cool Print"
    {1.05f, 0.91f, 0.17f, 205.0f, 0.04f, 48.0f, 0.1f, 0.12f, 0.018f, 0.36f},  // "Film - Cream Finish"
    {1.1f, 1.02f, 0.07f, 195.0f, 0.04f, 43.0f, 0.035f, 0.1f, 0.004f, 0.16f},  // "Film - Daylight Story"
    {1.18f, 0.85f, -0.12f, 205.0f, 0.14f, 35.0f, 0.085f, 0.26f, 0.002f, 0.28f},  // "Film - Tungsten Night"
    {1.06f, 0.86f, 0.12f, 250.0f, 0.045f, 345.0f, 0.065f, 0.15f, 0.015f, 0.23f},  // "Film - Muted Rose"
    {1.24f, 0.77f, -0.06f, 225.0f, 0.045f, 45.0f, 0.025f, 0.18f, 0.0f, 0.22f},  // "Film - Silver Contrast"
    {1.08f, 1.03f, 0.0f, 210.0f, 0.0f, 45.0f, 0.0f, 0.02f, 0.0f, 0.08f},  // "Commercial - Clean Studio"
    {1.04f, 0.96f, 0.1f, 225.0f, 0.02f, 35.0f, 0.035f, 0.06f, 0.005f, 0.2f},  // "Commercial - Beauty Soft"
    {1.2f, 1.08f, 0.0f, 220.0f, 0.025f, 45.0f, 0.015f, 0.09f, 0.0f, 0.15f},  // "Commercial - Crisp Product"
    {1.09f, 1.05f, 0.24f, 205.0f, 0.025f, 40.0f, 0.04f, 0.1f, 0.005f, 0.16f},  // "Commercial - Warm Lifestyle"
    {1.15f, 0.88f, -0.2f, 225.0f, 0.055f, 45.0f, 0.01f, 0.08f, 0.003f, 0.14f},  // "Commercial - Cool Editorial"
    {1.12f, 1.09f, 0.16f, 210.0f, 0.025f, 38.0f, 0.025f, 0.18f, 0.002f, 0.18f},  // "Commercial - Rich Food"
    {1.02f, 0.93f, 0.08f, 230.0f, 0.025f, 28.0f, 0.035f, 0.07f, 0.008f, 0.23f},  // "Commercial - Soft Portrait"
    {1.19f, 1.1f, -0.09f, 260.0f, 0.1f, 325.0f, 0.045f, 0.15f, 0.0f, 0.26f},  // "Commercial - Night Colour"
    {1.13f, 0.88f, 0.32f, 205.0f, 0.065f, 46.0f, 0.105f, 0.22f, 0.008f, 0.28f},  // "Atmosphere - Cornfield Gold"
    {1.18f, 0.7f, -0.2f, 180.0f, 0.12f, 45.0f, 0.025f, 0.28f, 0.007f, 0.3f},  // "Atmosphere - Concrete Dusk"
    {1.2f, 0.76f, -0.27f, 215.0f, 0.13f, 30.0f, 0.02f, 0.23f, 0.003f, 0.32f},  // "Atmosphere - Rainy City"
    {1.14f, 0.9f, 0.4f, 190.0f, 0.06f, 35.0f, 0.12f, 0.18f, 0.008f, 0.32f},  // "Atmosphere - Desert Sun"
    {1.06f, 0.79f, -0.11f, 155.0f, 0.08f, 52.0f, 0.035f, 0.22f, 0.02f, 0.35f},  // "Atmosphere - Forest Haze"
    {1.12f, 0.85f, -0.34f, 235.0f, 0.12f, 40.0f, 0.015f, 0.17f, 0.008f, 0.32f},  // "Atmosphere - Blue Hour"
    {1.12f, 0.91f, 0.35f, 210.0f, 0.08f, 30.0f, 0.12f, 0.19f, 0.005f, 0.3f},  // "Atmosphere - Candlelight"
    {1.03f, 0.69f, -0.22f, 220.0f, 0.065f, 45.0f, 0.015f, 0.09f, 0.022f, 0.22f},  // "Atmosphere - Pale Winter"
    {1.18f, 0.98f, 0.1f, 190.0f, 0.16f, 30.0f, 0.12f, 0.26f, 0.004f, 0.3f},  // "Stylized - Copper Teal"
    {1.27f, 0.72f, 0.26f, 205.0f, 0.13f, 38.0f, 0.13f, 0.3f, 0.002f, 0.36f},  // "Stylized - Amber Noir"
    {1.15f, 0.88f, 0.03f, 220.0f, 0.08f, 335.0f, 0.11f, 0.17f, 0.009f, 0.24f},  // "Stylized - Rose Chrome"
    {1.18f, 0.78f, -0.3f, 190.0f, 0.18f, 230.0f, 0.025f, 0.2f, 0.008f, 0.28f},  // "Stylized - Arctic Cyan"
    {1.14f, 0.9f, 0.3f, 200.0f, 0.06f, 35.0f, 0.09f, 0.24f, 0.01f, 0.26f},  // "Stylized - Autumn Copper"
    {1.1f, 0.79f, 0.19f, 185.0f, 0.07f, 48.0f, 0.07f, 0.16f, 0.035f, 0.3f},  // "Stylized - Retro Fade"
    {1.22f, 0.84f, -0.12f, 158.0f, 0.13f, 36.0f, 0.05f, 0.28f, 0.003f, 0.29f},  // "Stylized - Deep Emerald"
    {1.2f, 1.09f, -0.09f, 260.0f, 0.17f, 325.0f, 0.09f, 0.2f, 0.002f, 0.28f},  // "Stylized - Neon Violet"
    {1.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.003f, 0.14f},  // "Mono - Neutral Silver"
    {1.32f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f},  // "Mono - Hard Silver"
    {1.02f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.025f, 0.32f},  // "Mono - Soft Paper"
    {1.18f, 0.0f, 0.0f, 230.0f, 0.035f, 35.0f, 0.05f, 0.0f, 0.008f, 0.26f},  // "Mono - Warm Selenium"
    {1.2f, 0.0f, 0.0f, 225.0f, 0.07f, 215.0f, 0.025f, 0.0f, 0.003f, 0.24f},  // "Mono - Cool Steel"
    {1.12f, 0.0f, 0.0f, 35.0f, 0.085f, 42.0f, 0.09f, 0.0f, 0.02f, 0.28f},  // "Mono - Sepia Archive"
    {1.05f, 0.0f, 0.0f, 45.0f, 0.025f, 45.0f, 0.03f, 0.0f, 0.045f, 0.35f},  // "Mono - Faded Newsprint"
    {1.4f, 0.0f, 0.0f, 230.0f, 0.035f, 40.0f, 0.01f, 0.0f, 0.0f, 0.3f},  // "Mono - Noir Night"
};

}  // namespace

KHRecipe kh_look_recipe(int32_t look) {
    return look > kLookNeutral && look < kLookCount ? kLooks[look] : kNeutralRecipe;
}

bool kh_looks_protects_skin(const KHParams& p) {
    return kh_looks_protects_skin(p, kh_recipe_plan(kh_look_recipe(p.look)));
}
