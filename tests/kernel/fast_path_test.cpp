// The fast path (the chain over batches, one build per instruction set) against
// the truth and the scalar reference, on the fixed-seed samples the robustness
// test draws: every value within the accuracy rule (tests/kernel/accuracy.h), NaN
// and infinities where the reference has them, alpha and bypassed pixels bit for
// bit, nothing written past the run. Each target this CPU runs is checked; the
// rest are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/options.h"
#include "kernel/truth/truth.h"
#include "resources/stock_block.h"
#include "tests/environment.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/reference_spread.h"
#include "tests/kernel/samples.h"
#include "tests/kernel/pre_pass.h"

namespace {

using namespace kh::test;

// Pixels after each run's end that must keep what they held: a batch tail that
// wrote its padding lanes back would overwrite them.
constexpr int32_t kGuard = 17;

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

const float kSentinel = fromBits(0x7fc0deadu);

// NaNs with payloads and signalling NaNs: a pass-through must keep every bit.
constexpr uint32_t kNaNPayloads[] = {0x7fc0beefu, 0xffc12345u, 0x7f800001u, 0xff812345u, 0x7fbfffffu};

// The sample's sources, with alpha that is anything but 1 and, in the wild
// images, colour values that are NaNs with payloads.
std::vector<Source> samplesWithAlpha(Random& rng) {
    std::vector<Source> sources = randomSources(rng);
    for (Source& s : sources)
        for (size_t i = 0; i < s.image.pixels.size(); i += 4) {
            if (s.spread == Spread::Wild)
                for (size_t c = 0; c < 3; ++c)
                    if (rng.chance(0.05)) s.image.pixels[i + c] = fromBits(rng.pick(kNaNPayloads));
            s.image.pixels[i + 3] =
                rng.chance(0.3)
                    ? fromBits(rng.pick(kNaNPayloads))
                    : rng.pick({0.0f, -0.0f, 0.5f, 1.0f, kInf, -kInf, kDenormal, 2.0f, static_cast<float>(rng.unit())});
        }
    return sources;
}

// The film-stock tables the bundle ships, read once.
const float* realStocks() {
    static const std::unique_ptr<std::vector<float>> block = readStockFile(KH_TEST_STOCKS_DIR);
    return block->data();
}

bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t k = 0; k < a.size(); ++k)
        if (bits(a[k]) != bits(b[k]) && !(std::isnan(a[k]) && std::isnan(b[k]))) return false;
    return a.size() == b.size();
}

// `count` pixels graded on `target` into a buffer that holds the sentinel past them.
std::vector<float> gradeRun(KHTarget target, const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in) {
    std::vector<float> out(static_cast<size_t>(count + kGuard) * 4, kSentinel);
    kh_grade_run(target, f, y, x, count, in, out.data());
    return out;
}

// The worst figure of the accuracy rule seen on one target, and where.
struct Worst {
    double figure = 0.0;
    std::string where;
};

// `count` pixels of the truth, four doubles each.
std::vector<double> truthRun(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in) {
    std::vector<double> out(static_cast<size_t>(count) * 4);
    kh_grade_run_truth(f, y, x, count, in, out.data());
    return out;
}

// Checks a graded run of row y from x on against the truth and the reference
// run of the same pixels (graded in `f`): colour within the accuracy rule, alpha
// the source's bits, the guard untouched. Returns the first offending pixel (-1:
// none) and what is wrong with it.
int32_t compareGraded(const std::vector<float>& reference, const std::vector<double>& truth,
                      const std::vector<float>& fast, const float* in, const KHFrame& f, int32_t y, int32_t x,
                      int32_t count, Worst& worst, const std::string& context, std::string& why) {
    for (int32_t i = 0; i < count; ++i) {
        const Verdict verdict = judgeInFrame(&fast[4 * i], &truth[4 * i], &reference[4 * i], f, y, x + i, &in[4 * i]);
        if (!verdict.holds) {
            why = verdict.why;
            return i;
        }
        if (verdict.figure > worst.figure) {
            worst.figure = verdict.figure;
            worst.where = context + ", pixel " + std::to_string(i);
        }
        if (bits(fast[4 * i + 3]) != bits(in[4 * i + 3])) {
            why = "alpha not copied bit for bit";
            return i;
        }
    }
    for (size_t k = static_cast<size_t>(count) * 4; k < fast.size(); ++k)
        if (bits(fast[k]) != bits(kSentinel)) {
            why = "wrote past the end of the run";
            return count + static_cast<int32_t>((k - static_cast<size_t>(count) * 4) / 4);
        }
    return -1;
}

