// Trilinear sampler of one film-stock table.
#pragma once

#include <cstdint>

#include "kernel/colour.h"
#include "kernel/lane.h"
#include "kernel/types.h"

namespace KHLut {

constexpr int32_t kGrid = 65;
constexpr int32_t kPlane = kGrid * kGrid;
constexpr int32_t kTable = kPlane * kGrid;

// The cell of an input: the float offset of its first corner within the table
// and the fractions along red, green and blue.
template <class L>
struct Cell {
    KHInt<L> base;
    L fu, fv, fw;
};

// Inputs are clamped to [0, 1]; a NaN input counts as 0. Grid index i stands
// for i / 64; an input of exactly 1 falls in cell 63 with fraction 1.
template <class L>
Cell<L> cell(L r, L g, L b) {
    // A NaN input lands on 0.
    const L u = L(64.0f) * kh_unit_ratio(r), v = L(64.0f) * kh_unit_ratio(g), w = L(64.0f) * kh_unit_ratio(b);
    const KHInt<L> i = kh_min(kh_trunc(kh_floor(u)), KHInt<L>(63));
    const KHInt<L> j = kh_min(kh_trunc(kh_floor(v)), KHInt<L>(63));
    const KHInt<L> l = kh_min(kh_trunc(kh_floor(w)), KHInt<L>(63));
    return Cell<L>{KHInt<L>(3) * (l * KHInt<L>(kPlane) + j * KHInt<L>(kGrid) + i), u - kh_to_float(i),
                   v - kh_to_float(j), w - kh_to_float(l)};
}

}  // namespace KHLut

// Samples table `table` (0 to 15, not checked) of the block at (r, g, b).
template <class L>
KHRgb<L> kh_lut(const float* block, int32_t table, L r, L g, L b) {
    using namespace KHLut;
    const Cell<L> k = cell(r, g, b);
    // Float offsets of the cell within its table; the table's start is added to the pointer.
    const float* tableBase = block + 3 * (static_cast<int64_t>(table) * kTable);

    // Corners P<a><c><e>: a steps red, c green, e blue.
    L out[3] = {L(0.0f), L(0.0f), L(0.0f)};
    for (int32_t e = 0; e < 2; ++e) {
        const L we = e ? k.fw : L(1.0f) - k.fw;
        for (int32_t c = 0; c < 2; ++c) {
            const L wc = c ? k.fv : L(1.0f) - k.fv;
            for (int32_t a = 0; a < 2; ++a) {
                const L weight = (a ? k.fu : L(1.0f) - k.fu) * wc * we;
                const float* entry = tableBase + 3 * (e * kPlane + c * kGrid + a);
                for (int32_t ch = 0; ch < 3; ++ch) out[ch] = out[ch] + weight * kh_gather(entry + ch, k.base);
            }
        }
    }
    return KHRgb<L>{out[0], out[1], out[2]};
}

// ---- batches of the x86 targets -------------------------------------------------
// A gather per corner and channel (24 a batch) is slow on these targets: SSE4.1
// has no gather instruction (xsimd loads lane by lane), and on Zen 4 the AVX2
// and AVX-512 gathers left the sampler 2.3 to 2.6 times slower than the loads
// below. The two red neighbours of each corner pair are six consecutive floats
// r0 g0 b0 r1 g1 b1, so each lane reads them with two overlapping 4-float
// loads, [r0 g0 b0 r1] at the corner and [b0 r1 g1 b1] two floats on (both
// inside the table for every cell), and a 4 x 4 transpose within 128-bit
// blocks turns four registers of them into the six channels of every lane.
// Same corners, same weights; only the order of the sums differs.

// Per target: a register that holds four lanes' loads, lane m + 4 k in block k,
// and the in-block shuffles of the transpose. Empty where the gathers serve.
template <class A>
struct KHLutBlocks {};

#if defined(__SSE4_1__)
template <>
struct KHLutBlocks<xsimd::sse4_1> {
    using R = __m128;
    static R load(const float* p, const int32_t* offset, int32_t m) { return _mm_loadu_ps(p + offset[m]); }
    static R lo(R a, R b) { return _mm_unpacklo_ps(a, b); }
    static R hi(R a, R b) { return _mm_unpackhi_ps(a, b); }
    // Pairs 0 of a and b; pairs 1 of a and b.
    static R pairs0(R a, R b) { return _mm_movelh_ps(a, b); }
    static R pairs1(R a, R b) { return _mm_movehl_ps(b, a); }
};
#endif

