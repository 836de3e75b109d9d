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
    return kh_select(v <= L(kLogCut), v / L(kLinSlope), kh_exp2(v / L(kLogScale) - L(kLogOffset)) - L(kLinOffset));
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
    const L m = kh_select(a <= L(0.04045f), a / L(12.92f), kh_pow((a + L(0.055f)) / L(1.055f), L(2.4f)));
    return kh_signed(v, m);
}

template <class L>
L kh_srgb_encode(L v) {
    const L a = kh_abs(v);
    const L m = kh_select(a <= L(0.0031308f), a * L(12.92f), kh_pow(a, L(0.41666666f)) * L(1.055f) - L(0.055f));
    return kh_signed(v, m);
}

template <class L>
L kh_gamma24_decode(L v) { return kh_signed(v, kh_pow(kh_abs(v), L(2.4f))); }
template <class L>
L kh_gamma24_encode(L v) { return kh_signed(v, kh_pow(kh_abs(v), L(0.41666666f))); }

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
    const L l = kh_select(a <= L(kKnee), a * L(kKneeLinear) / L(kKnee), kh_pow(a + L(kOffset), L(kExponent)));
    return kh_signed(v, l);
}

// Linear -> working encoding, one channel.
template <class L>
L kh_working_encode1(L l) {
    using namespace KHWorking;
    const L a = kh_abs(l);
    const L e = kh_select(a <= L(kKneeLinear), L(kInverseExponent) * a * L(kKneePow) / L(kKneeLinear),
                          kh_pow(a, L(kInverseExponent)) - L(kOffset));
    return kh_signed(l, e / L(kScale));
}

template <class L>
KHRgb<L> kh_working_decode(const KHRgb<L>& c) {
    return KHRgb<L>{kh_working_decode1(c.x), kh_working_decode1(c.y), kh_working_decode1(c.z)};
}

template <class L>
KHRgb<L> kh_working_encode(const KHRgb<L>& c) {
    return KHRgb<L>{kh_working_encode1(c.x), kh_working_encode1(c.y), kh_working_encode1(c.z)};
}

// Norm of the fixed 0.18 pivot: sqrt(0.18^2 + 0.000009).
constexpr float kPivotNorm018 = 0.180025f;

// Gain that scales a colour about pivot p with exponent e (contrast factor - 1).
// The 0.000009 floor keeps black finite; the d term keeps mixed-sign colours
// from collapsing the norm.
template <class L>
L kh_pivot_gain_norm(const KHRgb<L>& c, float pivotNorm, float e) {
    const L Y = kh_luma(c);
    const L Yabs = kh_luma(KHRgb<L>{kh_abs(c.x), kh_abs(c.y), kh_abs(c.z)});
    const L diff = Yabs - kh_abs(Y);
    const L d = L(0.1f) * kh_select(diff > L(0.0f), diff, L(0.0f));
    const L N = kh_sqrt(Y * Y + d * d + L(0.000009f));
    return kh_pow(N / L(pivotNorm), L(e));
}

template <class L>
L kh_pivot_gain(const KHRgb<L>& c, float p, float e) {
    return kh_pivot_gain_norm(c, kh_sqrt(p * p + 0.000009f), e);
}
