#include "kernel/stages/18_skin.h"

float3 kh_skin(float3 c, const KHMasks& m, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)m;
    (void)p;
    return c;
}
