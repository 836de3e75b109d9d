// Matte views: the chosen mask as a grey, in the output encoding.
#pragma once

#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/stages/09_masks.h"
#include "kernel/types.h"

// The views that show a mask instead of the picture.
inline bool kh_is_matte_view(const KHParams& p) { return p.view >= kViewSkinMatte && p.view <= kViewSkyMatte; }

// The mask of `view` ("Skin Matte" 2, "Foliage Matte" 3, "Sky Matte" 4) as an
// encoded grey; the caller returns it at once.
template <class L>
KHRgb<L> kh_matte_view(const KHMaskSet<L>& m, const KHParams& p) {
    const L mask = p.view == kViewSkinMatte ? m.skin : (p.view == kViewFoliageMatte ? m.foliage : m.sky);
    // The mask is shown as a working-encoded grey, so a mask of 1 is linear white.
    return kh_encode(kh_working_decode(KHRgb<L>{mask, mask, mask}), kh_output_space(p));
}
