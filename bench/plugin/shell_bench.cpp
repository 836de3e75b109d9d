// The plug-in shell through the test host and the real binary interface: what
// an instance per frame costs, and a full-HD render on 1, 4 and 16 CPUs.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/host.h"

namespace {

using kh::host::Host;
using kh::host::Image;
using kh::host::Options;

void fill(Image& image) {
    for (int y = image.bounds().y1; y < image.bounds().y2; ++y)
        for (int x = image.bounds().x1; x < image.bounds().x2; ++x) {
            float* p = image.floatPixel(x, y);
            p[0] = 0.001f * float(x % 997);
            p[1] = 0.001f * float(y % 991);
            p[2] = 0.18f;
            p[3] = 1.0f;
        }
}

// A filled 64 x 32 source, its output and the request that renders one into the other.
struct SmallFrame {
    Image source{OfxRectI{0, 0, 64, 32}};
    Image output{OfxRectI{0, 0, 64, 32}};
    kh::host::RenderRequest request;
    SmallFrame() {
        fill(source);
        request.source = &source;
        request.output = &output;
    }
};

// Create, render a small frame, destroy: hosts that keep no instance between frames.
void BM_InstancePerFrame(benchmark::State& state) {
    Host host;
    auto plugin = host.open(KH_BENCH_BUNDLE);
    SmallFrame frame;
    const kh::host::RenderRequest& request = frame.request;
    for (auto _ : state) {
        auto instance = plugin->createInstance();
        if (instance->render(request) != kOfxStatOK) state.SkipWithError("render failed");
        instance->destroy();
    }
}
BENCHMARK(BM_InstancePerFrame)->Unit(benchmark::kMicrosecond);

// Load, describe, describe in the filter context, create, render a small frame,
// destroy and unload: hosts that start the effect afresh for every frame. The
// module stays open, as in such a host.
void BM_WholeCyclePerFrame(benchmark::State& state) {
    Host host;
    auto resident = host.open(KH_BENCH_BUNDLE);
    SmallFrame frame;
    const kh::host::RenderRequest& request = frame.request;
    for (auto _ : state) {
        kh::host::Plugin plugin(host, KH_BENCH_BUNDLE);
        if (plugin.load() != kOfxStatOK || plugin.describe() != kOfxStatOK ||
            plugin.describeInContext(kOfxImageEffectContextFilter) != kOfxStatOK) {
            state.SkipWithError("describe failed");
            break;
        }
        auto instance = plugin.createInstance(kOfxImageEffectContextFilter);
        if (instance->render(request) != kOfxStatOK) state.SkipWithError("render failed");
        instance->destroy();
    }
}
BENCHMARK(BM_WholeCyclePerFrame)->Unit(benchmark::kMicrosecond);

// Frames of one size on one kept instance.
void renderFrames(benchmark::State& state, const Options& options, int width, int height) {
    Host host(options);
    auto plugin = host.open(KH_BENCH_BUNDLE);
    auto instance = plugin->createInstance();
    Image source({0, 0, width, height});
    Image output({0, 0, width, height});
    fill(source);
    kh::host::RenderRequest request;
    request.source = &source;
    request.output = &output;
    for (auto _ : state) {
        if (instance->render(request) != kOfxStatOK) state.SkipWithError("render failed");
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

// The same small frame on one kept instance, for comparison.
void BM_SmallFrame(benchmark::State& state) { renderFrames(state, Options(), 64, 32); }
BENCHMARK(BM_SmallFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderFullHD(benchmark::State& state) {
    Options options;
    options.cpus = static_cast<unsigned>(state.range(0));
    renderFrames(state, options, 1920, 1080);
}
BENCHMARK(BM_RenderFullHD)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
