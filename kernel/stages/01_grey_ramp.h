// Grey ramp substitution of the diagnostic view: replaces the linear colour by a horizontal ramp.
#pragma once

#include "kernel/lane.h"
#include "kernel/options.h"
#include "kernel/types.h"

// The view replaces the colour; it counts as a stage that runs.
inline bool kh_grey_ramp_runs(const KHParams& p) { return p.view == kViewGreyRamp; }

template <class L>
KHRgb<L> kh_grey_ramp(KHRgb<L> c, KHInt<L> x, int32_t width, const KHParams& p) {
    if (!kh_grey_ramp_runs(p)) return c;
    // A one-pixel-wide image must not divide by zero: its single column gets 0.
    const int32_t last = width - 1 > 1 ? width - 1 : 1;
    const L g = kh_to_float(x) / L(static_cast<float>(last));
    return KHRgb<L>{g, g, g};
}
