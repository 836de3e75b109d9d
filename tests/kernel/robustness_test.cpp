// Randomised robustness of the pixel kernel: whatever a host or a stored project
// hands it, `transform` must not crash or hit undefined behaviour (run this in
// the sanitizer build), must be deterministic, must pass the source through
// bit for bit when bypassed, and must stay finite for in-range settings and
// pixels. The sample is drawn from a fixed seed, so every run sees the same cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/truth/truth.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/pre_pass.h"
#include "tests/kernel/reference_spread.h"
#include "tests/kernel/samples.h"

namespace {

using namespace kh::test;

bool finite(float3 c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z); }

TEST(KernelRobustness, EveryPageParameterHasItsSnapshotField) {
    // The sample below draws every knob of the page; a knob it cannot place would go untested.
    size_t rows = 0;
    for (size_t g = 0; g < kParameterGroupCount; ++g) rows += kParameterGroups[g].memberCount;
    EXPECT_EQ(pageKnobs().size(), rows);
    EXPECT_EQ(rows, sizeof kKHParamsFields / sizeof kKHParamsFields[0]);
}

TEST(KernelRobustness, RandomSnapshotsAndPixelsAreSafeDeterministicAndFinite) {
    Random rng(0x4B65737472656Cull);
    const std::vector<Knob> knobs = pageKnobs();
    const std::vector<Source> sources = randomSources(rng);
    const float* block = neutralishBlock().data();

    constexpr int kCases = 3000;
    int nonFinite = 0, failures = 0;
    for (int n = 0; n < kCases && failures < 10; ++n) {
        const Source& s = sources[static_cast<size_t>(rng.below(static_cast<int32_t>(sources.size())))];
        const KHParams p = randomParams(rng, knobs, s.spread);
        const int32_t w = s.size.width, h = s.size.height;
        // Edges and corners half of the time: there the neighbourhood reads clamp.
        const int32_t x = rng.chance(0.5) ? rng.pick({0, w - 1}) : rng.below(w);
        const int32_t y = rng.chance(0.5) ? rng.pick({0, h - 1}) : rng.below(h);
        const int32_t frame = rng.chance(0.3) ? rng.pick(kFrames) : rng.below(100000) - 50000;
        // The block where a stock is chosen; also none at all for a wild case.
        const bool stockChosen = p.negativeStock != 0;
        const float* stocks = stockChosen && !(s.spread == Spread::Wild && rng.chance(0.2)) ? block : nullptr;
        const KHTex r = s.image.view(0), g = s.image.view(1), b = s.image.view(2);
        const KHPrepared prepared = kh_prepare(p, w, h);

        const float3 first = ::transform(w, h, x, y, r, g, b, p, stocks, frame, prepared);
        const float3 again = ::transform(w, h, x, y, r, g, b, p, stocks, frame, kh_prepare(p, w, h));
        const auto where = [&] { return describe(p, knobs, s, x, y, frame, stocks != nullptr); };
        if (!sameBits(first, again)) {
            ++failures;
            ADD_FAILURE() << "not deterministic: " << where();
        }

        // The driver's decoded copy of the source must give the same bits.
        if (kh_wants_linear_source(p)) {
            const LinearCopy copy = linearCopy(s.image, p.space);
            KHPrepared withCopy = prepared;
            withCopy.linearSource = copy.view;
            const float3 viaCopy = ::transform(w, h, x, y, r, g, b, p, stocks, frame, withCopy);
            if (!sameBits(first, viaCopy)) {
                ++failures;
                ADD_FAILURE() << "decoded copy differs: " << where();
            }
        }

        // Bypassed, or with the master closed, the source comes back bit for bit;
        // closed with an output in another encoding, the source converted into it.
        KHParams off = p;
        off.bypass = 1;
        KHParams closed = p;
        closed.bypass = 0;
        closed.master = rng.pick({0.0f, -0.0f, -1.0f, -kInf});
        const float3 source = s.image.pixel(x, y);
        const float3 converted = kh_encode(kh_decode(source, p.space), kh_output_space(p));
        for (const KHParams& q : {off, closed}) {
            const float3 out = ::transform(w, h, x, y, r, g, b, q, stocks, frame, kh_prepare(q, w, h));
            const bool converts = q.bypass == 0 && kh_converts_output(q);
            if (!sameBits(out, converts ? converted : source)) {
                ++failures;
                ADD_FAILURE() << (converts ? "closed master did not convert the source: " : "bypass changed the source: ")
                              << where();
            }
        }

        if (s.spread == Spread::InRange && !finite(first)) {
            ++nonFinite;
            ++failures;
            ADD_FAILURE() << "non-finite result " << first.x << " " << first.y << " " << first.z << ": " << where();
        }
    }
    EXPECT_EQ(nonFinite, 0);
}

