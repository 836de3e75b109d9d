// The truth (the chain over double lanes) is what the accuracy rule measures
// the fast path against, so it must be the reference's chain in double and
// nothing less: close to the float reference wherever the float reference is
// well conditioned, and carrying double precision through every stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/options.h"
#include "kernel/truth/truth.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/reference_spread.h"
#include "tests/kernel/samples.h"

namespace {

using namespace kh::test;

// On in-range settings and pixels the reference is the truth but for float
// rounding: nearly every value within the accuracy rule's own tolerance
// (relative to max(1, |t|, 0.01 x the pixel's brightest channel), as the rule
// scales), and none far from it. A few values lie beyond the tolerance where
// the chain itself is ill-conditioned: a dark channel beside a bright one comes
// out of the encodings' powers with the bright one's rounding magnified, and
// where steep settings make one float step of the input move the answer far, a
// float evaluation is as far out as that step moves it. A
// stage that another function, constant or type slipped into puts whole runs
// of pixels far out.
constexpr double kNearlyEvery = 0.995;
constexpr double kFarOut = 1e-2;

TEST(Truth, OnOrdinarySamplesTheReferenceKeepsNearTheTruth) {
    Random rng(0x5472757468ull);
    const std::vector<Knob> knobs = pageKnobs();
    std::vector<Source> sources = randomSources(rng);
    // Pictures of some height, at frame numbers of an ordinary sequence: in a row
    // or two the grain and dust lattices are laid out in units of a 1080-line
    // frame, a thousand to the pixel, and far into a sequence the dust has
    // drifted as far; float positions keep no fraction of a cell there.
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [](const Source& s) { return s.spread != Spread::InRange || s.size.height < 3; }),
                  sources.end());
    double worst = 0.0;
    int64_t values = 0, near = 0;
    int failures = 0;
    for (int n = 0; n < 3000 && failures < 10; ++n) {
        const Source& s = sources[static_cast<size_t>(rng.below(static_cast<int32_t>(sources.size())))];
        const KHParams p = randomParams(rng, knobs, Spread::InRange);
        const int32_t w = s.size.width, h = s.size.height;
        const KHPrepared prepared = kh_prepare(p, w, h);
        const KHFrame f{&p, &prepared, KHSource{s.image.view(0), s.image.view(1), s.image.view(2)},
                        neutralishBlock().data(), kh_whole_picture(w, h), rng.below(1000)};
        const int32_t y = rng.below(h);
        const float* in = s.image.pixels.data() + static_cast<size_t>(y) * w * 4;
        std::vector<float> reference(static_cast<size_t>(w) * 4);
        std::vector<double> truth(reference.size());
        kh_grade_run(KHTarget::Scalar, f, y, 0, w, in, reference.data());
        kh_grade_run_truth(f, y, 0, w, in, truth.data());
        for (int32_t x = 0; x < w; ++x) {
            const double* t = &truth[4 * x];
            const double brightest = std::max({std::fabs(t[0]), std::fabs(t[1]), std::fabs(t[2])});
            for (int32_t c = 0; c < 3; ++c) {
                const double scale = std::max({1.0, std::fabs(t[c]), 0.01 * brightest});
                const double error = std::fabs(double(reference[4 * x + c]) - t[c]) / scale;
                worst = std::max(worst, error);
                ++values;
                if (error <= kAccuracyTolerance) ++near;
                // Far out, and not where one float step of the input moves
                // the truth itself that far (an ill-conditioned chain).
                if (!(error <= kFarOut) &&
                    !(error <= kFarOut + truthSpread(f, y, x, in + 4 * x, t)[static_cast<size_t>(c)] / scale) &&
                    failures++ < 10)
                    ADD_FAILURE() << "channel " << c << ": reference " << reference[4 * x + c] << ", truth " << t[c]
                                  << "; " << describe(p, knobs, s, x, y, f.frame, true);
            }
        }
    }
    EXPECT_GE(double(near), kNearlyEvery * double(values)) << near << " of " << values << " values near the truth";
    std::printf("reference from the truth in range: %.4f%% of %lld values within %g, worst %.3g\n",
                100.0 * double(near) / double(values), static_cast<long long>(values), kAccuracyTolerance, worst);
}

}  // namespace