#if defined(__AVX2__) && defined(__FMA__)
template <>
struct KHLutBlocks<xsimd::fma3<xsimd::avx2>> {
    using R = __m256;
    static R load(const float* p, const int32_t* offset, int32_t m) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + offset[m])), _mm_loadu_ps(p + offset[m + 4]),
                                    1);
    }
    static R lo(R a, R b) { return _mm256_unpacklo_ps(a, b); }
    static R hi(R a, R b) { return _mm256_unpackhi_ps(a, b); }
    static R pairs0(R a, R b) { return _mm256_shuffle_ps(a, b, 0x44); }
    static R pairs1(R a, R b) { return _mm256_shuffle_ps(a, b, 0xEE); }
};
#endif

#if defined(__AVX512F__)
template <>
struct KHLutBlocks<xsimd::avx512f> {
    using R = __m512;
    // Masked broadcasts fill the upper blocks: measured faster here than inserts.
    static R load(const float* p, const int32_t* offset, int32_t m) {
        R v = _mm512_broadcast_f32x4(_mm_loadu_ps(p + offset[m]));
        v = _mm512_mask_broadcast_f32x4(v, 0x00F0, _mm_loadu_ps(p + offset[m + 4]));
        v = _mm512_mask_broadcast_f32x4(v, 0x0F00, _mm_loadu_ps(p + offset[m + 8]));
        return _mm512_mask_broadcast_f32x4(v, 0xF000, _mm_loadu_ps(p + offset[m + 12]));
    }
    static R lo(R a, R b) { return _mm512_unpacklo_ps(a, b); }
    static R hi(R a, R b) { return _mm512_unpackhi_ps(a, b); }
    static R pairs0(R a, R b) { return _mm512_shuffle_ps(a, b, 0x44); }
    static R pairs1(R a, R b) { return _mm512_shuffle_ps(a, b, 0xEE); }
};
#endif

// The four floats at each lane's offset from `base` as four batches, batch m
// holding every lane's float m: one 128-bit load a lane and a transpose within
// 128-bit blocks. What a caller leaves unread is never worked out.
template <class A>
[[gnu::always_inline]] inline void kh_load_columns(const float* base, const int32_t* offset, KHBatch<A> (&column)[4]) {
    using K = KHLutBlocks<A>;
    using R = typename K::R;
    R p[4];
    for (int32_t m = 0; m < 4; ++m) p[m] = K::load(base, offset, m);
    const R lo01 = K::lo(p[0], p[1]), lo23 = K::lo(p[2], p[3]);
    const R hi01 = K::hi(p[0], p[1]), hi23 = K::hi(p[2], p[3]);
    column[0] = KHBatch<A>(K::pairs0(lo01, lo23));
    column[1] = KHBatch<A>(K::pairs1(lo01, lo23));
    column[2] = KHBatch<A>(K::pairs0(hi01, hi23));
    column[3] = KHBatch<A>(K::pairs1(hi01, hi23));
}

// The six floats r0 g0 b0 r1 g1 b1 of a corner pair at each lane's offset from
// `entry`, as six batches: two overlapping four-float loads a lane.
template <class A>
[[gnu::always_inline]] inline void kh_load_corner_pair(const float* entry, const int32_t* offset,
                                                       KHBatch<A> (&channel)[6]) {
    KHBatch<A> p[4], q[4];
    kh_load_columns<A>(entry, offset, p);
    kh_load_columns<A>(entry + 2, offset, q);
    channel[0] = p[0];
    channel[1] = p[1];
    channel[2] = p[2];
    channel[3] = p[3];
    channel[4] = q[2];
    channel[5] = q[3];
}

