// Lanes: the one type every per-pixel stage is written over. A lane holds one
// channel of one pixel (`float`, the scalar reference) or of a run of pixels
// side by side (`xsimd::batch<float, Arch>`, the fast path). The stages are
// templates over the lane, so both paths run the same text. A third width,
// `double`, runs it once more in double precision: the truth that tests and
// measurements hold both float evaluations to; nothing shipped uses it.
//
// Of the kernel's headers only this one includes the C and C++ libraries' maths
// and xsimd: stages call the kh_ functions below, on lanes and on the plain
// floats of their settings alike.
//
// The float overloads call exactly the C library functions the reference has
// always used, so the scalar path keeps its bits. The batch overloads use
// xsimd's operators and our own log2, exp2, pow, sin and cos (below), each
// within a few units in the last place of the exact result.
//
// Per-pixel choices are lane selects; where a stage skips work for a pixel,
// it computes for the whole run and selects, and skips the work only when no
// lane of the run needs it. Comparisons that a NaN fails keep failing in
// both widths, so NaN takes the same side of every select.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <xsimd/xsimd.hpp>

// Mask, signed and unsigned integer lanes of the same width as L.
template <class L>
struct KHLaneTypes;

template <>
struct KHLaneTypes<float> {
    using Mask = bool;
    using Int = int32_t;
    using Uint = uint32_t;
};

template <>
struct KHLaneTypes<double> {
    using Mask = bool;
    using Int = int32_t;
    using Uint = uint32_t;
};

template <class A>
struct KHLaneTypes<xsimd::batch<float, A>> {
    using Mask = xsimd::batch_bool<float, A>;
    using Int = xsimd::batch<int32_t, A>;
    using Uint = xsimd::batch<uint32_t, A>;
};

// The float infinity, for stage headers that name it.
constexpr float kKHInfinity = std::numeric_limits<float>::infinity();

// True for the fast path's batches. The scalar lanes make every conversion the
// chain names; only batches fold the pairs that cancel.
template <class L>
inline constexpr bool kh_is_batch = !std::is_floating_point_v<L>;

template <class L>
using KHMask = typename KHLaneTypes<L>::Mask;
template <class L>
using KHInt = typename KHLaneTypes<L>::Int;
template <class L>
using KHUint = typename KHLaneTypes<L>::Uint;

// ---- scalar lanes: the reference, exactly the library calls of old --------------
// They also serve every width for the plain floats a render shares.

inline float kh_select(bool m, float a, float b) { return m ? a : b; }
inline int32_t kh_select(bool m, int32_t a, int32_t b) { return m ? a : b; }
inline bool kh_any(bool m) { return m; }
inline bool kh_all(bool m) { return m; }
inline bool kh_isnan(float v) { return std::isnan(v); }
inline float kh_abs(float v) { return std::fabs(v); }
// The magnitude of `magnitude` with the sign of `sign`.
inline float kh_copysign(float magnitude, float sign) { return std::copysign(magnitude, sign); }
inline float kh_floor(float v) { return floorf(v); }
inline float kh_round(float v) { return roundf(v); }
inline float kh_sqrt(float v) { return std::sqrt(v); }
inline float kh_pow(float a, float b) { return powf(a, b); }
// A power of a base that is not negative to a positive exponent: the colour
// encodings' curves. The same powf on scalar lanes.
inline float kh_pow_pos(float a, float b) { return powf(a, b); }
inline float kh_exp(float v) { return expf(v); }
inline float kh_exp2(float v) { return exp2f(v); }
inline float kh_log2(float v) { return log2f(v); }
inline float kh_sin(float v) { return sinf(v); }
inline float kh_cos(float v) { return cosf(v); }
// The remainder of v over a constant, exact: v less a whole number of
// constants, with the sign of v and less than the constant in magnitude.
inline float kh_fmod(float v, float constant) { return fmodf(v, constant); }
// fmaxf and fminf: a NaN operand is ignored and the other one taken.
inline float kh_fmax(float a, float b) { return fmaxf(a, b); }
inline float kh_fmin(float a, float b) { return fminf(a, b); }
// std::max and std::min: the first operand unless the second is strictly beyond it.
inline float kh_max(float a, float b) { return a < b ? b : a; }
inline float kh_min(float a, float b) { return b < a ? b : a; }
inline int32_t kh_max(int32_t a, int32_t b) { return a < b ? b : a; }
inline int32_t kh_min(int32_t a, int32_t b) { return b < a ? b : a; }
// Truncating conversion; the value must be within the int32 range.
inline int32_t kh_trunc(float v) { return static_cast<int32_t>(v); }
inline float kh_to_float(int32_t v) { return static_cast<float>(v); }
inline uint32_t kh_to_uint(int32_t v) { return static_cast<uint32_t>(v); }
// A value below 2^24 as a float, exactly.
inline float kh_to_float(uint32_t v) { return static_cast<float>(v); }
inline float kh_gather(const float* base, int32_t index) { return base[index]; }
// A hint that the memory at `p` is read soon; it never faults, even past the
// end of a block.
inline void kh_prefetch(const float* p) { __builtin_prefetch(p); }
// base[index] for an index from 0 to 3 (see the batch overload).
inline float kh_lookup4(const float* base, int32_t index) { return base[index]; }
// v divided by a constant; batches multiply by its reciprocal instead, which
// moves the last place only and saves a division.
inline float kh_div(float v, float constant) { return v / constant; }
// The lane position of each pixel of a run starting at `first`.
inline float kh_lane_index(float first) { return first; }
inline int32_t kh_lane_index(int32_t first) { return first; }

// ---- double lanes: the truth ---------------------------------------------------
// The same operations in double precision. Values the lanes share (settings,
// per-render plans, tables, pixel positions and indices) stay the float and
// integer values the reference uses; a float constant of a stage, L(0.41666666f),
// is that float's value in double.

