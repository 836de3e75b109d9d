#include "kernel/stages/19_foliage_sky.h"

float3 kh_foliage_sky(float3 c, const KHMasks& m, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)m;
    (void)p;
    return c;
}
