#include "kernel/stages/17_density.h"

float3 kh_density(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
