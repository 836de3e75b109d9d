#include "kernel/stages/15_rolloff.h"

#include <cmath>

#include "kernel/colour.h"

namespace {

constexpr float kKnee = 0.65f;
constexpr float kSpan = 0.35f;
constexpr float kLiftFade = 0.65f;
constexpr float kLumaGuard = 1e-6f;

}  // namespace

// Compresses the luma above the knee with slope 1 at the knee (one ratio for
// all channels, so hue and relative chroma are kept), then adds a black lift
// that fades out towards the rolled luma 0.65.
float3 kh_rolloff(float3 c, const KHParams& p) {
    if (!(p.shoulder > 0.0f) && p.blackLift == 0.0f) return c;

    const float Y = kh_luma(c);
    float Yc = Y;
    if (p.shoulder > 0.0f && Y > kKnee) {
        const float t = (Y - kKnee) / kSpan;
        Yc = (kSpan * t) / (p.shoulder * t + 1.0f) + kKnee;
    }
    if (std::fabs(Y) > kLumaGuard) {
        const float ratio = Yc / Y;
        c = float3{c.x * ratio, c.y * ratio, c.z * ratio};
    }

    // A NaN luma fails the comparison and counts as 0: the full lift.
    float s = (Yc > 0.0f ? Yc : 0.0f) / kLiftFade;
    s = s > 1.0f ? 1.0f : s;
    const float lift = p.blackLift * (1.0f - kh_smoothstep(s));
    return float3{c.x + lift, c.y + lift, c.z + lift};
}
