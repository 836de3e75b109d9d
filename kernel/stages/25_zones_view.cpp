#include "kernel/stages/25_zones_view.h"

float3 kh_zones_view(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