// One stage at a time out of its neutral setting, and the source colour nudged
// by far less than a float's last place: the truth's answer must move as its
// slope says. A stage that rounds a value to float on the way (a float local, a
// float helper, a float overload) would swallow the nudge there.
TEST(Truth, EveryStageCarriesDoublePrecision) {
    constexpr double kNudge = 0x1p-32;  // 1/256 of a float's last place, relative
    constexpr double kStep = 0x1p-16;   // a step the slope is measured over
    const float3 kMid{0.55f, 0.4f, 0.3f}, kSkin{0.72f, 0.52f, 0.42f}, kFoliage{0.32f, 0.52f, 0.2f},
        kSky{0.38f, 0.55f, 0.85f};
    struct Case {
        const char* name;
        void (*set)(KHParams&);
        float3 colour;
    };
    const Case cases[] = {
        {"the conversions alone", [](KHParams&) {}, kMid},
        {"sRGB", [](KHParams& p) { p.space = kSpaceSRGB; }, kMid},
        {"DaVinci Intermediate", [](KHParams& p) { p.space = kSpaceDaVinciIntermediate; }, kMid},
        {"linear", [](KHParams& p) { p.space = kSpaceLinearRec709; }, kMid},
        {"master 0.5", [](KHParams& p) { p.master = 0.5f; }, kMid},
        {"split view", [](KHParams& p) { p.view = kViewSplitBeforeAfter; }, kMid},
        {"lens", [](KHParams& p) { p.lens = kLensSoftBloom, p.diffusion = 0.5f, p.threshold = 0.1f; }, kMid},
        {"glow", [](KHParams& p) { p.glowOpacity = 0.8f, p.glowThreshold = 0.0f; }, kMid},
        {"exposure", [](KHParams& p) { p.exposure = 0.7f; }, kMid},
        {"zones", [](KHParams& p) { p.shadowStops = 30.0f, p.highlightStops = -20.0f, p.whites = 10.0f; }, kMid},
        {"white balance", [](KHParams& p) { p.temp = 0.3f, p.tint = -0.2f; }, kMid},
        {"contrast", [](KHParams& p) { p.contrast = 25.0f; }, kMid},
        {"linear colour", [](KHParams& p) { p.colourRed = 0.2f, p.colourBlue = -0.1f; }, kMid},
        {"look", [](KHParams& p) { p.look = kLookFilmWarmPrint; }, kSkin},
        {"stocks", [](KHParams& p) { p.negativeStock = kNegativeVision3_250D, p.stockExposure = 0.3f; }, kMid},
        {"film character", [](KHParams& p) { p.film = kFilmVividSlide; }, kMid},
        {"movie look", [](KHParams& p) { p.movieLook = kMovieNeonNoir; }, kMid},
        {"shoulder and black lift", [](KHParams& p) { p.shoulder = 0.5f, p.blackLift = 0.03f; }, {0.9f, 0.8f, 0.7f}},
        {"saturation and vibrance", [](KHParams& p) { p.saturation = 1.3f, p.vibrance = 0.4f; }, kMid},
        {"perceptual saturation", [](KHParams& p) { p.saturation = 0.7f, p.colourResponse = 0; }, kMid},
        {"density", [](KHParams& p) { p.density = 0.6f, p.densRed = 0.4f; }, kMid},
        {"skin", [](KHParams& p) { p.skinRadiance = 0.5f, p.skinEven = 0.5f, p.skinSat = 1.2f; }, kSkin},
        {"foliage", [](KHParams& p) { p.folPreset = kFoliageLush, p.folContrast = 1.2f; }, kFoliage},
        {"sky", [](KHParams& p) { p.skySat = 1.3f, p.skyHue = 10.0f, p.skyExposure = 0.3f; }, kSky},
        {"split toning", [](KHParams& p) { p.splitPreset = kSplitTealAmber; }, kMid},
        {"two colour", [](KHParams& p) { p.filmMode = kFilmModeTwoColour, p.modeMix = 0.8f; }, kMid},
        {"curves", [](KHParams& p) { p.curvePreset = kCurveStrongS, p.curveRedMid = 0.55f; }, kMid},
        {"vignette", [](KHParams& p) { p.vignette = 1.0f; }, kMid},
        {"grain", [](KHParams& p) { p.grain = 1.0f; }, kMid},
        {"dust", [](KHParams& p) { p.dustAmount = 1.0f, p.dustOpacity = 0.8f, p.dustSize = 4.0f; }, kMid},
        {"skin matte", [](KHParams& p) { p.view = kViewSkinMatte; }, kSkin},
    };
    const KHRgb<double> unit[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        c.set(p);
        const TestImage image(5, 5, c.colour);
        const KHPrepared prepared = kh_prepare(p, image.width, image.height);
        const KHFrame f{&p, &prepared, KHSource{image.view(0), image.view(1), image.view(2)},
                        neutralishBlock().data(), kh_whole_picture(image.width, image.height), 3};
        const KHRgb<double> source{c.colour.x, c.colour.y, c.colour.z};
        const KHRgb<double> at = kh_grade_truth(f, source, 1, 1);
        // slope[k][j]: output channel j per relative change of source channel k, over each step.
        double nudged[3][3], stepped[3][3], steepest = 0.0;
        for (int k = 0; k < 3; ++k)
            for (const double h : {kNudge, kStep}) {
                const auto moved = [&](double s) {
                    const double* u = &unit[k].x;
                    return KHRgb<double>{source.x * (1.0 + s * u[0]), source.y * (1.0 + s * u[1]),
                                         source.z * (1.0 + s * u[2])};
                };
                const KHRgb<double> o = kh_grade_truth(f, moved(h), 1, 1);
                const double d[3] = {(o.x - at.x) / h, (o.y - at.y) / h, (o.z - at.z) / h};
                for (int j = 0; j < 3; ++j) (h == kNudge ? nudged : stepped)[k][j] = d[j];
            }
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) steepest = std::max(steepest, std::fabs(stepped[k][j]));
        EXPECT_GT(steepest, 0.01) << c.name << ": the case does not depend on the colour";
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_LE(std::fabs(nudged[k][j] - stepped[k][j]), 0.1 * steepest)
                    << c.name << ": output " << j << " per source " << k << " moves " << nudged[k][j]
                    << " for a nudge, " << stepped[k][j] << " for a step";
    }
}
