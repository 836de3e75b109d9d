// A 3840 x 2160 float RGBA frame through the built bundle, the test host and the real
// processor path, for three settings and a range of CPU counts, beside a plain copy of
// the same frame on the same number of threads. The copy is what moving the pixels
// costs at all, so the ratio to it says how far the grade is from that floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/plugin/frame_settings.h"
#include "host/host.h"

namespace {

using kh::host::Host;
using kh::host::Image;
using kh::host::Options;

using namespace kh::bench;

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
// its end, as the host's multi-thread suite starts and joins them for a render. The
// suite answers only inside an action, so the copy starts its threads itself.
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
        for (const FrameCase& c : frameCases()) {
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
        for (const FrameCase& c : frameCases()) {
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
