// Per-channel gains in linear light.
#pragma once

#include "kernel/lane.h"
#include "kernel/types.h"

inline bool kh_linear_colour_runs(const KHParams& p) {
    return !(p.colourRed == 0.0f && p.colourGreen == 0.0f && p.colourBlue == 0.0f);
}

// Per-channel gains in linear light; -1 zeroes a channel.
template <class L>
KHRgb<L> kh_linear_colour(KHRgb<L> c, const KHParams& p) {
    if (!kh_linear_colour_runs(p)) return c;
    return KHRgb<L>{c.x * L(1.0f + p.colourRed), c.y * L(1.0f + p.colourGreen), c.z * L(1.0f + p.colourBlue)};
}
