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
// xsimd's vector functions, which agree with them within a few units in the
// last place (xsimd documents its elementary functions to about 1-2 ulp).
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
inline float kh_exp(float v) { return expf(v); }
inline float kh_exp2(float v) { return exp2f(v); }
inline float kh_log2(float v) { return log2f(v); }
inline float kh_sin(float v) { return sinf(v); }
inline float kh_cos(float v) { return cosf(v); }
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
inline double kh_exp(double v) { return std::exp(v); }
inline double kh_exp2(double v) { return std::exp2(v); }
inline double kh_log2(double v) { return std::log2(v); }
inline double kh_sin(double v) { return std::sin(v); }
inline double kh_cos(double v) { return std::cos(v); }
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
KHBatch<A> kh_copysign(const KHBatch<A>& magnitude, const KHBatch<A>& sign) { return xsimd::copysign(magnitude, sign); }
template <class A>
KHBatch<A> kh_floor(const KHBatch<A>& v) { return xsimd::floor(v); }
template <class A>
KHBatch<A> kh_round(const KHBatch<A>& v) { return xsimd::round(v); }
template <class A>
KHBatch<A> kh_sqrt(const KHBatch<A>& v) { return xsimd::sqrt(v); }
// log2, exp2 and pow of batches, written out because the kernel spends most of
// its time in them. Each runs in double precision on the two halves of the
// batch, from small tables and short polynomials, so that the one rounding to
// float at the end leaves the result within about half a unit in the last
// place: nearly always the same float as the C library's.
namespace KHLaneMath {

template <class A>
using Doubles = xsimd::batch<double, A>;
template <class A>
using Longs = xsimd::batch<int64_t, A>;

// log2 of a float x = z * 2^k, z in [0.699, 1.398) cut into 16 intervals by the
// top mantissa bits: near each interval's centre c, 1/c and log2(c). The
// interval holding 1 uses 1 itself, so that log2 near 1 keeps its digits.
alignas(64) inline constexpr double kInverseCentre[16] = {
    1.3989071038251366, 1.3403141361256545, 1.2864321608040201, 1.2367149758454106,
    1.1906976744186046, 1.147982062780269,  1.1082251082251082, 1.0711297071129706,
    1.0364372469635628, 1.0,                0.9481481481481482, 0.8951048951048951,
    0.847682119205298,  0.8050314465408805, 0.7664670658682635, 0.7314285714285714};
alignas(64) inline constexpr double kLog2Centre[16] = {
    -0.4843001617159575,  -0.4225711719642514,  -0.3633753794563512, -0.3065130425006747,
    -0.2518071504105397,  -0.19910010007969525, -0.14825095858394247, -0.09913319201925132,
    -0.05163276841532236, 0.0,                  0.07681559705083084, 0.1598713367783894,
    0.2384047393250789,   0.3128829552843553,   0.38370429247405213, 0.4512111118323288};
// 2^(j / 16), j = 0..15.
alignas(64) inline constexpr double kExp2Sixteenths[16] = {
    1.0,                1.0442737824274138, 1.0905077326652577, 1.1387886347566916,
    1.189207115002721,  1.241857812073484,  1.2968395546510096, 1.3542555469368927,
    1.4142135623730951, 1.4768261459394993, 1.5422108254079407, 1.6104903319492543,
    1.681792830507429,  1.7562521603732995, 1.8340080864093424, 1.9152065613971474};

// a * b + c rounded once where the target fuses it (xsimd 8 leaves AVX-512 out).
template <class A>
[[gnu::always_inline]] inline Doubles<A> fma(const Doubles<A>& a, const Doubles<A>& b, const Doubles<A>& c) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>) return _mm512_fmadd_pd(a, b, c);
#endif
    return xsimd::fma(a, b, c);
}

// A batch of floats or 32-bit integers as two batches of doubles or 64-bit
// integers, and doubles back to floats, each rounded once. xsimd has no such
// conversion; on AVX-512 it stays in registers, elsewhere it goes through memory.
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
[[gnu::always_inline]] inline void widen(const xsimd::batch<int32_t, A>& v, Longs<A>& lo, Longs<A>& hi) {
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>) {
        lo = _mm512_cvtepi32_epi64(_mm512_castsi512_si256(v));
        hi = _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(v, 1));
        return;
    }