inline double kh_select(bool m, double a, double b) { return m ? a : b; }
inline bool kh_isnan(double v) { return std::isnan(v); }
inline double kh_abs(double v) { return std::fabs(v); }
inline double kh_copysign(double magnitude, double sign) { return std::copysign(magnitude, sign); }
inline double kh_floor(double v) { return std::floor(v); }
inline double kh_round(double v) { return std::round(v); }
inline double kh_sqrt(double v) { return std::sqrt(v); }
inline double kh_pow(double a, double b) { return std::pow(a, b); }
inline double kh_pow(double a, float b) { return std::pow(a, double(b)); }
inline double kh_pow_pos(double a, float b) { return std::pow(a, double(b)); }
inline double kh_div(double v, float constant) { return v / double(constant); }
inline double kh_exp(double v) { return std::exp(v); }
inline double kh_exp2(double v) { return std::exp2(v); }
inline double kh_log2(double v) { return std::log2(v); }
inline double kh_sin(double v) { return std::sin(v); }
inline double kh_cos(double v) { return std::cos(v); }
inline double kh_fmod(double v, float constant) { return std::fmod(v, double(constant)); }
inline double kh_fmax(double a, double b) { return std::fmax(a, b); }
inline double kh_fmin(double a, double b) { return std::fmin(a, b); }
inline double kh_max(double a, double b) { return a < b ? b : a; }
inline double kh_min(double a, double b) { return b < a ? b : a; }
// Truncating conversion; the value must be within the int32 range.
inline int32_t kh_trunc(double v) { return static_cast<int32_t>(v); }

// ---- batch lanes: the fast path -------------------------------------------------

template <class A>
using KHBatch = xsimd::batch<float, A>;

template <class A>
KHBatch<A> kh_select(const xsimd::batch_bool<float, A>& m, const KHBatch<A>& a, const KHBatch<A>& b) {
    return xsimd::select(m, a, b);
}
template <class A>
xsimd::batch<int32_t, A> kh_select(const xsimd::batch_bool<int32_t, A>& m, const xsimd::batch<int32_t, A>& a,
                                   const xsimd::batch<int32_t, A>& b) {
    return xsimd::select(m, a, b);
}
template <class A>
bool kh_any(const xsimd::batch_bool<float, A>& m) { return xsimd::any(m); }
template <class A>
bool kh_all(const xsimd::batch_bool<float, A>& m) { return xsimd::all(m); }
// xsimd compares unordered operands as "not unequal" on some targets, so NaN
// is tested as !(v == v) throughout.
template <class A>
xsimd::batch_bool<float, A> kh_isnan(const KHBatch<A>& v) { return !(v == v); }
template <class A>
KHBatch<A> kh_abs(const KHBatch<A>& v) { return xsimd::abs(v); }
template <class A>
KHBatch<A> kh_copysign(const KHBatch<A>& magnitude, const KHBatch<A>& sign) {
#if defined(__AVX512F__)
    // One bitwise select: the sign bit from `sign`, the rest from `magnitude`.
    if constexpr (std::is_same_v<A, xsimd::avx512f>)
        return _mm512_castsi512_ps(_mm512_ternarylogic_epi32(_mm512_set1_epi32(int32_t(0x80000000u)),
                                                             _mm512_castps_si512(sign),
                                                             _mm512_castps_si512(magnitude), 0xCA));
#endif
    return xsimd::copysign(magnitude, sign);
}
template <class A>
KHBatch<A> kh_floor(const KHBatch<A>& v) { return xsimd::floor(v); }
template <class A>
KHBatch<A> kh_round(const KHBatch<A>& v) { return xsimd::round(v); }
template <class A>
KHBatch<A> kh_sqrt(const KHBatch<A>& v) { return xsimd::sqrt(v); }
// log2, exp2 and pow of batches, written out because the kernel spends most of
// its time in them. They work in float on the whole batch: a logarithm from the
// exponent bits and a polynomial in the mantissa, a power of two from a
// polynomial and the exponent bits. Each is within a few units in the last
// place of the exact result, far inside what the fast path is allowed.
namespace KHLaneMath {

template <class A>
using Ints = xsimd::batch<int32_t, A>;

template <class A>
using Doubles = xsimd::batch<double, A>;
template <class A>
using Longs = xsimd::batch<int64_t, A>;

// A batch of floats as two batches of doubles, and doubles back to floats, each
// rounded once. xsimd has no such conversion; on AVX-512 it stays in registers,
// elsewhere it goes through memory.
template <class A>
struct Halves {
    Doubles<A> lo, hi;
};

// Any other target: element by element, through memory.
template <class Narrow, class Wide>
[[gnu::always_inline]] inline void widenInMemory(const Narrow& v, Wide& lo, Wide& hi) {
    constexpr std::size_t kN = Narrow::size, kH = Wide::size;
    alignas(64) typename Narrow::value_type n[kN];
    alignas(64) typename Wide::value_type w[kN];
    v.store_aligned(n);
    for (std::size_t i = 0; i < kN; ++i) w[i] = n[i];
    lo = Wide::load_aligned(w);
    hi = Wide::load_aligned(w + kH);
}

template <class A>
[[gnu::always_inline]] inline Halves<A> widen(const KHBatch<A>& v) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>)
        return {_mm512_cvtps_pd(_mm512_castps512_ps256(v)),
                _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)))};
#endif
#if defined(__AVX2__)
    if constexpr (std::is_same_v<A, xsimd::fma3<xsimd::avx2>>)
        return {_mm256_cvtps_pd(_mm256_castps256_ps128(v)), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1))};
#endif
#if defined(__SSE4_1__)
    if constexpr (std::is_same_v<A, xsimd::sse4_1>) return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
#endif
    Halves<A> h;
    widenInMemory(v, h.lo, h.hi);
    return h;
}

template <class A>
[[gnu::always_inline]] inline KHBatch<A> narrow(const Doubles<A>& lo, const Doubles<A>& hi) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>)
        return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(_mm512_cvtpd_ps(lo))),
                                                   _mm256_castps_pd(_mm512_cvtpd_ps(hi)), 1));
#endif
#if defined(__AVX2__)
    if constexpr (std::is_same_v<A, xsimd::fma3<xsimd::avx2>>)
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
#endif
#if defined(__SSE4_1__)
    if constexpr (std::is_same_v<A, xsimd::sse4_1>) return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
#endif
    constexpr std::size_t kN = KHBatch<A>::size, kH = Doubles<A>::size;
    alignas(64) double d[kN];
    alignas(64) float f[kN];
    lo.store_aligned(d);
    hi.store_aligned(d + kH);
    for (std::size_t i = 0; i < kN; ++i) f[i] = static_cast<float>(d[i]);
    return KHBatch<A>::load_aligned(f);
}


