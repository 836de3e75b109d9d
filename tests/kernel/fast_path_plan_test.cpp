// The per-render plan that lets the fast path skip conversions that cancel:
// which settings it counts as idle, and that skipping never shows another
// picture than the reference's, NaN and infinities included: the picture keeps
// to the truth under the accuracy rule (tests/kernel/accuracy.h).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/options.h"
#include "kernel/truth/truth.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/reference_spread.h"
#include "tests/kernel/samples.h"
#include "tests/kernel/pre_pass.h"

namespace {

using namespace kh::test;

// Grades every row of `image` on `target`, on the reference and in the truth;
// the first pixel where the target breaks the accuracy rule, described, or empty.
std::string compareImage(KHTarget target, const TestImage& image, const KHParams& p) {
    const int32_t w = image.width, h = image.height;
    const KHPrepared prepared = kh_prepare(p, w, h);
    const KHFrame f{&p, &prepared, KHSource{image.view(0), image.view(1), image.view(2)}, nullptr, kh_whole_picture(w, h), 7};
    std::vector<float> reference(static_cast<size_t>(w) * 4), fast(reference.size());
    std::vector<double> truth(reference.size());
    for (int32_t y = 0; y < h; ++y) {
        const float* in = image.pixels.data() + static_cast<size_t>(y) * w * 4;
        kh_grade_run(KHTarget::Scalar, f, y, 0, w, in, reference.data());
        kh_grade_run(target, f, y, 0, w, in, fast.data());
        kh_grade_run_truth(f, y, 0, w, in, truth.data());
        for (int32_t i = 0; i < w; ++i) {
            const Verdict verdict = judgeInFrame(&fast[4 * i], &truth[4 * i], &reference[4 * i], f, y, i, &in[4 * i]);
            if (!verdict.holds) {
                std::ostringstream where;
                where.precision(9);
                where << kh_target_name(target) << " at (" << i << ", " << y << ") source " << in[4 * i] << " "
                      << in[4 * i + 1] << " " << in[4 * i + 2] << ", " << verdict.why;
                return where.str();
            }
        }
    }
    return "";
}

enum class Plan { Idle, WorkingIdle, Busy };

Plan planOf(const KHParams& p) {
    const KHPrepared prepared = kh_prepare(p, 64, 36);
    EXPECT_FALSE(prepared.linearIdle && !prepared.workingIdle) << "linearIdle without workingIdle";
    return prepared.linearIdle ? Plan::Idle : prepared.workingIdle ? Plan::WorkingIdle : Plan::Busy;
}

// One setting off a new instance's defaults per stage (and the settings that
// leave every stage neutral): a stage without its switch in the plan, or a
// switch that the plan reads wrongly, shows here.
TEST(FastPathPlan, EveryStageOffItsNeutralEndsTheIdlePlanWhereItRuns) {
    struct Case {
        const char* name;
        void (*set)(KHParams&);
        Plan expected;
    };
    const Case cases[] = {
        {"defaults", [](KHParams&) {}, Plan::Idle},
        {"master 0.5", [](KHParams& p) { p.master = 0.5f; }, Plan::Idle},
        {"Split view", [](KHParams& p) { p.view = kViewSplitBeforeAfter; }, Plan::Idle},
        {"sRGB", [](KHParams& p) { p.space = kSpaceSRGB; }, Plan::Idle},
        {"linear", [](KHParams& p) { p.space = kSpaceLinearRec709; }, Plan::Idle},
        {"unknown space", [](KHParams& p) { p.space = kSpaceCount; }, Plan::Idle},
        {"contrast that rounds to none", [](KHParams& p) { p.contrast = 1e-6f; }, Plan::Idle},
        {"film mix without a negative", [](KHParams& p) { p.filmMix = 0.5f; }, Plan::Idle},
        {"skin off", [](KHParams& p) { p.skinOn = 0; }, Plan::Idle},
        // Linear light: the working pair may still be skipped.
        {"exposure", [](KHParams& p) { p.exposure = 0.5f; }, Plan::WorkingIdle},
        {"exposure NaN", [](KHParams& p) { p.exposure = kNaN; }, Plan::WorkingIdle},
        {"zones", [](KHParams& p) { p.shadowStops = 10.0f; }, Plan::WorkingIdle},
        {"whites", [](KHParams& p) { p.whites = -5.0f; }, Plan::WorkingIdle},
        {"temperature", [](KHParams& p) { p.temp = 0.2f; }, Plan::WorkingIdle},
        {"tint", [](KHParams& p) { p.tint = -0.2f; }, Plan::WorkingIdle},
        {"contrast", [](KHParams& p) { p.contrast = 10.0f; }, Plan::WorkingIdle},
        {"contrast NaN", [](KHParams& p) { p.contrast = kNaN; }, Plan::WorkingIdle},
        {"linear blue", [](KHParams& p) { p.colourBlue = 0.1f; }, Plan::WorkingIdle},
        {"lens style", [](KHParams& p) { p.lens = kLensSoftBloom; }, Plan::WorkingIdle},
        {"halation", [](KHParams& p) { p.halation = 0.3f; }, Plan::WorkingIdle},
        {"glow", [](KHParams& p) { p.glowOpacity = 0.4f; }, Plan::WorkingIdle},
        // After the hand-over, and the views.
        {"look", [](KHParams& p) { p.look = kLookFilmWarmPrint; }, Plan::Busy},
        {"negative", [](KHParams& p) { p.negativeStock = kNegativeVision3_250D; }, Plan::Busy},
        {"film character", [](KHParams& p) { p.film = kFilmWarmPrint; }, Plan::Busy},
        {"movie look", [](KHParams& p) { p.movieLook = kMovieNeonNoir; }, Plan::Busy},
        {"shoulder", [](KHParams& p) { p.shoulder = 0.3f; }, Plan::Busy},
        {"black lift", [](KHParams& p) { p.blackLift = 0.02f; }, Plan::Busy},
        {"saturation", [](KHParams& p) { p.saturation = 1.1f; }, Plan::Busy},
        {"vibrance", [](KHParams& p) { p.vibrance = 0.2f; }, Plan::Busy},
        {"vibrance NaN", [](KHParams& p) { p.vibrance = kNaN; }, Plan::Busy},
        {"saturation NaN", [](KHParams& p) { p.saturation = kNaN; }, Plan::Busy},
        {"density", [](KHParams& p) { p.densCyan = 0.3f; }, Plan::Busy},
        {"skin", [](KHParams& p) { p.skinRadiance = 0.5f; }, Plan::Busy},
        {"foliage style", [](KHParams& p) { p.folPreset = kFoliageLush; }, Plan::Busy},
        {"sky", [](KHParams& p) { p.skySat = 1.2f; }, Plan::Busy},
        {"split tone", [](KHParams& p) { p.highTone = 0.1f; }, Plan::Busy},
        {"split preset", [](KHParams& p) { p.splitPreset = kSplitTealAmber; }, Plan::Busy},
        {"film mode", [](KHParams& p) { p.filmMode = kFilmModeSilverMono; }, Plan::Busy},
        {"curve preset", [](KHParams& p) { p.curvePreset = kCurveGentleS; }, Plan::Busy},
        {"curve point", [](KHParams& p) { p.curveGreenMid = 0.55f; }, Plan::Busy},
        {"vignette", [](KHParams& p) { p.vignette = 0.3f; }, Plan::Busy},
        {"warm vintage lens", [](KHParams& p) { p.lens = kLensWarmVintage; }, Plan::Busy},
        {"grain", [](KHParams& p) { p.grain = 0.3f; }, Plan::Busy},
        {"dust", [](KHParams& p) { p.dustAmount = 0.3f; }, Plan::Busy},
        {"skin matte", [](KHParams& p) { p.view = kViewSkinMatte; }, Plan::Busy},
        {"sky matte", [](KHParams& p) { p.view = kViewSkyMatte; }, Plan::Busy},
        {"grey ramp", [](KHParams& p) { p.view = kViewGreyRamp; }, Plan::Busy},
        {"exposure zones", [](KHParams& p) { p.view = kViewExposureZones; }, Plan::Busy},
        {"unknown view", [](KHParams& p) { p.view = kViewCount; }, Plan::Busy},
        // Its matrices do not cancel within the tolerance.
        {"DaVinci Intermediate", [](KHParams& p) { p.space = kSpaceDaVinciIntermediate; }, Plan::Busy},
    };
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        c.set(p);
        EXPECT_EQ(static_cast<int>(planOf(p)), static_cast<int>(c.expected))
            << c.name << " (0 idle, 1 working idle, 2 busy)";
    }
}

