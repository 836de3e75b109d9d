// The camera and ACES encodings: each curve against figures its maker publishes,
// both directions as inverses, the segments meeting where they are cut, the
// derived matrices keeping white white, and the grade's output encoding.
// (Their agreement with OpenColorIO is checked in tests/cli/ocio_encodings_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/colour.h"
#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/grade.h"
#include "kernel/truth/truth.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

constexpr int32_t kCameraSpaces[] = {kSpaceArriLogC3,    kSpaceArriLogC4, kSpaceSonySLog3Cine,
                                     kSpaceSonySLog3,    kSpacePanasonicVLog, kSpaceCanonLog3,
                                     kSpaceRedLog3G10,   kSpaceACEScct,   kSpaceACEScg};

float3 grey(float v) { return float3{v, v, v}; }

// |a - b| within `tolerance` of the larger of |b| and `floor`.
::testing::AssertionResult near(double a, double b, double tolerance, double floor = 1.0) {
    if (std::fabs(a - b) <= tolerance * std::fmax(std::fabs(b), floor)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " against " << b << " (difference " << a - b << ")";
}

// One channel of an encoding's curve, through kh_decode / kh_encode on a grey:
// the gamut matrices keep a grey grey (their rows sum to 1).
float decodeGrey(int32_t space, float t) { return kh_decode(grey(t), space).y; }
float encodeGrey(int32_t space, float x) { return kh_encode(grey(x), space).y; }

// Code values the makers publish, each to the digits given: scene-linear x and
// its code value t. LogC4: ARRI's table (0 is code 95 of 1023, and the
// straight segment meets the curve at code 0, linear T); the others: 18 % grey
// as the makers' documents and the ACES input conversions give it.
struct Published {
    const char* what;
    int32_t space;
    double linear, code, tolerance;
};

TEST(CameraEncodings, CurvesGiveTheMakersPublishedCodeValues) {
    const double kT = ArriLogC4::kT;
    const Published cases[] = {
        {"LogC4 black", kSpaceArriLogC4, 0.0, 95.0 / 1023.0, 1e-6},
        {"LogC4 18 % grey", kSpaceArriLogC4, 0.18, 0.278396, 2e-6},
        {"LogC4 90 % white", kSpaceArriLogC4, 0.9, 0.417959, 2e-6},
        {"LogC4 break point", kSpaceArriLogC4, kT, 0.0, 1e-6},
        {"LogC3 18 % grey", kSpaceArriLogC3, 0.18, 0.391007, 2e-6},
        {"LogC3 break point", kSpaceArriLogC3, 0.010591, 0.149658, 2e-6},
        {"S-Log3 18 % grey", kSpaceSonySLog3, 0.18, 0.410557, 2e-6},
        {"S-Log3 black", kSpaceSonySLog3, 0.0, 95.0 / 1023.0, 1e-6},
        {"V-Log 18 % grey", kSpacePanasonicVLog, 0.18, 0.423311, 2e-6},
        {"V-Log black", kSpacePanasonicVLog, 0.0, 0.125, 1e-6},
        {"Canon Log 3 18 % grey", kSpaceCanonLog3, 0.18, 0.343389, 2e-6},
        {"Log3G10 18 % grey", kSpaceRedLog3G10, 0.18, 1.0 / 3.0, 2e-6},
        {"Log3G10 black offset", kSpaceRedLog3G10, -0.01, 0.0, 1e-6},
        {"ACEScct 18 % grey", kSpaceACEScct, 0.18, 0.413588, 2e-6},
        {"ACEScct break point", kSpaceACEScct, 0.0078125, 0.155251141552511, 1e-6},
    };
    for (const Published& c : cases) {
        EXPECT_TRUE(near(encodeGrey(c.space, float(c.linear)), c.code, c.tolerance, 0.1)) << c.what << ", encode";
        EXPECT_TRUE(near(decodeGrey(c.space, float(c.code)), c.linear, 2e-5, 0.01)) << c.what << ", decode";
    }
    // The negative light LogC4 holds: T = (2^(6 - 14 C / B) - 64) / A.
    EXPECT_NEAR(kT, -0.0180569961, 1e-9);
}

// Both directions are inverses wherever a curve is defined, below black, on
// every segment and far into the highlights; the gamut pair too, on colours.
TEST(CameraEncodings, DecodeAndEncodeAreInverses) {
    std::vector<float> codes;
    for (int i = -20; i <= 150; ++i) codes.push_back(0.01f * float(i));
    // Code values 0.05 to 0.9 a channel: beyond, a bright channel's rounding in
    // the float matrices reaches a dim one's code through the steep toe.
    const std::vector<float3> colours = {{0.05f, 0.4f, 0.9f}, {0.9f, 0.1f, 0.3f}, {0.3f, 0.7f, 0.05f},
                                         {0.9f, 0.9f, 0.05f}, {0.05f, 0.05f, 0.9f}};
    for (int32_t space : kCameraSpaces) {
        SCOPED_TRACE(space);
        for (float t : codes) {
            // ACEScct holds its decode at 65504 from code 1.468 on.
            if (space == kSpaceACEScct && t > 1.46f) continue;
            const float back = encodeGrey(space, decodeGrey(space, t));
            EXPECT_TRUE(near(back, t, 2e-6, 0.1)) << "code " << t;
        }
        for (float x : {-0.01f, 0.0f, 1e-4f, 0.01f, 0.18f, 1.0f, 16.0f, 200.0f}) {
            if (space == kSpaceArriLogC4 && x < float(ArriLogC4::kT)) continue;
            EXPECT_TRUE(near(decodeGrey(space, encodeGrey(space, x)), x, 1e-5, 0.01)) << "linear " << x;
        }
        // The steep toes of Log3G10 and ACEScct magnify the matrices' rounding most.
        const double tolerance = space == kSpaceRedLog3G10 || space == kSpaceACEScct ? 4e-5 : 1e-5;
        for (const float3& c : colours) {
            const float3 back = kh_encode(kh_decode(c, space), space);
            EXPECT_TRUE(near(back.x, c.x, tolerance) && near(back.y, c.y, tolerance) && near(back.z, c.z, tolerance))
                << c.x << " " << c.y << " " << c.z << " came back " << back.x << " " << back.y << " " << back.z;
        }
    }
}

// A wrong constant shows as a step where two segments meet.
TEST(CameraEncodings, SegmentsMeetWhereTheyAreCut) {
    struct Joint {
        const char* name;
        float (*curve)(float);
        float at;
    } joints[] = {
        {"LogC3 decode", kh_logc3_decode<float>, ArriLogC3::kCodeCut},
        {"LogC3 encode", kh_logc3_encode<float>, float(ArriLogC3::kCut)},
        {"LogC4 decode", kh_logc4_decode<float>, 0.0f},
        {"LogC4 encode", kh_logc4_encode<float>, float(ArriLogC4::kT)},
        {"S-Log3 decode", kh_slog3_decode<float>, float(SonySLog3::kCodeCut / 1023.0)},
        {"S-Log3 encode", kh_slog3_encode<float>, float(SonySLog3::kLinearCut)},
        {"V-Log decode", kh_vlog_decode<float>, PanasonicVLog::kCodeCut},
        {"V-Log encode", kh_vlog_encode<float>, PanasonicVLog::kLinearCut},
        {"Canon Log 3 decode, low", kh_clog3_decode<float>, CanonLog3::kLowCut},
        {"Canon Log 3 decode, high", kh_clog3_decode<float>, CanonLog3::kHighCut},
        {"Canon Log 3 encode, low", kh_clog3_encode<float>, -CanonLog3::kLinearCut * CanonLog3::kScale},
        {"Canon Log 3 encode, high", kh_clog3_encode<float>, CanonLog3::kLinearCut * CanonLog3::kScale},
        {"Log3G10 decode", kh_log3g10_decode<float>, 0.0f},
        {"Log3G10 encode", kh_log3g10_encode<float>, -RedLog3G10::kBlackOffset},
        {"ACEScct decode", kh_acescct_decode<float>, ACEScct::kCodeCut},
        {"ACEScct encode", kh_acescct_encode<float>, ACEScct::kLinearCut},
    };
    for (const Joint& j : joints) {
        const float below = j.curve(nextafterf(j.at, -1.0f)), above = j.curve(nextafterf(j.at, 1.0f));
        EXPECT_NEAR(above, below, 2e-5f * std::fmax(1.0f, std::fabs(below))) << j.name;
    }
    // ACEScct's decode holds at the largest half float.
    EXPECT_EQ(kh_acescct_decode(1.5f), 65504.0f);
    EXPECT_EQ(kh_acescct_decode(100.0f), 65504.0f);
}

// Matrices worked out from the primaries: white stays white (a D65 gamut
// converts to Rec.709 without adaptation, AP1's white lands on D65), each
// primary is outside Rec.709 somewhere, and each pair is inverse.
TEST(CameraEncodings, DerivedMatricesKeepWhiteAndInvert) {
    using namespace KHCameraGamuts;
    const KHGamut::Pair* pairs[] = {&kAWG3, &kAWG4, &kSG3Cine, &kSG3, &kVG, &kCG, &kRWG, &kAP1};
    for (const KHGamut::Pair* pair : pairs) {
        const float3 white = kh_apply_matrix(pair->toRec709, grey(1.0f));
        EXPECT_TRUE(near(white.x, 1.0, 1e-6) && near(white.y, 1.0, 1e-6) && near(white.z, 1.0, 1e-6));
        const float3 red = kh_apply_matrix(pair->toRec709, float3{1.0f, 0.0f, 0.0f});
        EXPECT_LT(std::fmin(red.y, red.z), 0.0f) << "a wide gamut's red has a negative Rec.709 component";
        for (const float3& c : {float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}}) {
            const float3 back = kh_apply_matrix(pair->fromRec709, kh_apply_matrix(pair->toRec709, c));
            EXPECT_TRUE(near(back.x, c.x, 1e-6) && near(back.y, c.y, 1e-6) && near(back.z, c.z, 1e-6));
        }
    }
    // AP1 to Rec.709 with Bradford, as the ACES documents publish it to six places.
    const float* m = kAP1.toRec709.m;
    const double published[9] = {1.705051, -0.621792, -0.083259, -0.130256, 1.140805,
                                 -0.010548, -0.024003, -0.128969, 1.152972};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], published[i], 2e-6) << "entry " << i;
}

