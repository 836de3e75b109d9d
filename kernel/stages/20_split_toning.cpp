#include "kernel/stages/20_split_toning.h"

float3 kh_split_toning(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
