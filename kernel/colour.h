// Colour encodings and the small colour helpers every stage shares.
// Everything here is 32-bit float and keeps the order of operations as written,
// because stored grades depend on the exact float results.
#pragma once

#include <cstdint>

#include "kernel/gamut.h"
#include "kernel/lane.h"
#include "kernel/types.h"

// Input colour space codes, the option positions of "Input Colour Space".
// The camera and ACES encodings follow the four first ones, which stored
// projects hold.
enum KHSpace : int32_t {
    kSpaceRec709Gamma24 = 0,
    kSpaceSRGB = 1,
    kSpaceDaVinciIntermediate = 2,
    kSpaceLinearRec709 = 3,
    kSpaceArriLogC3 = 4,
    kSpaceArriLogC4 = 5,
    kSpaceSonySLog3Cine = 6,
    kSpaceSonySLog3 = 7,
    kSpacePanasonicVLog = 8,
    kSpaceCanonLog3 = 9,
    kSpaceRedLog3G10 = 10,
    kSpaceACEScct = 11,
    kSpaceACEScg = 12,
    kSpaceCount = 13,
};

// "Output Colour Space": "Same as Input", then the encodings of "Input Colour
// Space" in their order, each one place on.
constexpr int32_t kOutputSameAsInput = 0;
constexpr int32_t kOutputSpaceCount = kSpaceCount + 1;

// The encoding a code names: one outside the list is Rec.709 gamma 2.4.
inline int32_t kh_space_named(int32_t space) {
    return space >= 0 && space < kSpaceCount ? space : int32_t(kSpaceRec709Gamma24);
}

// The encoding the result is written in: the chosen output, or the input's own
// for "Same as Input" and for a code outside the list.
inline int32_t kh_output_space(const KHParams& p) {
    return p.outputSpace > kOutputSameAsInput && p.outputSpace < kOutputSpaceCount ? p.outputSpace - 1 : p.space;
}

// True when the result is written in another encoding than the source came in,
// so that the source itself is not what the effect shows at master 0.
inline bool kh_converts_output(const KHParams& p) {
    return kh_space_named(kh_output_space(p)) != kh_space_named(p.space);
}

// True for the encodings whose gamut is not Rec.709, which convert through a matrix.
inline bool kh_space_has_matrix(int32_t space) {
    const int32_t s = kh_space_named(space);
    return !(s == kSpaceRec709Gamma24 || s == kSpaceSRGB || s == kSpaceLinearRec709);
}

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

// Whether a value, or every channel of a colour, is finite: x - x is exactly 0
// for finite x and NaN otherwise.
template <class L>
KHMask<L> kh_finite(L v) { return v - v == L(0.0f); }
template <class L>
KHMask<L> kh_finite(const KHRgb<L>& c) { return (c.x - c.x) + (c.y - c.y) + (c.z - c.z) == L(0.0f); }

// The largest float: where finite colour that overflows is held, so that a
// finite pixel comes out finite. Below it every value keeps its bits.
constexpr float kKHLargest = 3.40282347e38f;

// `r` held within the float range where it overflowed from finite operands
// (`finite`); an infinity or NaN that came in passes as it is.
template <class L>
L kh_held(L r, const KHMask<L>& finite) {
    // Batches rarely hold an overflow: they pass on without waiting for the
    // clamp, which is then taken only where a lane needs it.
    if constexpr (kh_is_batch<L>)
        if (!kh_any(finite && kh_abs(r) == L(kKHInfinity))) return r;
    // Only an infinity is beyond the largest float; NaN passes the bounds.
    return kh_select(finite, kh_min(kh_max(r, L(-kKHLargest)), L(kKHLargest)), r);
}
template <class L>
KHRgb<L> kh_held(const KHRgb<L>& c, const KHMask<L>& finite) {
    return KHRgb<L>{kh_held(c.x, finite), kh_held(c.y, finite), kh_held(c.z, finite)};
}

