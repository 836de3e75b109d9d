// How near each fast target this CPU runs stays to the truth: the worst figure of
// the accuracy rule (tests/kernel/accuracy.h, error over allowance; at most 1
// keeps to the rule) for the frame benchmark's three settings on its 4K frame,
// graded as the plug-in grades them, and for snapshots drawn as the fast-path
// test draws its wild ones. A report, not a timing: the truth runs in double on
// one thread, so the frame is measured on every eighth row.
//
//   kh_accuracy_report            exit status 1 when a value breaks the rule
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/plugin/frame_settings.h"
#include "host/host.h"
#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/grade.h"
#include "kernel/truth/truth.h"
#include "resources/stock_block.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/reference_spread.h"
#include "tests/kernel/samples.h"
#include "tests/params/probe_snapshot.h"
#include "tests/kernel/pre_pass.h"

namespace {

using kh::test::fastTargets;

using namespace kh::bench;
using kh::test::judgePixel;
using kh::test::Verdict;

constexpr int32_t kRowStep = 8;
constexpr int kWildDraws = 2000;

// The worst figure on one target, how many pixels broke the rule, and the first.
struct Figure {
    double worst = 0.0;
    int64_t broken = 0;
    std::string first;

    // Pixels x.. of row y of `f`, from the source `in`; `where` names pixel i of the
    // run. A pixel that breaks the rule is judged again with the reference's error
    // at its neighbouring inputs, as the tests judge it.
    template <class Where>
    void judge(const float* fast, const double* truth, const float* reference, const KHFrame& f, int32_t y,
               const float* in, int32_t count, const Where& where) {
        for (int32_t i = 0; i < count; ++i) {
            const Verdict v =
                kh::test::judgeInFrame(fast + 4 * i, truth + 4 * i, reference + 4 * i, f, y, i, in + 4 * i);
            worst = std::max(worst, v.figure);
            if (v.holds) continue;
            if (broken++ == 0) first = v.why + "; " + where(i);
        }
    }
};

// The benchmark's frame, rows from the bottom up, four floats a pixel.
std::vector<float> benchFrame() {
    std::vector<float> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = sourcePixel(x, y);
            float* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 1.0f;
        }
    return rgba;
}

// Every eighth row of the frame with the snapshot `p`: the reference and the truth
// on the reference's pre-pass, each target on its own, as the plug-in grades.
std::vector<Figure> measureFrame(const KHParams& p, const std::vector<float>& rgba, const float* stocks,
                                 const std::vector<KHTarget>& targets) {
    const KHSource source{KHTex{rgba.data(), 4 * kWidth, 0, kWidth, kHeight},
                          KHTex{rgba.data(), 4 * kWidth, 1, kWidth, kHeight},
                          KHTex{rgba.data(), 4 * kWidth, 2, kWidth, kHeight}};
    const KHPrepared prepared = kh_prepare(p, kWidth, kHeight);
    const std::unique_ptr<kh::test::PrePass> scalarPass =
        kh::test::prePassOn(KHTarget::Scalar, rgba.data(), kWidth, kHeight, p, prepared);
    const KHFrame f{&p, &scalarPass->prepared, source, stocks, kh_whole_picture(kWidth, kHeight), 0};
    std::vector<std::unique_ptr<kh::test::PrePass>> passes;
    for (KHTarget t : targets) passes.push_back(kh::test::prePassOn(t, rgba.data(), kWidth, kHeight, p, prepared));

    std::vector<Figure> figures(targets.size());
    std::vector<float> reference(static_cast<size_t>(kWidth) * 4), fast(reference.size());
    std::vector<double> truth(reference.size());
    for (int32_t y = 0; y < kHeight; y += kRowStep) {
        const float* in = rgba.data() + static_cast<size_t>(y) * kWidth * 4;
        kh_grade_run(KHTarget::Scalar, f, y, 0, kWidth, in, reference.data());
        kh_grade_run_truth(f, y, 0, kWidth, in, truth.data());
        for (size_t k = 0; k < targets.size(); ++k) {
            const KHFrame own{&p, &passes[k]->prepared, source, stocks, kh_whole_picture(kWidth, kHeight), 0};
            kh_grade_run(targets[k], own, y, 0, kWidth, in, fast.data());
            figures[k].judge(fast.data(), truth.data(), reference.data(), f, y, in, kWidth, [y](int32_t x) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") from the bottom";
            });
        }
    }
    return figures;
}

