// Split toning: the default skip, a preset, and the colour pickers.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/options.h"
#include "kernel/stages/20_split_toning.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg 0: defaults; 1: "Teal and Amber"; 2: "Custom" with the colour pickers.
void BM_SplitToning(benchmark::State& state) {
    KHParams p = neutralParams();
    if (state.range(0) == 1) p.splitPreset = kSplitTealAmber;
    if (state.range(0) == 2) {
        p.splitColourMode = kSplitColoursPickers;
        p.shadowTone = 0.1f;
        p.highTone = 0.08f;
    }
    runOverColours(state, [&](float3 c) { return kh_split_toning(c, p); });
}
BENCHMARK(BM_SplitToning)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
