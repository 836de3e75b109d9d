#include "kernel/motion.h"

#include "kernel/grade.h"
#include "kernel/options.h"
#include "kernel/sampling.h"

namespace {

using namespace KHMotion;

// A random value in [-1, 1) at lattice point k of one layer of a stream.
float latticeValue(int64_t k, uint32_t seedKey, uint32_t layerKey) {
    const uint32_t n = static_cast<uint32_t>(k) * 2654435761u + seedKey + layerKey;
    return static_cast<float>(kh_hash24(n, 0x21F0AAADu, 15, 0x735A2D97u)) * 1.1920929e-07f - 1.0f;  // 2^-23
}

// One layer: the B-spline of the lattice values around the frame's place on a
// lattice of `cell` frames.
float layer(int32_t frame, float speed, double cell, uint32_t seedKey, uint32_t layerKey) {
    // In double, so that frames far from 0 keep their fraction; a place that is
    // not a number or beyond 2^52 cells (a speed no page offers) is held at 0.
    double at = static_cast<double>(frame) * static_cast<double>(speed) / cell;
    if (!(at < 4503599627370496.0 && at > -4503599627370496.0)) at = 0.0;
    const double whole = kh_floor(at);
    const auto k = static_cast<int64_t>(whole);
    const float u = static_cast<float>(at - whole);
    const float v0 = latticeValue(k - 1, seedKey, layerKey), v1 = latticeValue(k, seedKey, layerKey);
    const float v2 = latticeValue(k + 1, seedKey, layerKey), v3 = latticeValue(k + 2, seedKey, layerKey);
    // Uniform cubic B-spline weights: none negative, their sum 1.
    const float s = 1.0f - u, u2 = u * u, u3 = u2 * u;
    const float b0 = s * s * s / 6.0f;
    const float b1 = (3.0f * u3 - 6.0f * u2 + 4.0f) / 6.0f;
    const float b2 = (-3.0f * u3 + 3.0f * u2 + 3.0f * u + 1.0f) / 6.0f;
    const float b3 = u3 / 6.0f;
    return b0 * v0 + b1 * v1 + b2 * v2 + b3 * v3;
}

float held(float v, float limit) {
    if (!(v == v)) return 0.0f;
    return v > limit ? limit : (v < -limit ? -limit : v);
}

KHWeaveAxis axisOf(float offset) {
    KHWeaveAxis a;
    a.offset = offset;
    const float along = -offset;
    const float whole = kh_floor(along);
    a.cell = static_cast<int32_t>(whole);
    a.fraction = along - whole;
    kh_catmull_rom(a.fraction, a.taps);
    return a;
}

int32_t clampTo(int64_t v, int32_t size) { return static_cast<int32_t>(v < 0 ? 0 : (v > size - 1 ? size - 1 : v)); }

}  // namespace

float kh_motion_noise(int32_t frame, float speed, float seed, uint32_t stream) {
    const uint32_t seedKey = static_cast<uint32_t>(kh_to_int(seed)) * 2246822519u;
    const uint32_t slow = (2u * stream) * 3266489917u + 374761393u;
    const uint32_t quick = (2u * stream + 1u) * 3266489917u + 374761393u;
    const float n = (1.0f - kQuickWeight) * layer(frame, speed, kSlowCell, seedKey, slow) +
                    kQuickWeight * layer(frame, speed, kQuickCell, seedKey, quick);
    // An odd curve that keeps -1 and 1 and steepens the middle by half: the
    // spline's averaging keeps most values near 0, and the amount should be
    // met now and then, not only in theory. Held, so rounding cannot pass 1.
    const float shaped = n * (3.0f - n * n) * 0.5f;
    return shaped > 1.0f ? 1.0f : (shaped < -1.0f ? -1.0f : shaped);
}

bool kh_weave_runs(const KHParams& p) {
    if (kh_passes_through(p)) return false;
    return p.weave > 0.0f && (p.view == kViewNormal || p.view == kViewSplitBeforeAfter);
}

float kh_flicker_stops(const KHParams& p, int32_t frame) {
    if (!kh_flicker_runs(p)) return 0.0f;
    return p.flicker * kh_motion_noise(frame, p.weaveSpeed, p.motionSeed, kStreamFlicker);
}

KHWeave kh_weave(const KHParams& p, int32_t frame, int32_t height) {
    KHWeave w;
    if (!kh_weave_runs(p)) return w;
    const float amount = p.weave * (static_cast<float>(height) / kLines);
    const float x = amount * kh_motion_noise(frame, p.weaveSpeed, p.motionSeed, kStreamWeaveX);
    const float y = kVerticalShare * amount * kh_motion_noise(frame, p.weaveSpeed, p.motionSeed, kStreamWeaveY);
    w.x = axisOf(held(x, kOffsetLimit));
    w.y = axisOf(held(y, kOffsetLimit));
    w.moves = !(w.x.cell == 0 && w.x.fraction == 0.0f && w.y.cell == 0 && w.y.fraction == 0.0f);
    return w;
}

void kh_catmull_rom(float t, float taps[4]) {
    // Keys' cubic convolution with a = -1/2: the interpolating cubic of the
    // highest order, exact on quadratics, in double and rounded once.
    const double s = t, s2 = s * s, s3 = s2 * s;
    taps[0] = static_cast<float>(0.5 * (-s3 + 2.0 * s2 - s));
    taps[1] = static_cast<float>(0.5 * (3.0 * s3 - 5.0 * s2 + 2.0));
    taps[2] = static_cast<float>(0.5 * (-3.0 * s3 + 4.0 * s2 + s));
    taps[3] = static_cast<float>(0.5 * (s3 - s2));
}

void kh_weave_reach(const KHWeaveAxis& axis, int32_t first, int32_t count, int32_t size, int32_t& filmFirst,
                    int32_t& filmCount) {
    const int64_t lo = int64_t(first) + axis.cell - 1;
    const int64_t hi = int64_t(first) + count - 1 + axis.cell + 2;
    filmFirst = clampTo(lo, size);
    filmCount = clampTo(hi, size) - filmFirst + 1;
}

void kh_weave_rows(const KHWeave& weave, int32_t y, int32_t height, int32_t rows[4]) {
    for (int32_t k = 0; k < 4; ++k) rows[k] = clampTo(int64_t(y) + weave.y.cell - 1 + k, height);
}

void kh_weave_across(const KHWeave& weave, const float* film, int32_t filmFirst, int32_t width, int32_t x,
                     int32_t count, float* out) {
    for (int32_t i = 0; i < count; ++i) {
        const int64_t at = int64_t(x) + i + weave.x.cell;
        const float* t[4];
        for (int32_t k = 0; k < 4; ++k) t[k] = film + 4 * (clampTo(at - 1 + k, width) - filmFirst);
        for (int32_t c = 0; c < 3; ++c) out[4 * i + c] = kh_weave_tap(weave.x, t[0][c], t[1][c], t[2][c], t[3][c]);
    }
}

void kh_weave_down(const KHWeave& weave, const float* const across[4], int32_t count, float* out) {
    for (int32_t i = 0; i < 4 * count; i += 4)
        for (int32_t c = 0; c < 3; ++c)
            out[i + c] =
                kh_weave_tap(weave.y, across[0][i + c], across[1][i + c], across[2][i + c], across[3][i + c]);
}
