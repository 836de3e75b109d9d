#include "kernel/stages/04_exposure.h"

float3 kh_exposure(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