float between(Random& rng, double lo, double hi) { return static_cast<float>(lo + (hi - lo) * rng.unit()); }

// What every case sets on top of its drawn snapshot, in turn, so that each
// view, the pass-through settings and each costly stage are met on every target
// however the draw falls.
struct Overlay {
    std::string name;
    void (*apply)(KHParams&, Random&);
    bool setsView = false;
    int32_t view = kViewNormal;
};

void lensOn(KHParams& p, Random& rng) {
    p.lens = 1 + rng.below(kLensCount - 1);
    p.diffusion = between(rng, 0.1, 1.0);
    p.bloom = between(rng, 0.1, 2.0);
    p.halation = between(rng, 0.1, 2.0);
    p.radius = between(rng, 1.0, 32.0);
    p.threshold = between(rng, 0.1, 4.0);
}

void glowOn(KHParams& p, Random& rng) {
    p.glowOpacity = between(rng, 0.2, 1.0);
    p.glowRadius = between(rng, 1.0, 180.0);
    p.glowThreshold = between(rng, 0.0, 2.0);
}

void stocksOn(KHParams& p, Random& rng) {
    p.negativeStock = 1 + rng.below(kNegativeCount - 1);
    p.printStock = rng.below(kPrintCount);
    p.stockExposure = between(rng, -3.0, 3.0);
    p.filmMix = between(rng, 0.3, 1.0);
}

void grainOn(KHParams& p, Random& rng) {
    p.grain = between(rng, 0.1, 2.0);
    p.grainSize = between(rng, 0.5, 4.0);
    p.grainChroma = between(rng, 0.0, 1.0);
    p.vignette = between(rng, 0.0, 2.0);
}

void dustOn(KHParams& p, Random& rng) {
    p.dustAmount = between(rng, 0.3, 1.0);
    p.dustOpacity = between(rng, 0.3, 1.0);
    p.dustSize = between(rng, 0.25, 5.0);
    p.dustSpeed = between(rng, 0.0, 3.0);
    p.dustSeed = between(rng, 0.0, 999.0);
}

void nothing(KHParams&, Random&) {}

std::vector<Overlay> overlays() {
    std::vector<Overlay> list = {
        {"as drawn", nothing},
        {"bypass", [](KHParams& p, Random&) { p.bypass = 1; }},
        {"master 0",
         [](KHParams& p, Random&) {
             p.bypass = 0;
             p.master = 0.0f;
         }},
        {"master NaN",
         [](KHParams& p, Random&) {
             p.bypass = 0;
             p.master = kNaN;
         }},
        {"master past 1",
         [](KHParams& p, Random& rng) {
             p.bypass = 0;
             p.master = between(rng, 1.0, 3.0);
         }},
        {"lens", lensOn},
        {"glow", glowOn},
        {"stocks", stocksOn},
        {"grain and vignette", grainOn},
        {"dust", dustOn},
        {"everything",
         [](KHParams& p, Random& rng) {
             lensOn(p, rng);
             glowOn(p, rng);
             stocksOn(p, rng);
             grainOn(p, rng);
             dustOn(p, rng);
         }},
    };
    // Every diagnostic view, and codes beyond the list, which render as normal.
    for (int32_t view = -1; view <= kViewCount; ++view)
        list.push_back({"view " + std::to_string(view), nothing, true, view});
    return list;
}

void applyOverlay(const Overlay& o, KHParams& p, Random& rng) {
    o.apply(p, rng);
    if (!o.setsView) return;
    p.view = o.view;
    // Most views show the graded picture: let stages be at work under them.
    if (rng.chance(0.5)) grainOn(p, rng);
    if (rng.chance(0.3)) glowOn(p, rng);
}

