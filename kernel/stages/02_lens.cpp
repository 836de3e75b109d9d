#include "kernel/stages/02_lens.h"

KHLensTaps kh_lens_prepare(const KHParams& p, int32_t height) {
    (void)p;
    (void)height;
    return KHLensTaps{0};
}

float3 kh_lens(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHLensTaps& taps) {
    // Not built yet: passes the colour through.
    (void)src;
    (void)x;
    (void)y;
    (void)p;
    (void)taps;
    return c;
}
