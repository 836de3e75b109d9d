// Saturation: the default skip, then both colour responses.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/stages/16_saturation.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg -1: defaults (skipped); 0: "Legacy perceptual"; 1: "Linear light".
void BM_Saturation(benchmark::State& state) {
    KHParams p = neutralParams();
    if (state.range(0) >= 0) {
        p.saturation = 1.3f;
        p.vibrance = 0.4f;
        p.colourResponse = static_cast<int32_t>(state.range(0));
    }
    runOverColours(state, [&](float3 c) { return kh_saturation(c, p); });
}
BENCHMARK(BM_Saturation)->ArgName("response")->Arg(-1)->Arg(0)->Arg(1);

}  // namespace
