#include "kernel/stages/11_looks.h"

float3 kh_looks(float3 c, const KHMasks& m, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)m;
    (void)p;
    return c;
}
