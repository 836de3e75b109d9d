// Holds golden pictures to the accuracy rule (tests/kernel/accuracy.h). It grades
// a case's chart with the case's settings in the truth and on the float
// reference, in this process and as the plug-in grades it (the snapshot from the
// probe twin of the module, the pre-pass on the reference), then judges each
// picture it is given against the two. A test tool: neither the plug-in nor the
// renderer carries the truth.
//
//   kh_golden_truth --probe BUNDLE --stocks FOLDER --preset PARAMS --input CHART [--frame N]
//                   [--render RESULT] [PICTURE...]
//
// Each PICTURE and RESULT must keep to the rule at every pixel. RESULT is this
// build's render: where this process grades on the scalar target (KH_TARGET=scalar,
// or a CPU without a fast one), so did the renderer, and RESULT must then be the
// reference's bits. Each picture's worst figure (error over allowance) is printed.
//
// Exit status: 0 every picture keeps to the rule, 1 one does not, 2 bad command
// line or unreadable input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/image_io.h"
#include "cli/param_text.h"
#include "cli/values.h"
#include "host/host.h"
#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/grade.h"
#include "kernel/truth/truth.h"
#include "resources/stock_block.h"
#include "tests/kernel/accuracy.h"
#include "tests/params/probe_snapshot.h"

namespace {

using kh::cli::Picture;

struct Options {
    std::string probe, stocks, preset, input, render;
    int frame = 0;
    std::vector<std::string> pictures;
};

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --probe BUNDLE --stocks FOLDER --preset PARAMS --input CHART [--frame N]\n"
                 "          [--render RESULT] [PICTURE...]\n",
                 program);
    return 2;
}

// The chart graded as the plug-in grades it, on the reference and in the truth,
// four values a pixel, rows from the bottom up as the effect numbers them.
struct Graded {
    int32_t width = 0, height = 0;
    std::vector<float> reference;
    std::vector<double> truth;
};

Graded grade(const Options& o) {
    const Picture chart = kh::cli::readPicture(o.input);
    // Premultiplied colour would be made straight around the grade; no case needs it.
    if (chart.image.premultiplication == kOfxImagePreMultiplied)
        throw std::runtime_error(o.input + ": a premultiplied chart is not graded here");

    kh::host::Host host;
    const std::unique_ptr<kh::host::Plugin> plugin = host.open(o.probe);
    const std::unique_ptr<kh::host::Instance> instance = plugin->createInstance(kOfxImageEffectContextFilter);
    for (const auto& [name, value] : kh::cli::readPresetFile(o.preset)) kh::cli::setParam(*instance, name, value);
    KHParams params;
    if (kh::test::probeSnapshot(*plugin, *instance, o.frame, params) != 0)
        throw std::runtime_error(o.probe + " gave no snapshot");

    Graded g;
    const int32_t w = g.width = chart.width, h = g.height = chart.height;
    const float* origin = chart.image.floatPixel(0, 0);
    const int32_t stride = chart.image.rowBytes() / 4;
    const KHSource view{KHTex{origin, stride, 0, w, h}, KHTex{origin, stride, 1, w, h}, KHTex{origin, stride, 2, w, h}};
    KHPrepared prepared = kh_prepare(params, w, h);

    // The pre-pass, on the reference, of every row.
    const bool copies = kh_wants_linear_source(params);
    std::vector<float> decoded(copies ? static_cast<size_t>(w) * h * 4 : 0);
    std::vector<float> bright(kh_glow_active(params) ? static_cast<size_t>(w) * h : 0);
    for (int32_t y = 0; y < h; ++y) {
        const float* in = chart.image.floatPixel(0, y);
        float* copy = copies ? decoded.data() + static_cast<size_t>(y) * w * 4 : nullptr;
        if (copy) kh_decode_run(KHTarget::Scalar, params.space, w, in, copy);
        if (!bright.empty())
            kh_glow_bright_run(KHTarget::Scalar, copy ? int32_t(kSpaceLinearRec709) : params.space,
                               params.glowThreshold, w, copy ? copy : in, bright.data() + static_cast<size_t>(y) * w);
    }
    if (copies) {
        const float* rows = decoded.data();
        prepared.linearSource =
            KHSource{KHTex{rows, 4 * w, 0, w, h}, KHTex{rows, 4 * w, 1, w, h}, KHTex{rows, 4 * w, 2, w, h}, true};
    }
    if (!bright.empty()) prepared.glow.bright = KHPlane{bright.data(), w, w, h};
    const std::unique_ptr<std::vector<float>> stocks = kh_reads_stocks(params) ? readStockFile(o.stocks) : nullptr;

    const KHFrame f{&params, &prepared, view, stocks ? stocks->data() : nullptr, kh_whole_picture(w, h), o.frame};
    g.reference.resize(static_cast<size_t>(w) * h * 4);
    g.truth.resize(g.reference.size());
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * w * 4;
        kh_grade_run(KHTarget::Scalar, f, y, 0, w, chart.image.floatPixel(0, y), g.reference.data() + row);
        kh_grade_run_truth(f, y, 0, w, chart.image.floatPixel(0, y), g.truth.data() + row);
    }
    return g;
}