TEST(CameraEncodings, NoClampingAndNoNaNForFiniteInput) {
    for (int32_t space : kCameraSpaces) {
        for (float v : {-1.0f, -100.0f, -1e-8f, 0.0f, 3.0f}) {
            // Canon Log 3 is logarithmic below black too: far below, its light overflows.
            if (space == kSpaceCanonLog3 && v < -10.0f) continue;
            const float3 d = kh_decode(float3{v, 0.5f, 0.2f}, space), e = kh_encode(float3{v, 0.5f, 0.2f}, space);
            EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) << space << " " << v;
            EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) << space << " " << v;
        }
        EXPECT_TRUE(std::isnan(kh_decode(float3{NAN, 0.5f, 0.5f}, space).x)) << space;
        EXPECT_TRUE(std::isnan(kh_encode(float3{NAN, 0.5f, 0.5f}, space).x)) << space;
    }
    // A saturated camera colour leaves Rec.709 as a negative component.
    const float3 green = kh_decode(float3{0.2f, 0.6f, 0.2f}, kSpaceSonySLog3Cine);
    EXPECT_LT(std::fmin(green.x, green.z), 0.0f);
}

// ---- The grade's output encoding -----------------------------------------

// Grades a one-row image of `colours` with `p` on the reference, the truth and
// every fast target this CPU runs.
struct Graded {
    std::vector<float> reference;
    std::vector<double> truth;
    std::vector<std::vector<float>> fast;
};

