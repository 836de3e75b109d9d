// Skin: the neutral skip, then every control on, off skin (mask 0) and on skin (mask 1).
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/stages/18_skin.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg -1: defaults; 0 and 1: active controls with that skin mask.
void BM_Skin(benchmark::State& state) {
    KHParams p = neutralParams();
    const KHMasks m{state.range(0) > 0 ? 1.0f : 0.0f, 0.0f, 0.0f};
    if (state.range(0) >= 0) {
        p.skinHue = 6.0f;
        p.skinEven = 0.5f;
        p.skinRosy = 0.3f;
        p.skinSat = 1.1f;
        p.skinRadiance = 0.5f;
    }
    runOverColours(state, [&](float3 c) { return kh_skin(c, m, p); });
}
BENCHMARK(BM_Skin)->ArgName("mask")->Arg(-1)->Arg(0)->Arg(1);

}  // namespace
