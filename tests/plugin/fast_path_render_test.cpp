// The fast path as a host meets it, through the built bundle: the same frame in
// the same bits on any number of CPUs and with any render windows (so with
// bands and runs that start anywhere in a row), graded on exactly the target
// the kernel reports as the best one here, and keeping to the truth under the
// accuracy rule (tests/kernel/accuracy.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/truth/truth.h"
#include "resources/stock_block.h"
#include "tests/environment.h"
#include "tests/kernel/accuracy.h"
#include "tests/params/params_fixture.h"
#include "tests/plugin/everything_on.h"

namespace kh::test {
namespace {

using Settings = std::vector<std::pair<const char*, double>>;

const Settings& kEverything = kEverythingOn;

// A picture with every hue and brightness, super-whites, small negatives and an
// alpha that changes from pixel to pixel.
host::Image testPicture(OfxRectI bounds, host::RowOrder order = host::RowOrder::BottomUp, int padding = 0) {
    host::Image img(bounds, host::Depth::Float, host::Components::RGBA, order, padding);
    const int w = bounds.x2 - bounds.x1, h = bounds.y2 - bounds.y1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double hue = 6.0 * x / w, value = 1.6 * y / h - 0.05;
            const double r = std::fabs(std::fmod(hue + 3.0, 6.0) - 3.0) - 1.0;
            const double g = 2.0 - std::fabs(std::fmod(hue + 1.0, 6.0) - 2.0 - 1.0);
            const double b = 2.0 - std::fabs(std::fmod(hue + 5.0, 6.0) - 2.0 - 1.0);
            float* px = img.floatPixel(bounds.x1 + x, bounds.y1 + y);
            px[0] = static_cast<float>(value * std::min(1.0, std::max(0.0, r)) + 0.02 * ((x * 7 + y * 3) % 5));
            px[1] = static_cast<float>(value * std::min(1.0, std::max(0.0, g)) - 0.01 * ((x + y) % 3));
            px[2] = static_cast<float>(value * std::min(1.0, std::max(0.0, b)));
            if ((x * 31 + y * 17) % 97 == 0) px[0] = px[1] = px[2] = 4.0f;  // specular highlights
            px[3] = static_cast<float>((x * 13 + y * 7) % 101) / 100.0f;
        }
    return img;
}

host::Image blankLike(const host::Image& source, host::RowOrder order, int padding) {
    host::Image img(source.bounds(), host::Depth::Float, host::Components::RGBA, order, padding);
    std::memset(img.storage().data(), 0xa5, img.storage().size());
    return img;
}

struct Rendered {
    std::vector<unsigned char> pixels;
    std::vector<std::vector<unsigned>> bandsPerRender;
};

// Renders `windows` in turn into one output (the whole output when empty).
Rendered render(host::Image& source, host::RowOrder order, int padding, unsigned cpus, const Settings& settings,
                double time, const std::vector<OfxRectI>& windows = {}) {
    host::Options options;
    options.cpus = cpus;
    Loaded l = load(KH_TEST_BUNDLE, options);
    for (const auto& [name, value] : settings) l.instance->setValue(name, value);
    host::Image output = blankLike(source, order, padding);
    Rendered r;
    const std::vector<OfxRectI> all = windows.empty() ? std::vector<OfxRectI>{source.bounds()} : windows;
    for (const OfxRectI& window : all) {
        host::RenderRequest q = request(source, output, time);
        q.window = window;
        l.host->resetTrace();
        EXPECT_EQ(l.instance->render(q), kOfxStatOK);
        r.bandsPerRender.push_back(l.host->trace().multiThreadCalls);
    }
    r.pixels = output.storage();
    return r;
}

TEST(FastPathRender, SameBitsOnAnyNumberOfCpusAndWithAnyRenderWindows) {
    // About 16 bands of 4096 pixels: every CPU count below gets bands of its own.
    struct Layout {
        const char* name;
        OfxRectI bounds;
        host::RowOrder order;
        int padding;
    };
    const Layout layouts[] = {{"bottom-up, bounds off the origin", {-37, 11, 256, 240}, host::RowOrder::BottomUp, 0},
                              {"top-down, padded rows", {0, 0, 293, 229}, host::RowOrder::TopDown, 48}};
    for (const Layout& layout : layouts) {
        host::Image source = testPicture(layout.bounds, layout.order, layout.padding);
        const OfxRectI b = layout.bounds;
        const Rendered one = render(source, layout.order, layout.padding, 1, kEverything, 12.5);
        EXPECT_TRUE(one.bandsPerRender[0].empty()) << layout.name;
        for (unsigned cpus : {2u, 3u, 7u, 16u}) {
            const Rendered many = render(source, layout.order, layout.padding, cpus, kEverything, 12.5);
            // The decoded copy, on a fast target the glow's second pass, and the
            // grading each run as one band per CPU.
            const std::vector<unsigned> passes(kh_best_target() == KHTarget::Scalar ? 2 : 3, cpus);
            EXPECT_EQ(many.bandsPerRender[0], passes) << layout.name;
            EXPECT_TRUE(many.pixels == one.pixels) << layout.name << ": " << cpus << " CPUs";
        }
        // Windows that cut rows at odd places: runs start mid-row, batches fall on
        // other pixels, and bands begin and end on other rows.
        const int midX = b.x1 + 101, midY = b.y1 + 77;
        const std::vector<std::vector<OfxRectI>> splits = {
            {{b.x1, b.y1, b.x2, midY}, {b.x1, midY, b.x2, b.y2}},
            {{b.x1, b.y1, midX, b.y2}, {midX, b.y1, b.x2, b.y2}},
            {{b.x1, b.y1, b.x1 + 1, b.y2}, {b.x1 + 1, b.y1, b.x1 + 18, b.y2}, {b.x1 + 18, b.y1, b.x2 - 3, b.y2},
             {b.x2 - 3, b.y1, b.x2, b.y2}},
            {{b.x1, b.y1, midX, midY}, {midX, b.y1, b.x2, midY}, {b.x1, midY, midX + 5, b.y2},
             {midX + 5, midY, b.x2, b.y2}},
        };
        for (unsigned cpus : {3u, 16u})
            for (size_t k = 0; k < splits.size(); ++k) {
                const Rendered pieces =
                    render(source, layout.order, layout.padding, cpus, kEverything, 12.5, splits[k]);
                EXPECT_TRUE(pieces.pixels == one.pixels) << layout.name << ": split " << k << " on " << cpus << " CPUs";
            }
    }
}

// The bundle's film-stock tables, read as the plug-in reads them.
const float* stocks() {
    static const std::unique_ptr<std::vector<float>> block =
        readStockFile(std::string(KH_TEST_BUNDLE) + "/Contents/Resources");
    return block->data();
}

// `source` as the plug-in grades it: its snapshot, the per-render values, the
// pre-pass (decoded copy, glowing part) on `target`, whole rows.
class PluginFrame {
public:
    PluginFrame(KHTarget target, const KHParams& params, const host::Image& source, double time)
        : params_(params), source_(source) {
        const OfxRectI b = source.bounds();
        const int32_t w = b.x2 - b.x1, h = b.y2 - b.y1, stride = source.rowBytes() / 4;
        const float* origin = source.floatPixel(b.x1, b.y1);
        prepared_ = kh_prepare(params_, w, h);
        const KHSource view{KHTex{origin, stride, 0, w, h}, KHTex{origin, stride, 1, w, h},
                            KHTex{origin, stride, 2, w, h}};
        const bool copies = kh_wants_linear_source(params_);
        decoded_.resize(copies ? static_cast<size_t>(w) * h * 4 : 0);
        bright_.resize(kh_glow_active(params_) ? static_cast<size_t>(w) * h : 0);
        for (int32_t y = 0; y < h; ++y) {
            const float* in = origin + static_cast<intptr_t>(y) * stride;
            float* copy = copies ? decoded_.data() + static_cast<size_t>(y) * w * 4 : nullptr;
            if (copy) kh_decode_run(target, params_.space, w, in, copy);
            if (!bright_.empty())
                kh_glow_bright_run(target, copy ? int32_t(kSpaceLinearRec709) : params_.space, params_.glowThreshold,
                                   w, copy ? copy : in, bright_.data() + static_cast<size_t>(y) * w);
        }
        if (copies) {
            const float* rows = decoded_.data();
            prepared_.linearSource =
                KHSource{KHTex{rows, 4 * w, 0, w, h}, KHTex{rows, 4 * w, 1, w, h}, KHTex{rows, 4 * w, 2, w, h}, true};
        }
        if (!bright_.empty()) prepared_.glow.bright = KHPlane{bright_.data(), w, w, h};
        // On a fast target the glow's grid is summed in two passes, as the driver does;
        // the truth and the reference sum the grid themselves from the glowing parts.
        if (!bright_.empty() && target != KHTarget::Scalar) {
            std::vector<float> across(bright_.size());
            sum_ = bright_;
            for (int32_t y = 0; y < h; ++y)
                kh_glow_across_run(target, prepared_.glow, w, bright_.data() + static_cast<size_t>(y) * w,
                                   across.data() + static_cast<size_t>(y) * w);
            for (int32_t y = 0; y < h; ++y)
                kh_glow_down_run(target, prepared_.glow, KHPlane{across.data(), w, w, h}, y, 0, w,
                                 sum_.data() + static_cast<size_t>(y) * w);
            prepared_.glow.sum = KHPlane{sum_.data(), w, w, h};
        }
        frame_ = KHFrame{&params_, &prepared_, view, stocks(), kh_whole_picture(w, h), static_cast<int32_t>(std::floor(time))};
    }
    PluginFrame(const PluginFrame&) = delete;
    PluginFrame& operator=(const PluginFrame&) = delete;

