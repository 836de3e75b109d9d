// The chain over batches of KH_FAST_ARCH; built once per target with that
// target's compiler flags. Only the functions at the end leave this unit.
#include <algorithm>
#include <cstdint>

#include "kernel/fast/targets.h"
#include "kernel/grade.h"

#ifndef KH_FAST_ARCH
#error "KH_FAST_ARCH names the xsimd architecture of this build of the unit"
#endif

namespace {

using Batch = xsimd::batch<float, KH_FAST_ARCH>;
using Index = xsimd::batch<int32_t, KH_FAST_ARCH>;
using Pixels = KHRgbaLanes<KH_FAST_ARCH>;
constexpr int32_t kLanes = static_cast<int32_t>(Batch::size);

// Whether runs are graded two batches at a time (see KHTwice). GCC 12 stops
// with an internal error on the pair's body for AVX2, and for AVX-512 when it
// builds the Windows module; those take one batch at a time, to the same bits.
// (Four batches at a time fail that way on every target.)
#if defined(_WIN32)
constexpr bool kPairs = false;
#else
constexpr bool kPairs = std::is_same_v<KH_FAST_ARCH, xsimd::avx512f>;
#endif

// Up to one batch of RGBA pixels from `in`; at the end of a run the lanes past
// `n` repeat the last pixel, so that they hold ordinary values. They are never
// written back.
Pixels load(const float* in, int32_t n) {
    if (n == kLanes) return kh_load_rgba<KH_FAST_ARCH>(in);
    alignas(64) float padded[4 * kLanes];
    for (int32_t k = 0; k < kLanes; ++k)
        for (int32_t c = 0; c < 4; ++c) padded[4 * k + c] = in[4 * std::min(k, n - 1) + c];
    return kh_load_rgba<KH_FAST_ARCH>(padded);
}

void store(const Pixels& v, float* out, int32_t n) {
    if (n == kLanes) return kh_store_rgba(v, out);
    alignas(64) float padded[4 * kLanes];
    kh_store_rgba(v, padded);
    std::copy(padded, padded + 4 * n, out);
}

// The same for one float a pixel.
Batch loadOne(const float* in, int32_t n) {
    if (n == kLanes) return Batch::load_unaligned(in);
    alignas(64) float padded[kLanes];
    for (int32_t k = 0; k < kLanes; ++k) padded[k] = in[std::min(k, n - 1)];
    return Batch::load_aligned(padded);
}

void storeOne(const Batch& v, float* out, int32_t n) {
    if (n == kLanes) return v.store_unaligned(out);
    alignas(64) float lanes[kLanes];
    v.store_aligned(lanes);
    std::copy(lanes, lanes + n, out);
}

}  // namespace

// The chain as one inlined body, so that the compiler schedules the three
// channels' conversions together. Sanitizer builds, which are never shipped,
// leave it out: instrumented, the body takes many minutes to compile.
#if defined(__SANITIZE_ADDRESS__)
#define KH_ONE_BODY
#else
#define KH_ONE_BODY [[gnu::flatten]]
#endif

#define KH_CONCAT2(a, b) a##b
#define KH_CONCAT(a, b) KH_CONCAT2(a, b)

namespace {

// Whole pairs of batches from the start of the run; returns how many pixels it
// graded. A template, so that only the targets that take pairs build it.
template <class Pair>
KH_ONE_BODY [[gnu::noinline]] int32_t gradePairs(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in,
                                                  float* out) {
    int32_t i = 0;
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        const Pixels s = load(in + 4 * i, kLanes), t = load(in + 4 * (i + kLanes), kLanes);
        const KHTwice<Index> at{kh_lane_index(Index(x + i)), kh_lane_index(Index(x + i + kLanes))};
        const KHRgb<Pair> c = kh_grade(KHRgb<Pair>{{s.r, t.r}, {s.g, t.g}, {s.b, t.b}}, at, y, f);
        store(Pixels{c.x.lo, c.y.lo, c.z.lo, s.a}, out + 4 * i, kLanes);
        store(Pixels{c.x.hi, c.y.hi, c.z.hi, t.a}, out + 4 * (i + kLanes), kLanes);
    }
    return i;
}

}  // namespace

