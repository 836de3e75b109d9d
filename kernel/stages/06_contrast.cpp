#include "kernel/stages/06_contrast.h"

float3 kh_contrast(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