// Snapshots drawn over the whole page and beyond it, as the fast-path test draws
// its out-of-range ones, on its sample sources; one row of each.
std::vector<Figure> measureWild(const std::vector<KHTarget>& targets) {
    using namespace kh::test;
    Random rng(0x57696c64ull);
    const std::vector<Knob> knobs = pageKnobs();
    const std::vector<Source> sources = randomSources(rng);
    std::vector<Figure> figures(targets.size());
    for (int n = 0; n < kWildDraws; ++n) {
        const Source& s = sources[static_cast<size_t>(rng.below(static_cast<int32_t>(sources.size())))];
        const KHParams p = randomParams(rng, knobs, Spread::Wild);
        const int32_t w = s.size.width, h = s.size.height;
        const KHPrepared prepared = kh_prepare(p, w, h);
        const float* stocks = p.negativeStock != 0 && rng.chance(0.8) ? neutralishBlock().data() : nullptr;
        const KHFrame f{&p, &prepared, KHSource{s.image.view(0), s.image.view(1), s.image.view(2)}, stocks,
                        kh_whole_picture(w, h), rng.chance(0.3) ? rng.pick(kFrames) : rng.below(100000) - 50000};
        const int32_t y = rng.below(h);
        const float* in = s.image.pixels.data() + static_cast<size_t>(y) * w * 4;
        std::vector<float> reference(static_cast<size_t>(w) * 4), fast(reference.size());
        std::vector<double> truth(reference.size());
        kh_grade_run(KHTarget::Scalar, f, y, 0, w, in, reference.data());
        kh_grade_run_truth(f, y, 0, w, in, truth.data());
        for (size_t k = 0; k < targets.size(); ++k) {
            kh_grade_run(targets[k], f, y, 0, w, in, fast.data());
            figures[k].judge(fast.data(), truth.data(), reference.data(), f, y, in, w, [&](int32_t x) {
                return describe(p, knobs, s, x, y, f.frame, stocks != nullptr);
            });
        }
    }
    return figures;
}

// One row of the table; the first break of each target is kept for after it.
void printRow(const std::string& name, const std::vector<Figure>& figures, const std::vector<KHTarget>& targets,
              std::vector<std::string>& breaks) {
    std::printf("%-16s", name.c_str());
    for (size_t k = 0; k < figures.size(); ++k) {
        const Figure& f = figures[k];
        std::printf(" %10.3g%s", f.worst, f.broken ? "*" : " ");
        if (f.broken)
            breaks.push_back(name + ", " + kh_target_name(targets[k]) + ": " + std::to_string(f.broken) +
                             " pixel(s) break the rule, first " + f.first);
    }
    std::printf("\n");
}

}  // namespace

int main() {
    const std::vector<KHTarget> targets = fastTargets();
    if (targets.empty()) {
        std::printf("no fast target runs on this CPU\n");
        return 0;
    }
    std::printf("worst figure of the accuracy rule (error over allowance; at most 1 keeps to it)\n%-16s",
                "setting");
    for (KHTarget t : targets) std::printf(" %10s", kh_target_name(t));
    std::printf("\n");

    std::vector<std::string> breaks;
    const std::vector<float> rgba = benchFrame();
    const std::unique_ptr<std::vector<float>> stocks = readStockFile(KH_BENCH_STOCKS);
    kh::host::Host host;
    const std::unique_ptr<kh::host::Plugin> plugin = host.open(KH_PROBE_BUNDLE);
    for (const FrameCase& c : frameCases()) {
        const std::unique_ptr<kh::host::Instance> instance = plugin->createInstance();
        c.setting(*instance);
        KHParams p;
        if (kh::test::probeSnapshot(*plugin, *instance, 0.0, p) != 0) {
            std::fprintf(stderr, "%s: the probe module gave no snapshot\n", KH_PROBE_BUNDLE);
            return 2;
        }
        printRow(c.name, measureFrame(p, rgba, kh_reads_stocks(p) ? stocks->data() : nullptr, targets), targets,
                 breaks);
    }
    printRow("wild snapshots", measureWild(targets), targets, breaks);
    std::printf("(the 4K frame on every %d. row; %d wild snapshots, one row each; * a pixel breaks the rule)\n",
                kRowStep, kWildDraws);
    for (const std::string& b : breaks) std::printf("%s\n", b.c_str());
    return breaks.empty() ? 0 : 1;
}