// Whether every channel is within the float range, NaN not: for float lanes the
// same as finite; on double lanes (the truth) it also sees where float would
// have overflowed.
template <class L>
KHMask<L> kh_in_float_range(const KHRgb<L>& c) {
    return kh_abs(c.x) <= L(kKHLargest) && kh_abs(c.y) <= L(kKHLargest) && kh_abs(c.z) <= L(kKHLargest);
}

// A curve's magnitude `m` of the magnitude `a`, held where a finite `a` overflows.
template <class L>
L kh_held_curve(L m, L a) { return kh_held(m, a < L(kKHInfinity)); }

template <class L>
L kh_luma(const KHRgb<L>& c) { return L(Rec709::kLumaR) * c.x + L(Rec709::kLumaG) * c.y + L(Rec709::kLumaB) * c.z; }
inline float kh_luma(const float3& c) { return kh_luma<float>(c); }

// Held within [0, 1]; NaN passes through.
template <class L>
L kh_clamp01(L v) { return kh_max(kh_min(v, L(1.0f)), L(0.0f)); }

// Held within [0, 1]; NaN counts as 0.
template <class L>
L kh_unit_ratio(L s) { return kh_min(kh_max(L(0.0f), s), L(1.0f)); }

template <class L>
L kh_smoothstep(L t) {
    t = kh_clamp01(t);
    return t * t * (L(3.0f) - L(2.0f) * t);
}

// DaVinci Intermediate log value -> linear; negatives stay on the straight segment.
template <class L>
L kh_di_decode(L v) {
    using namespace DaVinciIntermediate;
    const L logged = kh_held_curve(kh_exp2(kh_div(v, kLogScale) - L(kLogOffset)), v) - L(kLinOffset);
    return kh_select(v <= L(kLogCut), kh_div(v, kLinSlope), logged);
}

// Linear -> DaVinci Intermediate log value. The logarithm is taken of the
// positive part only, so no lane takes the logarithm of a negative.
template <class L>
L kh_di_encode(L l) {
    using namespace DaVinciIntermediate;
    const KHMask<L> straight = l <= L(kLinCut);
    const L logged = (kh_log2(kh_select(straight, L(1.0f), l) + L(kLinOffset)) + L(kLogOffset)) * L(kLogScale);
    return kh_select(straight, kh_held(l * L(kLinSlope), kh_finite(l)), logged);
}

template <class L>
L kh_srgb_decode(L v) {
    const L a = kh_abs(v);
    const L m = kh_select(a <= L(0.04045f), kh_div(a, 12.92f),
                          kh_held_curve(kh_pow_pos(kh_div(a + L(0.055f), 1.055f), 2.4f), a));
    return kh_signed(v, m);
}

template <class L>
L kh_srgb_encode(L v) {
    const L a = kh_abs(v);
    const L m = kh_select(a <= L(0.0031308f), a * L(12.92f), kh_pow_pos(a, 0.41666666f) * L(1.055f) - L(0.055f));
    return kh_signed(v, m);
}

template <class L>
L kh_gamma24_decode(L v) {
    const L a = kh_abs(v);
    return kh_signed(v, kh_held_curve(kh_pow_pos(a, 2.4f), a));
}
template <class L>
L kh_gamma24_encode(L v) { return kh_signed(v, kh_pow_pos(kh_abs(v), 0.41666666f)); }

// ---- Camera and ACES encodings -------------------------------------------
// Each curve is a pair, code value t -> scene-linear x (0.18 is 18 % grey) and
// back, written with the constants its maker publishes. Neither direction is
// clamped: below black each follows its straight segment, and a logarithm is
// only taken of a positive value (other lanes take 1 and are not selected).

// 10^v and log10(v) through the lanes' base-2 functions.
template <class L>
L kh_exp10(L v) { return kh_exp2(v * L(static_cast<float>(KHGamut::kLog2Of10))); }
template <class L>
L kh_log10(L v) { return kh_log2(v) * L(static_cast<float>(1.0 / KHGamut::kLog2Of10)); }

// ARRI, "ALEXA Log C Curve - Usage in VFX": LogC3 at EI 800, in its linear
// scene exposure factor form.
namespace ArriLogC3 {
constexpr double kCut = 0.010591;
constexpr double kA = 5.555556, kB = 0.052272, kC = 0.247190, kD = 0.385537, kE = 5.367655, kF = 0.092809;
constexpr float kCodeCut = static_cast<float>(kE * kCut + kF);  // where the straight segment ends, 0.149658
}  // namespace ArriLogC3

