#include "kernel/frame.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/source.h"
#include "kernel/stages/01_grey_ramp.h"
#include "kernel/stages/04_exposure.h"
#include "kernel/stages/05_white_balance.h"
#include "kernel/stages/06_contrast.h"
#include "kernel/stages/07_linear_colour.h"
#include "kernel/stages/09_masks.h"
#include "kernel/stages/10_matte_view.h"
#include "kernel/stages/11_looks.h"
#include "kernel/stages/12_film_foundation.h"
#include "kernel/stages/13_film_character.h"
#include "kernel/stages/14_movie_looks.h"
#include "kernel/stages/15_rolloff.h"
#include "kernel/stages/16_saturation.h"
#include "kernel/stages/17_density.h"
#include "kernel/stages/18_skin.h"
#include "kernel/stages/19_foliage_sky.h"
#include "kernel/stages/20_split_toning.h"
#include "kernel/stages/21_film_mode.h"
#include "kernel/stages/22_curves.h"
#include "kernel/stages/23_vignette_grain.h"
#include "kernel/stages/24_dust.h"
#include "kernel/stages/25_zones_view.h"

namespace {

bool isMatteView(const KHParams& p) { return p.view >= kViewSkinMatte && p.view <= kViewSkyMatte; }

// The masks depend on nothing but the colour at the hand-over, and a stage that
// reads none leaves the colour as it is whatever they hold, so measuring them
// only for these settings changes no pixel.
bool masksRead(const KHParams& p) {
    return isMatteView(p) || kh_looks_protects_skin(p) || kh_skin_active(p) || kh_foliage_active(p) ||
           kh_sky_active(p);
}

}  // namespace

KHPrepared kh_prepare(const KHParams& params, int32_t width, int32_t height) {
    (void)width;
    return KHPrepared{kh_lens_prepare(params, height), kh_glow_prepare(params, height), KHSource{}, masksRead(params)};
}

bool kh_wants_linear_source(const KHParams& params) {
    return params.space != kSpaceLinearRec709 && (kh_lens_active(params) || kh_glow_active(params));
}

void kh_decode_row(const KHSource& source, int32_t y, int32_t space, float* row) {
    for (int32_t x = 0; x < source.width(); ++x) {
        const float3 c = kh_decode(source.at(x, y), space);
        row[4 * x + 0] = c.x;
        row[4 * x + 1] = c.y;
        row[4 * x + 2] = c.z;
        row[4 * x + 3] = 0.0f;
    }
}

float3 transform(int32_t width, int32_t height, int32_t x, int32_t y, KHTex red, KHTex green, KHTex blue,
                 KHParams params, const float* stocks, int32_t frame, const KHPrepared& prepared) {
    const KHParams& p = params;
    const KHSource src{red, green, blue};
    const float3 source = src.at(x, y);

    // A NaN master is neither above nor at most 0, so it does not take the short-cut.
    if (p.bypass != 0 || p.master <= 0.0f) return source;

    float3 c = kh_decode(source, p.space);

    // Linear light.
    if (p.view == kViewGreyRamp) {
        c = kh_grey_ramp(c, x, width, p);
    } else {
        const KHSource& samples = prepared.linearSource.linear ? prepared.linearSource : src;
        c = kh_lens(c, samples, x, y, p, prepared.lens);
        c = kh_glow(c, samples, x, y, p, prepared.glow);
    }
    c = kh_exposure(c, p);
    c = kh_white_balance(c, p);
    c = kh_contrast(c, p);
    c = kh_linear_colour(c, p);

    // Hand-over into the working encoding; the masks are measured once, here, and
    // only where a later stage or view reads them.
    c = kh_working_encode(c);
    const KHMasks masks = prepared.readsMasks ? kh_masks(c, p) : KHMasks{0.0f, 0.0f, 0.0f};
    if (isMatteView(p)) return kh_matte_view(masks, p);

    c = kh_looks(c, masks, p);
    c = kh_film_foundation(c, stocks, p);
    c = kh_film_character(c, p);
    c = kh_movie_looks(c, p);
    c = kh_rolloff(c, p);
    c = kh_saturation(c, p);
    c = kh_density(c, p);
    c = kh_skin(c, masks, p);
    c = kh_foliage_sky(c, masks, p);
    c = kh_split_toning(c, p);
    c = kh_film_mode(c, p);
    c = kh_curves(c, p);
    c = kh_vignette_grain(c, x, y, width, height, frame, p);
    c = kh_dust(c, x, y, width, height, frame, p);
    if (p.view == kViewExposureZones) return kh_zones_view(c, p);

    // Exit: back to linear, into the input encoding, then split and master blend
    // in the input encoding.
    const float3 encoded = kh_encode(kh_working_decode(c), p.space);
    if (p.view == kViewSplitBeforeAfter && x < width / 2) return source;
    return kh_blend(source, encoded, p.master);
}
