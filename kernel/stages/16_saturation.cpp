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
    const float sigma = kh_chroma_ratio(c);
    const float f = ((1.0f - sigma) * p.vibrance * kVibranceWeight + 1.0f) * p.saturation;
    if (f == 1.0f) return c;

    if (p.colourResponse == kResponseLinearLight)
        return kh_working_encode(kh_saturate_about_luma(kh_working_decode(c), f));
    // "Legacy perceptual" and unknown values: about the working-encoded luma.
    return kh_saturate_about_luma(c, f);
}
