// The chain of stages in pipeline order, over any lane type: one float on the
// scalar path, a run of pixels on the fast path. Which stages run is decided
// per render inside each stage; per pixel everything is a lane select.
#pragma once

#include <type_traits>

#include "kernel/colour.h"
#include "kernel/frame.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/stages/01_grey_ramp.h"
#include "kernel/stages/02_lens.h"
#include "kernel/stages/03_glow.h"
#include "kernel/stages/04_exposure.h"
#include "kernel/stages/05_white_balance.h"
#include "kernel/stages/06_contrast.h"
#include "kernel/stages/07_linear_colour.h"
#include "kernel/stages/08_printer_lights.h"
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

// True when the effect hands the source back unchanged: bypass, or no master
// while the output keeps the input's encoding.
inline bool kh_passes_through(const KHParams& p) {
    // A NaN master is neither above nor at most 0, so it does not take the short-cut.
    return p.bypass != 0 || (p.master <= 0.0f && !kh_converts_output(p));
}

// True when the picture changes with the frame number alone: grain is drawn
// anew every frame, dust drifts unless its motion is 0, the picture weaves and
// the exposure flickers. Caching hosts hold a frame that does not say so.
inline bool kh_depends_on_frame(const KHParams& p) {
    if (kh_passes_through(p)) return false;
    // The flicker comes before the masks are measured, so a matte may breathe too.
    if (kh_flicker_runs(p)) return true;
    if (kh_is_matte_view(p)) return false;
    const bool dustMoves = kh_dust_runs(p) && (p.dustSpeed > 0.0f || p.dustSpeed < 0.0f);
    return kh_grain_runs(p) || dustMoves || kh_weave_runs(p);
}

// True when a render reads the film-stock block: a negative and print pair that
// names a table, at a film blend above 0, in a view that reaches the stage.
inline bool kh_reads_stocks(const KHParams& p) {
    if (kh_passes_through(p) || kh_is_matte_view(p)) return false;
    if (!kh_film_foundation_runs(p)) return false;
    return kh_stock_table(p.negativeStock, p.printStock) >= 0;
}

// The parameters that kh_depends_on_frame reads, by script name.
inline constexpr const char* kKHFrameDependencyParams[] = {"bypass", "master",     "view",        "grain",
                                                            "dustAmount", "dustOpacity", "dustSpeed", "weave",
                                                            "flicker"};

// Below these magnitudes a colour passes decoding (per input encoding; a 2.4
// power takes 1e15 to 1e36) or the working pair and back without overflowing:
// past them the reference may meet the float range's end, and be held there,
// where skipping would not.
inline float kh_decode_limit(int32_t space) { return space == kSpaceLinearRec709 ? 1e38f : 1e15f; }
constexpr float kKHWorkingLimit = 1e38f;

// The lanes whose every channel is within the limit.
template <class L>
[[gnu::always_inline]] inline KHMask<L> kh_within(const KHRgb<L>& c, float limit) {
    // NaN fails the comparisons: it passes every conversion as NaN anyway.
    return !((kh_abs(c.x) > L(limit)) | (kh_abs(c.y) > L(limit)) | (kh_abs(c.z) > L(limit)));
}

// Which of the plan's skips a grade may still take. A run whose lanes part at a
// guard grades again without that skip and each lane takes its own side, so
// that no pixel's path depends on the pixels beside it.
enum class KHSkips : int32_t { None, Working, Both };

// The frame position of image column x and row y (see KHPictureFrame). The
// driver keeps every position of the image and its frame within 32 bits.
template <class I>
I kh_frame_x(I x, const KHPictureFrame& picture) { return x + I(picture.x0); }
inline int32_t kh_frame_y(int32_t y, const KHPictureFrame& picture) { return y + picture.y0; }

