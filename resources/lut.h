// Trilinear sampler of one film-stock table.
#pragma once

#include <cstdint>

#include "kernel/colour.h"
#include "kernel/lane.h"
#include "kernel/types.h"

// Samples table `table` (0 to 15, not checked) of the block at (r, g, b).
// Inputs are clamped to [0, 1]; a NaN input counts as 0. Grid index i stands
// for i / 64; an input of exactly 1 falls in cell 63 with fraction 1.
template <class L>
KHRgb<L> kh_lut(const float* block, int32_t table, L r, L g, L b) {
    constexpr int32_t kGrid = 65;
    constexpr int32_t kPlane = kGrid * kGrid;
    constexpr int32_t kTable = kPlane * kGrid;
    // A NaN input lands on 0.
    const L u = L(64.0f) * kh_unit_ratio(r), v = L(64.0f) * kh_unit_ratio(g), w = L(64.0f) * kh_unit_ratio(b);
    const KHInt<L> i = kh_min(kh_trunc(kh_floor(u)), KHInt<L>(63));
    const KHInt<L> j = kh_min(kh_trunc(kh_floor(v)), KHInt<L>(63));
    const KHInt<L> l = kh_min(kh_trunc(kh_floor(w)), KHInt<L>(63));
    const L fu = u - kh_to_float(i), fv = v - kh_to_float(j), fw = w - kh_to_float(l);
    // Float offsets of the cell within its table; the table's start is added to the pointer.
    const float* tableBase = block + 3 * (static_cast<int64_t>(table) * kTable);
    const KHInt<L> base = KHInt<L>(3) * (l * KHInt<L>(kPlane) + j * KHInt<L>(kGrid) + i);

    // Corners P<a><c><e>: a steps red, c green, e blue.
    L out[3] = {L(0.0f), L(0.0f), L(0.0f)};
    for (int32_t e = 0; e < 2; ++e) {
        const L we = e ? fw : L(1.0f) - fw;
        for (int32_t c = 0; c < 2; ++c) {
            const L wc = c ? fv : L(1.0f) - fv;
            for (int32_t a = 0; a < 2; ++a) {
                const L weight = (a ? fu : L(1.0f) - fu) * wc * we;
                const float* entry = tableBase + 3 * (e * kPlane + c * kGrid + a);
                for (int32_t ch = 0; ch < 3; ++ch) out[ch] = out[ch] + weight * kh_gather(entry + ch, base);
            }
        }
    }
    return KHRgb<L>{out[0], out[1], out[2]};
}
