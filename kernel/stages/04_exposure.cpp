#include "kernel/stages/04_exposure.h"

#include <cmath>

#include "kernel/colour.h"

namespace {

constexpr float kGrey = 0.18f;
constexpr float kLumaFloor = 0.00001f;
constexpr float kZoneStops = 0.025f;   // shadows and highlights: +-100 moves 2.5 stops
constexpr float kEndStops = 0.02f;     // blacks and whites: +-100 moves 2 stops

}  // namespace

KHZoneWeights kh_zone_weights(float luma, float rangeWidth) {
    // The floor applies to the signed luma: a negative luma is darker than black,
    // not a bright pixel of the opposite sign.
    const float L = log2f(std::fmax(luma, kLumaFloor) / kGrey);
    const float w = rangeWidth;
    return KHZoneWeights{1.0f - kh_smoothstep((L + 1.0f + w) / (2.0f * w)),
                         kh_smoothstep((L - 1.0f + w) / (2.0f * w)),
                         1.0f - kh_smoothstep((L + 6.0f) / 4.0f),
                         kh_smoothstep((L - 1.0f) / 3.0f)};
}

float3 kh_exposure(float3 c, const KHParams& p) {
    const bool zones = p.rangeOn != 0 &&
                       (p.shadowStops != 0.0f || p.highlightStops != 0.0f || p.blacks != 0.0f || p.whites != 0.0f);
    if (p.exposure == 0.0f && !zones) return c;

    // The zones are measured before any exposure, so exposure does not move them.
    float stops = p.exposure;
    if (zones) {
        const KHZoneWeights z = kh_zone_weights(kh_luma(c), p.rangeWidth);
        stops += kZoneStops * p.shadowStops * z.shadows + kZoneStops * p.highlightStops * z.highlights +
                 kEndStops * p.blacks * z.blacks + kEndStops * p.whites * z.whites;
    }
    const float gain = exp2f(stops);
    return float3{c.x * gain, c.y * gain, c.z * gain};
}
