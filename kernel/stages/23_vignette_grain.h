// Elliptical vignette and animated grain.
#pragma once

#include <cstdint>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/sampling.h"
#include "kernel/types.h"

// Integer hash of the grain lattice: 32-bit wrap-around arithmetic, 24-bit result.
template <class U>
U kh_grain_hash_lanes(U n) {
    return kh_hash24(n, 0x85EBCA77u, 13, 0xC2B2AE3Du);
}
uint32_t kh_grain_hash(uint32_t n);

// Grain lattice cell in pixels: the size at 1080 lines scaled to the height, at least 0.25.
inline float kh_grain_cell(float grainSize, int32_t height) {
    return kh_max(grainSize * static_cast<float>(height) / 1080.0f, 0.25f);
}

namespace KHGrain {
constexpr float kWarmVintageStops = 0.25f;
constexpr float kUnitScale = 5.9604645e-08f;  // 2^-24: a 24-bit value to [0, 1)
}  // namespace KHGrain

// The vignette in stops: the user's plus the lens style's.
inline float kh_vignette_stops(const KHParams& p) {
    return p.vignette + (p.lens == kLensWarmVintage ? KHGrain::kWarmVintageStops : 0.0f);
}
inline bool kh_vignette_runs(const KHParams& p) { return kh_vignette_stops(p) != 0.0f; }
inline bool kh_grain_runs(const KHParams& p) { return p.grain > 0.0f; }

// (landX, landY): how far the weave has moved the pixel in the frame. The lens
// vignettes the frame, not the film, so it is measured where the pixel lands.
template <class L>
KHRgb<L> kh_vignette(KHRgb<L> c, KHInt<L> x, int32_t y, int32_t width, int32_t height, const KHParams& p,
                     float landX = 0.0f, float landY = 0.0f) {
    if (!kh_vignette_runs(p)) return c;
    const float V = kh_vignette_stops(p);
    // u and v run from -1 to 1, so the ellipse follows the frame's aspect ratio.
    // Unweaved, adding 0 leaves the position exactly as it was.
    const L u = kh_div(kh_to_float(x) + L(landX) + L(0.5f), static_cast<float>(width)) * L(2.0f) - L(1.0f);
    const float v = (static_cast<float>(y) + landY + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
    const L q = u * u + L(v * v);
    const L t = kh_div(q - L(0.2f), 1.4f);
    // Stops become a working-encoded gain through the encoding's 2.4 power.
    const L gain = kh_exp2(kh_div(kh_smoothstep(t) * L(V), -2.4f));
    return KHRgb<L>{c.x * gain, c.y * gain, c.z * gain};
}

template <class L>
KHRgb<L> kh_grain(KHRgb<L> c, KHInt<L> x, int32_t y, int32_t height, int32_t frame, const KHParams& p) {
    using namespace KHGrain;
    const float cell = kh_grain_cell(p.grainSize, height);
    const L gx = kh_div(kh_to_float(x), cell);
    const float gy = static_cast<float>(y) / cell;
    const KHInt<L> ix = kh_to_int(kh_floor(gx));
    const int32_t iy = kh_to_int(kh_floor(gy));
    const L sx = kh_smoothstep(gx - kh_to_float(ix));
    const L sy(kh_smoothstep(gy - static_cast<float>(iy)));
    const uint32_t frameKey = static_cast<uint32_t>(frame) * 26699u;

    // Lattice value of layer k at corner (column, Y), in [0, 1), at a lane's
    // column and the next. The sum wraps around, so the row's share is added
    // once for the whole run.
    const auto corners = [&ix](uint32_t rowKey, L& here, L& next) {
        const auto lattice = [rowKey](const auto& column) {
            using Columns = decltype(kh_to_uint(column));
            using Values = decltype(kh_to_float(column));
            return kh_to_float(kh_grain_hash_lanes(kh_to_uint(column) * Columns(1973u) + Columns(rowKey))) *
                   Values(kUnitScale);
        };
        kh_at_column_and_next(ix, lattice, here, next);
    };

    // Layer 0 is the luminance grain, layers 1 to 3 the red, green and blue grain.
    L N[4];
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t layer = frameKey + k * 31847u + 911u;
        const uint32_t row0Key = static_cast<uint32_t>(iy) * 9277u + layer;
        const uint32_t row1Key = static_cast<uint32_t>(iy + 1) * 9277u + layer;
        L n00, n10, n01, n11;
        corners(row0Key, n00, n10);
        corners(row1Key, n01, n11);
        const L row0 = n00 + (n10 - n00) * sx;
        const L row1 = n01 + (n11 - n01) * sx;
        N[k] = row0 + (row1 - row0) * sy;
    }
    const L Lg = N[0] - L(0.5f);
    const L D[3] = {N[1] - L(0.5f), N[2] - L(0.5f), N[3] - L(0.5f)};

    // Shadows get four times the grain of highlights.
    const L Y = kh_min(kh_max(kh_luma(c), L(0.0f)), L(1.0f));
    const L A = ((L(1.0f) - Y) * L(0.75f) + L(0.25f)) * L(p.grain * 0.045f);
    const L chroma(p.grainChroma);
    return KHRgb<L>{c.x + A * (Lg + (D[0] - Lg) * chroma), c.y + A * (Lg + (D[1] - Lg) * chroma),
                    c.z + A * (Lg + (D[2] - Lg) * chroma)};
}

template <class L>
KHRgb<L> kh_vignette_grain(KHRgb<L> c, KHInt<L> x, int32_t y, int32_t width, int32_t height, int32_t frame,
                           const KHParams& p, float landX = 0.0f, float landY = 0.0f) {
    c = kh_vignette(c, x, y, width, height, p, landX, landY);
    if (kh_grain_runs(p)) c = kh_grain(c, x, y, height, frame, p);
    return c;
}
float3 kh_vignette_grain(const float3& c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame,
                         const KHParams& p);
