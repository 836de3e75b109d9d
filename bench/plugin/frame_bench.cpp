// A 3840 x 2160 float RGBA frame through the built bundle, the test host and the real
// processor path, for three settings and a range of CPU counts, beside a plain copy of
// the same frame on the same number of threads. The copy is what moving the pixels
// costs at all, so the ratio to it says how far the grade is from that floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/host.h"

namespace {

using kh::host::Host;
using kh::host::Image;
using kh::host::Instance;
using kh::host::Options;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr double kPixels = double(kWidth) * double(kHeight);

// ---- The source frame -----------------------------------------------------------------
// Signal values in the effect's default input encoding (Rec.709 gamma 2.4). Built from
// closed formulas and an integer hash, so every run and machine sees the same picture.

float hashUnit(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return float(h >> 8) / 16777216.0f;
}

struct Rgb {
    float r, g, b;
};

Rgb fromHsv(float hue, float sat, float val) {
    const float h = 6.0f * (hue - std::floor(hue));
    auto channel = [&](float n) {
        const float k = std::fmod(n + h, 6.0f);
        return val - val * sat * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
    };
    return Rgb{channel(5.0f), channel(3.0f), channel(1.0f)};
}

// Patch colours the skin, foliage and sky masks pick up, at several brightnesses.
constexpr Rgb kPatches[] = {
    {0.86f, 0.66f, 0.55f}, {0.74f, 0.52f, 0.40f}, {0.55f, 0.37f, 0.27f}, {0.36f, 0.23f, 0.16f},  // skin
    {0.30f, 0.52f, 0.18f}, {0.18f, 0.36f, 0.12f}, {0.45f, 0.60f, 0.22f}, {0.10f, 0.22f, 0.08f},  // foliage
    {0.42f, 0.62f, 0.88f}, {0.30f, 0.50f, 0.80f}, {0.62f, 0.76f, 0.93f}, {0.20f, 0.35f, 0.62f},  // sky
};
constexpr int kPatchCount = sizeof kPatches / sizeof kPatches[0];

Rgb sourcePixel(int x, int y) {
    const float u = (float(x) + 0.5f) / float(kWidth);
    const float v = (float(y) + 0.5f) / float(kHeight);  // 0 at the bottom row

    // A hue sweep across, dark at the bottom to bright at the top, saturation in bands.
    Rgb c = fromHsv(u, 0.2f + 0.7f * std::fabs(std::sin(9.0f * v)), 0.03f + 0.92f * v);

    // A band of skin, foliage and sky patches across the middle.
    if (v > 0.38f && v < 0.62f) {
        const int column = std::min(kPatchCount - 1, int(u * kPatchCount));
        const float shade = 0.75f + 0.5f * (v - 0.38f) / 0.24f;  // darker to brighter within each patch
        const Rgb p = kPatches[column];
        c = Rgb{p.r * shade, p.g * shade, p.b * shade};
    }

    // A grey ramp along the bottom.
    if (v < 0.05f) c = Rgb{u, u, u};

    // Fine texture, so no area is flat.
    const float grain = 1.0f + 0.04f * (hashUnit(uint32_t(x), uint32_t(y)) - 0.5f);
    c = Rgb{c.r * grain, c.g * grain, c.b * grain};

    // Specular points on a grid and a soft bright sun: highlights above the glow and
    // lens thresholds, so those stages have light to spread.
    const int gx = x % 240 - 120, gy = y % 240 - 120;
    if (gx * gx + gy * gy < 14 * 14) c = Rgb{1.0f, 0.98f, 0.92f};
    const float sx = float(x) - 0.8f * kWidth, sy = float(y) - 0.85f * kHeight;
    const float sun = std::exp(-(sx * sx + sy * sy) / (2.0f * 110.0f * 110.0f));
    c = Rgb{c.r + (1.05f - c.r) * sun, c.g + (1.0f - c.g) * sun, c.b + (0.9f - c.b) * sun};
    return c;
}

// One source and one destination for every case, allocated once: 133 MB each.
Image& sourceFrame() {
    static Image* image = [] {
        auto* im = new Image({0, 0, kWidth, kHeight});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = sourcePixel(x, y);
                float* p = im->floatPixel(x, y);
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 1.0f;
            }
        return im;
    }();
    return *image;
}

