#include "kernel/stages/05_white_balance.h"

float3 kh_white_balance(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
