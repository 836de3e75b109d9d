// Colour encodings and the small colour helpers every stage shares.
// Everything here is 32-bit float and keeps the order of operations as written,
// because stored grades depend on the exact float results.
#pragma once

#include <cstdint>

#include "kernel/lane.h"
#include "kernel/types.h"

// Input colour space codes, the option positions of "Input Colour Space".
enum KHSpace : int32_t {
    kSpaceRec709Gamma24 = 0,
    kSpaceSRGB = 1,
    kSpaceDaVinciIntermediate = 2,
    kSpaceLinearRec709 = 3,
};

namespace Rec709 {
constexpr float kLumaR = 0.2126f;
constexpr float kLumaG = 0.7152f;
constexpr float kLumaB = 0.0722f;
}  // namespace Rec709

// DaVinci Intermediate transfer function, as published.
namespace DaVinciIntermediate {
constexpr float kLogCut = 0.02740668f;   // log value where the straight segment ends
constexpr float kLinCut = 0.00262409f;   // linear value where the straight segment ends
constexpr float kLinSlope = 10.444268f;
constexpr float kLogScale = 0.07329248f;
constexpr float kLogOffset = 7.0f;
constexpr float kLinOffset = 0.0075f;
}  // namespace DaVinciIntermediate

// The kernel's working encoding: a 2.4 power with a small offset and a linear
// toe that meets it with equal value and slope at the knee.
namespace KHWorking {
constexpr float kScale = 0.9874325f;
constexpr float kOffset = 0.012567538f;
constexpr float kKnee = 0.008976812f;
constexpr float kKneeLinear = 0.0001f;
constexpr float kExponent = 2.4f;
constexpr float kInverseExponent = 0.41666666f;
constexpr float kKneePow = 0.021544348f;  // 0.0001 ^ (1 / 2.4)
}  // namespace KHWorking

// A colour whose every channel is chosen by one mask: a where m holds, else b.
template <class L>
KHRgb<L> kh_select(const KHMask<L>& m, const KHRgb<L>& a, const KHRgb<L>& b) {
    return KHRgb<L>{kh_select(m, a.x, b.x), kh_select(m, a.y, b.y), kh_select(m, a.z, b.z)};
}

// An odd curve acts on the magnitude and puts the channel's sign back.
template <class L>
L kh_signed(L v, L magnitude) { return kh_copysign(magnitude, v); }

template <class L>
L kh_luma(const KHRgb<L>& c) { return L(Rec709::kLumaR) * c.x + L(Rec709::kLumaG) * c.y + L(Rec709::kLumaB) * c.z; }
inline float kh_luma(const float3& c) { return kh_luma<float>(c); }

// Held within [0, 1]; NaN passes through.
template <class L>
L kh_clamp01(L v) { return kh_select(v < L(0.0f), L(0.0f), kh_select(v > L(1.0f), L(1.0f), v)); }

// Held within [0, 1]; NaN counts as 0.
template <class L>
L kh_unit_ratio(L s) { return kh_select(s > L(0.0f), kh_select(s < L(1.0f), s, L(1.0f)), L(0.0f)); }

template <class L>
L kh_smoothstep(L t) {
    t = kh_clamp01(t);
    return t * t * (L(3.0f) - L(2.0f) * t);
}

// DaVinci Intermediate log value -> linear; negatives stay on the straight segment.
template <class L>
L kh_di_decode(L v) {
    using namespace DaVinciIntermediate;
    return kh_select(v <= L(kLogCut), kh_div(v, kLinSlope),
                     kh_exp2(kh_div(v, kLogScale) - L(kLogOffset)) - L(kLinOffset));
}

// Linear -> DaVinci Intermediate log value. The logarithm is taken of the
// positive part only, so no lane takes the logarithm of a negative.
template <class L>
L kh_di_encode(L l) {
    using namespace DaVinciIntermediate;
    const KHMask<L> straight = l <= L(kLinCut);
    const L logged = (kh_log2(kh_select(straight, L(1.0f), l) + L(kLinOffset)) + L(kLogOffset)) * L(kLogScale);
    return kh_select(straight, l * L(kLinSlope), logged);
}

template <class L>
L kh_srgb_decode(L v) {
    const L a = kh_abs(v);
    const L m = kh_select(a <= L(0.04045f), kh_div(a, 12.92f), kh_pow_pos(kh_div(a + L(0.055f), 1.055f), 2.4f));
    return kh_signed(v, m);
}