Image& outputFrame() {
    static Image* image = new Image({0, 0, kWidth, kHeight});
    return *image;
}

// ---- The settings ---------------------------------------------------------------------

using Setting = std::function<void(Instance&)>;

// (a) a new instance's defaults.
void defaults(Instance&) {}

// (b) typical.
void typical(Instance& inst) {
    inst.setChoice("look", "Film - Warm Print");
    inst.setValue("exposure", 0.3);
    inst.setValue("contrast", 15);
    inst.setValue("saturation", 1.1);
    inst.setChoice("negativeStock", "Vision3 250D");
    inst.setChoice("printStock", "2383");
    inst.setValue("filmMix", 0.8);
    inst.setValue("grain", 0.3);
    inst.setValue("vignette", 0.3);
}

// (c) everything: (b) plus nearly every stage at work.
void everything(Instance& inst) {
    typical(inst);
    // Highlights and shadows only act with the tonal range on, the density, skin and
    // split-toning amounts only with their switches on. All four are on in a new
    // instance; set here so this case keeps its meaning if a default changes.
    inst.setValue("rangeOn", 1);
    inst.setValue("densityOn", 1);
    inst.setValue("skinOn", 1);
    inst.setValue("splitOn", 1);
    inst.setValue("highlightStops", -20);
    inst.setValue("shadowStops", 10);
    inst.setValue("temp", 0.3);
    inst.setValue("vibrance", 0.2);
    inst.setChoice("film", "Warm Print");
    inst.setValue("movieLook", 1);
    inst.setValue("shoulder", 0.4);
    inst.setValue("density", 0.5);
    inst.setValue("skinRadiance", 0.5);
    inst.setValue("folSat", 1.2);
    inst.setValue("skySat", 1.2);
    inst.setValue("shadowTone", 0.1);
    inst.setValue("highTone", 0.1);
    inst.setValue("curvePreset", 1);
    inst.setValue("grain", 0.5);
    inst.setValue("vignette", 0.4);
    inst.setValue("halation", 0.5);
    inst.setValue("bloom", 0.5);
    inst.setValue("diffusion", 0.3);
    inst.setValue("glowOpacity", 0.4);
    inst.setValue("dustAmount", 0.3);
}

// ---- Results, for the ratios and the summary --------------------------------------------

// Pixels per second of the last run of each case, keyed by case name and CPU count.
std::map<std::pair<std::string, unsigned>, double>& rates() {
    static std::map<std::pair<std::string, unsigned>, double> r;
    return r;
}

const char* const kCopy = "copy";

void report(benchmark::State& state, const std::string& name, unsigned cpus, double seconds) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    if (seconds <= 0.0) return;
    const double rate = double(state.iterations()) * kPixels / seconds;
    rates()[{name, cpus}] = rate;
    state.counters["Mpix/s"] = rate / 1e6;
    if (name == kCopy) return;
    const auto copy = rates().find({kCopy, cpus});
    if (copy != rates().end()) state.counters["vs_copy"] = rate / copy->second;
}

// ---- The cases ---------------------------------------------------------------------------

// The bundle built beside the benchmark, or another one named by KH_BENCH_BUNDLE, so
// that one binary measures two builds in turn, in the same run and on the same frame.
std::string benchBundle() {
    const char* other = std::getenv("KH_BENCH_BUNDLE");
    return other != nullptr && *other != '\0' ? other : KH_BENCH_BUNDLE;
}

void renderFrame(benchmark::State& state, const std::string& name, const Setting& setting, unsigned cpus) {
    Options options;
    options.cpus = cpus;
    Host host(options);
    auto plugin = host.open(benchBundle());
    auto instance = plugin->createInstance();
    setting(*instance);

    kh::host::RenderRequest request;
    request.source = &sourceFrame();
    request.output = &outputFrame();
    // A few rows first, so what an instance does once (tables, buffers) is not timed.
    request.window = OfxRectI{0, 0, kWidth, 16};
    if (instance->render(request) != kOfxStatOK) {
        state.SkipWithError("render failed");
        return;
    }
    request.window.reset();

    double seconds = 0.0;
    double time = 0.0;
    for (auto _ : state) {
        request.time = time++;  // each frame at its own time, as in a sequence
        const auto start = std::chrono::steady_clock::now();
        const OfxStatus status = instance->render(request);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
        if (status != kOfxStatOK) {
            state.SkipWithError("render failed");
            return;
        }
    }
    report(state, name, cpus, seconds);
}

