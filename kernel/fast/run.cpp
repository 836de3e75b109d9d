// The chain over batches of KH_FAST_ARCH; built once per target with that
// target's compiler flags. Only the two functions at the end leave this unit.
#include <algorithm>
#include <cstdint>

#include "kernel/grade.h"

#ifndef KH_FAST_ARCH
#error "KH_FAST_ARCH names the xsimd architecture of this build of the unit"
#endif

namespace {

using Batch = xsimd::batch<float, KH_FAST_ARCH>;
using Index = xsimd::batch<int32_t, KH_FAST_ARCH>;
constexpr int32_t kLanes = static_cast<int32_t>(Batch::size);

// Planar copies of up to one batch of RGBA pixels; lanes past `n` repeat the
// last pixel, so that they hold ordinary values and are never written back.
struct Planes {
    alignas(64) float r[kLanes];
    alignas(64) float g[kLanes];
    alignas(64) float b[kLanes];

    void load(const float* in, int32_t n) {
        if (n == kLanes) {
#if defined(__AVX512F__)
            if constexpr (kLanes == 16) return loadTransposed(in);
#endif
            for (int32_t k = 0; k < kLanes; ++k) {
                r[k] = in[4 * k];
                g[k] = in[4 * k + 1];
                b[k] = in[4 * k + 2];
            }
            return;
        }
        for (int32_t k = 0; k < kLanes; ++k) {
            const float* s = in + 4 * std::min(k, n - 1);
            r[k] = s[0];
            g[k] = s[1];
            b[k] = s[2];
        }
    }
    // Writes n pixels as RGBA; alpha from the RGBA pixels at `alpha`, or 0 without them.
    void write(float* out, int32_t n, const float* alpha) const {
        if (n == kLanes) {
#if defined(__AVX512F__)
            if constexpr (kLanes == 16) return writeTransposed(out, alpha);
#endif
            for (int32_t k = 0; k < kLanes; ++k) {
                out[4 * k + 0] = r[k];
                out[4 * k + 1] = g[k];
                out[4 * k + 2] = b[k];
                out[4 * k + 3] = alpha ? alpha[4 * k + 3] : 0.0f;
            }
            return;
        }
        for (int32_t k = 0; k < n; ++k) {
            out[4 * k + 0] = r[k];
            out[4 * k + 1] = g[k];
            out[4 * k + 2] = b[k];
            out[4 * k + 3] = alpha ? alpha[4 * k + 3] : 0.0f;
        }
    }
#if defined(__AVX512F__)
    // Sixteen RGBA pixels to planes and back in six two-source shuffles each way.
    static __m512i lanes(int a0, int a1, int step) {
        alignas(64) int32_t v[16];
        for (int k = 0; k < 8; ++k) {
            v[k] = a0 + step * k;
            v[8 + k] = a1 + step * k;
        }
        return _mm512_load_si512(v);
    }
    void loadTransposed(const float* in) {
        const __m512 v0 = _mm512_loadu_ps(in), v1 = _mm512_loadu_ps(in + 16);
        const __m512 v2 = _mm512_loadu_ps(in + 32), v3 = _mm512_loadu_ps(in + 48);
        const __m512i rg = lanes(0, 1, 4), ba = lanes(2, 3, 4);
        const __m512 rg0 = _mm512_permutex2var_ps(v0, rg, v1), ba0 = _mm512_permutex2var_ps(v0, ba, v1);
        const __m512 rg1 = _mm512_permutex2var_ps(v2, rg, v3), ba1 = _mm512_permutex2var_ps(v2, ba, v3);
        const __m512i low = lanes(0, 16, 1), high = lanes(8, 24, 1);
        _mm512_store_ps(r, _mm512_permutex2var_ps(rg0, low, rg1));
        _mm512_store_ps(g, _mm512_permutex2var_ps(rg0, high, rg1));
        _mm512_store_ps(b, _mm512_permutex2var_ps(ba0, low, ba1));
    }
    void writeTransposed(float* out, const float* alpha) const {
        const __m512i low = lanes(0, 16, 1), high = lanes(8, 24, 1);
        __m512 a = _mm512_setzero_ps();
        if (alpha) {
            const __m512i ba = lanes(2, 3, 4);
            const __m512 ba0 = _mm512_permutex2var_ps(_mm512_loadu_ps(alpha), ba, _mm512_loadu_ps(alpha + 16));
            const __m512 ba1 = _mm512_permutex2var_ps(_mm512_loadu_ps(alpha + 32), ba, _mm512_loadu_ps(alpha + 48));
            a = _mm512_permutex2var_ps(ba0, high, ba1);
        }
        const __m512 R = _mm512_load_ps(r), G = _mm512_load_ps(g), B = _mm512_load_ps(b);
        const __m512 rg0 = _mm512_permutex2var_ps(R, low, G), rg1 = _mm512_permutex2var_ps(R, high, G);
        const __m512 ba0 = _mm512_permutex2var_ps(B, low, a), ba1 = _mm512_permutex2var_ps(B, high, a);
        alignas(64) int32_t first[16], second[16];
        for (int k = 0; k < 4; ++k) {
            const int32_t pick[4] = {k, 8 + k, 16 + k, 24 + k};
            for (int c = 0; c < 4; ++c) {
                first[4 * k + c] = pick[c];
                second[4 * k + c] = pick[c] + 4;
            }
        }
        const __m512i lo = _mm512_load_si512(first), hi = _mm512_load_si512(second);
        _mm512_storeu_ps(out, _mm512_permutex2var_ps(rg0, lo, ba0));
        _mm512_storeu_ps(out + 16, _mm512_permutex2var_ps(rg0, hi, ba0));
        _mm512_storeu_ps(out + 32, _mm512_permutex2var_ps(rg1, lo, ba1));
        _mm512_storeu_ps(out + 48, _mm512_permutex2var_ps(rg1, hi, ba1));
    }
#endif
    KHRgb<Batch> batch() const { return KHRgb<Batch>{Batch::load_aligned(r), Batch::load_aligned(g), Batch::load_aligned(b)}; }
    void store(const KHRgb<Batch>& c) {
        c.x.store_aligned(r);
        c.y.store_aligned(g);
        c.z.store_aligned(b);
    }
};

}  // namespace

#define KH_CONCAT2(a, b) a##b
#define KH_CONCAT(a, b) KH_CONCAT2(a, b)

void KH_CONCAT(kh_grade_run_, KH_FAST_NAME)(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in,
                                             float* out) {
    Planes planes;
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        const float* s = in + 4 * i;
        planes.load(s, n);
        planes.store(kh_grade(planes.batch(), kh_lane_index(Index(x + i)), y, f));
        planes.write(out + 4 * i, n, s);
    }
}

void KH_CONCAT(kh_decode_run_, KH_FAST_NAME)(int32_t space, int32_t count, const float* in, float* out) {
    Planes planes;
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        planes.load(in + 4 * i, n);
        planes.store(kh_decode(planes.batch(), space));
        planes.write(out + 4 * i, n, nullptr);
    }
}