template <class L>
L kh_logc3_decode(L t) {
    using namespace ArriLogC3;
    const L logged = kh_div(kh_exp10(kh_div(t - L(float(kD)), float(kC))) - L(float(kB)), float(kA));
    return kh_select(t > L(kCodeCut), logged, kh_div(t - L(float(kF)), float(kE)));
}

template <class L>
L kh_logc3_encode(L x) {
    using namespace ArriLogC3;
    const KHMask<L> logged = x > L(float(kCut));
    const L v = kh_log10(kh_select(logged, L(float(kA)) * x + L(float(kB)), L(1.0f)));
    return kh_select(logged, L(float(kC)) * v + L(float(kD)), L(float(kE)) * x + L(float(kF)));
}

// ARRI's LogC4 document, "LogC4 Logarithmic Color Space": the straight segment's
// slope S and offset T follow from A, B and C, so that the two segments meet at
// code 0 with equal slope; T is below 0, so the curve holds some negative light.
namespace ArriLogC4 {
constexpr double kA = (262144.0 - 16.0) / 117.45;  // (2^18 - 16) / 117.45
constexpr double kB = (1023.0 - 95.0) / 1023.0;
constexpr double kC = 95.0 / 1023.0;
constexpr double kS = 7.0 * KHGamut::kLn2 * KHGamut::exp2(7.0 - 14.0 * kC / kB) / (kA * kB);
constexpr double kT = (KHGamut::exp2(6.0 - 14.0 * kC / kB) - 64.0) / kA;
}  // namespace ArriLogC4

template <class L>
L kh_logc4_decode(L t) {
    using namespace ArriLogC4;
    const L logged = kh_div(kh_exp2(L(float(14.0 / kB)) * (t - L(float(kC))) + L(6.0f)) - L(64.0f), float(kA));
    return kh_select(t >= L(0.0f), logged, t * L(float(kS)) + L(float(kT)));
}

template <class L>
L kh_logc4_encode(L x) {
    using namespace ArriLogC4;
    const KHMask<L> logged = x >= L(float(kT));
    const L v = kh_log2(kh_select(logged, L(float(kA)) * x + L(64.0f), L(64.0f)));
    return kh_select(logged, (v - L(6.0f)) * L(float(kB / 14.0)) + L(float(kC)),
                     kh_div(x - L(float(kT)), float(kS)));
}

// Sony, "Technical Summary for S-Gamut3.Cine/S-Log3 and S-Gamut3/S-Log3".
// The curve is written over 10-bit code values; t is the full-range code / 1023.
namespace SonySLog3 {
constexpr double kCodeCut = 171.2102946929;  // 10-bit code where the straight segment ends
constexpr double kLinearCut = 0.01125;
}  // namespace SonySLog3

template <class L>
L kh_slog3_decode(L t) {
    using namespace SonySLog3;
    const L code = t * L(1023.0f);
    const L logged = kh_exp10(kh_div(code - L(420.0f), 261.5f)) * L(0.19f) - L(0.01f);
    const L straight = (code - L(95.0f)) * L(float(kLinearCut / (kCodeCut - 95.0)));
    return kh_select(code >= L(float(kCodeCut)), logged, straight);
}

template <class L>
L kh_slog3_encode(L x) {
    using namespace SonySLog3;
    const KHMask<L> logged = x >= L(float(kLinearCut));
    const L v = kh_log10(kh_div(kh_select(logged, x, L(0.18f)) + L(0.01f), 0.19f));
    const L code = kh_select(logged, L(420.0f) + L(261.5f) * v,
                             x * L(float((kCodeCut - 95.0) / kLinearCut)) + L(95.0f));
    return kh_div(code, 1023.0f);
}

// Panasonic, "V-Log/V-Gamut Reference Manual".
namespace PanasonicVLog {
constexpr float kLinearCut = 0.01f, kCodeCut = 0.181f;
constexpr float kB = 0.00873f, kC = 0.241514f, kD = 0.598206f;
}  // namespace PanasonicVLog

