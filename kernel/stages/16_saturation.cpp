#include "kernel/stages/16_saturation.h"

float3 kh_saturation(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
