// Contrast about the pivot grey, in linear light.
#pragma once

#include <cmath>

#include "kernel/colour.h"
#include "kernel/types.h"

// Contrast as a power on the luminance norm about the user's pivot grey; one
// gain for all channels keeps their ratios, and the gain is always positive.
template <class L>
KHRgb<L> kh_contrast(KHRgb<L> c, const KHParams& p) {
    if (p.contrast == 0.0f) return c;
    const float e = exp2f(p.contrast * 0.008f) - 1.0f;
    if (std::fabs(e) < 1e-7f) return c;
    const L gain = kh_pivot_gain(c, p.pivot, e);
    return KHRgb<L>{c.x * gain, c.y * gain, c.z * gain};
}
