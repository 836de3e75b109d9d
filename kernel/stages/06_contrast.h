// Contrast about the pivot grey, in linear light.
#pragma once

#include "kernel/colour.h"
#include "kernel/types.h"

// The exponent of the power, contrast factor - 1.
inline float kh_contrast_exponent(const KHParams& p) { return kh_exp2(p.contrast * 0.008f) - 1.0f; }

// The switch given the exponent: off at 0, and where the factor rounds to 1; a
// NaN contrast runs.
inline bool kh_contrast_acts(const KHParams& p, float exponent) {
    return p.contrast != 0.0f && !(kh_abs(exponent) < 1e-7f);
}
inline bool kh_contrast_runs(const KHParams& p) { return kh_contrast_acts(p, kh_contrast_exponent(p)); }

// Contrast as a power on the luminance norm about the user's pivot grey; one
// gain for all channels keeps their ratios, and the gain is always positive.
// `e` is kh_contrast_exponent(p), worked out once per render; `given`, when
// there, is the gain as the fast path has worked it out already.
template <class L>
KHRgb<L> kh_contrast(KHRgb<L> c, const KHParams& p, float e, const L* given = nullptr) {
    if (!kh_contrast_acts(p, e)) return c;
    const L gain = given != nullptr ? *given : kh_pivot_gain(c, p.pivot, e);
    return KHRgb<L>{c.x * gain, c.y * gain, c.z * gain};
}

template <class L>
KHRgb<L> kh_contrast(KHRgb<L> c, const KHParams& p) {
    if (p.contrast == 0.0f) return c;  // without contrast no exp2f is worked out at all
    return kh_contrast(c, p, kh_contrast_exponent(p));
}
