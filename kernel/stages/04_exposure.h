// Exposure and the four tonal zones, in linear light.
#pragma once

#include "kernel/colour.h"
#include "kernel/motion.h"
#include "kernel/types.h"

// Weights of the four tonal zones for a luma in linear light.
template <class L>
struct KHZoneWeightsT {
    L shadows;
    L highlights;
    L blacks;
    L whites;
};
using KHZoneWeights = KHZoneWeightsT<float>;

namespace KHExposure {
constexpr float kGrey = 0.18f;
constexpr float kLumaFloor = 0.00001f;
constexpr float kZoneStops = 0.025f;  // shadows and highlights: +-100 moves 2.5 stops
constexpr float kEndStops = 0.02f;    // blacks and whites: +-100 moves 2 stops
}  // namespace KHExposure

// Zones are measured on the signed luma, so black and negative-luma pixels sit
// at the floor (about -14 stops), fully in the shadows and blacks.
template <class L>
KHZoneWeightsT<L> kh_zone_weights(L luma, float rangeWidth) {
    using namespace KHExposure;
    // The floor applies to the signed luma: a negative luma is darker than black,
    // not a bright pixel of the opposite sign.
    const L Lg = kh_log2(kh_div(kh_fmax(luma, L(kLumaFloor)), kGrey));
    const L w = L(rangeWidth);
    return KHZoneWeightsT<L>{L(1.0f) - kh_smoothstep((Lg + L(1.0f) + w) / (L(2.0f) * w)),
                             kh_smoothstep((Lg - L(1.0f) + w) / (L(2.0f) * w)),
                             L(1.0f) - kh_smoothstep(kh_div(Lg + L(6.0f), 4.0f)),
                             kh_smoothstep(kh_div(Lg - L(1.0f), 3.0f))};
}

// Whether the tonal zones move any pixel.
inline bool kh_exposure_zones(const KHParams& p) {
    return p.rangeOn != 0 && (p.shadowStops != 0.0f || p.highlightStops != 0.0f || p.blacks != 0.0f || p.whites != 0.0f);
}

// Whether the stage changes any colour: an exposure other than 0 (NaN included) or the zones.
inline bool kh_exposure_runs(const KHParams& p) { return !(p.exposure == 0.0f && !kh_exposure_zones(p)); }

// The film's flicker: the frame's own exposure offset, before the grade's
// exposure and before the zones are measured, as the frame was exposed so.
template <class L>
KHRgb<L> kh_flicker(KHRgb<L> c, const KHParams& p, int32_t frame) {
    if (!kh_flicker_runs(p)) return c;
    const L gain(kh_exp2(kh_flicker_stops(p, frame)));
    return KHRgb<L>{c.x * gain, c.y * gain, c.z * gain};
}

// `exposureGain` is kh_exp2(p.exposure), worked out once per render.
template <class L>
KHRgb<L> kh_exposure(KHRgb<L> c, const KHParams& p, float exposureGain) {
    using namespace KHExposure;
    if (!kh_exposure_runs(p)) return c;
    const bool zones = kh_exposure_zones(p);

    // The zones are measured before any exposure, so exposure does not move them.
    // Without them the gain is the same for every pixel.
    L gain(exposureGain);
    if (zones) {
        const KHZoneWeightsT<L> z = kh_zone_weights(kh_luma(c), p.rangeWidth);
        gain = kh_exp2(L(p.exposure) + (L(kZoneStops * p.shadowStops) * z.shadows +
                                         L(kZoneStops * p.highlightStops) * z.highlights +
                                         L(kEndStops * p.blacks) * z.blacks + L(kEndStops * p.whites) * z.whites));
    }
    return KHRgb<L>{c.x * gain, c.y * gain, c.z * gain};
}

template <class L>
KHRgb<L> kh_exposure(KHRgb<L> c, const KHParams& p) {
    return kh_exposure(c, p, kh_exp2(p.exposure));
}
