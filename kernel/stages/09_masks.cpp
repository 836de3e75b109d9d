#include "kernel/stages/09_masks.h"

#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"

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
    // Hue in turns (a grey pixel counts as hue 0) and saturation of the signed values.
    const float3 hsv = kh_hsv(c);
    const float satGate = kh_smoothstep((hsv.y - 0.045f) / 0.155f);
    const float lumaGate = kh_smoothstep((kh_luma(c) - 0.015f) / 0.095f);
    return KHMasks{hueWeight(hsv.x, kSkinHue, p.skinWidth) * satGate * lumaGate,
                   hueWeight(hsv.x, kFoliageHue, kFoliageWidth) * satGate * lumaGate,
                   hueWeight(hsv.x, kSkyHue, kSkyWidth) * satGate * lumaGate};
}