template <class L>
L kh_vlog_decode(L t) {
    using namespace PanasonicVLog;
    const L logged = kh_exp10(kh_div(t - L(kD), kC)) - L(kB);
    return kh_select(t < L(kCodeCut), kh_div(t - L(0.125f), 5.6f), logged);
}

template <class L>
L kh_vlog_encode(L x) {
    using namespace PanasonicVLog;
    const KHMask<L> straight = x < L(kLinearCut);
    const L v = kh_log10(kh_select(straight, L(1.0f), x + L(kB)));
    return kh_select(straight, L(5.6f) * x + L(0.125f), L(kC) * v + L(kD));
}

// Canon, "Canon Log 3" in Canon's ACES input transform for Cinema Gamut: the
// curve L(t) of its white paper, with Canon's scale of 0.9 on the linear side
// (linear x = 0.9 L(t)), which puts 18 % grey where the ACES conversion has it.
namespace CanonLog3 {
constexpr float kScale = 0.9f;
constexpr float kLowCut = 0.097465473f, kHighCut = 0.15277891f;  // code values where the segments meet
constexpr float kLinearCut = 0.014f;                             // |L| where they meet
constexpr float kSlope = 1.9754798f, kOffset = 0.12512219f;      // the straight segment
constexpr float kLogScale = 0.36726845f, kGain = 14.98325f;
constexpr float kLowOffset = 0.12783901f, kHighOffset = 0.12240537f;
}  // namespace CanonLog3

template <class L>
L kh_clog3_decode(L t) {
    using namespace CanonLog3;
    const L low = -kh_div(kh_exp10(kh_div(L(kLowOffset) - t, kLogScale)) - L(1.0f), kGain);
    const L high = kh_div(kh_exp10(kh_div(t - L(kHighOffset), kLogScale)) - L(1.0f), kGain);
    const L straight = kh_div(t - L(kOffset), kSlope);
    return L(kScale) * kh_select(t < L(kLowCut), low, kh_select(t <= L(kHighCut), straight, high));
}

template <class L>
L kh_clog3_encode(L x) {
    using namespace CanonLog3;
    const L y = kh_div(x, kScale);
    const KHMask<L> low = y < L(-kLinearCut), high = y > L(kLinearCut);
    const L lowLog = kh_log10(kh_select(low, L(1.0f) - L(kGain) * y, L(1.0f)));
    const L highLog = kh_log10(kh_select(high, L(kGain) * y + L(1.0f), L(1.0f)));
    return kh_select(low, L(kLowOffset) - L(kLogScale) * lowLog,
                     kh_select(high, L(kLogScale) * highLog + L(kHighOffset), L(kSlope) * y + L(kOffset)));
}

// RED, "White Paper on REDWideGamutRGB and Log3G10": the curve has its black
// 0.01 below zero linear, as RED's ACES conversion applies it.
namespace RedLog3G10 {
constexpr float kA = 0.224282f, kB = 155.975327f, kBlackOffset = 0.01f, kG = 15.1927f;
}  // namespace RedLog3G10

template <class L>
L kh_log3g10_decode(L t) {
    using namespace RedLog3G10;
    const L logged = kh_div(kh_exp10(kh_div(t, kA)) - L(1.0f), kB);
    return kh_select(t < L(0.0f), kh_div(t, kG), logged) - L(kBlackOffset);
}

template <class L>
L kh_log3g10_encode(L x) {
    using namespace RedLog3G10;
    const L y = x + L(kBlackOffset);
    const KHMask<L> straight = y < L(0.0f);
    const L v = kh_log10(kh_select(straight, L(1.0f), L(kB) * y + L(1.0f)));
    return kh_select(straight, L(kG) * y, L(kA) * v);
}

