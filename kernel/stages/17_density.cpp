#include "kernel/stages/17_density.h"

#include "kernel/colour.h"
#include "kernel/hue.h"

namespace {
// Family centres on the hue circle, in the order red, yellow, green, cyan, blue, magenta.
constexpr float kFamilyCentre[6] = {0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f};
constexpr float kWeightSlope = 6.0f;  // a weight falls to 0 one sixth of the circle away
constexpr float kSmallestWeightSum = 1e-6f;
}  // namespace

void kh_density_weights(float h, float w[6]) {
    for (int j = 0; j < 6; ++j) {
        const float d = std::fabs(h - kFamilyCentre[j]);
        const float distance = d < 1.0f - d ? d : 1.0f - d;
        const float u = 1.0f - kWeightSlope * distance;
        w[j] = kh_smoothstep(u > 0.0f ? u : 0.0f);
    }
}

float3 kh_density(float3 c, const KHParams& p) {
    if (p.densityOn == 0) return c;
    const float amounts[6] = {p.densRed, p.densYellow, p.densGreen, p.densCyan, p.densBlue, p.densMagenta};
    // With no amount at all the stage is neutral; skip it rather than round the colour.
    if (p.density == 0.0f && amounts[0] == 0.0f && amounts[1] == 0.0f && amounts[2] == 0.0f &&
        amounts[3] == 0.0f && amounts[4] == 0.0f && amounts[5] == 0.0f)
        return c;

    const float3 hsv = kh_hsv(c);
    const float sigma = kh_unit_ratio(hsv.y);
    float w[6];
    kh_density_weights(hsv.x, w);
    float weighted = 0.0f, sum = 0.0f;
    for (int j = 0; j < 6; ++j) {
        weighted += amounts[j] * w[j];
        sum += w[j];
    }
    const float D = p.density + weighted / (sum > kSmallestWeightSum ? sum : kSmallestWeightSum);
    // Greys (and pixels whose amounts cancel) get k = 1 and g = 1: leave them
    // exactly as they are instead of letting the luma round trip wipe a tiny
    // channel next to a bright one.
    if (D * sigma == 0.0f) return c;
    return kh_chroma_density(c, D, sigma);
}
