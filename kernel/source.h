// The views of the source image that the neighbourhood stages sample.
#pragma once

#include "kernel/colour.h"
#include "kernel/types.h"

namespace KHSampling {

// How far along a row, in floats, a run's read of the decoded planes asks for
// the memory it reads next: the lens reads sixteen rows of three planes at
// once, more streams than the hardware's prefetcher follows (measured: the
// everything case on 15 CPUs 10 % faster; 32 to 128 alike).
constexpr intptr_t kAhead = 32;

// Edge-clamped lanes of x within [0, n - 1].
template <class I>
I clamp(I x, int32_t n) {
    return kh_max(I(0), kh_min(x, I(n - 1)));
}

// True when the lanes are consecutive pixels that need no clamping, so that a
// run can be read with plain loads. A single float lane never is.
inline bool consecutive(int32_t, int32_t) { return false; }
template <class A>
bool consecutive(const xsimd::batch<int32_t, A>& x, int32_t n) {
    using I = xsimd::batch<int32_t, A>;
    const int32_t first = x.get(0);
    return first >= 0 && first + static_cast<int32_t>(I::size) <= n && xsimd::all(x == kh_lane_index(I(first)));
}

// Whether the tap at offset (dx, dy) from the pixels at (x, y) reads those
// pixels themselves once clamped into the image.
template <class I>
auto ownTap(I x, int32_t y, int32_t dx, int32_t dy, int32_t width, int32_t height) {
    using L = decltype(kh_to_float(x));
    if (clamp(y + dy, height) != y) return KHMask<L>(false);
    return kh_to_float(clamp(x + I(dx), width)) == kh_to_float(x);
}

}  // namespace KHSampling

struct KHSource {
    KHTex r, g, b;
    // True when the views show a copy of the source already decoded to linear
    // light, made once per render by the driver for the neighbourhood stages.
    bool linear = false;

    // Edge-clamped read of the source pixel at image-relative (x, y).
    float3 at(int32_t x, int32_t y) const { return float3{r.at(x, y), g.at(x, y), b.at(x, y)}; }

    // The same read for a run of pixels of one row: plain loads where the run
    // lies inside a row of an RGBA layout or of three planes, else one gather
    // per channel. The three views share their stride and step.
    template <class I>
    auto at(I x, int32_t y) const {
        using L = decltype(kh_to_float(x));
        if constexpr (kh_is_twice<I>) {
            const auto lo = at(x.lo, y), hi = at(x.hi, y);
            return KHRgb<L>{{lo.x, hi.x}, {lo.y, hi.y}, {lo.z, hi.z}};
        }
        y = KHSampling::clamp(y, height());
        if constexpr (!std::is_same<L, float>::value && !kh_is_twice<I>) {
            const bool rgba = g.data == r.data && b.data == r.data && r.channel == 0 && g.channel == 1 && b.channel == 2;
            const bool planes = r.step == 1 && g.step == 1 && b.step == 1;
            if ((rgba || planes) && KHSampling::consecutive(x, width())) {
                const intptr_t at = static_cast<intptr_t>(y) * r.stride + static_cast<intptr_t>(x.get(0)) * r.step;
                if (planes) {
                    kh_prefetch(r.data + at + KHSampling::kAhead);
                    kh_prefetch(g.data + at + KHSampling::kAhead);
                    kh_prefetch(b.data + at + KHSampling::kAhead);
                    return KHRgb<L>{L::load_unaligned(r.data + at), L::load_unaligned(g.data + at),
                                    L::load_unaligned(b.data + at)};
                }
                const auto p = kh_load_rgba<typename L::arch_type>(r.data + at);
                return KHRgb<L>{p.r, p.g, p.b};
            }
        }
        x = KHSampling::clamp(x, width());
        const I offset = I(y * r.stride) + x * I(r.step);
        return KHRgb<L>{kh_gather(r.data + r.channel, offset), kh_gather(g.data + g.channel, offset),
                        kh_gather(b.data + b.channel, offset)};
    }

    // The same pixel in linear light, as lanes L: decoded from `space`, or as it
    // stands in a decoded copy. Both give the same bits, the copy only saves the
    // decoding. Double lanes take the stored floats as they are and decode in
    // double; L is named because their index is the float lane's.
    template <class L, class I>
    KHRgb<L> linearAt(I x, int32_t y, int32_t space) const {
        const auto stored = at(x, y);
        const KHRgb<L> c{stored.x, stored.y, stored.z};
        return linear ? c : kh_decode(c, space);
    }

    int32_t width() const { return r.width; }
    int32_t height() const { return r.height; }
};

// The view of a copy decoded to linear light as three planes of w x h floats,
// red, green and blue, rows w floats apart. Read a run at a time, planes take
// three loads where RGBA takes four and a transpose.
inline KHSource kh_linear_planes(const float* planes, int32_t w, int32_t h) {
    const intptr_t plane = static_cast<intptr_t>(w) * h;
    return KHSource{KHTex{planes, w, 0, w, h, 1}, KHTex{planes + plane, w, 0, w, h, 1},
                    KHTex{planes + 2 * plane, w, 0, w, h, 1}, true};
}

// Parts `count` RGBA pixels (alpha left out) into three planes: red at `red`,
// green and blue `plane` floats after it, as kh_linear_planes reads them.
inline void kh_part_planes(const float* rgba, size_t count, float* red, size_t plane) {
    for (size_t k = 0; k < count; ++k) {
        red[k] = rgba[4 * k];
        red[plane + k] = rgba[4 * k + 1];
        red[2 * plane + k] = rgba[4 * k + 2];
    }
}

// One float per pixel, rows `stride` floats apart: a measure of the source made
// once per render.
struct KHPlane {
    const float* data = nullptr;
    int32_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Edge-clamped read at image-relative (x, y); plain loads for a run inside a row.
    template <class I>
    auto at(I x, int32_t y) const {
        using L = decltype(kh_to_float(x));
        if constexpr (kh_is_twice<I>) return L{at(x.lo, y), at(x.hi, y)};
        y = y < 0 ? 0 : (y > height - 1 ? height - 1 : y);
        const float* row = data + static_cast<intptr_t>(y) * stride;
        if constexpr (!std::is_same<L, float>::value && !kh_is_twice<I>) {
            if (KHSampling::consecutive(x, width)) return L::load_unaligned(row + x.get(0));
        }
        return kh_gather(row, KHSampling::clamp(x, width));
    }
};
