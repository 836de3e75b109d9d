#include "kernel/stages/10_matte_view.h"

float3 kh_matte_view(const KHMasks& m, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)m;
    (void)p;
    return float3{0.0f, 0.0f, 0.0f};
}