// a * b + c, rounded once where the target fuses it; SSE4.1 rounds twice,
// which only costs the last bits of the split products below.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> fma(const KHBatch<A>& a, const KHBatch<A>& b, const KHBatch<A>& c) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>) return _mm512_fmadd_ps(a, b, c);
#endif
#if defined(__FMA__)
    if constexpr (std::is_same_v<A, xsimd::fma3<xsimd::avx2>>) return _mm256_fmadd_ps(a, b, c);
#endif
    return a * b + c;
}

// The nearest whole number, ties to even.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> nearest(const KHBatch<A>& v) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>) return _mm512_roundscale_ps(v, _MM_FROUND_TO_NEAREST_INT);
#endif
    return xsimd::nearbyint(v);
}

// x = m 2^k, m in [sqrt(1/2), sqrt(2)): k as a float and t = m - 1, exact.
// Subnormals are scaled into the normal range first.
template <class A>
[[gnu::always_inline]] inline void split(const KHBatch<A>& a, KHBatch<A>& whole, KHBatch<A>& t) {
    using B = KHBatch<A>;
    using I = Ints<A>;
    // 2 sqrt(1/2) rounded down, where every target moves to the next octave.
    constexpr float kSqrt2 = 1.41421354f;
#if defined(__AVX512F__)
    // The mantissa and exponent instructions take subnormals as they are.
    if constexpr (std::is_same_v<A, xsimd::avx512f>) {
        const __m512 m = _mm512_getmant_ps(a, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_src);
        const __mmask16 upper = _mm512_cmp_ps_mask(m, _mm512_set1_ps(kSqrt2), _CMP_GE_OQ);
        whole = _mm512_mask_add_ps(_mm512_getexp_ps(a), upper, _mm512_getexp_ps(a), _mm512_set1_ps(1.0f));
        t = _mm512_sub_ps(_mm512_mask_mul_ps(m, upper, m, _mm512_set1_ps(0.5f)), _mm512_set1_ps(1.0f));
        return;
    }
#endif
    const auto tiny = a < B(1.17549435e-38f);
    const I bits = xsimd::bitwise_cast<I>(xsimd::select(tiny, a * B(8388608.0f), a));  // 2^23
    const I offset = bits - xsimd::bitwise_cast<I>(B(kSqrt2 * 0.5f));
    const I exponent = offset >> 23;
    t = xsimd::bitwise_cast<B>(bits - (exponent << 23)) - B(1.0f);
    whole = xsimd::to_float(exponent) - xsimd::select(tiny, B(23.0f), B(0.0f));
}

// log2 of a positive, finite float as the whole part k and a fraction:
// log2(1 + t) = t Q(t) with Q the degree-8 Chebyshev fit of log2(1 + t) / t on
// t's range (within 5e-8 of it). Kept apart, the two parts let a power keep the
// fraction's digits. Other lanes get some value: callers select.
// The chain spends much of its time waiting on these polynomials: they are
// summed in pairs (Estrin's scheme), half as many steps deep as Horner's, with
// the last step Horner's own, which keeps Horner's accuracy.
template <class A>
struct Log2Parts {
    KHBatch<A> whole, fraction;
};

template <class A>
[[gnu::always_inline]] inline Log2Parts<A> log2(const KHBatch<A>& a) {
    using B = KHBatch<A>;
    B whole, t;
    split<A>(a, whole, t);
    const B t2 = t * t, t4 = t2 * t2;
    const B r12 = fma<A>(t, B(0.4809107535f), B(-0.7213474682f));
    const B r34 = fma<A>(t, B(0.2879032609f), B(-0.3606932681f));
    const B r56 = fma<A>(t, B(0.2160782255f), B(-0.2391698814f));
    const B r78 = fma<A>(t, B(0.1231096847f), B(-0.2058618805f));
    const B r = fma<A>(fma<A>(r78, t2, r56), t4, fma<A>(r34, t2, r12));
    return {whole, t * fma<A>(r, t, B(1.4426950036f))};
}

// 2^(n + f) for whole n and |f| <= 1/2 (a little beyond is harmless): 2^f by the
// minimax polynomial of Cephes' exp2f (its two lowest terms by Horner's scheme,
// which keeps its accuracy, the rest in pairs), 2^n in two halves built in the
// exponent bits, so that results down into the subnormals and up to infinity
// come out right.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> exp2(const KHBatch<A>& n, const KHBatch<A>& f) {
    using B = KHBatch<A>;
    using I = Ints<A>;
    const B f2 = f * f;
    const B p23 = fma<A>(f, B(5.550332471162809e-2f), B(2.402264791363012e-1f));
    const B p45 = fma<A>(f, B(1.339887440266574e-3f), B(9.618437357674640e-3f));
    const B q = fma<A>(fma<A>(B(1.535336188319500e-4f), f2, p45), f2, p23);
    const B p = fma<A>(fma<A>(q, f, B(6.931472028550421e-1f)), f, B(1.0f));
#if defined(__AVX512F__)
    // One instruction scales by 2^n, into the subnormals and up to infinity.
    if constexpr (std::is_same_v<A, xsimd::avx512f>) return _mm512_scalef_ps(p, n);
#endif
    const I whole = xsimd::to_int(xsimd::min(xsimd::max(n, B(-252.0f)), B(252.0f)));
    const I half = whole >> 1;
    const B first = xsimd::bitwise_cast<B>((half + I(127)) << 23);
    const B second = xsimd::bitwise_cast<B>((whole - half + I(127)) << 23);
    return p * first * second;
}

// 2^y for any float y; beyond +-300 it is 0 or inf, as it is from +-150 on.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> exp2(const KHBatch<A>& y) {
    using B = KHBatch<A>;
    // The operands' order keeps a NaN, which comes out NaN.
    const B held = xsimd::min(B(300.0f), xsimd::max(B(-300.0f), y));
    const B n = nearest<A>(held);
    return exp2<A>(n, held - n);
}