template <class L>
L kh_srgb_encode(L v) {
    const L a = kh_abs(v);
    const L m = kh_select(a <= L(0.0031308f), a * L(12.92f), kh_pow_pos(a, 0.41666666f) * L(1.055f) - L(0.055f));
    return kh_signed(v, m);
}

template <class L>
L kh_gamma24_decode(L v) { return kh_signed(v, kh_pow_pos(kh_abs(v), 2.4f)); }
template <class L>
L kh_gamma24_encode(L v) { return kh_signed(v, kh_pow_pos(kh_abs(v), 0.41666666f)); }

// DaVinci Wide Gamut -> XYZ -> linear Rec.709 (D65), applied as two matrices in turn.
template <class L>
KHRgb<L> kh_dwg_to_rec709(const KHRgb<L>& c) {
    const L X = L(0.7006224f) * c.x + L(0.14877482f) * c.y + L(0.10105872f) * c.z;
    const L Y = L(0.2741185f) * c.x + L(0.8736319f) * c.y - L(0.14775041f) * c.z;
    const L Z = L(-0.09896291f) * c.x - L(0.13789533f) * c.y + L(1.3259159f) * c.z;
    return KHRgb<L>{L(3.24097f) * X - L(1.5373832f) * Y - L(0.49861076f) * Z,
                    L(-0.96924365f) * X + L(1.8759675f) * Y + L(0.04155506f) * Z,
                    L(0.05563008f) * X - L(0.20397696f) * Y + L(1.0569715f) * Z};
}

template <class L>
KHRgb<L> kh_rec709_to_dwg(const KHRgb<L>& c) {
    const L X = L(0.4123908f) * c.x + L(0.35758433f) * c.y + L(0.1804808f) * c.z;
    const L Y = L(0.212639f) * c.x + L(0.71516865f) * c.y + L(0.07219232f) * c.z;
    const L Z = L(0.01933082f) * c.x + L(0.11919478f) * c.y + L(0.95053214f) * c.z;
    return KHRgb<L>{L(1.516672f) * X - L(0.28147805f) * Y - L(0.14696363f) * Z,
                    L(-0.4649171f) * X + L(1.2514238f) * Y + L(0.17488462f) * Z,
                    L(0.06484905f) * X + L(0.10913934f) * Y + L(0.76141465f) * Z};
}

// Input encoding -> linear Rec.709. Unknown codes decode as Rec.709 gamma 2.4.
template <class L>
KHRgb<L> kh_decode(const KHRgb<L>& c, int32_t space) {
    switch (space) {
        case kSpaceSRGB:
            return KHRgb<L>{kh_srgb_decode(c.x), kh_srgb_decode(c.y), kh_srgb_decode(c.z)};
        case kSpaceLinearRec709:
            return c;
        case kSpaceDaVinciIntermediate:
            return kh_dwg_to_rec709(KHRgb<L>{kh_di_decode(c.x), kh_di_decode(c.y), kh_di_decode(c.z)});
        default:
            return KHRgb<L>{kh_gamma24_decode(c.x), kh_gamma24_decode(c.y), kh_gamma24_decode(c.z)};
    }
}

// Linear Rec.709 -> input encoding. Unknown codes encode as Rec.709 gamma 2.4.
template <class L>
KHRgb<L> kh_encode(const KHRgb<L>& c, int32_t space) {
    switch (space) {
        case kSpaceSRGB:
            return KHRgb<L>{kh_srgb_encode(c.x), kh_srgb_encode(c.y), kh_srgb_encode(c.z)};
        case kSpaceLinearRec709:
            return c;
        case kSpaceDaVinciIntermediate: {
            const KHRgb<L> w = kh_rec709_to_dwg(c);
            return KHRgb<L>{kh_di_encode(w.x), kh_di_encode(w.y), kh_di_encode(w.z)};
        }
        default:
            return KHRgb<L>{kh_gamma24_encode(c.x), kh_gamma24_encode(c.y), kh_gamma24_encode(c.z)};
    }
}

// Working encoding -> linear, one channel.
template <class L>
L kh_working_decode1(L v) {
    using namespace KHWorking;
    const L a = kh_abs(v) * L(kScale);
    const L l = kh_select(a <= L(kKnee), kh_div(a * L(kKneeLinear), kKnee), kh_pow_pos(a + L(kOffset), kExponent));
    return kh_signed(v, l);
}