Graded gradeRow(const std::vector<float3>& colours, const KHParams& p) {
    const int32_t w = static_cast<int32_t>(colours.size());
    TestImage image(w, 1, grey(0.0f));
    for (int32_t x = 0; x < w; ++x) image.set(x, 0, colours[static_cast<size_t>(x)]);
    const KHPrepared prepared = kh_prepare(p, w, 1);
    const KHFrame f{&p, &prepared, KHSource{image.view(0), image.view(1), image.view(2)}, nullptr, kh_whole_picture(w, 1), 0};
    Graded g{std::vector<float>(static_cast<size_t>(w) * 4), std::vector<double>(static_cast<size_t>(w) * 4), {}};
    kh_grade_run(KHTarget::Scalar, f, 0, 0, w, image.pixels.data(), g.reference.data());
    kh_grade_run_truth(f, 0, 0, w, image.pixels.data(), g.truth.data());
    for (KHTarget t : kKHTargets) {
        if (t == KHTarget::Scalar || !kh_target_runs(t)) continue;
        g.fast.emplace_back(g.reference.size());
        kh_grade_run(t, f, 0, 0, w, image.pixels.data(), g.fast.back().data());
    }
    return g;
}

std::vector<float3> codeValues() {
    std::vector<float3> out;
    for (float r : {0.05f, 0.35f, 0.9f})
        for (float g : {0.05f, 0.5f, 0.9f})
            for (float b : {0.05f, 0.6f, 0.9f}) out.push_back(float3{r, g, b});
    for (float v : {0.0f, 0.1f, 0.18f, 0.5f, 1.0f}) out.push_back(grey(v));
    return out;
}

