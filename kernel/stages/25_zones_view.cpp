#include "kernel/stages/25_zones_view.h"

#include <cmath>

#include "kernel/colour.h"

namespace {

// Zone colours stored in a power-2.4 encoding, zones 1 to 5.
constexpr float kZoneColour[5][3] = {
    {0.111310787f, 0.061939165f, 0.45691216f},  // deep violet-blue
    {0.061939165f, 0.3581689f, 0.80251354f},    // blue
    {0.3581689f, 0.60502702f, 0.3581689f},      // green
    {0.95062834f, 0.80251354f, 0.11131079f},    // yellow
    {0.95062834f, 0.13105944f, 0.04219051f},    // red
};

}  // namespace

int32_t kh_exposure_zone(float linearLuma) {
    // Black, negative and NaN luma all take the floor, so no logarithm of zero is taken.
    const float Y = linearLuma > 1e-7f ? linearLuma : 1e-7f;
    const float z = log2f(Y / 0.18f);
    if (z < -5.0f) return 1;
    if (z < -2.0f) return 2;
    if (z < 0.5f) return 3;
    if (z < 2.0f) return 4;
    return 5;
}

float3 kh_zones_view(float3 c, const KHParams& p) {
    const int32_t zone = kh_exposure_zone(kh_luma(kh_working_decode(c)));
    const float* stored = kZoneColour[zone - 1];
    const float3 linear{powf(stored[0], 2.4f), powf(stored[1], 2.4f), powf(stored[2], 2.4f)};
    return kh_encode(linear, p.space);
}
