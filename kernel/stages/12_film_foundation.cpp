#include "kernel/stages/12_film_foundation.h"

float3 kh_film_foundation(float3 c, const float* stocks, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)stocks;
    (void)p;
    return c;
}