// What is wrong with `image` graded with `p`, empty when nothing is: every
// value finite on every target this CPU runs (each with its own pre-pass, as the
// render driver makes it) and in the truth, and where `judged`, each fast target
// within the accuracy rule. (x, y) is the pixel.
std::string firstFault(const KHParams& p, const TestImage& image, const float* stocks, bool judged, int32_t& x,
                       int32_t& y) {
    const int32_t w = image.width, h = image.height;
    const KHPrepared prepared = kh_prepare(p, w, h);
    const KHSource source{image.view(0), image.view(1), image.view(2)};
    const std::unique_ptr<PrePass> scalarPass = prePassOn(KHTarget::Scalar, image.pixels.data(), w, h, p, prepared);
    const KHFrame fScalar{&p, &scalarPass->prepared, source, stocks, kh_whole_picture(w, h), 0};
    std::vector<KHTarget> targets;
    std::vector<std::unique_ptr<PrePass>> passes;
    for (KHTarget t : kKHTargets)
        if (kh_target_runs(t)) {
            targets.push_back(t);
            passes.push_back(prePassOn(t, image.pixels.data(), w, h, p, prepared));
        }
    std::vector<float> reference(static_cast<size_t>(w) * 4), out(reference.size());
    std::vector<double> truth(reference.size());
    for (y = 0; y < h; ++y) {
        const float* in = image.pixels.data() + static_cast<size_t>(y) * w * 4;
        kh_grade_run(KHTarget::Scalar, fScalar, y, 0, w, in, reference.data());
        kh_grade_run_truth(fScalar, y, 0, w, in, truth.data());
        for (size_t n = 0; n < targets.size(); ++n) {
            const KHTarget t = targets[n];
            const KHFrame f{&p, &passes[n]->prepared, source, stocks, kh_whole_picture(w, h), 0};
            kh_grade_run(t, f, y, 0, w, in, out.data());
            for (x = 0; x < w; ++x) {
                const size_t at = static_cast<size_t>(x) * 4;
                std::ostringstream why;
                for (int c = 0; c < 3; ++c)
                    if (!std::isfinite(out[at + c]) || !std::isfinite(static_cast<float>(truth[at + c])))
                        why << kh_target_name(t) << " gives " << out[at + c] << ", the truth " << truth[at + c]
                            << " on channel " << c;
                if (why.str().empty() && judged && t != KHTarget::Scalar) {
                    const Verdict verdict = judgeInFrame(&out[at], &truth[at], &reference[at], fScalar, y, x, in + at);
                    if (!verdict.holds) why << kh_target_name(t) << ": " << verdict.why;
                }
                if (!why.str().empty()) return why.str();
            }
        }
    }
    return {};
}