// Every parameter of the page moved alone, to the ends and middle of its range,
// to each option and to NaN: wherever the plan lets the fast path skip, it must
// still show the reference's picture. A parameter that changes colours but that
// the plan does not know of fails here.
TEST(FastPathPlan, WhereThePlanSkipsTheFastPathStillShowsTheReference) {
    const std::vector<KHTarget> targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    Random rng(0x49646c65ull);
    TestImage image(61, 23, float3{0.0f, 0.0f, 0.0f});
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.set(x, y, float3{randomPixel(rng, Spread::InRange), randomPixel(rng, Spread::InRange),
                                   randomPixel(rng, Spread::InRange)});
    int skipped = 0, failures = 0;
    for (const Knob& k : pageKnobs()) {
        const ParamRow& r = *k.row;
        std::vector<std::vector<float>> values;  // as floats or, for choices and booleans, the stored integers
        switch (r.kind) {
            case ParamKind::Choice:
                for (int32_t v = -1; v <= static_cast<int32_t>(r.optionCount); ++v) values.push_back({float(v)});
                break;
            case ParamKind::Boolean:
                values = {{0.0f}, {1.0f}};
                break;
            case ParamKind::Double:
                values = {{float(r.min)}, {float(r.max)}, {float(0.5 * (r.min + r.max))}, {kNaN}};
                break;
            case ParamKind::Colour:
                values = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 0.6f}, {kNaN, 0.5f, 0.5f}};
                break;
        }
        for (const std::vector<float>& v : values) {
            KHParams p = neutralParams();
            auto* field = reinterpret_cast<unsigned char*>(&p) + k.offset;
            if (r.kind == ParamKind::Choice || r.kind == ParamKind::Boolean) {
                const auto stored = static_cast<int32_t>(v[0]);
                std::memcpy(field, &stored, sizeof stored);
            } else {
                std::memcpy(field, v.data(), v.size() * sizeof(float));
            }
            if (planOf(p) == Plan::Busy) continue;
            ++skipped;
            for (KHTarget t : targets) {
                const std::string why = compareImage(t, image, p);
                if (!why.empty() && failures++ < 10) ADD_FAILURE() << r.name << " = " << v[0] << ": " << why;
            }
        }
    }
    EXPECT_GT(skipped, 0);
}

