#include "kernel/stages/13_film_character.h"

float3 kh_film_character(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)p;
    return c;
}