// Academy, "ACEScct - A Quasi-Logarithmic Encoding of ACES Data for use within
// Color Grading Systems" (S-2016-001). Its decode holds at the largest half
// float, 65504, from the code that reaches it on.
namespace ACEScct {
constexpr float kLinearCut = 0.0078125f, kCodeCut = 0.155251141552511f;
constexpr float kA = 10.5402377416545f, kB = 0.0729055341958355f;
constexpr float kHalfMax = 65504.0f;
}  // namespace ACEScct

template <class L>
L kh_acescct_decode(L t) {
    using namespace ACEScct;
    // The power rises with t, so holding its value is holding from the code
    // (log2(65504) + 9.72) / 17.52 on; NaN passes.
    const L power = kh_exp2(t * L(17.52f) - L(9.72f));
    const L logged = kh_select(power > L(kHalfMax), L(kHalfMax), power);
    return kh_select(t <= L(kCodeCut), kh_div(t - L(kB), kA), logged);
}

template <class L>
L kh_acescct_encode(L x) {
    using namespace ACEScct;
    const KHMask<L> straight = x <= L(kLinearCut);
    const L v = kh_log2(kh_select(straight, L(1.0f), x));
    return kh_select(straight, L(kA) * x + L(kB), kh_div(v + L(9.72f), 17.52f));
}

// The camera and ACES gamuts, CIE 1931 xy as each maker publishes them (the
// documents named above; ACES AP1 from the Academy's "ACEScg - A Working Space
// for CGI Render and Compositing", S-2014-004).
namespace KHCameraGamuts {
using KHGamut::kD65;
constexpr KHGamut::Chromaticity kACESWhite{0.32168, 0.33767};
constexpr KHGamut::Primaries kArriWideGamut3{{0.6840, 0.3130}, {0.2210, 0.8480}, {0.0861, -0.1020}, kD65};
constexpr KHGamut::Primaries kArriWideGamut4{{0.7347, 0.2653}, {0.1424, 0.8576}, {0.0991, -0.0308}, kD65};
constexpr KHGamut::Primaries kSGamut3Cine{{0.766, 0.275}, {0.225, 0.800}, {0.089, -0.087}, kD65};
constexpr KHGamut::Primaries kSGamut3{{0.730, 0.280}, {0.140, 0.855}, {0.100, -0.050}, kD65};
constexpr KHGamut::Primaries kVGamut{{0.730, 0.280}, {0.165, 0.840}, {0.100, -0.030}, kD65};
constexpr KHGamut::Primaries kCinemaGamut{{0.740, 0.270}, {0.170, 1.140}, {0.080, -0.100}, kD65};
constexpr KHGamut::Primaries kRedWideGamutRGB{
    {0.780308, 0.304253}, {0.121595, 1.493994}, {0.095612, -0.084589}, kD65};
constexpr KHGamut::Primaries kACESAP1{{0.713, 0.293}, {0.165, 0.830}, {0.128, 0.044}, kACESWhite};

// Each with linear Rec.709, both ways; AP1 is adapted from the ACES white to D65.
constexpr KHGamut::Pair kAWG3 = KHGamut::pairOf(kArriWideGamut3);
constexpr KHGamut::Pair kAWG4 = KHGamut::pairOf(kArriWideGamut4);
constexpr KHGamut::Pair kSG3Cine = KHGamut::pairOf(kSGamut3Cine);
constexpr KHGamut::Pair kSG3 = KHGamut::pairOf(kSGamut3);
constexpr KHGamut::Pair kVG = KHGamut::pairOf(kVGamut);
constexpr KHGamut::Pair kCG = KHGamut::pairOf(kCinemaGamut);
constexpr KHGamut::Pair kRWG = KHGamut::pairOf(kRedWideGamutRGB);
constexpr KHGamut::Pair kAP1 = KHGamut::pairOf(kACESAP1);
}  // namespace KHCameraGamuts

// A colour through one of the matrices above.
template <class L>
KHRgb<L> kh_apply_matrix(const KHGamut::Floats& m, const KHRgb<L>& c) {
    const float* k = m.m;
    return KHRgb<L>{L(k[0]) * c.x + L(k[1]) * c.y + L(k[2]) * c.z, L(k[3]) * c.x + L(k[4]) * c.y + L(k[5]) * c.z,
                    L(k[6]) * c.x + L(k[7]) * c.y + L(k[8]) * c.z};
}