// Finite in, finite out, for settings within their ranges: huge finite colour
// (DaVinci Intermediate and camera codes far past 1, the straight colour of a
// tiny alpha, up to the largest float) meets squares, powers, gains and sums
// that would pass the float range; every target and the truth hold it within
// the range instead, and the fast targets keep to the accuracy rule. Each
// picture holds every mix of the value, half of it and a quarter of it, and of
// their signs, so that neighbours of both signs meet.
TEST(KernelRobustness, HugeFiniteColourComesOutFiniteOnEveryTarget) {
    struct Case {
        const char* name;
        int32_t space;
        float value;
        void (*set)(KHParams&);
    };
    const auto none = [](KHParams&) {};
    const Case cases[] = {
        {"DaVinci 6, contrast 1", kSpaceDaVinciIntermediate, 6.0f, [](KHParams& p) { p.contrast = 1.0f; }},
        {"DaVinci 10, exposure 0.1", kSpaceDaVinciIntermediate, 10.0f, [](KHParams& p) { p.exposure = 0.1f; }},
        {"DaVinci 10, saturation 1.1", kSpaceDaVinciIntermediate, 10.0f, [](KHParams& p) { p.saturation = 1.1f; }},
        {"DaVinci 1e3", kSpaceDaVinciIntermediate, 1e3f, none},
        {"DaVinci 4e8, contrast 100", kSpaceDaVinciIntermediate, 4e8f, [](KHParams& p) { p.contrast = 100.0f; }},
        {"gamma 2.4 4e8 (0.4 under alpha 1e-9), contrast 1", kSpaceRec709Gamma24, 4e8f,
         [](KHParams& p) { p.contrast = 1.0f; }},
        {"sRGB 1e12, contrast -100", kSpaceSRGB, 1e12f, [](KHParams& p) { p.contrast = -100.0f; }},
        {"gamma 2.4 largest, exposure 8", kSpaceRec709Gamma24, kKHLargest, [](KHParams& p) { p.exposure = 8.0f; }},
        {"linear largest, contrast 1, saturation 3", kSpaceLinearRec709, kKHLargest,
         [](KHParams& p) {
             p.contrast = 1.0f;
             p.saturation = 3.0f;
         }},
        {"linear largest, saturation 0 in linear light", kSpaceLinearRec709, kKHLargest,
         [](KHParams& p) {
             p.saturation = 0.0f;
             p.colourResponse = kResponseLinearLight;
         }},
        {"linear 3e38, foliage contrast", kSpaceLinearRec709, 3e38f,
         [](KHParams& p) {
             p.folPreset = 1;
             p.folContrast = 1.8f;
         }},
        {"linear largest, saturation 2, foliage contrast", kSpaceLinearRec709, kKHLargest,
         [](KHParams& p) {
             p.saturation = 2.0f;
             p.folPreset = 1;
             p.folContrast = 1.5f;
         }},
        {"LogC3 10, printer lights", kSpaceArriLogC3, 10.0f, [](KHParams& p) { p.printerRed = 12.0f; }},
        {"S-Log3 6, a look", kSpaceSonySLog3Cine, 6.0f, [](KHParams& p) { p.look = 2; }},
        {"Log3G10 40, exposure 1", kSpaceRedLog3G10, 40.0f, [](KHParams& p) { p.exposure = 1.0f; }},
        {"Canon Log 3 largest, contrast 1", kSpaceCanonLog3, kKHLargest, [](KHParams& p) { p.contrast = 1.0f; }},
        {"ACEScg largest", kSpaceACEScg, kKHLargest, none},
        {"linear largest out in linear, master 0.5", kSpaceLinearRec709, kKHLargest,
         [](KHParams& p) {
             p.master = 0.5f;
             p.contrast = 1.0f;
         }},
        {"gamma 2.4 largest out in DaVinci", kSpaceRec709Gamma24, kKHLargest,
         [](KHParams& p) { p.outputSpace = kSpaceDaVinciIntermediate + 1; }},
        {"linear largest out in LogC4", kSpaceLinearRec709, kKHLargest,
         [](KHParams& p) { p.outputSpace = kSpaceArriLogC4 + 1; }},
        {"linear largest, lens light", kSpaceLinearRec709, kKHLargest,
         [](KHParams& p) {
             p.lens = 1;
             p.diffusion = 1.0f;
             p.bloom = 2.0f;
             p.halation = 2.0f;
         }},
        {"gamma 2.4 largest, glow", kSpaceRec709Gamma24, kKHLargest,
         [](KHParams& p) {
             p.glowOpacity = 1.0f;
             p.glowColour = float3{1.0f, 0.0f, 0.5f};
         }},
    };
    const int32_t w = 9;
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        p.space = c.space;
        c.set(p);
        TestImage image(w, 3, float3{0.0f, 0.0f, 0.0f});
        const float shares[3] = {1.0f, 0.5f, -0.25f};
        for (int32_t i = 0; i < w * 3; ++i)
            image.set(i % w, i / w, float3{c.value * shares[i % 3], c.value * shares[(i / 3) % 3], c.value * shares[i / 9]});
        int32_t x = 0, y = 0;
        const std::string why = firstFault(p, image, nullptr, true, x, y);
        EXPECT_EQ(why, "") << c.name << " at (" << x << ", " << y << ")";
    }
}

// Finite for snapshots drawn over the page's ranges, in every encoding, on a
// picture of huge and ordinary finite values side by side. (Not judged by the
// accuracy rule: light of both signs at 1e22 through a gamut matrix leaves a
// dim channel to the rounding, and the fast path rounds otherwise.)
TEST(KernelRobustness, InRangeSnapshotsKeepHugeFiniteColourFinite) {
    Random rng(0x48756765ull);
    const std::vector<Knob> knobs = pageKnobs();
    const float values[] = {kKHLargest, -kKHLargest, 3e38f, 1e30f, -1e30f, 1e20f, 4e8f, 1e3f, 40.0f, 10.0f, 6.0f,
                            1.0f,       0.18f,       0.0f,  -0.1f};
    Source s{Size{12, 6}, Spread::InRange, TestImage(12, 6, float3{0.0f, 0.0f, 0.0f})};
    for (int32_t y = 0; y < s.size.height; ++y)
        for (int32_t x = 0; x < s.size.width; ++x)
            s.image.set(x, y, float3{rng.pick(values), rng.pick(values), rng.pick(values)});
    const float* block = neutralishBlock().data();
    int failures = 0;
    for (int n = 0; n < 500 && failures < 5; ++n) {
        const KHParams p = randomParams(rng, knobs, Spread::InRange);
        const float* stocks = p.negativeStock != 0 ? block : nullptr;
        int32_t x = 0, y = 0;
        const std::string why = firstFault(p, s.image, stocks, false, x, y);
        if (why.empty()) continue;
        ++failures;
        ADD_FAILURE() << why << "; " << describe(p, knobs, s, x, y, 0, stocks != nullptr);
    }
}

}  // namespace
