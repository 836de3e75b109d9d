#include "kernel/stages/22_curves.h"

float3 kh_curves(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
