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
inline int32_t kh_stock_table(int32_t negativeStock, int32_t printStock) {
    if (negativeStock <= kNegativeOff || negativeStock >= kNegativeCount) return -1;
    if (printStock < kPrint2383 || printStock >= kPrintCount) return -1;
    return 2 * (negativeStock - 1) + printStock;
}

// Linear light -> the tables' input domain: the DaVinci Intermediate log value,
// offset and spanned to [0, 1] and clamped there. Linear 0.18 lands near 0.454.
template <class L>
L kh_stock_shape(L linear) {
    // The shaped domain covers log values -0.05 to 0.8 (linear about -0.0048 to 15.08).
    const L u = (kh_di_encode(linear) + L(0.05f)) / L(0.85f);
    return kh_select(u < L(0.0f), L(0.0f), kh_select(u > L(1.0f), L(1.0f), u));
}

// The fast path's way into the stock table: the working decode, the stock
// exposure and the shaper above make one curve of each working-encoded
// channel, taken from a small table built per render instead of a power and a
// logarithm per channel. Straight at and below the working knee (a straight
// toe into the log's straight segment), evaluated there directly. Above it,
// quadratic pieces on segments of 1/64 of an octave of |v|, found from the
// float's exponent and top six mantissa bits: positive values up to 16,
// negative ones down to -0.5, with the coordinate 1 (0) beyond, where every
// exposure the table is built for has reached it.
namespace KHStockShaperLayout {
constexpr int32_t kSegmentBits = 6;
constexpr int32_t kSegments = 1 << kSegmentBits;  // per octave
constexpr int32_t kFirstOctave = -7;              // 2^-7 = 0.0078: below the knee, 0.00909
constexpr int32_t kRisingOctaves = 11;            // positive values, up to 2^4
constexpr int32_t kFallingOctaves = 6;            // negative values, down to -2^-1
constexpr int32_t kRising = kRisingOctaves * kSegments;
constexpr int32_t kFalling = kFallingOctaves * kSegments;
// Floats a segment: its three coefficients and a pad, so that one 128-bit load
// reads them.
constexpr int32_t kStride = 4;
// The segment of |v| is its bits shifted down past the rest of the mantissa,
// less the key of 2^kFirstOctave; the rest, scaled to [0, 1), is where in the segment.
constexpr int32_t kShift = 23 - kSegmentBits;
constexpr int32_t kFirstKey = (127 + kFirstOctave) << kSegmentBits;
constexpr int32_t kFractionMask = (1 << kShift) - 1;
constexpr float kFractionScale = 1.0f / static_cast<float>(1 << kShift);
constexpr float kStart = 1.0f / static_cast<float>(1 << -kFirstOctave);
constexpr float kRisingEnd = kStart * static_cast<float>(1 << kRisingOctaves);
constexpr float kFallingEnd = kStart * static_cast<float>(1 << kFallingOctaves);
}  // namespace KHStockShaperLayout

struct KHStockShaper {
    // False when the render's curve does not fit the table (an exposure far
    // outside its range, or not a number): the fast path takes the chain itself.
    bool ready;
    // The straight part: coordinate = slope v + intercept for -toeEnd <= v <= straightEnd.
    float slope, intercept, straightEnd, toeEnd;
    // Per segment c0, c1, c2 of c0 + c1 t + c2 t^2, t in [0, 1) across it, and
    // a pad of 0; the rising segments first, then the falling ones.
    float coefficients[KHStockShaperLayout::kStride * (KHStockShaperLayout::kRising + KHStockShaperLayout::kFalling)];
};

// The table for the render's stock exposure; not ready when the film
// foundation reads no table.
KHStockShaper kh_stock_shaper(const KHParams& p);

// Where v falls in the table: the position of its segment's c0 and t. The
// segment is held within its side's segments whatever the input (those
// outside the table are taken elsewhere), so every read stays in the table.
template <class A>
struct KHStockSegment {
    xsimd::batch<int32_t, A> at;
    KHBatch<A> t;
};

template <class A>
KHStockSegment<A> kh_stock_segment(const KHBatch<A>& v) {
    using namespace KHStockShaperLayout;
    using B = KHBatch<A>;
    using I = xsimd::batch<int32_t, A>;
    const I bits = xsimd::bitwise_cast<I>(xsimd::abs(v));
    // The side of the sign bit, which differs from v < 0 only for -0 and a
    // negative NaN: those take the straight part on either side.
    const auto falling = xsimd::bitwise_cast<I>(v) < I(0);
    const I last = xsimd::select(falling, I(kFalling - 1), I(kRising - 1));
    I key = xsimd::min(xsimd::max((bits >> kShift) - I(kFirstKey), I(0)), last);
    key = key + xsimd::select(falling, I(kRising), I(0));
    return {key * I(kStride), xsimd::to_float(bits & I(kFractionMask)) * B(kFractionScale)};
}

