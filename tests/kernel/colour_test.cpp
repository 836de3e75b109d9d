#include "kernel/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/kernel/kernel_fixture.h"

namespace {

// Compares bytes because == would call 0.0 and -0.0 equal and would never match a NaN with itself.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Relative error with an absolute floor, so values near zero compare sensibly.
::testing::AssertionResult closeTo(const char* actualExpr, const char* expectedExpr, const char*, float actual,
                                   float expected, float tolerance) {
    // With a tolerance of 1e-6, an expected 8 allows a difference of 8e-6, while an expected 0.001
    // still allows 1e-6.
    const float scale = std::fmax(std::fabs(expected), 1.0f);
    // A NaN on either side makes this comparison false and so ends in the failure below. Two equal
    // infinities fail as well, since their difference is NaN.
    if (std::fabs(actual - expected) <= tolerance * scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualExpr << " = " << actual << ", expected " << expectedExpr << " = "
                                         << expected << " within " << tolerance << " (relative above 1)";
}

void expectClose(float3 actual, float3 expected, float tolerance) {
    EXPECT_PRED_FORMAT3(closeTo, actual.x, expected.x, tolerance);
    EXPECT_PRED_FORMAT3(closeTo, actual.y, expected.y, tolerance);
    EXPECT_PRED_FORMAT3(closeTo, actual.z, expected.z, tolerance);
}

float3 grey(float v) { return float3{v, v, v}; }

// Encoded values of every sign and magnitude a grade can hand over, mixed-sign colours included.
const std::vector<float3> kColours = {
    {0.0f, 0.0f, 0.0f},       {0.18f, 0.18f, 0.18f}, {1.0f, 1.0f, 1.0f},     {0.5f, 0.25f, 0.125f},
    {-0.5f, 0.3f, 0.9f},      {0.001f, 0.02f, 0.04f}, {-0.01f, -0.2f, -1.5f}, {2.5f, 0.7f, 8.0f},
    {0.03f, 0.0404f, 0.041f},
};

// Log values as DaVinci Intermediate footage holds them, straight segment and below zero included.
const std::vector<float3> kLogColours = {
    {0.0f, 0.0f, 0.0f},    {0.336f, 0.336f, 0.336f}, {0.1f, 0.5f, 0.9f},
    {-0.05f, 0.2f, 0.6f},  {0.02f, 0.0274f, 0.03f},  {-0.3f, -0.01f, 0.01f},
};

TEST(ColourEncodings, DecodeThenEncodeReturnsTheInputInEverySpace) {
    for (int32_t space : {0, 1, 2, 3, int32_t(kSpaceCount), -1}) {
        // The two DaVinci matrix pairs are inverse only to their printed digits; a bright
        // channel leaks about 1e-7 of itself into a dark one, which the log slope magnifies.
        const float tolerance = space == 2 ? 5e-5f : 1e-6f;
        for (const float3& c : space == 2 ? kLogColours : kColours) {
            SCOPED_TRACE(::testing::Message() << "space " << space << " encoded " << c.x << ", " << c.y << ", " << c.z);
            expectClose(kh_encode(kh_decode(c, space), space), c, tolerance);
        }
        for (const float3& c : kColours) {
            SCOPED_TRACE(::testing::Message() << "space " << space << " linear " << c.x << ", " << c.y << ", " << c.z);
            expectClose(kh_decode(kh_encode(c, space), space), c, tolerance);
        }
    }
}

TEST(ColourEncodings, UnknownCodesTakeRec709GammaAndLinearCopiesBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float3& c : kColours) {
        for (int32_t space : {int32_t(kSpaceCount), 99, -1, -2147483647 - 1}) {
            EXPECT_TRUE(sameBits(kh_decode(c, space), kh_decode(c, 0))) << "decode, space " << space;
            EXPECT_TRUE(sameBits(kh_encode(c, space), kh_encode(c, 0))) << "encode, space " << space;
        }
    }
    const float3 odd{-0.0f, nan, 1e30f};
    EXPECT_TRUE(sameBits(kh_decode(odd, 3), odd));
    EXPECT_TRUE(sameBits(kh_encode(odd, 3), odd));
}

TEST(ColourEncodings, NeutralDaVinciColoursStayNeutralThroughBothMatrices) {
    // DaVinci Wide Gamut and Rec.709 share the D65 white, so a grey maps to a grey.
    for (float log : {0.1f, 0.336f, 0.6f}) {
        SCOPED_TRACE(log);
        // The expected side uses the one-channel log curve alone, so a matrix whose rows do not
        // sum to 1 shows up as a tint or a change of level.
        expectClose(kh_decode(grey(log), 2), grey(kh_di_decode(log)), 2e-6f);
        expectClose(kh_encode(grey(kh_di_decode(log)), 2), grey(log), 2e-6f);
    }
}

TEST(ColourEncodings, FiniteNegativesGiveNoNaNAndNaNPropagates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t space = 0; space <= 3; ++space) {
        // A fractional power or a logarithm of a negative number is NaN, so each curve has to
        // treat negatives separately. The values cover both large negatives and one just below
        // zero.
        for (float v : {-1.0f, -100.0f, -1e-8f}) {
            const float3 d = kh_decode(grey(v), space), e = kh_encode(grey(v), space);
            EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) << space << " " << v;
            EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) << space << " " << v;
        }
        // Only the channel that held the NaN is checked: a matrix spreads it to the other two,
        // whereas a space without one leaves them ordinary.
        EXPECT_TRUE(std::isnan(kh_decode(float3{nan, 0.5f, 0.5f}, space).x)) << space;
        EXPECT_TRUE(std::isnan(kh_encode(float3{nan, 0.5f, 0.5f}, space).x)) << space;
    }
}