// At defaults, an encoding in and the same encoding named as the output give
// the source back, and every fast target keeps to the truth. Greys come back
// within 1e-5. A colour comes back within 1e-5 of its largest channel but where
// a bright channel's rounding in the float gamut matrices reaches a dim channel
// through a steep toe: there the bound is what float rounding allows.
TEST(OutputEncoding, DefaultsInAndTheSameOutGiveTheSourceOnEveryPath) {
    const std::vector<float3> colours = codeValues();
    // The worst seen, in units of the pixel's largest channel: 6.1e-5 DaVinci
    // Intermediate (its printed matrices), 6.9e-5 LogC4, 7.6e-5 Log3G10 and
    // 3.0e-5 ACEScct, on a pixel with channels at 0.05 and 0.9; the working
    // pair's rounding of the bright channel is part of it. Every other one is
    // below 1e-5.
    const auto bound = [](int32_t space) {
        switch (space) {
            case kSpaceDaVinciIntermediate:
            case kSpaceArriLogC4:
            case kSpaceRedLog3G10: return 1e-4;
            case kSpaceACEScct: return 4e-5;
            default: return 1e-5;
        }
    };
    for (int32_t space = 0; space < kSpaceCount; ++space) {
        double worst = 0.0;
        for (int32_t output : {kOutputSameAsInput, space + 1}) {
            KHParams p = neutralParams();
            p.space = space;
            p.outputSpace = output;
            const Graded g = gradeRow(colours, p);
            for (size_t i = 0; i < colours.size(); ++i) {
                const float* c = &colours[i].x;
                const bool isGrey = c[0] == c[1] && c[1] == c[2];
                const double largest = std::fmax(std::fmax(c[0], c[1]), std::fmax(c[2], 0.1f));
                for (int k = 0; k < 3; ++k) {
                    const double error = std::fabs(g.reference[4 * i + k] - c[k]) / largest;
                    if (!isGrey) worst = std::fmax(worst, error);
                    EXPECT_LE(error, isGrey ? 1e-5 : bound(space))
                        << "space " << space << " output " << output << " pixel " << i << " channel " << k;
                }
                for (const std::vector<float>& fast : g.fast) {
                    const kh::test::Verdict v =
                        kh::test::judgePixel(&fast[4 * i], &g.truth[4 * i], &g.reference[4 * i]);
                    EXPECT_TRUE(v.holds) << "space " << space << " output " << output << ": " << v.why;
                }
            }
        }
        std::printf("space %2d: worst colour round trip %.3g of the largest channel\n", space, worst);
    }
}

