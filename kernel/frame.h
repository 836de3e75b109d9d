// The pixel kernel: the whole chain of stages, written once over the lane type.
#pragma once

#include <cstdint>

#include "kernel/recipe.h"
#include "kernel/source.h"
#include "kernel/stages/02_lens.h"
#include "kernel/stages/03_glow.h"
#include "kernel/stages/05_white_balance.h"
#include "kernel/stages/09_masks.h"
#include "kernel/stages/12_film_foundation.h"
#include "kernel/stages/18_skin.h"
#include "kernel/stages/19_foliage_sky.h"
#include "kernel/stages/20_split_toning.h"
#include "kernel/stages/22_curves.h"
#include "kernel/stages/25_zones_view.h"
#include "kernel/types.h"

// Values that depend only on the snapshot and the image size, computed once per
// render so that no pixel repeats them.
struct KHPrepared {
    KHLensTaps lens;
    KHGlowTaps glow;
    // When `linearSource.linear` is set, the neighbourhood stages sample this
    // copy of the source, decoded once per render, instead of decoding each
    // sample as they read it. The driver owns the copy.
    KHSource linearSource;
    // False when no stage or view reads the selective-colour masks; which ones are read.
    bool readsMasks;
    KHMaskUse maskUse;
    KHZoneColours zones;
    // The recipes of the look, the film character and the movie look.
    KHRecipePlan look, film, movie;
    KHSplitPlan split;
    KHCurvePlan curves;
    // Which conversions the fast path may skip (see kh_grade). workingIdle: no
    // mask is read, the view is the picture (whole or split) and no stage after
    // the hand-over runs. linearIdle: that, and no stage before it runs either.
    bool workingIdle, linearIdle;
    // The fast path's film-stock coordinates for this render's stock exposure.
    KHStockShaper stockShaper;
    // The fast path's hand-over from the source: a Rec.709 gamma 2.4 source whose
    // light reaches the hand-over through channel gains alone (exposure without
    // zones, white balance, contrast, linear colour), each channel's constant
    // gain to the 1/2.4 power (see kh_working_encode_from_source), and the
    // contrast's exponent over 2.4 with its pivot's norm (0: no contrast acts).
    bool handoverFromSource;
    float channelRoot[3];
    float contrastRootExponent, pivotNorm;
    // The settings' own gains and exponents, each worked out once: kh_exp2 of
    // the exposure, kh_contrast_exponent, the white balance's, the skin's, and
    // the foliage and sky corrections'.
    float exposureGain, contrastExponent;
    KHWhiteBalanceGains whiteBalance;
    float skinGain;
    KHFoliageSkyPlan foliageSky;
};

// `width` and `height` are the picture's frame (KHPictureFrame), not the image's.
KHPrepared kh_prepare(const KHParams& params, int32_t width, int32_t height);

// True when the lens pre-pass samples neighbours through a decoding that a
// linear copy of the source would save. (The glow reads a plane of its own,
// measured once per render.)
bool kh_wants_linear_source(const KHParams& params);

// How many rows above and below a pixel the neighbourhood stages read (0 when
// neither runs): a render of some rows needs the pre-pass of only these around them.
int32_t kh_rows_reached(const KHParams& params, const KHPrepared& prepared);

// Everything the chain reads besides the pixel itself, fixed for one render.
struct KHFrame {
    const KHParams* params;
    const KHPrepared* prepared;
    KHSource source;        // the source image, image-relative coordinates
    const float* stocks;    // the film-stock block, or null
    KHPictureFrame picture;  // the frame positions and sizes are measured in
    int32_t frame;
    // Where the weave has put the picture in the frame, in pixels (0 unweaved):
    // the vignette belongs to the lens, so it is measured where each pixel lands.
    float weaveX = 0.0f, weaveY = 0.0f;
};

// Decodes row y of the source from `space` into `row`: width pixels of four
// floats (red, green, blue, 0), the layout of an RGBA image row.
void kh_decode_row(const KHSource& source, int32_t y, int32_t space, float* row);

// Grades the pixel at image-relative (x, y) of an image that covers its frame;
// returns red, green, blue in the output encoding: the one the source arrived in
// unless outputSpace names another.
float3 transform(int32_t width, int32_t height, int32_t x, int32_t y, KHTex red, KHTex green, KHTex blue,
                 KHParams params, const float* stocks, int32_t frame, const KHPrepared& prepared);
