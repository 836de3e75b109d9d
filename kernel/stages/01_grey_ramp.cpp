#include "kernel/stages/01_grey_ramp.h"

#include "kernel/options.h"

float3 kh_grey_ramp(float3 c, int32_t x, int32_t width, const KHParams& p) {
    if (p.view != kViewGreyRamp) return c;
    // A one-pixel-wide image must not divide by zero: its single column gets 0.
    const int32_t last = width - 1 > 1 ? width - 1 : 1;
    const float g = static_cast<float>(x) / static_cast<float>(last);
    return float3{g, g, g};
}
