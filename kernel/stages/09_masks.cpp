#include "kernel/stages/09_masks.h"

#include <cmath>

#include "kernel/colour.h"

namespace {

// Hue centres and widths in turns.
constexpr float kSkinHue = 0.075f;
constexpr float kFoliageHue = 0.285f;
constexpr float kFoliageWidth = 0.105f;
constexpr float kSkyHue = 0.605f;
constexpr float kSkyWidth = 0.08f;

// Gaussian weight of the distance around the hue circle.
inline float hueWeight(float h, float centre, float sigma) {
    float d = std::fabs(h - centre);
    d = std::fmin(d, 1.0f - d);
    const float r = d / sigma;
    return expf(-0.5f * (r * r));
}

}  // namespace

KHMasks kh_masks(float3 c, const KHParams& p) {
    const float mx = std::fmax(std::fmax(c.x, c.y), c.z);
    const float mn = std::fmin(std::fmin(c.x, c.y), c.z);
    const float C = mx - mn;

    // Hue in turns; a grey pixel counts as hue 0. The channel tests are exact,
    // red first.
    float h = 0.0f;
    if (C > 0.000001f) {
        float h6;
        if (mx == c.x)
            h6 = (c.y - c.z) / C;
        else if (mx == c.y)
            h6 = (c.z - c.x) / C + 2.0f;
        else
            h6 = (c.x - c.y) / C + 4.0f;
        h = h6 / 6.0f - std::floor(h6 / 6.0f);
    }
    const float S = C / std::fmax(std::fmax(std::fabs(mx), std::fabs(mn)), 0.00001f);
    const float satGate = kh_smoothstep((S - 0.045f) / 0.155f);
    const float lumaGate = kh_smoothstep((kh_luma(c) - 0.015f) / 0.095f);
    return KHMasks{hueWeight(h, kSkinHue, p.skinWidth) * satGate * lumaGate,
                   hueWeight(h, kFoliageHue, kFoliageWidth) * satGate * lumaGate,
                   hueWeight(h, kSkyHue, kSkyWidth) * satGate * lumaGate};
}
