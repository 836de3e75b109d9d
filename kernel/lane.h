// Lanes: the one type every per-pixel stage is written over. A lane holds one
// channel of one pixel (`float`, the scalar reference) or of a run of pixels
// side by side (`xsimd::batch<float, Arch>`, the fast path). The stages are
// templates over the lane, so both paths run the same text.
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
template <class A>
xsimd::batch_bool<float, A> kh_isnan(const KHBatch<A>& v) { return v != v; }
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
template <class A>
KHBatch<A> kh_pow(const KHBatch<A>& a, const KHBatch<A>& b) { return xsimd::pow(a, b); }
template <class A>
KHBatch<A> kh_exp(const KHBatch<A>& v) { return xsimd::exp(v); }
template <class A>
KHBatch<A> kh_exp2(const KHBatch<A>& v) { return xsimd::exp2(v); }
template <class A>
KHBatch<A> kh_log2(const KHBatch<A>& v) { return xsimd::log2(v); }
template <class A>
KHBatch<A> kh_sin(const KHBatch<A>& v) { return xsimd::sin(v); }
template <class A>
KHBatch<A> kh_cos(const KHBatch<A>& v) { return xsimd::cos(v); }
template <class A>
KHBatch<A> kh_fmax(const KHBatch<A>& a, const KHBatch<A>& b) {
    return xsimd::select(a != a, b, xsimd::select(a < b, b, a));
}
template <class A>
KHBatch<A> kh_fmin(const KHBatch<A>& a, const KHBatch<A>& b) {
    return xsimd::select(a != a, b, xsimd::select(b < a, b, a));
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