// 2^(b log2 a), `top` being b cut to its top twelve bits. The whole part k of
// the logarithm has at most eight bits, so top * k is exact, and (b - top) * k
// and b times the fraction are small: large powers keep the digits of their
// fraction, and the result is within a few units in the last place. Where
// b log2 a is past +-300 (a large exponent), the power is infinite or 0 by its
// sign alone: the split parts may overflow there, the plain product does not
// turn into NaN. An exponent within +-1000 keeps every part exact and small
// (|log2 a| is at most 149), and exp2's own hold makes the 0 and infinity
// there: `large` false, for such an exponent, leaves the case out.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> pow(const Log2Parts<A>& l, const KHBatch<A>& b, const KHBatch<A>& top,
                                             bool large = true) {
    using B = KHBatch<A>;
    const B whole = top * l.whole;
    const B small = fma<A>(b - top, l.whole, b * l.fraction);
    if (!large) {
        const B n = nearest<A>(whole + small);
        return exp2<A>(n, (whole - n) + small);
    }
    const B n = nearest<A>(xsimd::min(xsimd::max(whole + small, B(-300.0f)), B(300.0f)));
    const B r = exp2<A>(n, (whole - n) + small);
    const B y = b * (l.whole + l.fraction);
    return xsimd::select(y > B(300.0f), B(std::numeric_limits<float>::infinity()),
                         xsimd::select(y < B(-300.0f), B(0.0f), r));
}

// An exponent known per render cut to its top twelve bits, for pow above.
inline float topBits(float b) {
    uint32_t bits;
    std::memcpy(&bits, &b, sizeof bits);
    bits &= 0xFFFFF000u;
    float top;
    std::memcpy(&top, &bits, sizeof top);
    return top;
}

#if defined(__AVX512F__)
// What a power is, by the class of its base, as the fix-up instruction's table:
// four bits for each of a quiet NaN, a signalling NaN, zero, one, -inf, +inf, a
// negative and a positive base. 0 keeps the computed power, 1 takes the base
// itself, 2 the base made a quiet NaN, 3 a NaN, 5 +inf, 8 +0.
constexpr int32_t kOwnPower = 0x01110111;     // 0, infinities, negatives and NaN stay themselves
constexpr int32_t kRisingPower = 0x03530822;  // a positive exponent: 0 -> 0, inf -> inf
constexpr int32_t kFallingPower = 0x03830522;  // a negative one: 0 -> inf, inf -> 0

// `r`, its lanes replaced by the table's answer for the class of `a`: one
// instruction for what would take a compare and a select per case.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> byClass(const KHBatch<A>& r, const KHBatch<A>& a, int32_t table) {
    return _mm512_fixupimm_ps(r, a, _mm512_set1_epi32(table), 0);
}
#endif

template <class A>
[[gnu::always_inline]] inline KHBatch<A> pow(const KHBatch<A>& a, const KHBatch<A>& b) {
    using I = Ints<A>;
    const KHBatch<A> top = xsimd::bitwise_cast<KHBatch<A>>(xsimd::bitwise_cast<I>(b) & I(int32_t(0xFFFFF000u)));
    return pow<A>(log2<A>(a), b, top);
}

}  // namespace KHLaneMath

// log2(0) = -inf, log2(negative) = NaN, log2(inf) = inf, NaN stays NaN.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_log2(const KHBatch<A>& v) {
    using B = KHBatch<A>;
    const KHLaneMath::Log2Parts<A> y = KHLaneMath::log2<A>(v);
    B r = y.whole + y.fraction;
    r = xsimd::select(v == B(0.0f), B(-std::numeric_limits<float>::infinity()), r);
    r = xsimd::select(v < B(0.0f), B(std::numeric_limits<float>::quiet_NaN()), r);
    r = xsimd::select(v == B(std::numeric_limits<float>::infinity()), v, r);
    return xsimd::select(!(v == v), v, r);
}

// exp2 underflows to 0 and overflows to inf; NaN stays NaN.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_exp2(const KHBatch<A>& v) {
    return KHLaneMath::exp2<A>(v);
}

// Used only on non-negative (or NaN) bases: pow(0, b > 0) = 0, pow(0, b < 0) =
// inf, pow(inf, b > 0) = inf, pow(inf, b < 0) = 0, a negative base gives NaN
// as powf does for the non-integer exponents the kernel uses.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_pow(const KHBatch<A>& a, const KHBatch<A>& b) {
    using B = KHBatch<A>;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    B r = KHLaneMath::pow<A>(a, b);
    // An infinite exponent takes a base beyond 1 to its own end and one below 1 to the other.
    const B rising = xsimd::select(a > B(1.0f), B(kInf), xsimd::select(a < B(1.0f), B(0.0f), B(1.0f)));
    const B falling = xsimd::select(a > B(1.0f), B(0.0f), xsimd::select(a < B(1.0f), B(kInf), B(1.0f)));
    r = xsimd::select(b == B(kInf), rising, xsimd::select(b == B(-kInf), falling, r));
    const auto positive = b > B(0.0f);
    r = xsimd::select(a == B(0.0f), xsimd::select(positive, B(0.0f), B(kInf)), r);
    r = xsimd::select(a == B(kInf), xsimd::select(positive, B(kInf), B(0.0f)), r);
    r = xsimd::select(a < B(0.0f), B(std::numeric_limits<float>::quiet_NaN()), r);
    return xsimd::select(!(a == a) || !(b == b), a + b, r);
}
// A base with its logarithm, for several powers of it.
template <class A>
struct KHPowBase {
    KHBatch<A> a;
    KHLaneMath::Log2Parts<A> log;
};

template <class A>
[[gnu::always_inline]] inline KHPowBase<A> kh_pow_base(const KHBatch<A>& a) {
    return {a, KHLaneMath::log2<A>(a)};
}

// kh_pow for an exponent known per render, bit for bit: the exponent's cases
// and split are sorted out once. A zero, infinite or NaN exponent takes the
// general path.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_pow(const KHPowBase<A>& base, float b) {
    using B = KHBatch<A>;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const B& a = base.a;
    if (!(b != 0.0f && b < kInf && b > -kInf)) return kh_pow(a, B(b));
    B r = KHLaneMath::pow<A>(base.log, B(b), B(KHLaneMath::topBits(b)), !(b <= 1000.0f && b >= -1000.0f));
    const bool positive = b > 0.0f;
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>)
        return KHLaneMath::byClass<A>(r, a, positive ? KHLaneMath::kRisingPower : KHLaneMath::kFallingPower);