// A map `m` that scales with its colour (gamut matrices, a saturation about the
// luma) applied to c. Its sums can pass the float range for the largest values:
// a lane holding one goes through it scaled down by 2^-8 and back up, which are
// exact, and is held within the range at the end. (No row of the gamuts here,
// nor of the DaVinci pair taken together, sums past 10 in magnitude: below 1e36
// nothing overflows, and the scaled sums never do.)
template <class L, class M>
KHRgb<L> kh_held_linear(const KHRgb<L>& c, M m) {
    const KHRgb<L> direct = m(c);
    const KHMask<L> large = kh_max(kh_max(kh_abs(c.x), kh_abs(c.y)), kh_abs(c.z)) > L(1e36f);
    if (!kh_any(large)) return direct;
    const L down(0.00390625f), up(256.0f);
    const KHRgb<L> scaled = m(KHRgb<L>{c.x * down, c.y * down, c.z * down});
    return kh_select(large, kh_held(KHRgb<L>{scaled.x * up, scaled.y * up, scaled.z * up}, kh_finite(c)), direct);
}

template <class L>
KHRgb<L> kh_held_matrix(const KHGamut::Floats& m, const KHRgb<L>& c) {
    return kh_held_linear(c, [&m](const KHRgb<L>& v) { return kh_apply_matrix(m, v); });
}

// A curve of v, held within the float range where a finite v overflows it.
template <class L, class Curve>
L kh_held_of(Curve curve, L v) { return kh_held(curve(v), kh_finite(v)); }

// A camera or ACES colour through its curve on each channel, then its gamut's
// matrix to Rec.709; and back the other way. Codes far past 1 take the curves'
// powers, and light far out of range their straight segments, past the float
// range: there they are held at its end.
template <class L, class Curve>
KHRgb<L> kh_camera_decode(const KHRgb<L>& c, const KHGamut::Pair& gamut, Curve curve) {
    return kh_held_matrix(gamut.toRec709, KHRgb<L>{kh_held_of(curve, c.x), kh_held_of(curve, c.y), kh_held_of(curve, c.z)});
}

template <class L, class Curve>
KHRgb<L> kh_camera_encode(const KHRgb<L>& c, const KHGamut::Pair& gamut, Curve curve) {
    const KHRgb<L> g = kh_held_matrix(gamut.fromRec709, c);
    return KHRgb<L>{kh_held_of(curve, g.x), kh_held_of(curve, g.y), kh_held_of(curve, g.z)};
}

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
    using namespace KHCameraGamuts;
    switch (space) {
        case kSpaceSRGB:
            return KHRgb<L>{kh_srgb_decode(c.x), kh_srgb_decode(c.y), kh_srgb_decode(c.z)};
        case kSpaceLinearRec709:
            return c;
        case kSpaceDaVinciIntermediate:
            return kh_held_linear(KHRgb<L>{kh_di_decode(c.x), kh_di_decode(c.y), kh_di_decode(c.z)},
                                    [](const KHRgb<L>& w) { return kh_dwg_to_rec709(w); });
        case kSpaceArriLogC3: return kh_camera_decode(c, kAWG3, [](L v) { return kh_logc3_decode(v); });
        case kSpaceArriLogC4: return kh_camera_decode(c, kAWG4, [](L v) { return kh_logc4_decode(v); });
        case kSpaceSonySLog3Cine: return kh_camera_decode(c, kSG3Cine, [](L v) { return kh_slog3_decode(v); });
        case kSpaceSonySLog3: return kh_camera_decode(c, kSG3, [](L v) { return kh_slog3_decode(v); });
        case kSpacePanasonicVLog: return kh_camera_decode(c, kVG, [](L v) { return kh_vlog_decode(v); });
        case kSpaceCanonLog3: return kh_camera_decode(c, kCG, [](L v) { return kh_clog3_decode(v); });
        case kSpaceRedLog3G10: return kh_camera_decode(c, kRWG, [](L v) { return kh_log3g10_decode(v); });
        case kSpaceACEScct: return kh_camera_decode(c, kAP1, [](L v) { return kh_acescct_decode(v); });
        case kSpaceACEScg: return kh_held_matrix(kAP1.toRec709, c);
        default:
            return KHRgb<L>{kh_gamma24_decode(c.x), kh_gamma24_decode(c.y), kh_gamma24_decode(c.z)};
    }
}