#if defined(__AVX512F__)
// On AVX-512 one masked load a lane reads the six floats, two lanes a
// register, and an 8 x 8 transpose within 256-bit halves parts them: half the
// loads and fewer merges than the four-float loads. A register holds lanes m
// and m + 4 (m < 4) or 8 + m and 12 + m, so that the last step's block
// shuffles leave the lanes in order.
template <>
[[gnu::always_inline]] inline void kh_load_corner_pair<xsimd::avx512f>(const float* entry, const int32_t* offset,
                                                                       KHBatch<xsimd::avx512f> (&channel)[6]) {
    const auto six = [&](int32_t lane) { return _mm512_maskz_loadu_ps(0x003F, entry + offset[lane]); };
    __m512 r[8];
    for (int32_t m = 0; m < 4; ++m) {
        r[m] = _mm512_shuffle_f32x4(six(m), six(m + 4), 0x44);
        r[4 + m] = _mm512_shuffle_f32x4(six(8 + m), six(12 + m), 0x44);
    }
    __m512 t[8], u[8];
    for (int32_t k = 0; k < 8; k += 2) {
        t[k] = _mm512_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm512_unpackhi_ps(r[k], r[k + 1]);
    }
    for (int32_t k = 0; k < 8; k += 4) {
        u[k] = _mm512_shuffle_ps(t[k], t[k + 2], 0x44);
        u[k + 1] = _mm512_shuffle_ps(t[k], t[k + 2], 0xEE);
        u[k + 2] = _mm512_shuffle_ps(t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm512_shuffle_ps(t[k + 1], t[k + 3], 0xEE);
    }
    // u[k] holds float k of lanes 0-3 and float k + 4 of lanes 0-3 in its low
    // half, the same of lanes 4-7 in its high half; u[4 + k] those of lanes 8-15.
    channel[0] = _mm512_shuffle_f32x4(u[0], u[4], 0x88);
    channel[1] = _mm512_shuffle_f32x4(u[1], u[5], 0x88);
    channel[2] = _mm512_shuffle_f32x4(u[2], u[6], 0x88);
    channel[3] = _mm512_shuffle_f32x4(u[3], u[7], 0x88);
    channel[4] = _mm512_shuffle_f32x4(u[0], u[4], 0xDD);
    channel[5] = _mm512_shuffle_f32x4(u[1], u[5], 0xDD);
}
#endif

// `N` batches sampled side by side: each corner step loads and sums for every
// batch before the next, so that their loads overlap.
template <int N, class A, class R = typename KHLutBlocks<A>::R>
void kh_lut_batches(const float* block, int32_t table, const KHBatch<A> (&r)[N], const KHBatch<A> (&g)[N],
                    const KHBatch<A> (&b)[N], KHRgb<KHBatch<A>> (&result)[N]) {
    using namespace KHLut;
    using B = KHBatch<A>;
    Cell<B> k[N];
    alignas(64) int32_t offset[N][B::size];
    for (int n = 0; n < N; ++n) {
        k[n] = cell(r[n], g[n], b[n]);
        k[n].base.store_aligned(offset[n]);
    }
    const float* tableBase = block + 3 * (static_cast<int64_t>(table) * kTable);

    B out[N][3];
    for (int n = 0; n < N; ++n) out[n][0] = out[n][1] = out[n][2] = B(0.0f);
    for (int32_t e = 0; e < 2; ++e) {
        for (int32_t c = 0; c < 2; ++c) {
            const float* entry = tableBase + 3 * (e * kPlane + c * kGrid);
            for (int n = 0; n < N; ++n) {
                const B we = e ? k[n].fw : B(1.0f) - k[n].fw;
                const B wce = (c ? k[n].fv : B(1.0f) - k[n].fv) * we;
                const B w0 = (B(1.0f) - k[n].fu) * wce, w1 = k[n].fu * wce;
                B v[6];
                kh_load_corner_pair<A>(entry, offset[n], v);
                out[n][0] = xsimd::fma(w1, v[3], xsimd::fma(w0, v[0], out[n][0]));
                out[n][1] = xsimd::fma(w1, v[4], xsimd::fma(w0, v[1], out[n][1]));
                out[n][2] = xsimd::fma(w1, v[5], xsimd::fma(w0, v[2], out[n][2]));
            }
        }
    }
    for (int n = 0; n < N; ++n) result[n] = KHRgb<B>{out[n][0], out[n][1], out[n][2]};
}

template <class A, class R = typename KHLutBlocks<A>::R>
KHRgb<KHBatch<A>> kh_lut(const float* block, int32_t table, KHBatch<A> r, KHBatch<A> g, KHBatch<A> b) {
    KHRgb<KHBatch<A>> out[1];
    kh_lut_batches<1, A>(block, table, {r}, {g}, {b}, out);
    return out[0];
}

template <class A>
KHRgb<KHTwice<KHBatch<A>>> kh_lut(const float* block, int32_t table, KHTwice<KHBatch<A>> r, KHTwice<KHBatch<A>> g,
                                  KHTwice<KHBatch<A>> b) {
    KHRgb<KHBatch<A>> out[2];
    kh_lut_batches<2, A>(block, table, {r.lo, r.hi}, {g.lo, g.hi}, {b.lo, b.hi}, out);
    return KHRgb<KHTwice<KHBatch<A>>>{{out[0].x, out[1].x}, {out[0].y, out[1].y}, {out[0].z, out[1].z}};
}