#endif
    r = xsimd::select(a == B(0.0f), B(positive ? 0.0f : kInf), r);
    r = xsimd::select(a == B(kInf), B(positive ? kInf : 0.0f), r);
    r = xsimd::select(a < B(0.0f), B(std::numeric_limits<float>::quiet_NaN()), r);
    return xsimd::select(!(a == a), a + B(b), r);
}

template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_pow(const KHBatch<A>& a, float b) {
    return kh_pow(kh_pow_base(a), b);
}

// The colour encodings' two exponents, 2.4 and 1 / 2.4, raised to at every
// pixel several times in a grade, are taken from tables on AVX-512, where
// permutes read them from registers: x = 2^k m with m in [1, 2) gives
// x^b = 2^(k b) m^b, m^b a cubic on each sixteenth of [1, 2) and 2^(k b) one of
// 32 values, for k from -16 to 15. Each cubic is the one through m^b at four
// Chebyshev points of its sixteenth, within 1e-8 of it; the tables are worked
// out here, in double, when the code is compiled.
namespace KHPowerTable {

// ln 2 as the double nearest it.
constexpr double kLn2 = 0.6931471805599453;

// log x for x in [1, 2]: 2 atanh((x - 1) / (x + 1)) by its series, z at most 1/3.
constexpr double logOf(double x) {
    const double z = (x - 1.0) / (x + 1.0), z2 = z * z;
    double sum = 0.0, power = z;
    for (int k = 0; k < 30; ++k) {
        sum += power / (2 * k + 1);
        power *= z2;
    }
    return 2.0 * sum;
}

// e^y for |y| below 2 by its series.
constexpr double expOf(double y) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= y / k;
        sum += term;
    }
    return sum;
}

// 2^y for y whole part plus fraction.
constexpr double twoTo(double y) {
    int whole = static_cast<int>(y);
    if (static_cast<double>(whole) > y) --whole;
    double r = expOf((y - whole) * kLn2);
    for (; whole > 0; --whole) r *= 2.0;
    for (; whole < 0; ++whole) r *= 0.5;
    return r;
}

// The biased exponents the octave table covers: 2^-16 up to, not including, 2^16.
constexpr int32_t kFirstExponent = 127 - 16;
constexpr int32_t kOctaves = 32;

struct alignas(64) Table {
    // c[n][j]: the coefficient of s^n of sixteenth j's cubic less 1, s = m - (1 + j / 16).
    float c[4][16], c0Low[16];
    // 2^(k b) at the low five bits of the biased exponent 127 + k, as the float
    // nearest it and what that float misses by.
    float octave[kOctaves], octaveLow[kOctaves];
};

constexpr Table build(float exponent) {
    const double b = exponent;
    Table t{};
    constexpr double kWidth = 1.0 / 16.0;
    // cos((2i + 1) pi / 8), i = 0 to 3.
    constexpr double kCos[4] = {0.9238795325112867, 0.3826834323650898, -0.3826834323650898, -0.9238795325112867};
    for (int j = 0; j < 16; ++j) {
        double x[4] = {}, d[4] = {};
        for (int i = 0; i < 4; ++i) {
            x[i] = 0.5 * kWidth * (1.0 - kCos[i]);
            d[i] = expOf(b * logOf(1.0 + j * kWidth + x[i]));
        }
        // Newton's divided differences, then the polynomial in s.
        for (int level = 1; level < 4; ++level)
            for (int i = 3; i >= level; --i) d[i] = (d[i] - d[i - 1]) / (x[i] - x[i - level]);
        double poly[4] = {d[3], 0.0, 0.0, 0.0};  // highest first, degree grows
        int degree = 0;
        for (int i = 2; i >= 0; --i) {
            // poly = poly * (s - x[i]) + d[i]
            double next[4] = {};
            for (int n = 0; n <= degree; ++n) {
                next[n + 1] += poly[n];
                next[n] -= poly[n] * x[i];
            }
            ++degree;
            next[0] += d[i];
            for (int n = 0; n < 4; ++n) poly[n] = next[n];
        }
        // The cubic less 1, its constant as the float nearest it and what that misses by.
        poly[0] -= 1.0;
        for (int n = 0; n < 4; ++n) t.c[n][j] = static_cast<float>(poly[n]);
        t.c0Low[j] = static_cast<float>(poly[0] - static_cast<double>(t.c[0][j]));
    }
    for (int32_t e = kFirstExponent; e < kFirstExponent + kOctaves; ++e) {
        const double v = twoTo(static_cast<double>(e - 127) * b);
        t.octave[e % kOctaves] = static_cast<float>(v);
        t.octaveLow[e % kOctaves] = static_cast<float>(v - static_cast<double>(t.octave[e % kOctaves]));
    }
    return t;
}

inline constexpr Table kDecode = build(2.4f);
inline constexpr Table kEncode = build(0.41666666f);

#if defined(__AVX512F__)
// a^b from table t for a positive a from 2^-16 up to 2^16: 2^(k b) times the
// cubic of a's sixteenth at s, each read by a permute of the index's low bits.
// The cubic is kept less 1, so that its rounding is that of its small part.
[[gnu::always_inline]] inline __m512 power(__m512 a, const Table& t) {
    const __m512i bits = _mm512_castps_si512(a);
    // s exactly: the mantissa below its top four bits, as a float from 1, less 1.
    const __m512 s = _mm512_sub_ps(
        _mm512_castsi512_ps(_mm512_ternarylogic_epi32(bits, _mm512_set1_epi32(0x7FFFF), _mm512_set1_epi32(0x3F800000),
                                                      0xEA)),
        _mm512_set1_ps(1.0f));
    const __m512i sixteenth = _mm512_srli_epi32(bits, 19);
    const __m512i exponent = _mm512_srli_epi32(bits, 23);
    const auto c = [&](int n) { return _mm512_permutexvar_ps(sixteenth, _mm512_load_ps(t.c[n])); };
    const __m512 c0Low = _mm512_permutexvar_ps(sixteenth, _mm512_load_ps(t.c0Low));
    __m512 p = _mm512_fmadd_ps(c(3), s, c(2));
    p = _mm512_fmadd_ps(p, s, c(1));
    p = _mm512_fmadd_ps(p, s, c0Low);
    const auto octave = [&](const float* v) {
        return _mm512_permutex2var_ps(_mm512_load_ps(v), exponent, _mm512_load_ps(v + 16));
    };
    // 2^(k b) (1 + c0 + p), the larger parts added later, so that the roundings
    // of the octave and of the constant are made good.
    const __m512 high = octave(t.octave);
    return _mm512_add_ps(high, _mm512_fmadd_ps(c(0), high, _mm512_fmadd_ps(p, high, octave(t.octaveLow))));
}

