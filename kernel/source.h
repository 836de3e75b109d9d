// The three channel views of the source image, read together.
#pragma once

#include "kernel/colour.h"
#include "kernel/types.h"

struct KHSource {
    KHTex r, g, b;
    // True when the views show a copy of the source already decoded to linear
    // light, made once per render by the driver for the neighbourhood stages.
    bool linear = false;

    // Edge-clamped read of the source pixel at image-relative (x, y).
    float3 at(int32_t x, int32_t y) const { return float3{r.at(x, y), g.at(x, y), b.at(x, y)}; }

    // The same read for a run of pixels: one gather per channel.
    template <class I>
    auto at(I x, I y) const {
        using L = decltype(kh_to_float(x));
        x = kh_max(I(0), kh_min(x, I(width() - 1)));
        y = kh_max(I(0), kh_min(y, I(height() - 1)));
        const I offset = y * I(r.stride) + x * I(4);
        return KHRgb<L>{kh_gather(r.data + r.channel, offset), kh_gather(g.data + g.channel, offset),
                        kh_gather(b.data + b.channel, offset)};
    }

    // The same pixel in linear light: decoded from `space`, or as it stands in a
    // decoded copy. Both give the same bits, the copy only saves the decoding.
    template <class I>
    auto linearAt(I x, I y, int32_t space) const {
        return linear ? at(x, y) : kh_decode(at(x, y), space);
    }

    int32_t width() const { return r.width; }
    int32_t height() const { return r.height; }
};