// The coefficients of each lane's segment, read as the stock table's sampler
// reads its corners (kh_load_columns) instead of by a gather per coefficient.
template <class A>
void kh_stock_coefficients(const float* coefficients, const xsimd::batch<int32_t, A>& at, KHBatch<A>& c0,
                           KHBatch<A>& c1, KHBatch<A>& c2) {
    alignas(64) int32_t offset[KHBatch<A>::size];
    at.store_aligned(offset);
    KHBatch<A> column[4];
    kh_load_columns<A>(coefficients, offset, column);
    c0 = column[0];
    c1 = column[1];
    c2 = column[2];
}

// The table coordinate of working-encoded v, as kh_stock_shape(stock exposure
// times kh_working_decode1(v)) gives it, for a ready shaper. NaN stays NaN,
// which the sampler reads as 0, as it reads the chain's NaN.
template <class A>
KHBatch<A> kh_stock_coordinate(const KHBatch<A>& v, const KHStockShaper& s) {
    using namespace KHStockShaperLayout;
    using B = KHBatch<A>;
    const B a = xsimd::abs(v);
    const auto falling = v < B(0.0f);
    const KHStockSegment<A> at = kh_stock_segment<A>(v);
    B c0, c1, c2;
    kh_stock_coefficients<A>(s.coefficients, at.at, c0, c1, c2);
    B u = KHLaneMath::fma<A>(KHLaneMath::fma<A>(c2, at.t, c1), at.t, c0);
    u = xsimd::select(a >= xsimd::select(falling, B(kFallingEnd), B(kRisingEnd)),
                      xsimd::select(falling, B(0.0f), B(1.0f)), u);
    // NaN fails the comparison and takes the straight part, where it stays NaN.
    const auto straight = !(a > xsimd::select(falling, B(s.toeEnd), B(s.straightEnd)));
    u = xsimd::select(straight, KHLaneMath::fma<A>(v, B(s.slope), B(s.intercept)), u);
    return xsimd::select(u < B(0.0f), B(0.0f), xsimd::select(u > B(1.0f), B(1.0f), u));
}

template <class B>
KHTwice<B> kh_stock_coordinate(const KHTwice<B>& v, const KHStockShaper& s) {
    return {kh_stock_coordinate(v.lo, s), kh_stock_coordinate(v.hi, s)};
}

// A negative chosen and mixed in (a NaN mix included); the stock exposure acts
// even when no table is loaded.
inline bool kh_film_foundation_runs(const KHParams& p) {
    return !(p.negativeStock <= kNegativeOff || p.filmMix <= 0.0f);
}

// `stocks` is the film-stock block; it may be null (no block loaded), which is
// treated like a pair that names no table. The fast path takes the table's
// coordinates from `shaper` when one is given and ready.
template <class L>
KHRgb<L> kh_film_foundation(KHRgb<L> c, const float* stocks, const KHParams& p,
                            const KHStockShaper* shaper = nullptr) {
    if (!kh_film_foundation_runs(p)) return c;

    // A pair outside the tables keeps the exposed colour: only the stock exposure acts.
    const int32_t table = kh_stock_table(p.negativeStock, p.printStock);
    const bool sampled = table >= 0 && stocks != nullptr;
    if constexpr (kh_is_batch<L>) {
        if (sampled && shaper != nullptr && shaper->ready) {
            const KHRgb<L> S = kh_lut(stocks, table, kh_stock_coordinate(c.x, *shaper),
                                      kh_stock_coordinate(c.y, *shaper), kh_stock_coordinate(c.z, *shaper));
            return kh_blend(c, kh_working_encode(S), L(p.filmMix));
        }
    }

    const L exposure(kh_exp2(p.stockExposure));
    const KHRgb<L> l = kh_working_decode(c);
    KHRgb<L> S = kh_scale(l, exposure);
    if (sampled) S = kh_lut(stocks, table, kh_stock_shape(S.x), kh_stock_shape(S.y), kh_stock_shape(S.z));

    const KHRgb<L> F = kh_working_encode(S);
    return kh_blend(c, F, L(p.filmMix));
}