// Sources that meet the ends of the conversions: NaN, infinities, values whose
// decoding overflows, the largest float, subnormals, beside ordinary values, at
// settings where the fast path skips one pair or both. The blend keeps its NaN
// (an infinite source blends to NaN at any master) and an overflow keeps its
// infinity.
TEST(FastPathPlan, SkippedConversionsKeepTheReferenceNaNAndInfinities) {
    const std::vector<KHTarget> targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    const float edgeValues[] = {kNaN,    -kNaN,   kInf,    -kInf,   3.4028235e38f, -3.0e38f, 1.0e30f,
                                2.0e16f, 1.0e16f, 1.0e15f, -1.0e9f, 65504.0f,      -0.0f,    kDenormal,
                                0.5f,    1.0f,    -0.05f,  1.4f,    0.18f};
    constexpr int32_t kCount = sizeof edgeValues / sizeof edgeValues[0];
    Random rng(0x536b6970ull);
    // Every edge value in every channel beside ordinary and edge neighbours.
    TestImage image(kCount * 3, 5, float3{0.0f, 0.0f, 0.0f});
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            float c[3];
            for (float& v : c) v = rng.chance(0.5) ? rng.pick(edgeValues) : randomPixel(rng, Spread::InRange);
            c[x % 3] = edgeValues[x / 3];
            image.set(x, y, float3{c[0], c[1], c[2]});
        }
    struct Setting {
        const char* name;
        float master;
        int32_t view;
        float exposure;
        Plan plan;
    };
    const Setting settings[] = {{"defaults", 1.0f, kViewNormal, 0.0f, Plan::Idle},
                                {"master 0.5", 0.5f, kViewNormal, 0.0f, Plan::Idle},
                                {"Split view", 1.0f, kViewSplitBeforeAfter, 0.0f, Plan::Idle},
                                {"exposure 1", 1.0f, kViewNormal, 1.0f, Plan::WorkingIdle},
                                {"exposure -1 at master 0.5", 0.5f, kViewNormal, -1.0f, Plan::WorkingIdle}};
    for (int32_t space : {int32_t(kSpaceRec709Gamma24), int32_t(kSpaceSRGB), int32_t(kSpaceLinearRec709)})
        for (const Setting& s : settings) {
            KHParams p = neutralParams();
            p.space = space;
            p.master = s.master;
            p.view = s.view;
            p.exposure = s.exposure;
            ASSERT_EQ(static_cast<int>(planOf(p)), static_cast<int>(s.plan)) << s.name << ", space " << space;
            for (KHTarget t : targets) {
                const std::string why = compareImage(t, image, p);
                EXPECT_TRUE(why.empty()) << s.name << ", space " << space << ": " << why;
            }
        }
}

}  // namespace
