/*
 * Decides whether exposure runs at all and whether its gain needs per-pixel zone weights.
 */
#include "kernel/stages/04_exposure.h"

bool kh_exposure_zones(const KHParams& p) {
    return p.rangeOn != 0 && (p.shadowStops != 0.0f || p.highlightStops != 0.0f || p.blacks != 0.0f || p.whites != 0.0f);
}

bool kh_exposure_runs(const KHParams& p) { return !(p.exposure == 0.0f && !kh_exposure_zones(p)); }