#endif
#if defined(__AVX2__)
    if constexpr (std::is_same_v<A, xsimd::fma3<xsimd::avx2>>) {
        lo = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(v));
        hi = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(v, 1));
        return;
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (std::is_same_v<A, xsimd::sse4_1>) {
        lo = _mm_cvtepi32_epi64(v);
        hi = _mm_cvtepi32_epi64(_mm_srli_si128(v, 8));
        return;
    }
#endif
    widenInMemory(v, lo, hi);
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

// table[n & 15], lane by lane; times 2^(n >> 4) with `scaled`, for n within
// +-2^11, built in the exponent bits, which is exact. The shift may be logical:
// of n >> 4 only the twelve bits that land in the exponent field are kept.
template <class A>
[[gnu::always_inline]] inline Doubles<A> lookup(const double* table, const Longs<A>& n, bool scaled = false) {
    using U = xsimd::batch<uint64_t, A>;
    Doubles<A> entry;
#if defined(__AVX512F__)
    if constexpr (std::is_same_v<A, xsimd::avx512f>)
        entry = _mm512_permutex2var_pd(_mm512_load_pd(table), n, _mm512_load_pd(table + 8));
#endif
#if defined(__AVX2__)
    if constexpr (std::is_same_v<A, xsimd::fma3<xsimd::avx2>>)
        entry = _mm256_i64gather_pd(table, _mm256_and_si256(n, _mm256_set1_epi64x(15)), 8);
#endif
    if constexpr (!std::is_same_v<A, xsimd::avx512f> && !std::is_same_v<A, xsimd::fma3<xsimd::avx2>>) {
        constexpr std::size_t kH = Doubles<A>::size;
        alignas(64) int64_t i[kH];
        alignas(64) double d[kH];
        n.store_aligned(i);
        for (std::size_t k = 0; k < kH; ++k) d[k] = table[i[k] & 15];
        entry = Doubles<A>::load_aligned(d);
    }
    if (!scaled) return entry;
    const U power = (xsimd::bitwise_cast<U>(n) >> 4) << 52;
    return xsimd::bitwise_cast<Doubles<A>>(xsimd::bitwise_cast<U>(entry) + power);
}

// log2 of positive, finite floats, in double. Lanes that are 0, negative,
// infinite or NaN get some value: callers select.
template <class A>
[[gnu::always_inline]] inline Halves<A> log2(const KHBatch<A>& a) {
    using I = xsimd::batch<int32_t, A>;
    using B = KHBatch<A>;
    using D = Doubles<A>;
    // Subnormals are scaled into the normal range first.
    const auto tiny = a < B(1.17549435e-38f);
    const I bits = xsimd::bitwise_cast<I>(xsimd::select(tiny, a * B(8388608.0f), a));  // 2^23
    const I offset = bits - I(0x3F330000);  // 0x3F330000: the bits of 0.69921875, the first interval's start
    const I interval = (offset >> 19) & I(15);
    const I exponent = (offset >> 23) - xsimd::to_int(xsimd::select(tiny, B(23.0f), B(0.0f)));
    const Halves<A> z = widen<A>(xsimd::bitwise_cast<B>(bits - (offset & I(int32_t(0xFF800000u)))));
    const Halves<A> k = widen<A>(xsimd::to_float(exponent));
    Longs<A> jLo, jHi;
    widen<A>(interval, jLo, jHi);
    // log2(1 + r) for |r| < 0.03, its series to the seventh power (truncation below 2e-13).
    constexpr double kL = 1.4426950408889634;  // 1 / ln 2
    const auto half = [](const D& z, const D& k, const Longs<A>& j) {
        const D r = fma<A>(z, lookup<A>(kInverseCentre, j), D(-1.0));
        const D r2 = r * r, r4 = r2 * r2;
        const D p01 = fma<A>(r, D(-kL / 2), D(kL)), p23 = fma<A>(r, D(-kL / 4), D(kL / 3));
        const D p45 = fma<A>(r, D(-kL / 6), D(kL / 5)), p67 = fma<A>(r, D(-kL / 8), D(kL / 7));
        const D p = fma<A>(r4, fma<A>(r2, p67, p45), fma<A>(r2, p23, p01));
        return fma<A>(r, p, k + lookup<A>(kLog2Centre, j));
    };
    return {half(z.lo, k.lo, jLo), half(z.hi, k.hi, jHi)};
}

