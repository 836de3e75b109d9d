#include "kernel/stages/14_movie_looks.h"

float3 kh_movie_looks(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
