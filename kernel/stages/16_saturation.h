// Saturation, vibrance and colour response.
#pragma once

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/types.h"

// With vibrance the factor depends on the pixel, so the stage counts as running
// unless both settings are neutral (a NaN setting runs).
inline bool kh_saturation_runs(const KHParams& p) { return !(p.vibrance == 0.0f && p.saturation == 1.0f); }

template <class L>
KHRgb<L> kh_saturation(KHRgb<L> c, const KHParams& p) {
    if (!kh_saturation_runs(p)) return c;
    // Share of the vibrance that a grey pixel receives on top of the saturation.
    constexpr float kVibranceWeight = 0.65f;
    // Vibrance favours weak colours: full boost at grey, none at full chroma.
    // Without vibrance the factor is exactly the saturation, so the hue
    // analysis is spared (the chroma ratio is finite, (1 - sigma) x 0 is 0).
    L f(p.saturation);
    if (p.vibrance != 0.0f)
        f = ((L(1.0f) - kh_chroma_ratio(c)) * L(p.vibrance) * L(kVibranceWeight) + L(1.0f)) * L(p.saturation);
    const KHMask<L> unchanged = f == L(1.0f);
    if (kh_all(unchanged)) return c;

    KHRgb<L> s;
    if (p.colourResponse == kResponseLinearLight) {
        // The largest light, saturated, can pass the float range: held at its end.
        s = kh_working_encode(
            kh_held_linear(kh_working_decode(c), [f](const KHRgb<L>& light) { return kh_saturate_about_luma(light, f); }));
    } else  // "Legacy perceptual" and unknown values: about the working-encoded luma.
        s = kh_saturate_about_luma(c, f);
    return kh_select(unchanged, c, s);
}
