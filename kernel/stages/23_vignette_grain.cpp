/*
 * Runs the header's lane templates for a single pixel and a single hash, leaving the weave offset
 * at zero.
 */
#include "kernel/stages/23_vignette_grain.h"

uint32_t kh_grain_hash(uint32_t n) { return kh_grain_hash_lanes(n); }

float3 kh_vignette_grain(const float3& c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t frame,
                         const KHParams& p) {
    return kh_vignette_grain<float>(c, x, y, width, height, frame, p);
}