// Linear Rec.709 -> the encoding `space` names. Unknown codes encode as Rec.709 gamma 2.4.
template <class L>
KHRgb<L> kh_encode(const KHRgb<L>& c, int32_t space) {
    using namespace KHCameraGamuts;
    switch (space) {
        case kSpaceSRGB:
            return KHRgb<L>{kh_srgb_encode(c.x), kh_srgb_encode(c.y), kh_srgb_encode(c.z)};
        case kSpaceLinearRec709:
            return c;
        case kSpaceDaVinciIntermediate: {
            const KHRgb<L> w = kh_held_linear(c, [](const KHRgb<L>& v) { return kh_rec709_to_dwg(v); });
            return KHRgb<L>{kh_di_encode(w.x), kh_di_encode(w.y), kh_di_encode(w.z)};
        }
        case kSpaceArriLogC3: return kh_camera_encode(c, kAWG3, [](L v) { return kh_logc3_encode(v); });
        case kSpaceArriLogC4: return kh_camera_encode(c, kAWG4, [](L v) { return kh_logc4_encode(v); });
        case kSpaceSonySLog3Cine: return kh_camera_encode(c, kSG3Cine, [](L v) { return kh_slog3_encode(v); });
        case kSpaceSonySLog3: return kh_camera_encode(c, kSG3, [](L v) { return kh_slog3_encode(v); });
        case kSpacePanasonicVLog: return kh_camera_encode(c, kVG, [](L v) { return kh_vlog_encode(v); });
        case kSpaceCanonLog3: return kh_camera_encode(c, kCG, [](L v) { return kh_clog3_encode(v); });
        case kSpaceRedLog3G10: return kh_camera_encode(c, kRWG, [](L v) { return kh_log3g10_encode(v); });
        case kSpaceACEScct: return kh_camera_encode(c, kAP1, [](L v) { return kh_acescct_encode(v); });
        case kSpaceACEScg: return kh_held_matrix(kAP1.fromRec709, c);
        default:
            return KHRgb<L>{kh_gamma24_encode(c.x), kh_gamma24_encode(c.y), kh_gamma24_encode(c.z)};
    }
}

