// Monochrome film modes.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/types.h"

namespace KHFilmModes {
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

template <class L>
KHRgb<L> mono(KHRgb<L> c, MonoWeights w) {
    const L m = (L(w.r) * c.x + L(w.g) * c.y) + L(w.b) * c.z;
    return KHRgb<L>{m, m, m};
}

template <class L>
KHRgb<L> render(KHRgb<L> c, int32_t mode) {
    switch (mode) {
        case kFilmModeBlueSensitiveMono:
            return mono(c, kBlueSensitiveMono);
        case kFilmModeTwoColour: {
            const KHRgb<L> t{c.x, L(kTwoColourGreen[0]) * c.y + L(kTwoColourGreen[1]) * c.z,
                             L(kTwoColourBlue[0]) * c.y + L(kTwoColourBlue[1]) * c.z};
            return kh_saturate_about_luma(t, L(kTwoColourSaturation));
        }
        default:  // "Silver Monochrome", and any value outside the options
            return mono(c, kSilverMono);
    }
}
}  // namespace KHFilmModes

inline bool kh_film_mode_runs(const KHParams& p) { return p.filmMode != kFilmModeColour; }

template <class L>
KHRgb<L> kh_film_mode(KHRgb<L> c, const KHParams& p) {
    if (!kh_film_mode_runs(p)) return c;
    return kh_blend(c, KHFilmModes::render(c, p.filmMode), L(p.modeMix));
}