// The lanes the tables do not cover: a positive, finite a below 2^-16 or from
// 2^16 up. Zero, infinity, NaN and negative bases are sorted out by class.
[[gnu::always_inline]] inline __mmask16 uncovered(__m512 a) {
    const __m512i bits = _mm512_castps_si512(a);
    const __mmask16 positive = _mm512_cmplt_epu32_mask(_mm512_sub_epi32(bits, _mm512_set1_epi32(1)),
                                                       _mm512_set1_epi32(0x7F7FFFFF));
    return _mm512_mask_cmpge_epu32_mask(positive, _mm512_sub_epi32(bits, _mm512_set1_epi32(kFirstExponent << 23)),
                                        _mm512_set1_epi32(kOctaves << 23));
}
#endif

}  // namespace KHPowerTable

// The same for a base that is 0 or more (or NaN) and a positive exponent known
// per render: no case of a negative, zero or NaN exponent to sort out, and the
// exponent's split worked out once.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_pow_pos(const KHBatch<A>& a, float b) {
    using B = KHBatch<A>;
    const auto general = [&] {
        return KHLaneMath::pow<A>(KHLaneMath::log2<A>(a), B(b), B(KHLaneMath::topBits(b)), !(b <= 1000.0f));
    };
    // 0, infinity and NaN are their own powers.
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>) {
        // The exponent is a constant wherever the encodings call: the choice folds away.
        const KHPowerTable::Table* table =
            b == 2.4f ? &KHPowerTable::kDecode : (b == 0.41666666f ? &KHPowerTable::kEncode : nullptr);
        if (table == nullptr) return KHLaneMath::byClass<A>(general(), a, KHLaneMath::kOwnPower);
        __m512 r = KHPowerTable::power(a, *table);
        const __mmask16 uncovered = KHPowerTable::uncovered(a);
        if (__builtin_expect(uncovered != 0, 0)) r = _mm512_mask_mov_ps(r, uncovered, general());
        return KHLaneMath::byClass<A>(r, a, KHLaneMath::kOwnPower);
    }
#endif
    return xsimd::select(a < B(std::numeric_limits<float>::infinity()) && a > B(0.0f), general(), a);
}
template <class A>
KHBatch<A> kh_exp(const KHBatch<A>& v) { return kh_exp2(v * KHBatch<A>(1.44269504f)); }
template <class A>
KHBatch<A> kh_div(const KHBatch<A>& v, float constant) { return v * KHBatch<A>(1.0f / constant); }
// sin and cos of batches. xsimd's reduce the arguments by one method for the
// whole batch, the one its largest lane needs (a NaN or infinite lane picks the
// last), and its methods give a lane different bits: a pixel would depend on
// the pixels beside it. These take every lane the same way, in double
// precision: x = k pi / 2 + r with |r| <= pi / 4, the series of sin r and cos r,
// the quadrant's choice and sign, one rounding to float. Lanes beyond 2^16, and
// NaN, take the C library's value one by one, when there are any.
namespace KHLaneTrig {

using KHLaneMath::Doubles;
using KHLaneMath::Halves;
using KHLaneMath::Longs;

// pi / 2 in two parts; the first ends in twenty zero bits, so k times it is
// exact for |k| < 2^20, and x - k times it too.
constexpr double kHalfPiHigh = 1.57079632673412561417;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr float kReduced = 65536.0f;

// sin (or, with `cosine`, cos) of one half's lanes, |x| <= 2^16.
template <class A>
[[gnu::always_inline]] inline Doubles<A> half(const Doubles<A>& x, bool cosine) {
    using D = Doubles<A>;
    using I64 = Longs<A>;
    // Adding 1.5 * 2^52 rounds x * 2 / pi to a whole number k, held in the low bits.
    const D shifted = x * D(0.63661977236758134308) + D(6755399441055744.0);
    const D k = shifted - D(6755399441055744.0);
    const D r = (x - k * D(kHalfPiHigh)) - k * D(kHalfPiLow);
    const D r2 = r * r;
    // Their Taylor series, truncated below 1e-13 of the value over |r| <= pi / 4.
    // r times its factor, so that sin(-0) keeps its sign.
    const D s = r * (D(1.0) +
                     r2 * (D(-1.0 / 6) +
                           r2 * (D(1.0 / 120) +
                                 r2 * (D(-1.0 / 5040) +
                                       r2 * (D(1.0 / 362880) +
                                             r2 * (D(-1.0 / 39916800) + r2 * D(1.0 / 6227020800.0)))))));
    const D c = D(1.0) + r2 * (D(-0.5) +
                               r2 * (D(1.0 / 24) +
                                     r2 * (D(-1.0 / 720) +
                                           r2 * (D(1.0 / 40320) +
                                                 r2 * (D(-1.0 / 3628800) +
                                                       r2 * (D(1.0 / 479001600.0) + r2 * D(-1.0 / 87178291200.0)))))));
    // Quadrant q = k mod 4: sin x is sin r, cos r, -sin r or -cos r; cos x is
    // sin(x + pi / 2), the same r a quadrant on.
    const I64 q = (xsimd::bitwise_cast<I64>(shifted) + I64(cosine ? 1 : 0)) & I64(3);
    const D v = xsimd::select(xsimd::bool_cast((q & I64(1)) != I64(0)), c, s);
    return xsimd::select(xsimd::bool_cast(q >= I64(2)), -v, v);
}

template <class A>
[[gnu::always_inline]] inline KHBatch<A> sinOrCos(const KHBatch<A>& v, bool cosine, float (*library)(float)) {
    using B = KHBatch<A>;
    const auto within = xsimd::abs(v) <= B(kReduced);
    const Halves<A> x = KHLaneMath::widen<A>(xsimd::select(within, v, B(0.0f)));
    const B r = KHLaneMath::narrow<A>(half<A>(x.lo, cosine), half<A>(x.hi, cosine));
    if (xsimd::all(within)) return r;
    constexpr std::size_t kN = B::size;
    alignas(64) float in[kN], out[kN];
    v.store_aligned(in);
    for (std::size_t i = 0; i < kN; ++i) out[i] = library(in[i]);
    return xsimd::select(within, r, B::load_aligned(out));
}

}  // namespace KHLaneTrig