// The exit in the output encoding: the master blend, then the split view.
// `before` is the source in that encoding: the source itself unless the
// output converts it.
template <class L>
KHRgb<L> kh_blend_exit(const KHRgb<L>& before, const KHRgb<L>& encoded, KHInt<L> x, const KHFrame& f) {
    const KHParams& p = *f.params;
    KHRgb<L> blended = kh_blend(before, encoded, L(p.master));
    // Light output near the float range's end, of both signs, can overflow the
    // difference: there the blend is taken scaled down by 2^-8 and back up, and
    // held at the range's end.
    const KHMask<L> overflowed = kh_finite(before) && kh_finite(encoded) && !kh_in_float_range(blended);
    if (kh_any(overflowed)) {
        const L down(0.00390625f), up(256.0f);
        const KHRgb<L> scaled = kh_blend(KHRgb<L>{before.x * down, before.y * down, before.z * down},
                                         KHRgb<L>{encoded.x * down, encoded.y * down, encoded.z * down}, L(p.master));
        blended = kh_select(overflowed, kh_held(KHRgb<L>{scaled.x * up, scaled.y * up, scaled.z * up}, overflowed),
                            blended);
    }
    if (p.view != kViewSplitBeforeAfter) return blended;
    const KHInt<L> column = kh_frame_x(x, f.picture);
    return kh_select(kh_to_float(column) < L(static_cast<float>(f.picture.width / 2)), before, blended);
}

// Grades the pixels at image-relative (x, y), `source` their colour as it
// arrived; returns red, green, blue in the output encoding (kh_output_space). The
// neighbourhood stages read the image around (x, y); the stages that measure
// the picture take the frame position.
template <class L>
KHRgb<L> kh_grade(const KHRgb<L>& source, KHInt<L> x, int32_t y, const KHFrame& f, KHSkips skips = KHSkips::Both) {
    const KHParams& p = *f.params;
    const KHPrepared& prepared = *f.prepared;
    if (kh_passes_through(p)) return source;
    const int32_t output = kh_output_space(p);
    const bool converts = kh_converts_output(p);
    // With no master, an output in another encoding shows the source converted.
    if (converts && p.master <= 0.0f) return kh_encode(kh_decode(source, p.space), output);

    // The fast path skips conversions that cancel; the scalar reference keeps
    // them all, bit for bit. When the plan finds no stage at work after the
    // hand-over, the working encode and decode go; when none at all, the input
    // decode and encode too, and the source itself is blended. Each pair is an
    // inverse but for last-place rounding, except where a value overflows on
    // the way: a lane holding one takes the conversions and is held where the
    // reference holds it.
    // The truth in double keeps them all as the reference does.
    constexpr bool fast = kh_is_batch<L>;
    if constexpr (fast)
        if (prepared.linearIdle && skips == KHSkips::Both) {
            const KHMask<L> within = kh_within(source, kh_decode_limit(p.space));
            if (kh_all(within)) return kh_blend_exit(source, source, x, f);
            return kh_select(within, kh_blend_exit(source, source, x, f), kh_grade(source, x, y, f, KHSkips::Working));
        }

    KHRgb<L> c = kh_decode(source, p.space);
    const KHRgb<L> before = converts ? kh_encode(c, output) : source;

    // Linear light. Its gains can take finite light past the float range: after
    // each stage that acts, light that came into it finite is held at the range's
    // end, so that no later stage meets an infinity it would turn into NaN. An
    // infinity that came in, or that a stage's infinite amount made, passes.
    if (kh_grey_ramp_runs(p)) {
        c = kh_grey_ramp(c, kh_frame_x(x, f.picture), f.picture.width, p);
    } else {
        const KHSource& samples = prepared.linearSource.linear ? prepared.linearSource : f.source;
        c = kh_lens(c, samples, x, y, p, prepared.lens);
        c = kh_glow(c, samples, x, y, p, prepared.glow);
    }
    if (kh_flicker_runs(p)) c = kh_held(kh_flicker(c, p, f.frame), kh_finite(c));
    if (kh_exposure_runs(p)) c = kh_held(kh_exposure(c, p, prepared.exposureGain), kh_finite(c));
    if (kh_white_balance_runs(p)) c = kh_held(kh_white_balance(c, p, prepared.whiteBalance), kh_finite(c));
    // The contrast gain and its 1/2.4 power, for the hand-over from the source,
    // from one logarithm of the pivot ratio.
    L contrastRoot(1.0f), contrastGain(1.0f);
    const L* gain = nullptr;
    if constexpr (fast)
        if (prepared.handoverFromSource && prepared.contrastRootExponent != 0.0f) {
            const auto ratio = kh_pow_base(kh_pivot_ratio(c, prepared.pivotNorm));
            contrastRoot = kh_pow(ratio, prepared.contrastRootExponent);
            contrastGain = kh_pow(ratio, prepared.contrastExponent);
            gain = &contrastGain;
        }
    if (kh_contrast_acts(p, prepared.contrastExponent))
        c = kh_held(kh_contrast(c, p, prepared.contrastExponent, gain), kh_finite(c));
    if (kh_linear_colour_runs(p)) c = kh_held(kh_linear_colour(c, p), kh_finite(c));
    if (kh_printer_lights_runs(p)) c = kh_held(kh_printer_lights(c, p), kh_finite(c));
    if constexpr (fast)
        if (prepared.workingIdle && skips != KHSkips::None) {
            const KHMask<L> within = kh_within(c, kKHWorkingLimit);
            const KHRgb<L> skipped = kh_blend_exit(before, kh_encode(c, output), x, f);
            if (kh_all(within)) return skipped;
            return kh_select(within, skipped, kh_grade(source, x, y, f, KHSkips::None));
        }

    // Hand-over into the working encoding; the masks are measured once, here, and
    // only where a later stage or view reads them.
    const KHRgb<L> linear = c;
    if constexpr (fast)
        c = prepared.handoverFromSource
                ? kh_working_encode_from_source(source, linear, prepared.channelRoot, contrastRoot)
                : kh_working_encode(c);
    else
        c = kh_working_encode(c);
    const KHMaskSet<L> masks =
        prepared.readsMasks ? kh_masks(c, p, prepared.maskUse) : KHMaskSet<L>{L(0.0f), L(0.0f), L(0.0f)};
    if (kh_is_matte_view(p)) return kh_matte_view(masks, p);

    c = kh_looks(c, masks, p, prepared.look, &linear);
    c = kh_film_foundation(c, f.stocks, p, &prepared.stockShaper);
    c = kh_film_character(c, p, prepared.film);
    c = kh_movie_looks(c, p, prepared.movie);
    c = kh_rolloff(c, p);
    c = kh_saturation(c, p);
    c = kh_density(c, p);
    c = kh_skin(c, masks, p, prepared.skinGain);
    c = kh_foliage_sky(c, masks, p, prepared.foliageSky);
    c = kh_split_toning(c, p, prepared.split);
    c = kh_film_mode(c, p);
    c = kh_curves(c, p, prepared.curves);
    const KHPictureFrame& picture = f.picture;
    c = kh_vignette_grain(c, kh_frame_x(x, picture), kh_frame_y(y, picture), picture.width, picture.height, f.frame, p,
                          f.weaveX, f.weaveY);
    c = kh_dust(c, kh_frame_x(x, picture), kh_frame_y(y, picture), picture.width, picture.height, f.frame, p);
    if (kh_zones_view_runs(p)) return kh_zones_view(c, prepared.zones);

    // Exit: back to linear, into the output encoding, then master blend and split.
    return kh_blend_exit(before, kh_working_exit(c, output), x, f);
}