// One channel of a curve, for the table below.
struct CurveCase {
    const char* name;
    // A plain function pointer accepts both the kernel's curves and the lambdas below, as long as
    // those capture nothing.
    float (*curve)(float);
    float input;
    float expected;
    float tolerance;  // 0: the exact float of the segment's own formula
};

TEST(ColourEncodings, SegmentBoundariesAndFixedPoints) {
    // Rows with tolerance 0 sit on a breakpoint or on a straight or mirrored part, and repeat the
    // segment's arithmetic in float. At 0.04045 the straight part gives 0.04045 / 12.92, about
    // 0.0031308, so these rows also settle that the breakpoint itself belongs to the straight
    // segment.
    const CurveCase cases[] = {
        {"gamma 2.4 decode of -0.5 is odd", [](float v) { return kh_decode(grey(v), 0).x; }, -0.5f,
         -powf(0.5f, 2.4f), 0.0f},
        {"gamma 2.4 encode returns -0.5", [](float v) { return kh_encode(kh_decode(grey(v), 0), 0).x; }, -0.5f, -0.5f,
         1e-6f},
        {"sRGB decode at 0.04045 is straight", [](float v) { return kh_decode(grey(v), 1).x; }, 0.04045f,
         0.04045f / 12.92f, 0.0f},
        {"sRGB decode mirrors at -0.04045", [](float v) { return kh_decode(grey(v), 1).x; }, -0.04045f,
         -(0.04045f / 12.92f), 0.0f},
        {"sRGB encode at 0.0031308 is straight", [](float v) { return kh_encode(grey(v), 1).x; }, 0.0031308f,
         0.0031308f * 12.92f, 0.0f},
        {"log decode at 0.02740668 is straight", kh_di_decode, 0.02740668f, 0.02740668f / 10.444268f, 0.0f},
        {"log decode keeps negatives straight", kh_di_decode, -0.5f, -0.5f / 10.444268f, 0.0f},
        {"log encode at 0.00262409 is straight", kh_di_encode, 0.00262409f, 0.00262409f * 10.444268f, 0.0f},
        {"log encode keeps negatives straight", kh_di_encode, -2.0f, -2.0f * 10.444268f, 0.0f},
        {"working 1 decodes to 1", kh_working_decode1, 1.0f, 1.0f, 2e-7f},
        {"working 0 decodes to 0", kh_working_decode1, 0.0f, 0.0f, 0.0f},
        {"working encode of the knee", kh_working_encode1, 0.0001f, 0.008976812f / 0.9874325f, 0.0f},
        {"working decode of the knee", kh_working_decode1, 0.008976812f / 0.9874325f, 0.0001f, 1e-10f},
        {"working encode of 1", kh_working_encode1, 1.0f, 1.0f, 2e-7f},
    };
    for (const CurveCase& c : cases) {
        const float out = c.curve(c.input);
        // Zero selects the bit comparison, which is stricter than EXPECT_NEAR with 0: a result of
        // -0.0 for an expected 0.0 fails.
        if (c.tolerance == 0.0f)
            EXPECT_TRUE(sameFloat(out, c.expected)) << c.name << ": " << out << " expected " << c.expected;
        else
            EXPECT_NEAR(out, c.expected, c.tolerance) << c.name;
    }
}

TEST(ColourEncodings, NeutralMinusOneEncodesOnTheStraightSegmentInEveryChannel) {
    // The matrices keep a grey grey, so no channel reaches the logarithm with a negative.
    const float3 e = kh_encode(grey(-1.0f), 2);
    // The tolerance scales with the expected value, so each channel may be off by about 2.1e-5.
    expectClose(e, grey(-10.444268f), 2e-6f);
}

