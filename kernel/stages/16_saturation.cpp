#include "kernel/stages/16_saturation.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {
// Share of the vibrance that a grey pixel receives on top of the saturation.
constexpr float kVibranceWeight = 0.65f;
}  // namespace

float3 kh_saturation(float3 c, const KHParams& p) {
    // Vibrance favours weak colours: full boost at grey, none at full chroma.
    // Without vibrance the factor is exactly the saturation, so the hue
    // analysis is spared (the chroma ratio is finite, (1 - sigma) x 0 is 0).
    float f = p.saturation;
    if (p.vibrance != 0.0f) f = ((1.0f - kh_chroma_ratio(c)) * p.vibrance * kVibranceWeight + 1.0f) * p.saturation;
    if (f == 1.0f) return c;

    if (p.colourResponse == kResponseLinearLight)
        return kh_working_encode(kh_saturate_about_luma(kh_working_decode(c), f));
    // "Legacy perceptual" and unknown values: about the working-encoded luma.
    return kh_saturate_about_luma(c, f);
}