template <class A>
KHBatch<A> kh_sin(const KHBatch<A>& v) { return KHLaneTrig::sinOrCos<A>(v, false, sinf); }
template <class A>
KHBatch<A> kh_cos(const KHBatch<A>& v) { return KHLaneTrig::sinOrCos<A>(v, true, cosf); }
// The remainder as fmodf gives it, to the bit, for a whole-number constant.
// Below 2^24 its whole multiples up to the value are exact floats, and so is
// the value less one of them; a quotient that the division rounds up to
// the next whole number leaves a remainder of the wrong sign, which one more
// constant puts right. Larger lanes, infinities and NaN take the C library's.
template <class A>
KHBatch<A> kh_fmod(const KHBatch<A>& v, float constant) {
    using B = KHBatch<A>;
    const auto within = xsimd::abs(v) < B(16777216.0f);
    const B x = xsimd::select(within, v, B(0.0f));
    const B c(constant);
    B r = x - xsimd::trunc(x / c) * c;
    r = xsimd::select(x > B(0.0f) && r < B(0.0f), r + c, xsimd::select(x < B(0.0f) && r > B(0.0f), r - c, r));
    r = xsimd::copysign(r, x);  // a zero remainder keeps the value's sign
    if (xsimd::all(within)) return r;
    constexpr std::size_t kN = B::size;
    alignas(64) float in[kN], out[kN];
    v.store_aligned(in);
    for (std::size_t i = 0; i < kN; ++i) out[i] = fmodf(in[i], constant);
    return xsimd::select(within, r, B::load_aligned(out));
}
// x86's max and min return their second operand unless the first is strictly
// beyond it, a NaN included: the rule of std::max and std::min with the
// operands swapped, in one instruction instead of a compare and a select.
template <class A>
KHBatch<A> kh_max(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::max(b, a); }
template <class A>
KHBatch<A> kh_min(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::min(b, a); }
// fmaxf and fminf: std::max and std::min where a is a number, b where it is not.
template <class A>
KHBatch<A> kh_fmax(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::select(!(a == a), b, kh_max(a, b)); }
template <class A>
KHBatch<A> kh_fmin(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::select(!(a == a), b, kh_min(a, b)); }
template <class A>
xsimd::batch<int32_t, A> kh_max(const xsimd::batch<int32_t, A>& a, const xsimd::batch<int32_t, A>& b) {
    return xsimd::max(a, b);
}
template <class A>
xsimd::batch<int32_t, A> kh_min(const xsimd::batch<int32_t, A>& a, const xsimd::batch<int32_t, A>& b) {
    return xsimd::min(a, b);
}
template <class A>
xsimd::batch<int32_t, A> kh_trunc(const KHBatch<A>& v) { return xsimd::to_int(v); }
template <class A>
KHBatch<A> kh_to_float(const xsimd::batch<int32_t, A>& v) { return xsimd::to_float(v); }
template <class A>
xsimd::batch<uint32_t, A> kh_to_uint(const xsimd::batch<int32_t, A>& v) {
    return xsimd::bitwise_cast<xsimd::batch<uint32_t, A>>(v);
}
template <class A>
KHBatch<A> kh_to_float(const xsimd::batch<uint32_t, A>& v) {
    return xsimd::to_float(xsimd::bitwise_cast<xsimd::batch<int32_t, A>>(v));
}
template <class A>
KHBatch<A> kh_gather(const float* base, const xsimd::batch<int32_t, A>& index) {
#if defined(__AVX512F__)
    // xsimd gathers element by element on this target; the instruction does it in one.
    if constexpr (std::is_same<A, xsimd::avx512f>::value) return _mm512_i32gather_ps(index, base, 4);
#endif
    return KHBatch<A>::gather(base, index);
}
// base[index] for indices from 0 to 3 into four floats: a permute within a
// register where the target has one, instead of a gather from memory.
template <class A>
KHBatch<A> kh_lookup4(const float* base, const xsimd::batch<int32_t, A>& index) {
#if defined(__AVX512F__)
    // Only the four loaded lanes are ever picked.
    if constexpr (std::is_same<A, xsimd::avx512f>::value)
        return _mm512_permutexvar_ps(index, _mm512_castps128_ps512(_mm_loadu_ps(base)));
#endif
#if defined(__AVX2__)
    if constexpr (std::is_same<A, xsimd::fma3<xsimd::avx2>>::value)
        return _mm256_permutevar8x32_ps(_mm256_castps128_ps256(_mm_loadu_ps(base)), index);
#endif
    return kh_gather<A>(base, index);
}
template <class A>
KHBatch<A> kh_lane_index(const KHBatch<A>& first) {
    alignas(64) float offsets[KHBatch<A>::size];
    for (std::size_t i = 0; i < KHBatch<A>::size; ++i) offsets[i] = static_cast<float>(i);
    return first + KHBatch<A>::load_aligned(offsets);
}
template <class A>
xsimd::batch<int32_t, A> kh_lane_index(const xsimd::batch<int32_t, A>& first) {
    alignas(64) int32_t offsets[xsimd::batch<int32_t, A>::size];
    for (std::size_t i = 0; i < xsimd::batch<int32_t, A>::size; ++i) offsets[i] = static_cast<int32_t>(i);
    return first + xsimd::batch<int32_t, A>::load_aligned(offsets);
}