// Linear -> working encoding, one channel.
template <class L>
L kh_working_encode1(L l) {
    using namespace KHWorking;
    const L a = kh_abs(l);
    const L e = kh_select(a <= L(kKneeLinear), kh_div(L(kInverseExponent) * a * L(kKneePow), kKneeLinear),
                          kh_pow_pos(a, kInverseExponent) - L(kOffset));
    return kh_signed(l, kh_div(e, kScale));
}

template <class L>
KHRgb<L> kh_working_decode(const KHRgb<L>& c) {
    return KHRgb<L>{kh_working_decode1(c.x), kh_working_decode1(c.y), kh_working_decode1(c.z)};
}

template <class L>
KHRgb<L> kh_working_encode(const KHRgb<L>& c) {
    return KHRgb<L>{kh_working_encode1(c.x), kh_working_encode1(c.y), kh_working_encode1(c.z)};
}

// Out of the working encoding into the input encoding, as the exit makes it.
// Above the knee the working decode is (kScale |v| + kOffset)^2.4, which the 2.4
// power of Rec.709 gamma 2.4 and of sRGB undoes: the fast path takes that base
// as it is, and works out the power only for runs that hold a darker value.
namespace KHWorkingExit {
// The smallest base whose 2.4 power overflows a float: there the pair gives inf.
constexpr float kOverflowBase = 1.13483441e16f;
// 0.0031308^(1 / 2.4): the base at which sRGB's straight segment ends.
constexpr float kSRGBBase = 0.0904738531f;
}  // namespace KHWorkingExit

template <class L>
L kh_working_exit1(L v, bool srgb) {
    using namespace KHWorking;
    using namespace KHWorkingExit;
    const L a = kh_abs(v) * L(kScale);
    const L base = a + L(kOffset);
    const L inf(kKHInfinity);
    L m = srgb ? base * L(1.055f) - L(0.055f) : base;
    m = kh_select(base >= L(kOverflowBase), inf, m);
    // A NaN is taken with the dark values, where it stays NaN.
    const KHMask<L> dark = !(base > L(srgb ? kSRGBBase : kKnee + kOffset));
    if (kh_any(dark)) {
        const L l = kh_select(a <= L(kKnee), kh_div(a * L(kKneeLinear), kKnee), kh_pow_pos(base, kExponent));
        m = kh_select(dark, srgb ? kh_srgb_encode(l) : kh_gamma24_encode(l), m);
    }
    return kh_signed(v, m);
}

template <class L>
KHRgb<L> kh_working_exit(const KHRgb<L>& c, int32_t space) {
    if constexpr (kh_is_batch<L>) {
        if (space != kSpaceLinearRec709 && space != kSpaceDaVinciIntermediate) {
            const bool srgb = space == kSpaceSRGB;
            return KHRgb<L>{kh_working_exit1(c.x, srgb), kh_working_exit1(c.y, srgb), kh_working_exit1(c.z, srgb)};
        }
    }
    return kh_encode(kh_working_decode(c), space);
}

// Norm of the fixed 0.18 pivot: sqrt(0.18^2 + 0.000009).
constexpr float kPivotNorm018 = 0.180025f;

// Gain that scales a colour about pivot p with exponent e (contrast factor - 1).
// The 0.000009 floor keeps black finite; the d term keeps mixed-sign colours
// from collapsing the norm.
template <class L>
L kh_pivot_norm(const KHRgb<L>& c) {
    const L Y = kh_luma(c);
    const L Yabs = kh_luma(KHRgb<L>{kh_abs(c.x), kh_abs(c.y), kh_abs(c.z)});
    const L diff = Yabs - kh_abs(Y);
    const L d = L(0.1f) * kh_select(diff > L(0.0f), diff, L(0.0f));
    return kh_sqrt(Y * Y + d * d + L(0.000009f));
}

template <class L>
L kh_pivot_gain_norm(const KHRgb<L>& c, float pivotNorm, float e) {
    return kh_pow(kh_pivot_norm(c) / L(pivotNorm), L(e));
}

