#include "kernel/stages/03_glow.h"

KHGlowTaps kh_glow_prepare(const KHParams& p, int32_t height) {
    (void)p;
    (void)height;
    return KHGlowTaps{0};
}

float3 kh_glow(float3 c, const KHSource& src, int32_t x, int32_t y, const KHParams& p, const KHGlowTaps& taps) {
    // Not built yet: passes the colour through.
    (void)src;
    (void)x;
    (void)y;
    (void)p;
    (void)taps;
    return c;
}
