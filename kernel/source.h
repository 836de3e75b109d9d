// The three channel views of the source image, read together.
#pragma once

#include "kernel/types.h"

struct KHSource {
    KHTex r, g, b;

    // Edge-clamped read of the source pixel at image-relative (x, y).
    float3 at(int32_t x, int32_t y) const { return float3{r.at(x, y), g.at(x, y), b.at(x, y)}; }
    int32_t width() const { return r.width; }
    int32_t height() const { return r.height; }
};
