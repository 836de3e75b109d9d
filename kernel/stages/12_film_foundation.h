// Film foundation: negative and print stock tables.
#pragma once

#include <cstdint>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/types.h"
#include "resources/lut.h"

// The stock table for a negative and print choice, or -1 when the pair names no
// table.
int32_t kh_stock_table(int32_t negativeStock, int32_t printStock);

// Linear light -> the tables' input domain: the DaVinci Intermediate log value,
// offset and spanned to [0, 1] and clamped there. Linear 0.18 lands near 0.454.
template <class L>
L kh_stock_shape(L linear) {
    // The shaped domain covers log values -0.05 to 0.8 (linear about -0.0048 to 15.08).
    const L u = (kh_di_encode(linear) + L(0.05f)) / L(0.85f);
    return kh_select(u < L(0.0f), L(0.0f), kh_select(u > L(1.0f), L(1.0f), u));
}

// A negative chosen and mixed in (a NaN mix included); the stock exposure acts
// even when no table is loaded.
inline bool kh_film_foundation_runs(const KHParams& p) {
    return !(p.negativeStock <= kNegativeOff || p.filmMix <= 0.0f);
}

// `stocks` is the film-stock block; it may be null (no block loaded), which is
// treated like a pair that names no table.
template <class L>
KHRgb<L> kh_film_foundation(KHRgb<L> c, const float* stocks, const KHParams& p) {
    if (!kh_film_foundation_runs(p)) return c;

    const L exposure(kh_exp2(p.stockExposure));
    const KHRgb<L> l = kh_working_decode(c);
    KHRgb<L> S = kh_scale(l, exposure);

    // A pair outside the tables keeps the exposed colour: only the stock exposure acts.
    const int32_t table = kh_stock_table(p.negativeStock, p.printStock);
    if (table >= 0 && stocks != nullptr)
        S = kh_lut(stocks, table, kh_stock_shape(S.x), kh_stock_shape(S.y), kh_stock_shape(S.z));

    const KHRgb<L> F = kh_working_encode(S);
    return kh_blend(c, F, L(p.filmMix));
}