// 2^y as a float for any double y (beyond -160 and 140 it is 0 or inf): y =
// n / 16 + f, |f| <= 1/32, 2^(n / 16) from the table and the exponent bits,
// 2^f by its series to the fifth power (truncation below 2e-13), rounded once.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> exp2(const Halves<A>& y) {
    using D = Doubles<A>;
    using I64 = Longs<A>;
    const auto half = [](const D& v) {
        const D held = xsimd::min(xsimd::max(v, D(-160.0)), D(140.0));
        // Adding 1.5 * 2^52 rounds 16 y to a whole number n, held in the low bits.
        const D shifted = fma<A>(held, D(16.0), D(6755399441055744.0));
        const D n = shifted - D(6755399441055744.0);
        const D u = fma<A>(n, D(-1.0 / 16), held) * D(0.69314718055994531);
        const D u2 = u * u;
        const D q = fma<A>(u2, fma<A>(u2, fma<A>(u, D(1.0 / 120), D(1.0 / 24)), fma<A>(u, D(1.0 / 6), D(0.5))),
                           D(1.0) + u);
        return lookup<A>(kExp2Sixteenths, xsimd::bitwise_cast<I64>(shifted), true) * q;
    };
    return narrow<A>(half(y.lo), half(y.hi));
}

}  // namespace KHLaneMath

// log2(0) = -inf, log2(negative) = NaN, log2(inf) = inf, NaN stays NaN.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_log2(const KHBatch<A>& v) {
    using B = KHBatch<A>;
    const KHLaneMath::Halves<A> y = KHLaneMath::log2<A>(v);
    B r = KHLaneMath::narrow<A>(y.lo, y.hi);
    r = xsimd::select(v == B(0.0f), B(-std::numeric_limits<float>::infinity()), r);
    r = xsimd::select(v < B(0.0f), B(std::numeric_limits<float>::quiet_NaN()), r);
    r = xsimd::select(v == B(std::numeric_limits<float>::infinity()), v, r);
    return xsimd::select(!(v == v), v, r);
}

// exp2 underflows to 0 and overflows to inf; NaN stays NaN.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_exp2(const KHBatch<A>& v) {
    return xsimd::select(!(v == v), v, KHLaneMath::exp2<A>(KHLaneMath::widen<A>(v)));
}

// Used only on non-negative (or NaN) bases: pow(0, b > 0) = 0, pow(0, b < 0) =
// inf, pow(inf, b > 0) = inf, pow(inf, b < 0) = 0, a negative base gives NaN
// as powf does for the non-integer exponents the kernel uses.
template <class A>
[[gnu::always_inline]] inline KHBatch<A> kh_pow(const KHBatch<A>& a, const KHBatch<A>& b) {
    using B = KHBatch<A>;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const KHLaneMath::Halves<A> l = KHLaneMath::log2<A>(a), e = KHLaneMath::widen<A>(b);
    B r = KHLaneMath::exp2<A>(KHLaneMath::Halves<A>{e.lo * l.lo, e.hi * l.hi});
    const auto positive = b > B(0.0f);
    r = xsimd::select(a == B(0.0f), xsimd::select(positive, B(0.0f), B(kInf)), r);
    r = xsimd::select(a == B(kInf), xsimd::select(positive, B(kInf), B(0.0f)), r);
    r = xsimd::select(a < B(0.0f), B(std::numeric_limits<float>::quiet_NaN()), r);
    return xsimd::select(!(a == a) || !(b == b), a + b, r);
}
template <class A>
KHBatch<A> kh_exp(const KHBatch<A>& v) { return kh_exp2(v * KHBatch<A>(1.44269504f)); }
template <class A>
KHBatch<A> kh_sin(const KHBatch<A>& v) { return xsimd::sin(v); }
template <class A>
KHBatch<A> kh_cos(const KHBatch<A>& v) { return xsimd::cos(v); }
template <class A>
KHBatch<A> kh_fmax(const KHBatch<A>& a, const KHBatch<A>& b) {
    return xsimd::select(!(a == a), b, xsimd::select(a < b, b, a));
}
template <class A>
KHBatch<A> kh_fmin(const KHBatch<A>& a, const KHBatch<A>& b) {
    return xsimd::select(!(a == a), b, xsimd::select(b < a, b, a));
}
template <class A>
KHBatch<A> kh_max(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::select(a < b, b, a); }
template <class A>
KHBatch<A> kh_min(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::select(b < a, b, a); }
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

