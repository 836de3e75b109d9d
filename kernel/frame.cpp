#include "kernel/frame.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/grade.h"

namespace {

// The masks depend on nothing but the colour at the hand-over, and a stage that
// reads none leaves the colour as it is whatever they hold, so measuring them
// only for these settings changes no pixel.
bool masksRead(const KHParams& p) {
    return kh_is_matte_view(p) || kh_looks_protects_skin(p) || kh_skin_active(p) || kh_foliage_active(p) ||
           kh_sky_active(p);
}

KHMaskUse masksUsed(const KHParams& p) {
    const bool matte = kh_is_matte_view(p);
    // The foliage correction holds back on skin.
    return KHMaskUse{matte ? p.view == kViewSkinMatte
                           : kh_looks_protects_skin(p) || kh_skin_active(p) || kh_foliage_active(p),
                     matte ? p.view == kViewFoliageMatte : kh_foliage_active(p),
                     matte ? p.view == kViewSkyMatte : kh_sky_active(p)};
}

bool workingIdle(const KHParams& p) {
    // An output encoding with a gamut matrix (DaVinci Intermediate, the camera and
    // ACES encodings): on a colour with one bright channel, a dim channel comes
    // back moved by the rounding far beyond the fast path's tolerance, and a
    // skipped pair moves it differently.
    if (kh_space_has_matrix(kh_output_space(p))) return false;
    if (masksRead(p) || !(p.view == kViewNormal || p.view == kViewSplitBeforeAfter)) return false;
    return !(kh_look_runs(p) || kh_film_foundation_runs(p) || kh_film_character_runs(p) || kh_movie_looks_runs(p) ||
             kh_rolloff_runs(p) || kh_saturation_runs(p) || kh_density_active(p) || kh_skin_active(p) ||
             kh_foliage_active(p) || kh_sky_active(p) || kh_split_toning_runs(p) || kh_film_mode_runs(p) ||
             kh_curves_active(p) || kh_vignette_runs(p) || kh_grain_runs(p) || kh_dust_runs(p));
}

// An output in another encoding than the input's is a conversion, never idle.
bool linearIdle(const KHParams& p) {
    return workingIdle(p) && !kh_converts_output(p) &&
           !(kh_grey_ramp_runs(p) || kh_lens_active(p) || kh_glow_active(p) || kh_flicker_runs(p) ||
             kh_exposure_runs(p) || kh_white_balance_runs(p) || kh_contrast_runs(p) || kh_linear_colour_runs(p) ||
             kh_printer_lights_runs(p));
}

// The per-channel constant gains of the linear stages, or false when some linear
// stage does more than scale each channel by a constant and one common gain.
bool channelGains(const KHParams& p, float gain[3]) {
    if (!(p.space == kSpaceRec709Gamma24) || kh_grey_ramp_runs(p) || kh_lens_active(p) || kh_glow_active(p) ||
        kh_exposure_zones(p) || kh_flicker_runs(p))
        return false;
    const KHRgb<float> k =
        kh_printer_lights(kh_linear_colour(kh_white_balance(kh_exposure(float3{1.0f, 1.0f, 1.0f}, p), p), p), p);
    gain[0] = k.x;
    gain[1] = k.y;
    gain[2] = k.z;
    for (int c = 0; c < 3; ++c)
        if (!(gain[c] >= 0.0f && gain[c] < 1e30f)) return false;
    return true;
}

}  // namespace

KHPrepared kh_prepare(const KHParams& params, int32_t width, int32_t height) {
    (void)width;
    KHPrepared prepared{kh_lens_prepare(params, height),
                      kh_glow_prepare(params, height),
                      KHSource{},
                      masksRead(params),
                      masksUsed(params),
                      kh_zone_colours(kh_output_space(params)),
                      kh_recipe_plan(kh_look_recipe(params.look)),
                      kh_recipe_plan(kh_film_recipe(params.film)),
                      kh_recipe_plan(kh_movie_recipe(params.movieLook)),
                      kh_split_plan(params),
                      kh_curves_plan(params),
                      workingIdle(params),
                      linearIdle(params),
                      kh_stock_shaper(params),
                      false,
                      {1.0f, 1.0f, 1.0f},
                      0.0f,
                      1.0f,
                      kh_exp2(params.exposure),
                      kh_contrast_exponent(params),
                      kh_white_balance_gains(params),
                      kh_skin_gain(params),
                      kh_foliage_sky_plan(params)};
    float gain[3];
    if (channelGains(params, gain)) {
        prepared.handoverFromSource = true;
        for (int c = 0; c < 3; ++c) prepared.channelRoot[c] = powf(gain[c], KHWorking::kInverseExponent);
        const float e = prepared.contrastExponent;
        if (params.contrast != 0.0f && kh_contrast_acts(params, e)) {
            prepared.contrastRootExponent = e * KHWorking::kInverseExponent;
            prepared.pivotNorm = kh_sqrt(params.pivot * params.pivot + 0.000009f);
        }
    }
    return prepared;
}

bool kh_wants_linear_source(const KHParams& params) {
    return params.space != kSpaceLinearRec709 && kh_lens_active(params);
}

int32_t kh_rows_reached(const KHParams& params, const KHPrepared& prepared) {
    int64_t reach = 0;
    const auto widen = [&reach](const int32_t* dy, int32_t n) {
        for (int32_t i = 0; i < n; ++i) reach = std::max(reach, std::abs(int64_t(dy[i])));
    };
    if (prepared.lens.active) widen(prepared.lens.dy, kLensSamples);
    if (kh_glow_active(params)) widen(prepared.glow.dy, kGlowSide);
    return static_cast<int32_t>(std::min<int64_t>(reach, INT32_MAX));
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
    const KHFrame f{&params, &prepared, KHSource{red, green, blue}, stocks, kh_whole_picture(width, height), frame};
    return kh_grade(f.source.at(x, y), x, y, f);
}