KH_ONE_BODY void KH_CONCAT(kh_grade_run_, KH_FAST_NAME)(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in,
                                             float* out) {
    int32_t i = 0;
    // A render whose plan leaves only the blend is bound by memory, not by
    // latency: there the pairs' larger body only costs (measured 5-10 %).
    if constexpr (kPairs)
        if (!f.prepared->linearIdle) i = gradePairs<KHTwice<Batch>>(f, y, x, count, in, out);
    for (; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        const Pixels s = load(in + 4 * i, n);
        const KHRgb<Batch> c = kh_grade(KHRgb<Batch>{s.r, s.g, s.b}, kh_lane_index(Index(x + i)), y, f);
        store(Pixels{c.x, c.y, c.z, s.a}, out + 4 * i, n);
    }
}

void KH_CONCAT(kh_decode_run_, KH_FAST_NAME)(int32_t space, int32_t count, const float* in, float* out) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        const Pixels s = load(in + 4 * i, n);
        const KHRgb<Batch> c = kh_decode(KHRgb<Batch>{s.r, s.g, s.b}, space);
        store(Pixels{c.x, c.y, c.z, Batch(0.0f)}, out + 4 * i, n);
    }
}

void KH_CONCAT(kh_glow_bright_run_, KH_FAST_NAME)(int32_t space, float threshold, int32_t count, const float* in,
                                                  float* out) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        const Pixels s = load(in + 4 * i, n);
        storeOne(kh_glow_bright(kh_decode(KHRgb<Batch>{s.r, s.g, s.b}, space), threshold), out + i, n);
    }
}

void KH_CONCAT(kh_stock_coordinate_run_, KH_FAST_NAME)(const KHStockShaper& shaper, int32_t count, const float* in,
                                                       float* out) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        storeOne(kh_stock_coordinate<KH_FAST_ARCH>(loadOne(in + i, n), shaper), out + i, n);
    }
}

void KH_CONCAT(kh_glow_across_run_, KH_FAST_NAME)(const KHGlowTaps& taps, int32_t width, const float* bright,
                                                  float* across) {
    const KHPlane row{bright, width, width, 1};
    for (int32_t i = 0; i < width; i += kLanes)
        storeOne(kh_glow_across<Batch>(taps, row, kh_lane_index(Index(i)), 0), across + i, std::min(kLanes, width - i));
}

void KH_CONCAT(kh_glow_down_run_, KH_FAST_NAME)(const KHGlowTaps& taps, const KHPlane& across, int32_t y, int32_t x,
                                                int32_t count, float* row) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        storeOne(kh_glow_down<Batch>(taps, across, kh_lane_index(Index(x + i)), y, loadOne(row + i, n)), row + i, n);
    }
}

void KH_CONCAT(kh_maths_run_, KH_FAST_NAME)(KHMathsOp op, int32_t count, const float* a, const float* b, float* out) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        alignas(64) float x[kLanes], y[kLanes], r[kLanes];
        for (int32_t k = 0; k < kLanes; ++k) {
            x[k] = a[i + std::min(k, n - 1)];
            y[k] = b[i + std::min(k, n - 1)];
        }
        const Batch u = Batch::load_aligned(x), v = Batch::load_aligned(y);
        Batch result;
        switch (op) {
            case KHMathsOp::Pow: result = kh_pow(u, v); break;
            case KHMathsOp::PowPositive: result = kh_pow_pos(u, b[0]); break;
            case KHMathsOp::Exp2: result = kh_exp2(u); break;
            case KHMathsOp::Turn: result = kh_fmod(u, 360.0f); break;
            default: result = kh_log2(u);
        }
        result.store_aligned(r);
        std::copy(r, r + n, out + i);
    }
}

void KH_CONCAT(kh_lut_run_, KH_FAST_NAME)(const float* block, int32_t table, int32_t count, const float* in,
                                          float* out) {
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        const KHRgb<Batch> c =
            kh_lut(block, table, loadOne(in + i, n), loadOne(in + count + i, n), loadOne(in + 2 * count + i, n));
        storeOne(c.x, out + i, n);
        storeOne(c.y, out + count + i, n);
        storeOne(c.z, out + 2 * count + i, n);
    }
}
