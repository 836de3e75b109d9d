#include "kernel/stages/21_film_mode.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// Channel weights of the monochrome renderings; each row sums to 1, so greys keep their value.
struct MonoWeights {
    float r, g, b;
};
constexpr MonoWeights kSilverMono{Rec709::kLumaR, Rec709::kLumaG, Rec709::kLumaB};  // "Silver Monochrome"
constexpr MonoWeights kBlueSensitiveMono{0.08f, 0.57f, 0.35f};                       // "Blue Sensitive Mono"

// "Two Colour": green and blue rebuilt from green-blue mixtures, red kept, then desaturated.
constexpr float kTwoColourGreen[2] = {0.65f, 0.35f};  // weights of G and B in the new green
constexpr float kTwoColourBlue[2] = {0.45f, 0.55f};   // weights of G and B in the new blue
constexpr float kTwoColourSaturation = 0.72f;

float3 mono(float3 c, MonoWeights w) {
    const float m = (w.r * c.x + w.g * c.y) + w.b * c.z;
    return float3{m, m, m};
}

float3 render(float3 c, int32_t mode) {
    switch (mode) {
        case kFilmModeBlueSensitiveMono:
            return mono(c, kBlueSensitiveMono);
        case kFilmModeTwoColour: {
            const float3 t{c.x, kTwoColourGreen[0] * c.y + kTwoColourGreen[1] * c.z,
                           kTwoColourBlue[0] * c.y + kTwoColourBlue[1] * c.z};
            return kh_saturate_about_luma(t, kTwoColourSaturation);
        }
        default:  // "Silver Monochrome", and any value outside the options
            return mono(c, kSilverMono);
    }
}

}  // namespace

float3 kh_film_mode(float3 c, const KHParams& p) {
    if (p.filmMode == kFilmModeColour) return c;
    return kh_blend(c, render(c, p.filmMode), p.modeMix);
}
