// Curves: the default skip, a preset alone, and a preset with master and all channel curves.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/options.h"
#include "kernel/stages/22_curves.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg 0: defaults; 1: "Gentle S"; 2: "Gentle S" with the master and three channel curves (nine evaluations).
void BM_Curves(benchmark::State& state) {
    KHParams p = neutralParams();
    if (state.range(0) >= 1) p.curvePreset = kCurveGentleS;
    if (state.range(0) >= 2) {
        p.curveMasterMid = 0.55f;
        p.curveRedShadow = 0.22f;
        p.curveGreenHighlight = 0.78f;
        p.curveBlueWhite = 0.95f;
    }
    runOverColours(state, [&](float3 c) { return kh_curves(c, p); });
}
BENCHMARK(BM_Curves)->ArgName("curves")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