TEST(ColourEncodings, PiecewiseCurvesMeetAtTheirBreakpoints) {
    // A wrong constant shows as a step where the segments meet.
    struct Joint {
        const char* name;
        float (*curve)(float);
        float at;
    } joints[] = {
        {"sRGB decode", kh_srgb_decode, 0.04045f},
        {"sRGB encode", kh_srgb_encode, 0.0031308f},
        {"log decode", kh_di_decode, 0.02740668f},
        {"log encode", kh_di_encode, 0.00262409f},
        {"working decode", kh_working_decode1, 0.008976812f / 0.9874325f},
        {"working encode", kh_working_encode1, 0.0001f},
    };
    for (const Joint& j : joints) {
        // The next float towards 1 is the closest input beyond the breakpoint, so the two calls
        // land on different segments with practically no change in x.
        const float below = j.curve(j.at), above = j.curve(nextafterf(j.at, 1.0f));
        // A ratio is used because the values at the joints are small. Working decode gives 0.0001
        // there, where an absolute 1e-5 would let a step of 10% pass.
        EXPECT_NEAR(above / below, 1.0f, 1e-5f) << j.name;
    }
}

TEST(ColourEncodings, WorkingEncodingConstantsHangTogetherToFloatPrecision) {
    using namespace KHWorking;
    // Twice epsilon times the value comes to between two and four float steps at that size, enough
    // for a constant rounded to float.
    const auto ulps = [](double v) { return 2.0 * std::numeric_limits<float>::epsilon() * v; };
    EXPECT_NEAR(kKneePow, std::pow(1e-4, 1.0 / 2.4), ulps(kKneePow));
    // Taking this offset from x^(1/2.4) leaves kKneePow / 2.4 at 1e-4, so a line from zero to that
    // point has the slope of the power there. In numbers, 0.0215443 * 0.58333 = 0.0125675, which
    // leaves a knee of 0.0089768 and a scale of 0.9874325, the literals used in the tables above.
    EXPECT_NEAR(kOffset, kKneePow * (1.0 - 1.0 / 2.4), ulps(kOffset));
    EXPECT_NEAR(kKnee, kKneePow - kOffset, ulps(kKnee));
    EXPECT_NEAR(kScale, 1.0 - kOffset, ulps(kScale));
    EXPECT_NEAR(kInverseExponent, 1.0 / kExponent, ulps(kInverseExponent));
}

TEST(ColourEncodings, OddCurvesMirrorNegatives) {
    // The log curves are absent because they are not odd: they continue their straight segment
    // below zero.
    float (*const curves[])(float) = {kh_srgb_decode,     kh_srgb_encode,     kh_gamma24_decode,
                                      kh_gamma24_encode,  kh_working_decode1, kh_working_encode1};
    // 0.0005 and 0.003 lie on the straight parts of both sRGB curves and of working decode; from
    // 0.2 up the power parts are mirrored.
    for (auto curve : curves)
        for (float v : {0.0005f, 0.003f, 0.2f, 1.0f, 3.0f}) EXPECT_TRUE(sameFloat(curve(-v), -curve(v))) << v;
}

TEST(ColourHelpers, PivotGain) {
    const float3 colours[] = {{0, 0, 0}, {0.18f, 0.18f, 0.18f}, {-0.4f, 0.2f, 5.0f}, {-1, -1, -1}, {30, 0, 0}};
    // An exponent of 0 must give exactly 1, whatever the colour, so that no contrast means no
    // change.
    for (const float3& c : colours) EXPECT_EQ(kh_pivot_gain(c, 0.18f, 0.0f), 1.0f);

    // Black keeps a finite gain thanks to the norm floor.
    EXPECT_NEAR(kh_pivot_gain(grey(0.0f), 0.18f, 1.0f), 0.003f / 0.180025f, 1e-7f);
    // Same result with the pivot's norm passed in ready-made. The floor alone is sqrt(0.000009) =
    // 0.003, and the next line ties the constant to sqrt(0.18 * 0.18 + 0.000009) = 0.180025.
    EXPECT_NEAR(kh_pivot_gain_norm(grey(0.0f), kPivotNorm018, 1.0f), 0.003f / 0.180025f, 1e-7f);
    EXPECT_NEAR(std::sqrt(0.18f * 0.18f + 0.000009f), kPivotNorm018, 1e-7f);
    // The pivot itself is unchanged whatever the exponent.
    EXPECT_NEAR(kh_pivot_gain(grey(0.18f), 0.18f, 0.7f), 1.0f, 1e-6f);

    // Mixed signs whose signed luma cancels: the norm comes from the magnitude term.
    const float3 mixed{0.7152f, -0.2126f, 0.0f};
    // The signed luma is 0.2126 * 0.7152 - 0.7152 * 0.2126 = 0, while the magnitudes add up to
    // 0.3041. A tenth of that with the floor gives a norm of 0.03056 and a gain near 0.17; without
    // the magnitude term it would fall to 0.0167.
    const double yabs = 2.0 * 0.2126 * 0.7152, d = 0.1 * yabs;
    EXPECT_NEAR(kh_pivot_gain(mixed, 0.18f, 1.0f), std::sqrt(d * d + 0.000009) / 0.180025, 1e-5);
}

