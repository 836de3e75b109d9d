#include "kernel/stages/10_matte_view.h"

#include "kernel/colour.h"
#include "kernel/options.h"

float3 kh_matte_view(const KHMasks& m, const KHParams& p) {
    const float mask = p.view == kViewSkinMatte ? m.skin : (p.view == kViewFoliageMatte ? m.foliage : m.sky);
    // The mask is shown as a working-encoded grey, so a mask of 1 is linear white.
    return kh_encode(kh_working_decode(float3{mask, mask, mask}), p.space);
}
