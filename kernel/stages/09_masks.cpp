#include "kernel/stages/09_masks.h"

KHMasks kh_masks(float3 c, const KHParams& p) {
    // Not built yet: passes the colour through.
    (void)c;
    (void)p;
    return KHMasks{0.0f, 0.0f, 0.0f};
}
