// Density: the default skip, then a global amount with one hue family.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/stages/17_density.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

void BM_Density(benchmark::State& state) {
    KHParams p = neutralParams();
    if (state.range(0)) {
        p.density = 1.0f;
        p.densGreen = -0.5f;
    }
    runOverColours(state, [&](float3 c) { return kh_density(c, p); });
}
BENCHMARK(BM_Density)->ArgName("on")->Arg(0)->Arg(1);

}  // namespace