bool sameValue(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Judges one picture; `render`: it is this build's render.
bool judge(const std::string& path, const Graded& g, bool render) {
    const Picture picture = kh::cli::readPicture(path);
    if (picture.width != g.width || picture.height != g.height) {
        std::printf("FAIL: %s is %dx%d, the chart %dx%d\n", path.c_str(), picture.width, picture.height, g.width,
                    g.height);
        return false;
    }
    const bool scalar = render && kh_best_target() == KHTarget::Scalar;
    double worst = 0.0;
    int worstX = 0, worstY = 0;
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            const float* v = picture.image.floatPixel(x, y);
            const size_t at = (static_cast<size_t>(y) * g.width + x) * 4;
            // Pixels as x, y from the top of the file, as the comparer names them.
            const int fileY = g.height - 1 - y;
            const kh::test::Verdict verdict = kh::test::judgePixel(v, &g.truth[at], &g.reference[at]);
            if (!verdict.holds) {
                std::printf("FAIL: %s at pixel (%d, %d), %s\n", path.c_str(), x, fileY, verdict.why.c_str());
                return false;
            }
            for (int c = 0; scalar && c < 3; ++c)
                if (!sameValue(v[c], g.reference[at + c])) {
                    std::printf("FAIL: %s at pixel (%d, %d) channel %d: the scalar target rendered %.9g, the "
                                "reference grades %.9g\n",
                                path.c_str(), x, fileY, c, v[c], g.reference[at + c]);
                    return false;
                }
            if (verdict.figure > worst) {
                worst = verdict.figure;
                worstX = x;
                worstY = fileY;
            }
        }
    std::printf("PASS: %s keeps to the accuracy rule, worst figure %.3g at pixel (%d, %d)%s\n", path.c_str(), worst,
                worstX, worstY, scalar ? "; the reference's bits" : "");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--probe"    ? &o.probe
                             : arg == "--stocks" ? &o.stocks
                             : arg == "--preset" ? &o.preset
                             : arg == "--input"  ? &o.input
                             : arg == "--render" ? &o.render
                                                 : nullptr;
        if (value || arg == "--frame") {
            if (i + 1 >= argc) return usage(argv[0]);
            const std::string next = argv[++i];
            if (value) {
                *value = next;
            } else {
                char* end = nullptr;
                const long frame = std::strtol(next.c_str(), &end, 10);
                if (next.empty() || *end != '\0' || frame < -1000000000 || frame > 1000000000) return usage(argv[0]);
                o.frame = static_cast<int>(frame);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage(argv[0]);
        } else {
            o.pictures.push_back(arg);
        }
    }
    if (o.probe.empty() || o.preset.empty() || o.input.empty() || (o.render.empty() && o.pictures.empty()))
        return usage(argv[0]);

    try {
        const Graded g = grade(o);
        bool holds = true;
        if (!o.render.empty()) holds = judge(o.render, g, true) && holds;
        for (const std::string& picture : o.pictures) holds = judge(picture, g, false) && holds;
        return holds ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kh_golden_truth: %s\n", e.what());
        return 2;
    }
}