    // Every row graded on `target`, or in the truth, four values a pixel.
    std::vector<float> grade(KHTarget target) const { return gradeRows<float>(target); }
    std::vector<double> truth() const { return gradeRows<double>(KHTarget::Scalar); }

private:
    template <class T>
    std::vector<T> gradeRows(KHTarget target) const {
        const OfxRectI b = source_.bounds();
        std::vector<T> out(static_cast<size_t>(frame_.picture.width) * frame_.picture.height * 4);
        for (int32_t y = 0; y < frame_.picture.height; ++y) {
            const float* in = source_.floatPixel(b.x1, b.y1 + y);
            T* row = out.data() + static_cast<size_t>(y) * frame_.picture.width * 4;
            if constexpr (std::is_same_v<T, double>)
                kh_grade_run_truth(frame_, y, 0, frame_.picture.width, in, row);
            else
                kh_grade_run(target, frame_, y, 0, frame_.picture.width, in, row);
        }
        return out;
    }

    KHParams params_;
    const host::Image& source_;
    KHPrepared prepared_;
    std::vector<float> decoded_, bright_, sum_;
    KHFrame frame_;
};

std::vector<float> gradeLikeThePlugin(KHTarget target, const KHParams& params, const host::Image& source, double time) {
    return PluginFrame(target, params, source, time).grade(target);
}

std::vector<float> rowsOf(const host::Image& img) {
    const OfxRectI b = img.bounds();
    const int w = b.x2 - b.x1;
    std::vector<float> rows;
    for (int y = b.y1; y < b.y2; ++y) rows.insert(rows.end(), img.floatPixel(b.x1, y), img.floatPixel(b.x1, y) + 4 * w);
    return rows;
}

struct BundleRender {
    KHParams params;
    std::vector<float> pixels;
};

// Renders `source` through the bundle with `settings`, and reads the snapshot of
// the same settings from the probe twin.
BundleRender renderThroughTheBundle(const Settings& settings, const host::Image& source, double time) {
    Loaded l = load(KH_TEST_BUNDLE);
    Probe probe;
    for (const auto& [param, value] : settings) {
        l.instance->setValue(param, value);
        probe.instance().setValue(param, value);
    }
    host::Image input = source;
    host::Image output = blankLike(source, host::RowOrder::BottomUp, 0);
    EXPECT_EQ(l.instance->render(request(input, output, time)), kOfxStatOK);
    return BundleRender{probe.snapshot(time), rowsOf(output)};
}

// The targets whose grading of `source` gives the render's bits.
std::vector<KHTarget> targetsMatching(const BundleRender& render, const host::Image& source, double time) {
    std::vector<KHTarget> matching;
    for (KHTarget t : kKHTargets) {
        if (!kh_target_runs(t)) continue;
        const std::vector<float> graded = gradeLikeThePlugin(t, render.params, source, time);
        if (std::memcmp(graded.data(), render.pixels.data(), render.pixels.size() * sizeof(float)) == 0)
            matching.push_back(t);
    }
    return matching;
}

std::vector<KHTarget> targetsMatchingTheBundle(const Settings& settings, const host::Image& source, double time) {
    return targetsMatching(renderThroughTheBundle(settings, source, time), source, time);
}

// The first pixel of the render that breaks the accuracy rule, described, or
// empty; `figure` gets the worst figure. The truth reads the reference's pre-pass.
std::string breaksTheRule(const BundleRender& render, const host::Image& source, double time, double& figure) {
    const PluginFrame frame(KHTarget::Scalar, render.params, source, time);
    const std::vector<float> reference = frame.grade(KHTarget::Scalar);
    const std::vector<double> truth = frame.truth();
    figure = 0.0;
    for (size_t i = 0; i < reference.size(); i += 4) {
        const Verdict verdict = judgePixel(&render.pixels[i], &truth[i], &reference[i]);
        if (!verdict.holds) return "pixel " + std::to_string(i / 4) + ", " + verdict.why;
        figure = std::max(figure, verdict.figure);
    }
    return "";
}

std::string names(const std::vector<KHTarget>& targets) {
    std::string list;
    for (KHTarget t : targets) list += std::string(list.empty() ? "" : ", ") + kh_target_name(t);
    return list.empty() ? "none" : list;
}

bool contains(const std::vector<KHTarget>& targets, KHTarget t) {
    return std::find(targets.begin(), targets.end(), t) != targets.end();
}

// The render is the best target's grading, bit for bit, and keeps to the truth.
TEST(FastPathRender, TheBundleGradesOnTheBestTargetBitForBit) {
    const std::vector<std::pair<const char*, Settings>> cases = {
        {"defaults", {}},
        {"look, stocks and grain",
         {{"look", 2}, {"negativeStock", 4}, {"printStock", 1}, {"stockExposure", 0.5}, {"exposure", 0.3},
          {"contrast", 1.2}, {"saturation", 1.1}, {"grain", 0.4}, {"vignette", 0.5}}},
        {"everything", kEverything},
        {"linear source, lens, glow and dust",
         {{"space", 3}, {"lens", 1}, {"bloom", 1}, {"halation", 0.5}, {"glowOpacity", 0.8}, {"glowRadius", 40},
          {"dustAmount", 1}, {"dustSize", 0.5}}},
        {"DaVinci Intermediate, mono look", {{"space", 2}, {"look", 35}, {"glowOpacity", 0.4}, {"filmMode", 2}}},
        {"split view", {{"view", 1}, {"master", 0.6}, {"grain", 1}}},
        {"skin matte", {{"view", 2}, {"skinHue", 10}}},
        {"exposure zones", {{"view", 6}, {"exposure", -0.5}}},
    };
    const host::Image source = testPicture(OfxRectI{-5, 3, 157, 93});
    const KHTarget best = kh_best_target();
    for (const auto& [name, settings] : cases) {
        const BundleRender render = renderThroughTheBundle(settings, source, 7.25);
        const std::vector<KHTarget> matching = targetsMatching(render, source, 7.25);
        EXPECT_TRUE(contains(matching, best)) << name << ": the render is not " << kh_target_name(best)
                                              << "'s grading but that of: " << names(matching);
        double figure = 0.0;
        const std::string why = breaksTheRule(render, source, 7.25, figure);
        EXPECT_TRUE(why.empty()) << name << ": " << why;
        std::printf("%-36s rendered bits equal to: %s; worst figure of the accuracy rule %.3g\n", name,
                    names(matching).c_str(), figure);
    }
}

// KH_TARGET narrows the bundle's choice as it narrows the kernel's: a render is
// the named target's grading. The choice is made once per process, so each
// target is tried in a process of its own.
TEST(FastPathRender, TheTargetNamedInTheEnvironmentIsTheOneTheBundleGradesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const host::Image source = testPicture(OfxRectI{0, 0, 61, 19});
    {
        // The scalar reference rounds differently from the fast targets on this
        // frame, so a render that ignored the request would not pass for it.
        Probe probe;
        for (const auto& [param, value] : kEverything) probe.instance().setValue(param, value);
        const KHParams params = probe.snapshot(3.0);
        const std::vector<float> reference = gradeLikeThePlugin(KHTarget::Scalar, params, source, 3.0);
        for (KHTarget t : kKHTargets) {
            if (t != KHTarget::Scalar && kh_target_runs(t)) {
                EXPECT_NE(gradeLikeThePlugin(t, params, source, 3.0), reference) << kh_target_name(t);
            }
        }
    }
    for (KHTarget t : kKHTargets) {
        if (!kh_target_runs(t)) continue;
        EXPECT_EXIT(
            {
                setEnvironment("KH_TARGET", kh_target_name(t));
                const std::vector<KHTarget> matching = targetsMatchingTheBundle(kEverything, source, 3.0);
                std::exit(kh_best_target() == t && contains(matching, t) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "KH_TARGET=" << kh_target_name(t);
    }
}

}  // namespace
}  // namespace kh::test
