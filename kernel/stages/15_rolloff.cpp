#include "kernel/stages/15_rolloff.h"

float3 kh_rolloff(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