// Grades `count` pixels of image-relative row y from x on. `in` and `out` are
// RGBA rows (four floats a pixel) starting at that pixel; alpha is copied.
template <class L>
void kh_grade_run(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in, float* out);

template <>
inline void kh_grade_run<float>(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in, float* out) {
    for (int32_t i = 0; i < count; ++i) {
        const float* s = in + 4 * i;
        const float3 graded = kh_grade(float3{s[0], s[1], s[2]}, x + i, y, f);
        float* o = out + 4 * i;
        o[0] = graded.x;
        o[1] = graded.y;
        o[2] = graded.z;
        o[3] = s[3];
    }
}

// Decodes `count` pixels of an RGBA row from `space` into (red, green, blue, 0).
inline void kh_decode_run_scalar(int32_t space, int32_t count, const float* in, float* out) {
    for (int32_t i = 0; i < count; ++i) {
        const float3 c = kh_decode(float3{in[4 * i], in[4 * i + 1], in[4 * i + 2]}, space);
        out[4 * i + 0] = c.x;
        out[4 * i + 1] = c.y;
        out[4 * i + 2] = c.z;
        out[4 * i + 3] = 0.0f;
    }
}

// The glowing part of `count` RGBA pixels encoded in `space`, one float each.
inline void kh_glow_bright_run_scalar(int32_t space, float threshold, int32_t count, const float* in, float* out) {
    for (int32_t i = 0; i < count; ++i)
        out[i] = kh_glow_bright(kh_decode(float3{in[4 * i], in[4 * i + 1], in[4 * i + 2]}, space), threshold);
}