// f at each lane's whole column c and at c + 1, for a function f of a column
// that gives the same for the same column in any lane. Lanes of neighbouring
// pixels share columns where a column spans more than a pixel: there AVX-512
// works f out once for the sixteen columns from the first lane's on and
// permutes both answers to the lanes, instead of working it out twice.
template <class C, class F, class L>
[[gnu::always_inline]] inline void kh_at_column_and_next(const C& column, F f, L& here, L& next) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<C, xsimd::batch<int32_t, xsimd::avx512f>>) {
        const __m512i first = _mm512_permutexvar_epi32(_mm512_setzero_si512(), column);
        const __m512i at = _mm512_sub_epi32(column, first);
        // Every lane's column and the next within the sixteen from the first.
        if (_mm512_cmple_epu32_mask(at, _mm512_set1_epi32(14)) == 0xFFFF) {
            const __m512 shared = f(kh_lane_index(C(first)));
            here = _mm512_permutexvar_ps(at, shared);
            next = _mm512_permutexvar_ps(_mm512_add_epi32(at, _mm512_set1_epi32(1)), shared);
            return;
        }
    }
#endif
    here = f(column);
    next = f(column + C(1));
}

// A float mask as an integer mask of the same lanes.
inline bool kh_int_mask(bool m) { return m; }
template <class A>
xsimd::batch_bool<int32_t, A> kh_int_mask(const xsimd::batch_bool<float, A>& m) {
    return xsimd::bitwise_cast<xsimd::batch<int32_t, A>>(xsimd::select(m, KHBatch<A>(1.0f), KHBatch<A>(0.0f))) !=
           xsimd::batch<int32_t, A>(0);
}

// ---- RGBA pixels and planes -----------------------------------------------------

// One batch of consecutive RGBA pixels (four floats each) as red, green, blue
// and alpha planes, and back. AVX-512 does sixteen pixels in six two-source
// shuffles each way; the other targets go through a small planar copy.
template <class A>
struct KHRgbaLanes {
    KHBatch<A> r, g, b, a;
};

#if defined(__AVX512F__)
namespace KHLaneShuffle {
// Lane k < 8 takes element a0 + step * k of the two sources, lane 8 + k element a1 + step * k.
inline __m512i lanes(int32_t a0, int32_t a1, int32_t step) {
    return _mm512_setr_epi32(a0, a0 + step, a0 + 2 * step, a0 + 3 * step, a0 + 4 * step, a0 + 5 * step, a0 + 6 * step,
                             a0 + 7 * step, a1, a1 + step, a1 + 2 * step, a1 + 3 * step, a1 + 4 * step, a1 + 5 * step,
                             a1 + 6 * step, a1 + 7 * step);
}
// Pixel k of four: element k of each of the four quarter planes, then pixel k + 4.
inline __m512i pixels(int32_t first) {
    return _mm512_setr_epi32(first, 8 + first, 16 + first, 24 + first, first + 1, 9 + first, 17 + first, 25 + first,
                             first + 2, 10 + first, 18 + first, 26 + first, first + 3, 11 + first, 19 + first,
                             27 + first);
}
}  // namespace KHLaneShuffle
#endif

template <class A>
KHRgbaLanes<A> kh_load_rgba(const float* in) {
    using B = KHBatch<A>;
#if defined(__AVX512F__)
    if constexpr (std::is_same<A, xsimd::avx512f>::value) {
        using namespace KHLaneShuffle;
        const __m512 v0 = _mm512_loadu_ps(in), v1 = _mm512_loadu_ps(in + 16);
        const __m512 v2 = _mm512_loadu_ps(in + 32), v3 = _mm512_loadu_ps(in + 48);
        const __m512i rg = lanes(0, 1, 4), ba = lanes(2, 3, 4), low = lanes(0, 16, 1), high = lanes(8, 24, 1);
        const __m512 rg0 = _mm512_permutex2var_ps(v0, rg, v1), ba0 = _mm512_permutex2var_ps(v0, ba, v1);
        const __m512 rg1 = _mm512_permutex2var_ps(v2, rg, v3), ba1 = _mm512_permutex2var_ps(v2, ba, v3);
        return KHRgbaLanes<A>{B(_mm512_permutex2var_ps(rg0, low, rg1)), B(_mm512_permutex2var_ps(rg0, high, rg1)),
                              B(_mm512_permutex2var_ps(ba0, low, ba1)), B(_mm512_permutex2var_ps(ba0, high, ba1))};
    }
#endif
    constexpr std::size_t kN = B::size;
    alignas(64) float planes[4][kN];
    for (std::size_t k = 0; k < kN; ++k)
        for (std::size_t c = 0; c < 4; ++c) planes[c][k] = in[4 * k + c];
    return KHRgbaLanes<A>{B::load_aligned(planes[0]), B::load_aligned(planes[1]), B::load_aligned(planes[2]),
                          B::load_aligned(planes[3])};
}

template <class A>
void kh_store_rgba(const KHRgbaLanes<A>& v, float* out) {
    using B = KHBatch<A>;
#if defined(__AVX512F__)
    if constexpr (std::is_same<A, xsimd::avx512f>::value) {
        using namespace KHLaneShuffle;
        const __m512i low = lanes(0, 16, 1), high = lanes(8, 24, 1), first = pixels(0), second = pixels(4);
        const __m512 rg0 = _mm512_permutex2var_ps(v.r, low, v.g), rg1 = _mm512_permutex2var_ps(v.r, high, v.g);
        const __m512 ba0 = _mm512_permutex2var_ps(v.b, low, v.a), ba1 = _mm512_permutex2var_ps(v.b, high, v.a);
        _mm512_storeu_ps(out, _mm512_permutex2var_ps(rg0, first, ba0));
        _mm512_storeu_ps(out + 16, _mm512_permutex2var_ps(rg0, second, ba0));
        _mm512_storeu_ps(out + 32, _mm512_permutex2var_ps(rg1, first, ba1));
        _mm512_storeu_ps(out + 48, _mm512_permutex2var_ps(rg1, second, ba1));
        return;
    }
#endif
    constexpr std::size_t kN = B::size;
    alignas(64) float planes[4][kN];
    v.r.store_aligned(planes[0]);
    v.g.store_aligned(planes[1]);
    v.b.store_aligned(planes[2]);
    v.a.store_aligned(planes[3]);
    for (std::size_t k = 0; k < kN; ++k)
        for (std::size_t c = 0; c < 4; ++c) out[4 * k + c] = planes[c][k];
}

#include "kernel/lane_pair.h"