// The pivot norm of light near the float range's end is taken on scaled values
// (no square overflows), and its ratio held within the range: the gain of the
// strongest contrast on the page (an exponent of 0.74) is finite.
TEST(ColourHelpers, PivotNormOfTheLargestLightIsFinite) {
    const float largest = std::numeric_limits<float>::max();
    const float3 colours[] = {grey(largest), {largest, -largest, largest}, {-largest, 0.0f, 1e20f}, grey(-3e38f)};
    for (const float3& c : colours) {
        const double Y = 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z;
        const double yabs = 0.2126 * std::fabs(c.x) + 0.7152 * std::fabs(c.y) + 0.0722 * std::fabs(c.z);
        const double d = 0.1 * std::max(0.0, yabs - std::fabs(Y));
        EXPECT_NEAR(kh_pivot_norm(c) / std::sqrt(Y * Y + d * d), 1.0, 1e-6) << c.x << " " << c.y << " " << c.z;
        EXPECT_TRUE(std::isfinite(kh_pivot_gain(c, 0.18f, 0.74f))) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(ColourHelpers, TheExitsHeldValuesAreTheEncodingsOfTheLargestFloat) {
    EXPECT_TRUE(sameFloat(KHWorkingExit::kHeldGamma24, kh_gamma24_encode(kKHLargest)));
    EXPECT_TRUE(sameFloat(KHWorkingExit::kHeldSRGB, kh_srgb_encode(kKHLargest)));
    // Past it the working decode holds the largest float; an infinity stays one.
    EXPECT_EQ(kh_working_decode1(2.0f * KHWorkingExit::kOverflowBase), kKHLargest);
    EXPECT_EQ(kh_working_decode1(-1e30f), -kKHLargest);
    EXPECT_EQ(kh_working_decode1(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
}

// The batches fold the working pair around a contrast into one power where the
// decode is a plain power; where it overflowed and was held, they take the
// conversions, and so come to the light the reference holds.
TEST(ColourHelpers, WorkingContrastOfHeldLightKeepsToTheReferenceOnBatches) {
    using B = xsimd::batch<float>;
    constexpr size_t kLanes = B::size;
    // Working-encoded values: some whose decode passes the float range, some not.
    const float values[] = {1.2e16f, -1.3e16f, 3e16f, 1e17f, -4e18f, 1.1e16f, 0.5f, 2.0f, -0.01f, 9e15f};
    constexpr size_t kCount = sizeof values / sizeof values[0];
    for (const float e : {0.5f, -0.3f, 0.8f})
        for (size_t first = 0; first < kCount; ++first) {
            alignas(64) float r[kLanes], g[kLanes], b[kLanes];
            for (size_t k = 0; k < kLanes; ++k) {
                r[k] = values[(first + k) % kCount];
                g[k] = values[(first + k + 3) % kCount];
                b[k] = values[(first + k + 7) % kCount];
            }
            const KHRgb<B> folded = kh_working_contrast(KHRgb<B>{B::load_aligned(r), B::load_aligned(g), B::load_aligned(b)}, true, e);
            alignas(64) float out[3][kLanes];
            folded.x.store_aligned(out[0]);
            folded.y.store_aligned(out[1]);
            folded.z.store_aligned(out[2]);
            for (size_t k = 0; k < kLanes; ++k) {
                const float3 reference = kh_working_contrast(float3{r[k], g[k], b[k]}, true, e);
                SCOPED_TRACE(::testing::Message() << "e " << e << ", colour " << r[k] << " " << g[k] << " " << b[k]);
                expectClose(float3{out[0][k], out[1][k], out[2][k]}, reference, 1e-5f);
            }
        }
}

TEST(ColourHelpers, SmoothstepClampsAndLumaWeighsRec709) {
    // Unclamped, the cubic 3t^2 - 2t^3 would give 28 at -2 and -539 at 7.
    EXPECT_EQ(kh_smoothstep(-2.0f), 0.0f);
    EXPECT_EQ(kh_smoothstep(0.5f), 0.5f);
    EXPECT_EQ(kh_smoothstep(7.0f), 1.0f);
    EXPECT_NEAR(kh_luma(grey(1.0f)), 1.0f, 1e-7f);
    // Exact, since the other two weights are multiplied by zero; the grey above needs a tolerance
    // for the rounded sum of three weights.
    EXPECT_EQ(kh_luma(float3{0.0f, 1.0f, 0.0f}), 0.7152f);
}

}  // namespace
