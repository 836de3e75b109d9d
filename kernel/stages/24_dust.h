// Seeded, drifting dust particles.
#pragma once

#include <cstdint>

#include "kernel/colour.h"
#include "kernel/sampling.h"
#include "kernel/types.h"

// Integer hash of the dust cells: 32-bit wrap-around arithmetic, 24-bit result.
template <class U>
U kh_dust_hash_lanes(U n) {
    return kh_hash24(n, 0x7FEB352Du, 15, 0x846CA68Bu);
}
uint32_t kh_dust_hash(uint32_t n);

namespace KHDust {
constexpr float kUnitScale = 5.9604645e-08f;  // 2^-24: a 24-bit value to [0, 1)
// Offsets of a particle's random values from its cell key.
enum Key : uint32_t { kExists = 0, kCentreX = 11, kCentreY = 29, kSize = 47, kShape = 71, kOpacity = 97 };
}  // namespace KHDust

inline bool kh_dust_runs(const KHParams& p) { return p.dustAmount > 0.0f && p.dustOpacity > 0.0f; }

template <class L>
KHRgb<L> kh_dust(KHRgb<L> c, KHInt<L> x, int32_t y, int32_t width, int32_t height, int32_t frame,
                 const KHParams& p) {
    using namespace KHDust;
    using U = KHUint<L>;
    (void)width;
    if (!kh_dust_runs(p)) return c;
    auto unit = [](U cellKey, uint32_t offset) {
        return kh_to_float(kh_dust_hash_lanes(cellKey + U(offset))) * L(kUnitScale);
    };

    // Positions in units of the 1080-line frame; the field drifts towards decreasing y.
    const float s = static_cast<float>(height) / 1080.0f;
    const L px = kh_to_float(x) / L(s);
    const float py = static_cast<float>(y) / s + (static_cast<float>(frame) * p.dustSpeed) * 0.65f;
    const float cell = 64.0f * p.dustSize;
    const KHInt<L> cx = kh_to_int(kh_floor(px / L(cell)));
    const int32_t cy = kh_to_int(kh_floor(py / cell));
    const uint32_t seedKey = static_cast<uint32_t>(kh_to_int(p.dustSeed)) * 83492791u;
    const L chance(p.dustAmount * 0.45f);

    // A particle never reaches beyond its neighbouring cells, so nine cells hold
    // every particle that can cover this pixel.
    L acc(0.0f);
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const KHInt<L> col = cx + KHInt<L>(dx);
            const int32_t row = cy + dy;
            const U h = (kh_to_uint(col) * U(73856093u)) ^ U((static_cast<uint32_t>(row) * 19349663u) ^ seedKey);
            const KHMask<L> exists = chance > unit(h, kExists);
            if (!kh_any(exists)) continue;
            const L qx = (kh_to_float(col) + unit(h, kCentreX)) * L(cell);
            const L qy = (L(static_cast<float>(row)) + unit(h, kCentreY)) * L(cell);
            const L rx = (unit(h, kSize) * L(2.8f) + L(0.65f)) * L(p.dustSize);
            const L ry = (unit(h, kShape) + L(0.5f)) * rx;
            const L ex = (px - qx) / rx;
            const L ey = (L(py) - qy) / ry;
            const L d = kh_sqrt(ex * ex + ey * ey);
            // Solid within a quarter of the radii, fading to nothing at the radii.
            const L t = (d - L(0.25f)) / L(0.75f);
            const L alpha = (unit(h, kOpacity) * L(0.65f) + L(0.35f)) * (L(1.0f) - kh_smoothstep(t));
            acc = kh_select(exists, kh_max(acc, alpha), acc);
        }
    }
    const L w = L(p.dustOpacity) * acc;
    return KHRgb<L>{c.x + (L(p.dustColour.x) - c.x) * w, c.y + (L(p.dustColour.y) - c.y) * w,
                    c.z + (L(p.dustColour.z) - c.z) * w};
}