// Rows split into one band per thread, each thread started for the frame and joined at
// its end: what the host's multi-thread suite does for a render. The suite answers only
// inside an action, so the copy starts its threads itself.
void copyFrame(benchmark::State& state, unsigned cpus) {
    Image& source = sourceFrame();
    Image& output = outputFrame();
    const size_t rowBytes = size_t(kWidth) * size_t(source.pixelBytes());
    auto band = [&](unsigned index) {
        const int y1 = int(int64_t(kHeight) * index / cpus), y2 = int(int64_t(kHeight) * (index + 1) / cpus);
        for (int y = y1; y < y2; ++y) std::memcpy(output.pixel(0, y), source.pixel(0, y), rowBytes);
    };

    std::vector<std::thread> threads;
    auto copy = [&] {
        threads.clear();
        for (unsigned i = 0; i < cpus; ++i) threads.emplace_back(band, i);
        for (auto& t : threads) t.join();
    };
    // One untimed pass: the first after the frames are built runs several times slower.
    copy();

    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        copy();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
        benchmark::ClobberMemory();
    }
    report(state, kCopy, cpus, seconds);
}

struct Case {
    std::string name;
    Setting setting;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c = {{"defaults", defaults}, {"typical", typical}, {"everything", everything}};
    return c;
}

unsigned allCpus() { return std::max(1u, std::thread::hardware_concurrency()); }

// The CPU counts, most first. Every setting runs on all CPUs and on one; "typical" also
// on 2, 4 and 8. The copy runs on every count, before the renders it is compared with.
std::vector<unsigned> cpuCounts() {
    std::vector<unsigned> counts = {allCpus(), 8, 4, 2, 1};
    counts.erase(std::remove_if(counts.begin(), counts.end(), [](unsigned n) { return n > allCpus(); }),
                 counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

void registerAll() {
    for (unsigned cpus : cpuCounts()) {
        const std::string suffix = "/cpus:" + std::to_string(cpus);
        benchmark::RegisterBenchmark(("BM_FrameCopy" + suffix).c_str(),
                                     [cpus](benchmark::State& s) { copyFrame(s, cpus); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const Case& c : cases()) {
            if (c.name != "typical" && cpus != 1 && cpus != allCpus()) continue;
            auto* b = benchmark::RegisterBenchmark(("BM_Frame/" + c.name + suffix).c_str(),
                                                   [c, cpus](benchmark::State& s) {
                                                       renderFrame(s, c.name, c.setting, cpus);
                                                   })
                          ->UseManualTime()
                          ->Unit(benchmark::kMillisecond);
            // A frame takes seconds on one or two CPUs: two frames, whatever the minimum time.
            if (cpus <= 2) b->Iterations(2);
        }
    }
}

void printSummary(std::FILE* out) {
    if (rates().empty()) return;
    std::fprintf(out, "\n%-12s %5s %12s %10s %12s\n", "setting", "cpus", "Mpix/s", "vs copy", "copy/setting");
    for (unsigned cpus : cpuCounts()) {
        const auto copy = rates().find({kCopy, cpus});
        if (copy != rates().end())
            std::fprintf(out, "%-12s %5u %12.2f %10s %12s\n", kCopy, cpus, copy->second / 1e6, "1", "1");
        for (const Case& c : cases()) {
            const auto r = rates().find({c.name, cpus});
            if (r == rates().end()) continue;
            if (copy == rates().end()) {
                std::fprintf(out, "%-12s %5u %12.2f %10s %12s\n", c.name.c_str(), cpus, r->second / 1e6, "-", "-");
                continue;
            }
            std::fprintf(out, "%-12s %5u %12.2f %10.4f %11.1fx\n", c.name.c_str(), cpus, r->second / 1e6,
                         r->second / copy->second, copy->second / r->second);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The summary is for a reader: beside JSON or CSV on stdout it goes to stderr.
    bool console = true;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) console = std::strcmp(argv[i] + 19, "console") == 0;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(console ? stdout : stderr);
    return 0;
}
