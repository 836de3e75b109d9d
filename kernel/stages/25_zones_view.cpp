/*
 * Turns the five stored zone colours into a table in the output encoding, from which the header's
 * template picks one colour per pixel.
 */
#include "kernel/stages/25_zones_view.h"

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

KHZoneColours kh_zone_colours(int32_t space) {
    KHZoneColours out{};
    for (int32_t zone = 0; zone < 5; ++zone) {
        const float* stored = kZoneColour[zone];
        // Undoes the storage power, since kh_encode starts from linear values: 0.95062834 to the
        // power 2.4 is about 0.886.
        const float3 linear{kh_pow(stored[0], 2.4f), kh_pow(stored[1], 2.4f), kh_pow(stored[2], 2.4f)};
        const float3 encoded = kh_encode(linear, space);
        // Channel comes before zone so that the template can gather a channel's five values by
        // zone index.
        out.rgb[0][zone] = encoded.x;
        out.rgb[1][zone] = encoded.y;
        out.rgb[2][zone] = encoded.z;
    }
    return out;
}

// Builds the whole table for one pixel; a loop over pixels does less work by building it once and
// calling the template.
float3 kh_zones_view(const float3& c, const KHParams& p) {
    return kh_zones_view(c, kh_zone_colours(kh_output_space(p)));
}