// Another output encoding converts: at defaults the result is the source
// converted; master 0 shows exactly that, bypass the untouched source, and the
// split view's left half the converted source.
TEST(OutputEncoding, AnotherEncodingConvertsAndMasterBlendsWithTheConvertedSource) {
    const std::vector<float3> colours = codeValues();
    struct Case {
        int32_t space, output;
    } cases[] = {{kSpaceACEScct, kSpaceRec709Gamma24 + 1}, {kSpaceArriLogC3, kSpaceACEScct + 1},
                 {kSpaceRec709Gamma24, kSpaceRedLog3G10 + 1}, {kSpaceCanonLog3, kSpaceLinearRec709 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "space " << c.space << " output " << c.output);
        KHParams p = neutralParams();
        p.space = c.space;
        p.outputSpace = c.output;
        EXPECT_TRUE(kh_converts_output(p));
        EXPECT_FALSE(kh_passes_through(p));
        const Graded graded = gradeRow(colours, p);
        KHParams closed = p;
        closed.master = 0.0f;
        EXPECT_FALSE(kh_passes_through(closed)) << "master 0 is no identity when the output converts";
        const Graded atZero = gradeRow(colours, closed);
        KHParams bypassed = p;
        bypassed.bypass = 1;
        const Graded untouched = gradeRow(colours, bypassed);
        for (size_t i = 0; i < colours.size(); ++i) {
            const float3 converted = kh_encode(kh_decode(colours[i], c.space), c.output - 1);
            const float* want = &converted.x;
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(near(graded.reference[4 * i + k], want[k], 1e-5)) << "pixel " << i;
                EXPECT_EQ(atZero.reference[4 * i + k], want[k]) << "pixel " << i;
                EXPECT_EQ(untouched.reference[4 * i + k], (&colours[i].x)[k]) << "pixel " << i;
                for (const std::vector<float>& fast : atZero.fast)
                    EXPECT_TRUE(near(fast[4 * i + k], want[k], 1e-5)) << "fast, pixel " << i;
            }
        }
    }
}

// The diagnostic views show in the output encoding: the matte's grey and the
// zone colours are encoded into it, and the split's left half is the source in it.
TEST(OutputEncoding, ViewsAreShownInTheOutputEncoding) {
    const float3 source{0.6f, 0.45f, 0.35f};
    for (int32_t view : {kViewSkinMatte, kViewExposureZones, kViewSplitBeforeAfter}) {
        KHParams same = neutralParams();
        same.space = kSpaceSonySLog3;
        same.view = view;
        same.outputSpace = kSpaceSonySLog3 + 1;
        KHParams other = same;
        other.outputSpace = kSpaceSRGB + 1;
        TestImage image(4, 1, source);
        const float3 inSame = image.transform(0, 0, same), inOther = image.transform(0, 0, other);
        // The same light, written in the other encoding.
        const float3 expected = kh_encode(kh_decode(inSame, kSpaceSonySLog3), kSpaceSRGB);
        EXPECT_TRUE(near(inOther.x, expected.x, 1e-5) && near(inOther.y, expected.y, 1e-5) &&
                    near(inOther.z, expected.z, 1e-5))
            << "view " << view << ": " << inOther.x << " " << inOther.y << " " << inOther.z;
    }
}

}  // namespace
