// Exposure-zone map view, encoded for output.
#pragma once

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/types.h"

// Zone 1 (deepest shadows) to 5 (brightest) of a linear luma.
template <class L>
KHInt<L> kh_exposure_zone(L linearLuma) {
    // Black, negative and NaN luma all take the floor, so no logarithm of zero is taken.
    const L Y = kh_select(linearLuma > L(1e-7f), linearLuma, L(1e-7f));
    const L z = kh_log2(Y / L(0.18f));
    return kh_select(kh_int_mask(z < L(-5.0f)), KHInt<L>(1),
                     kh_select(kh_int_mask(z < L(-2.0f)), KHInt<L>(2),
                               kh_select(kh_int_mask(z < L(0.5f)), KHInt<L>(3),
                                         kh_select(kh_int_mask(z < L(2.0f)), KHInt<L>(4), KHInt<L>(5)))));
}

// The zone colours in the output encoding, zones 1 to 5, computed once per render.
struct KHZoneColours {
    float rgb[3][5];  // channel, then zone
};
KHZoneColours kh_zone_colours(int32_t space);

// The view replaces the graded colour; it counts as a stage that runs.
inline bool kh_zones_view_runs(const KHParams& p) { return p.view == kViewExposureZones; }

// The false colour of the graded working-encoded colour c, in the output
// encoding; the caller returns it at once.
float3 kh_zones_view(const float3& c, const KHParams& p);
template <class L>
KHRgb<L> kh_zones_view(KHRgb<L> c, const KHZoneColours& colours) {
    const KHInt<L> zone = kh_exposure_zone(kh_luma(kh_working_decode(c))) - KHInt<L>(1);
    return KHRgb<L>{kh_gather(colours.rgb[0], zone), kh_gather(colours.rgb[1], zone), kh_gather(colours.rgb[2], zone)};
}