// Working encoding -> linear, one channel.
template <class L>
L kh_working_decode1(L v) {
    using namespace KHWorking;
    const L a = kh_abs(v) * L(kScale);
    const L l = kh_select(a <= L(kKnee), kh_div(a * L(kKneeLinear), kKnee),
                          kh_held_curve(kh_pow_pos(a + L(kOffset), kExponent), a));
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

// Out of the working encoding into the output encoding, as the exit makes it.
// Above the knee the working decode is (kScale |v| + kOffset)^2.4, which the 2.4
// power of Rec.709 gamma 2.4 and of sRGB undoes: the fast path takes that base
// as it is, and works out the power only for runs that hold a darker value.
namespace KHWorkingExit {
// The smallest base whose 2.4 power overflows a float: there the decode holds
// the largest float, and the pair gives its encoding.
constexpr float kOverflowBase = 1.13483441e16f;
// 0.0031308^(1 / 2.4): the base at which sRGB's straight segment ends.
constexpr float kSRGBBase = 0.0904738531f;
// The encodings of the largest float, as the reference works them out.
constexpr float kHeldGamma24 = 1.13483494e16f;
constexpr float kHeldSRGB = 1.1972508e16f;
}  // namespace KHWorkingExit

template <class L>
L kh_working_exit1(L v, bool srgb) {
    using namespace KHWorking;
    using namespace KHWorkingExit;
    const L a = kh_abs(v) * L(kScale);
    const L base = a + L(kOffset);
    const L inf(kKHInfinity);
    L m = srgb ? base * L(1.055f) - L(0.055f) : base;
    // There the pair meets the largest float (an infinity that came in stays one).
    const float held = srgb ? kHeldSRGB : kHeldGamma24;
    m = kh_select(base >= L(kOverflowBase), kh_select(base < inf, L(held), inf), m);
    // A NaN is taken with the dark values, where it stays NaN.
    const KHMask<L> dark = !(base > L(srgb ? kSRGBBase : kKnee + kOffset));
    if (kh_any(dark)) {
        const L l = kh_select(a <= L(kKnee), kh_div(a * L(kKneeLinear), kKnee), kh_pow_pos(base, kExponent));
        m = kh_select(dark, srgb ? kh_srgb_encode(l) : kh_gamma24_encode(l), m);
    }
    return kh_signed(v, m);
}

// `space` is the output encoding; only the two power-law ones fold.
template <class L>
KHRgb<L> kh_working_exit(const KHRgb<L>& c, int32_t space) {
    if constexpr (kh_is_batch<L>) {
        const int32_t named = kh_space_named(space);
        if (named == kSpaceRec709Gamma24 || named == kSpaceSRGB) {
            const bool srgb = named == kSpaceSRGB;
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
    const L norm = kh_sqrt(Y * Y + d * d + L(0.000009f));
    // Past 1e18 the squares would overflow: there the norm is taken of the pair
    // scaled down by the larger, and scaled back (the floor is nothing beside them).
    const L larger = kh_max(kh_abs(Y), d);
    const KHMask<L> huge = larger > L(1e18f);
    if (!kh_any(huge)) return norm;
    const L s = kh_select(huge, larger, L(1.0f));
    const L y = Y / s, e = d / s;
    return kh_select(huge, kh_sqrt(y * y + e * e) * s, norm);
}

// The norm over the pivot's, held within the float range for finite colour.
template <class L>
L kh_pivot_ratio(const KHRgb<L>& c, float pivotNorm) {
    const L norm = kh_pivot_norm(c);
    return kh_held(kh_div(norm, pivotNorm), kh_finite(norm));
}

template <class L>
L kh_pivot_gain_norm(const KHRgb<L>& c, float pivotNorm, float e) {
    return kh_pow(kh_pivot_ratio(c, pivotNorm), e);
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
    const L norm = kh_pivot_ratio(linear, pivotNorm);
    // Light scaled past the float range is held at its end.
    const KHMask<L> finite = kh_finite(linear);
    if constexpr (kh_is_batch<L>) {
        const auto base = kh_pow_base(norm);
        const L root = kh_pow(base, e * kInverseExponent);
        KHMask<L> exact[3];
        L fused[3];
        const L* v[3] = {&encoded.x, &encoded.y, &encoded.z};
        for (int k = 0; k < 3; ++k) {
            const L base = kh_abs(*v[k]) * L(kScale);
            const L scaled = (base + L(kOffset)) * root;
            fused[k] = kh_signed(*v[k], kh_div(scaled - L(kOffset), kScale));
            // The fold stands for the decode's power as it is: where that
            // overflowed, the light is held and the lane takes the conversions.
            exact[k] = !(base > L(kKnee)) || !(scaled > L(kKneePow)) || scaled >= L(KHWorkingExit::kOverflowBase) ||
                       !(base + L(kOffset) < L(KHWorkingExit::kOverflowBase));
        }
        if (kh_any(exact[0] || exact[1] || exact[2])) {
            const L gain = kh_pow(base, e);
            fused[0] = kh_select(exact[0], kh_working_encode1(kh_held(linear.x * gain, finite)), fused[0]);
            fused[1] = kh_select(exact[1], kh_working_encode1(kh_held(linear.y * gain, finite)), fused[1]);
            fused[2] = kh_select(exact[2], kh_working_encode1(kh_held(linear.z * gain, finite)), fused[2]);
        }
        return KHRgb<L>{fused[0], fused[1], fused[2]};
    }
    const L gain = kh_pow(norm, e);
    return kh_working_encode(kh_held(KHRgb<L>{linear.x * gain, linear.y * gain, linear.z * gain}, finite));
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
            // A value whose decode overflows comes back from the pair as the
            // encoding of the largest float.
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