// The working encoding of `linear` scaled by its pivot gain (norm / pivotNorm)^e,
// for a colour whose working encoding `encoded` is at hand. Above both knees
// the encoding of l g is ((kScale |v| + kOffset) g^(1/2.4) - kOffset) / kScale:
// the fast path takes the gain's root in one power instead of a power per
// channel, and makes the conversions only for runs that hold a value below a
// knee or one whose scaled light would overflow.
template <class L>
KHRgb<L> kh_working_encode_gained(const KHRgb<L>& encoded, const KHRgb<L>& linear, float pivotNorm, float e) {
    using namespace KHWorking;
    const L norm = kh_pivot_norm(linear) / L(pivotNorm);
    if constexpr (kh_is_batch<L>) {
        const L root = kh_pow(norm, L(e * kInverseExponent));
        KHMask<L> exact[3];
        L fused[3];
        const L* v[3] = {&encoded.x, &encoded.y, &encoded.z};
        for (int k = 0; k < 3; ++k) {
            const L base = kh_abs(*v[k]) * L(kScale);
            const L scaled = (base + L(kOffset)) * root;
            fused[k] = kh_signed(*v[k], kh_div(scaled - L(kOffset), kScale));
            exact[k] = !(base > L(kKnee)) || !(scaled > L(kKneePow)) || scaled >= L(KHWorkingExit::kOverflowBase);
        }
        if (kh_any(exact[0] || exact[1] || exact[2])) {
            const L gain = kh_pow(norm, L(e));
            fused[0] = kh_select(exact[0], kh_working_encode1(linear.x * gain), fused[0]);
            fused[1] = kh_select(exact[1], kh_working_encode1(linear.y * gain), fused[1]);
            fused[2] = kh_select(exact[2], kh_working_encode1(linear.z * gain), fused[2]);
        }
        return KHRgb<L>{fused[0], fused[1], fused[2]};
    }
    const L gain = kh_pow(norm, L(e));
    return kh_working_encode(KHRgb<L>{linear.x * gain, linear.y * gain, linear.z * gain});
}

// The hand-over's working encoding of `linear`, light that came from the
// Rec.709 gamma 2.4 colour `source` through channel gains alone: linear = sign(s)
// |s|^2.4 k g, with per-render gains whose 1/2.4 powers are `channelRoot` and a
// pixel's common gain whose 1/2.4 power is `root`. The 2.4 power cancels: the
// encoding is (|s| k^(1/2.4) g^(1/2.4) - kOffset) / kScale above the knee. A lane
// below the knee, or with a value large enough to overflow on the way, takes
// the encoding itself.
template <class L>
KHRgb<L> kh_working_encode_from_source(const KHRgb<L>& source, const KHRgb<L>& linear, const float channelRoot[3],
                                       L root) {
    using namespace KHWorking;
    const L* s[3] = {&source.x, &source.y, &source.z};
    const L* l[3] = {&linear.x, &linear.y, &linear.z};
    L out[3];
    for (int k = 0; k < 3; ++k) {
        const L a = kh_abs(*s[k]);
        const L base = a * L(channelRoot[k]) * root;
        out[k] = kh_signed(*s[k], kh_div(base - L(kOffset), kScale));
        const KHMask<L> exact = !(base > L(kKneePow)) || !(a < L(1e15f)) || !(base < L(1e15f));
        if (kh_any(exact)) out[k] = kh_select(exact, kh_working_encode1(*l[k]), out[k]);
    }
    return KHRgb<L>{out[0], out[1], out[2]};
}

// The working colour `encoded` with its light scaled by the pivot gain about
// 0.18 where `acts`, and through the decode and encode either way, as the
// stages that apply a contrast in linear light write it. `linear`, when given,
// is the light the colour was encoded from. The fast path keeps the colour as it
// is where no gain acts, since the pair would cancel (but for a value whose
// decode overflows), and takes the light it is given instead of decoding again.
template <class L>
KHRgb<L> kh_working_contrast(const KHRgb<L>& encoded, bool acts, float e, const KHRgb<L>* linear = nullptr) {
    if constexpr (kh_is_batch<L>) {
        if (!acts) {
            // A value whose decode overflows comes back from the pair as an infinity.
            const auto overflows = [](L v) {
                return kh_abs(v) * L(KHWorking::kScale) + L(KHWorking::kOffset) >= L(KHWorkingExit::kOverflowBase);
            };
            const KHMask<L> beyond = overflows(encoded.x) || overflows(encoded.y) || overflows(encoded.z);
            if (!kh_any(beyond)) return encoded;
            return kh_select(beyond, kh_working_encode(kh_working_decode(encoded)), encoded);
        }
    }
    const KHRgb<L> lin = linear != nullptr && kh_is_batch<L> ? *linear : kh_working_decode(encoded);
    return acts ? kh_working_encode_gained(encoded, lin, kPivotNorm018, e) : kh_working_encode(lin);
}

template <class L>
L kh_pivot_gain(const KHRgb<L>& c, float p, float e) {
    return kh_pivot_gain_norm(c, kh_sqrt(p * p + 0.000009f), e);
}
