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
        for (int32_t k = 0; k < kLanes; ++k) {
            const float* s = in + 4 * std::min(k, n - 1);
            r[k] = s[0];
            g[k] = s[1];
            b[k] = s[2];
        }
    }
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
        float* o = out + 4 * i;
        for (int32_t k = 0; k < n; ++k) {
            o[4 * k + 0] = planes.r[k];
            o[4 * k + 1] = planes.g[k];
            o[4 * k + 2] = planes.b[k];
            o[4 * k + 3] = s[4 * k + 3];
        }
    }
}

void KH_CONCAT(kh_decode_run_, KH_FAST_NAME)(int32_t space, int32_t count, const float* in, float* out) {
    Planes planes;
    for (int32_t i = 0; i < count; i += kLanes) {
        const int32_t n = std::min(kLanes, count - i);
        planes.load(in + 4 * i, n);
        planes.store(kh_decode(planes.batch(), space));
        float* o = out + 4 * i;
        for (int32_t k = 0; k < n; ++k) {
            o[4 * k + 0] = planes.r[k];
            o[4 * k + 1] = planes.g[k];
            o[4 * k + 2] = planes.b[k];
            o[4 * k + 3] = 0.0f;
        }
    }
}
