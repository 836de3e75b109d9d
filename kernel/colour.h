// Colour encodings and the small colour helpers every stage shares.
// Everything here is 32-bit float and keeps the order of operations as written,
// because stored grades depend on the exact float results.
#pragma once

#include <cmath>
#include <cstdint>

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

// An odd curve acts on the magnitude and puts the channel's sign back.
inline float kh_signed(float v, float magnitude) { return std::copysign(magnitude, v); }

inline float kh_luma(float3 c) { return Rec709::kLumaR * c.x + Rec709::kLumaG * c.y + Rec709::kLumaB * c.z; }

inline float kh_smoothstep(float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

// DaVinci Intermediate log value -> linear; negatives stay on the straight segment.
inline float kh_di_decode(float v) {
    using namespace DaVinciIntermediate;
    if (v <= kLogCut) return v / kLinSlope;
    return exp2f(v / kLogScale - kLogOffset) - kLinOffset;
}

// Linear -> DaVinci Intermediate log value; no logarithm of a negative is taken.
inline float kh_di_encode(float l) {
    using namespace DaVinciIntermediate;
    if (l <= kLinCut) return l * kLinSlope;
    return (log2f(l + kLinOffset) + kLogOffset) * kLogScale;
}

inline float kh_srgb_decode(float v) {
    const float a = std::fabs(v);
    const float m = a <= 0.04045f ? a / 12.92f : powf((a + 0.055f) / 1.055f, 2.4f);
    return kh_signed(v, m);
}

inline float kh_srgb_encode(float v) {
    const float a = std::fabs(v);
    const float m = a <= 0.0031308f ? a * 12.92f : powf(a, 0.41666666f) * 1.055f - 0.055f;
    return kh_signed(v, m);
}

inline float kh_gamma24_decode(float v) { return kh_signed(v, powf(std::fabs(v), 2.4f)); }
inline float kh_gamma24_encode(float v) { return kh_signed(v, powf(std::fabs(v), 0.41666666f)); }

// DaVinci Wide Gamut -> XYZ -> linear Rec.709 (D65), applied as two matrices in turn.
inline float3 kh_dwg_to_rec709(float3 c) {
    const float X = 0.7006224f * c.x + 0.14877482f * c.y + 0.10105872f * c.z;
    const float Y = 0.2741185f * c.x + 0.8736319f * c.y - 0.14775041f * c.z;
    const float Z = -0.09896291f * c.x - 0.13789533f * c.y + 1.3259159f * c.z;
    return float3{3.24097f * X - 1.5373832f * Y - 0.49861076f * Z,
                  -0.96924365f * X + 1.8759675f * Y + 0.04155506f * Z,
                  0.05563008f * X - 0.20397696f * Y + 1.0569715f * Z};
}

inline float3 kh_rec709_to_dwg(float3 c) {
    const float X = 0.4123908f * c.x + 0.35758433f * c.y + 0.1804808f * c.z;
    const float Y = 0.212639f * c.x + 0.71516865f * c.y + 0.07219232f * c.z;
    const float Z = 0.01933082f * c.x + 0.11919478f * c.y + 0.95053214f * c.z;
    return float3{1.516672f * X - 0.28147805f * Y - 0.14696363f * Z,
                  -0.4649171f * X + 1.2514238f * Y + 0.17488462f * Z,
                  0.06484905f * X + 0.10913934f * Y + 0.76141465f * Z};
}

// Input encoding -> linear Rec.709. Unknown codes decode as Rec.709 gamma 2.4.
inline float3 kh_decode(float3 c, int32_t space) {
    switch (space) {
        case kSpaceSRGB:
            return float3{kh_srgb_decode(c.x), kh_srgb_decode(c.y), kh_srgb_decode(c.z)};
        case kSpaceLinearRec709:
            return c;
        case kSpaceDaVinciIntermediate:
            return kh_dwg_to_rec709(float3{kh_di_decode(c.x), kh_di_decode(c.y), kh_di_decode(c.z)});
        default:
            return float3{kh_gamma24_decode(c.x), kh_gamma24_decode(c.y), kh_gamma24_decode(c.z)};
    }
}

// Linear Rec.709 -> input encoding. Unknown codes encode as Rec.709 gamma 2.4.
inline float3 kh_encode(float3 c, int32_t space) {
    switch (space) {
        case kSpaceSRGB:
            return float3{kh_srgb_encode(c.x), kh_srgb_encode(c.y), kh_srgb_encode(c.z)};
        case kSpaceLinearRec709:
            return c;
        case kSpaceDaVinciIntermediate: {
            const float3 w = kh_rec709_to_dwg(c);
            return float3{kh_di_encode(w.x), kh_di_encode(w.y), kh_di_encode(w.z)};
        }
        default:
            return float3{kh_gamma24_encode(c.x), kh_gamma24_encode(c.y), kh_gamma24_encode(c.z)};
    }
}

// Working encoding -> linear, one channel.
inline float kh_working_decode1(float v) {
    using namespace KHWorking;
    const float a = std::fabs(v) * kScale;
    const float l = a <= kKnee ? a * kKneeLinear / kKnee : powf(a + kOffset, kExponent);
    return kh_signed(v, l);
}

// Linear -> working encoding, one channel.
inline float kh_working_encode1(float l) {
    using namespace KHWorking;
    const float a = std::fabs(l);
    const float e = a <= kKneeLinear ? kInverseExponent * a * kKneePow / kKneeLinear : powf(a, kInverseExponent) - kOffset;
    return kh_signed(l, e / kScale);
}

inline float3 kh_working_decode(float3 c) {
    return float3{kh_working_decode1(c.x), kh_working_decode1(c.y), kh_working_decode1(c.z)};
}

inline float3 kh_working_encode(float3 c) {
    return float3{kh_working_encode1(c.x), kh_working_encode1(c.y), kh_working_encode1(c.z)};
}

// Norm of the fixed 0.18 pivot: sqrt(0.18^2 + 0.000009).
constexpr float kPivotNorm018 = 0.180025f;

// Gain that scales a colour about pivot p with exponent e (contrast factor - 1).
// The 0.000009 floor keeps black finite; the d term keeps mixed-sign colours
// from collapsing the norm.
inline float kh_pivot_gain_norm(float3 c, float pivotNorm, float e) {
    const float Y = kh_luma(c);
    const float Yabs = kh_luma(float3{std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    const float diff = Yabs - std::fabs(Y);
    const float d = 0.1f * (diff > 0.0f ? diff : 0.0f);
    const float N = std::sqrt(Y * Y + d * d + 0.000009f);
    return powf(N / pivotNorm, e);
}

inline float kh_pivot_gain(float3 c, float p, float e) {
    return kh_pivot_gain_norm(c, std::sqrt(p * p + 0.000009f), e);
}