TEST(FastPath, RowsAndRunsKeepToTheTruthOnEveryTarget) {
    const std::vector<KHTarget> targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    Random rng(0x466173745061ull);
    const std::vector<Knob> knobs = pageKnobs();
    const std::vector<Source> sources = samplesWithAlpha(rng);
    const std::vector<Overlay> extra = overlays();
    const float* blocks[] = {neutralishBlock().data(), realStocks()};

    Worst worst[4];
#ifdef __SANITIZE_ADDRESS__
    constexpr int kCases = 400;  // a sanitizer build is there for what goes wrong, not for the spread
#else
    constexpr int kCases = 1500;
#endif
    int failures = 0, compared = 0;
    for (int n = 0; n < kCases && failures < 10; ++n) {
        const Source& s = sources[static_cast<size_t>(rng.below(static_cast<int32_t>(sources.size())))];
        const Overlay& overlay = extra[static_cast<size_t>(n) % extra.size()];
        // Settings and pixels stray independently: in-range settings meet NaN and
        // infinite pixels too.
        const Spread settings = rng.chance(0.3) ? Spread::Wild : Spread::InRange;
        KHParams p = randomParams(rng, knobs, settings);
        applyOverlay(overlay, p, rng);
        const int32_t w = s.size.width, h = s.size.height;
        const int32_t frame = rng.chance(0.3) ? rng.pick(kFrames) : rng.below(100000) - 50000;
        const float* stocks =
            p.negativeStock != 0 && !(s.spread == Spread::Wild && rng.chance(0.2)) ? blocks[rng.below(2)] : nullptr;
        const KHPrepared prepared = kh_prepare(p, w, h);
        const KHSource source{s.image.view(0), s.image.view(1), s.image.view(2)};
        const KHFrame f{&p, &prepared, source, stocks, kh_whole_picture(w, h), frame};

        // A whole row (edges half of the time), and a run that starts inside a
        // row and stops short of its end, so that batches fall on other pixels.
        const int32_t y = rng.chance(0.5) ? rng.pick({0, h - 1}) : rng.below(h);
        struct Run {
            int32_t x, count;
        };
        std::vector<Run> runs = {{0, w}};
        if (w > 1) {
            const int32_t x = 1 + rng.below(w - 1);
            runs.push_back({x, 1 + rng.below(w - x)});
        }

        // The driver's pre-pass: the reference's, and each target's own.
        const bool prePass = kh_wants_linear_source(p) || kh_glow_active(p);
        const std::unique_ptr<PrePass> scalarPass = prePassOn(KHTarget::Scalar, s.image.pixels.data(), w, h, p, prepared);
        const KHFrame fScalarPass{&p, &scalarPass->prepared, source, stocks, kh_whole_picture(w, h), frame};

        std::vector<std::vector<float>> references;
        std::vector<std::vector<double>> truths;
        for (const Run& run : runs) {
            const float* in = s.image.pixels.data() + (static_cast<size_t>(y) * w + run.x) * 4;
            references.push_back(gradeRun(KHTarget::Scalar, f, y, run.x, run.count, in));
            truths.push_back(truthRun(f, y, run.x, run.count, in));
            // The pre-pass only saves work: on the reference it gives the same bits,
            // but for which NaN comes out where one does (a NaN's payload follows
            // the operand order the compiler picks).
            if (prePass) {
                const std::vector<float> viaPrePass = gradeRun(KHTarget::Scalar, fScalarPass, y, run.x, run.count, in);
                if (!sameValues(viaPrePass, references.back())) {
                    ++failures;
                    ADD_FAILURE() << "scalar with the pre-pass differs from without, " << overlay.name << "; "
                                  << describe(p, knobs, s, run.x, y, frame, stocks != nullptr);
                }
            }
        }

        for (KHTarget t : targets) {
            const std::unique_ptr<PrePass> ownPass = prePassOn(t, s.image.pixels.data(), w, h, p, prepared);
            const KHFrame fOwnPass{&p, &ownPass->prepared, source, stocks, kh_whole_picture(w, h), frame};
            struct Variant {
                const char* name;
                const KHFrame* frame;
                bool used;
            };
            const Variant variants[] = {{"source", &f, true},
                                        {"reference's pre-pass", &fScalarPass, prePass},
                                        {"own pre-pass", &fOwnPass, prePass}};
            for (size_t r = 0; r < runs.size(); ++r) {
                const Run& run = runs[r];
                const float* in = s.image.pixels.data() + (static_cast<size_t>(y) * w + run.x) * 4;
                for (const Variant& v : variants) {
                    if (!v.used) continue;
                    ++compared;
                    const std::vector<float> fast = gradeRun(t, *v.frame, y, run.x, run.count, in);
                    const std::string context = std::string(kh_target_name(t)) + ", " +
                                                (settings == Spread::Wild ? "wild settings, " : "") + overlay.name +
                                                ", " + v.name + ", run from x " + std::to_string(run.x) + " of " +
                                                std::to_string(run.count);
                    std::string why;
                    const int32_t at = compareGraded(references[r], truths[r], fast, in, f, y, run.x, run.count,
                                                     worst[static_cast<int>(t)], context, why);
                    if (at >= 0) {
                        ++failures;
                        ADD_FAILURE() << context << ": " << why << "; "
                                      << describe(p, knobs, s, std::min(run.x + at, w - 1), y, frame,
                                                  stocks != nullptr);
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, kCases);
    for (KHTarget t : targets) {
        const Worst& mine = worst[static_cast<int>(t)];
        RecordProperty(std::string("worst_figure_") + kh_target_name(t), std::to_string(mine.figure));
        std::printf("%-7s worst figure of the accuracy rule %.3g (%s)\n", kh_target_name(t), mine.figure,
                    mine.where.c_str());
    }
}

// The driver's pre-pass runs: decoding into (red, green, blue, 0), and the
// glowing part of each pixel, one float each.
TEST(FastPath, PrePassRunsKeepToTheTruth) {
    const std::vector<KHTarget> targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    Random rng(0x4465636F6465ull);
    const std::vector<Source> sources = samplesWithAlpha(rng);
    double worstDecode[4] = {}, worstBright[4] = {};
    int failures = 0;
    // Compares `count` pixels of `floats` floats each: the colour (or the one
    // value) within the accuracy rule, a fourth float of 0, the guard untouched.
    const auto compare = [&](const char* what, KHTarget t, int32_t space, const float* in, int32_t count,
                             int32_t floats, const std::vector<float>& reference, const std::vector<double>& truth,
                             const std::vector<float>& fast, double& worst) {
        for (int32_t i = 0; i < count && failures < 10; ++i) {
            const size_t at = static_cast<size_t>(floats) * i;
            const Verdict verdict = judgePixel(&fast[at], &truth[at], &reference[at], std::min(floats, 3));
            const std::string bad = !verdict.holds                              ? verdict.why
                                    : floats == 4 && bits(fast[at + 3]) != 0u ? "the fourth float is not 0"
                                                                              : "";
            if (!bad.empty()) {
                ++failures;
                ADD_FAILURE() << kh_target_name(t) << " " << what << " from space " << space << ": source "
                              << in[4 * i] << " " << in[4 * i + 1] << " " << in[4 * i + 2] << ", " << bad;
            }
            worst = std::max(worst, verdict.figure);
        }
        for (size_t k = static_cast<size_t>(count) * floats; k < fast.size(); ++k)
            if (bits(fast[k]) != bits(kSentinel)) {
                ++failures;
                ADD_FAILURE() << kh_target_name(t) << " " << what << " wrote past a run of " << count;
                break;
            }
    };
    // Every encoding, and codes outside the list, which decode as gamma 2.4.
    std::vector<int32_t> spaces = {-1, INT32_MAX};
    for (int32_t space = 0; space <= kSpaceCount; ++space) spaces.push_back(space);
    for (int32_t space : spaces)
        for (const Source& s : sources) {
            const int32_t total = s.size.width * s.size.height;
            // The whole image as one run, and short runs that end in every tail length.
            std::vector<std::pair<int32_t, int32_t>> runs = {{0, total}};
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t first = rng.below(total);
                runs.push_back({first, 1 + rng.below(std::min(total - first, 40))});
            }
            const float threshold = rng.pick({0.0f, 0.6f, 4.0f, between(rng, 0.0, 2.0)});
            for (const auto& [first, count] : runs) {
                const float* in = s.image.pixels.data() + static_cast<size_t>(first) * 4;
                std::vector<float> decoded(static_cast<size_t>(count + kGuard) * 4, kSentinel);
                std::vector<float> bright(static_cast<size_t>(count + kGuard), kSentinel);
                std::vector<double> trueDecoded(static_cast<size_t>(count) * 4), trueBright(static_cast<size_t>(count));
                kh_decode_run(KHTarget::Scalar, space, count, in, decoded.data());
                kh_glow_bright_run(KHTarget::Scalar, space, threshold, count, in, bright.data());
                kh_decode_run_truth(space, count, in, trueDecoded.data());
                kh_glow_bright_run_truth(space, threshold, count, in, trueBright.data());
                for (KHTarget t : targets) {
                    std::vector<float> fastDecoded(decoded.size(), kSentinel), fastBright(bright.size(), kSentinel);
                    kh_decode_run(t, space, count, in, fastDecoded.data());
                    kh_glow_bright_run(t, space, threshold, count, in, fastBright.data());
                    compare("decoding", t, space, in, count, 4, decoded, trueDecoded, fastDecoded,
                            worstDecode[static_cast<int>(t)]);
                    compare("glowing part", t, space, in, count, 1, bright, trueBright, fastBright,
                            worstBright[static_cast<int>(t)]);
                }
            }
        }
    for (KHTarget t : targets)
        std::printf("%-7s worst figure of the accuracy rule: decoding %.3g, glowing part %.3g\n", kh_target_name(t),
                    worstDecode[static_cast<int>(t)], worstBright[static_cast<int>(t)]);
}

TEST(FastPath, BypassAndClosedMasterReturnTheSourceBitForBitOnEveryTarget) {
    Random rng(0x427970617373ull);
    const std::vector<Knob> knobs = pageKnobs();
    const std::vector<Source> sources = samplesWithAlpha(rng);
    // A row of nothing but the values a pass-through is most likely to disturb.
    TestImage specials(37, 2, float3{0.0f, 0.0f, 0.0f});
    for (size_t i = 0; i < specials.pixels.size(); ++i)
        specials.pixels[i] = i % 2 ? fromBits(kNaNPayloads[i % 5])
                                   : rng.pick({-0.0f, kDenormal, -kDenormal, kInf, -kInf, kNaN, -kNaN, 3.0e38f, -1.0f});
    for (KHTarget t : kKHTargets) {
        if (!kh_target_runs(t)) continue;
        for (int n = 0; n < 200; ++n) {
            const bool fixture = n % 5 == 0;
            const Source& s = sources[static_cast<size_t>(rng.below(static_cast<int32_t>(sources.size())))];
            const TestImage& image = fixture ? specials : s.image;
            KHParams p = randomParams(rng, knobs, Spread::Wild);
            if (rng.chance(0.5)) {
                p.bypass = rng.pick({1, -1, 2, INT32_MIN});
            } else {
                p.bypass = 0;
                p.master = rng.pick({0.0f, -0.0f, -1.0f, -kInf, -kDenormal});
                // An output in another encoding converts the source even then.
                if (kh_converts_output(p)) p.outputSpace = kOutputSameAsInput;
            }
            if (rng.chance(0.5)) lensOn(p, rng), glowOn(p, rng), grainOn(p, rng), dustOn(p, rng);
            const int32_t w = image.width, h = image.height;
            const KHPrepared prepared = kh_prepare(p, w, h);
            const KHFrame f{&p,
                            &prepared,
                            KHSource{image.view(0), image.view(1), image.view(2)},
                            neutralishBlock().data(),
                            kh_whole_picture(w, h),
                            rng.pick(kFrames)};
            const int32_t y = rng.below(h);
            const int32_t x = rng.chance(0.5) ? 0 : rng.below(w);
            const int32_t count = x == 0 ? w : 1 + rng.below(w - x);
            const float* in = image.pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
            const std::vector<float> out = gradeRun(t, f, y, x, count, in);
            ASSERT_EQ(std::memcmp(out.data(), in, static_cast<size_t>(count) * 4 * sizeof(float)), 0)
                << kh_target_name(t) << ": bypass " << p.bypass << ", master " << p.master << ", " << w << "x" << h
                << " row " << y << " from " << x << " for " << count;
            for (size_t k = static_cast<size_t>(count) * 4; k < out.size(); ++k)
                ASSERT_EQ(bits(out[k]), bits(kSentinel)) << kh_target_name(t) << " wrote past the run";
        }
    }
}

// The processor grades on kh_best_target(): it must be the widest target that
// runs, or the narrower one KH_TARGET names. Each case runs in a fresh process,
// since the choice is made once per process.
TEST(FastPathTargets, BestTargetIsTheWidestThatRunsUnlessANarrowerOneIsAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KHTarget widest = KHTarget::Scalar;
    for (KHTarget t : kKHTargets)
        if (kh_target_runs(t)) widest = t;
    struct Case {
        const char* asked;  // null: KH_TARGET not set
        KHTarget expected;
    };
    std::vector<Case> cases = {{nullptr, widest}, {"", widest}, {"widest", widest}};
    for (KHTarget t : kKHTargets)
        if (kh_target_runs(t)) cases.push_back({kh_target_name(t), t});
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                if (c.asked)
                    setEnvironment("KH_TARGET", c.asked);
                else
                    unsetEnvironment("KH_TARGET");
                std::exit(kh_best_target() == c.expected ? 0 : 10 + static_cast<int>(kh_best_target()));
            },
            ::testing::ExitedWithCode(0), "")
            << "KH_TARGET " << (c.asked ? c.asked : "unset") << ": expected " << kh_target_name(c.expected)
            << " (exit 10 + the target's number means another was picked)";
    }
}

}  // namespace
