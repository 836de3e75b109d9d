// Foliage and sky: the neutral skip, then a style with contrast and a sky correction, masked out and in.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/options.h"
#include "kernel/stages/19_foliage_sky.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg -1: defaults; 0 and 1: active controls with foliage and sky masks of that value.
void BM_FoliageSky(benchmark::State& state) {
    KHParams p = neutralParams();
    const float mask = state.range(0) > 0 ? 1.0f : 0.0f;
    const KHMasks m{0.0f, mask, mask};
    if (state.range(0) >= 0) {
        p.folPreset = kFoliageLush;
        p.folContrast = 1.2f;
        p.folExposure = 0.3f;
        p.skyHue = -8.0f;
        p.skySat = 1.2f;
    }
    runOverColours(state, [&](float3 c) { return kh_foliage_sky(c, m, p); });
}
BENCHMARK(BM_FoliageSky)->ArgName("mask")->Arg(-1)->Arg(0)->Arg(1);

}  // namespace
