#include "kernel/stages/24_dust.h"

float3 kh_dust(float3 c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)frame;
    (void)p;
    return c;
}
