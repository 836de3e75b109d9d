#include "kernel/stages/21_film_mode.h"

float3 kh_film_mode(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
