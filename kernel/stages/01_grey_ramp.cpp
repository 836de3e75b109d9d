#include "kernel/stages/01_grey_ramp.h"

float3 kh_grey_ramp(float3 c, int32_t x, int32_t width, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)x;
    (void)width;
    (void)p;
    return c;
}
