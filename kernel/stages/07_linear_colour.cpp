#include "kernel/stages/07_linear_colour.h"

float3 kh_linear_colour(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
