// Exposure, white balance, contrast, linear colour and the masks, each off and on.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/stages/04_exposure.h"
#include "kernel/stages/05_white_balance.h"
#include "kernel/stages/06_contrast.h"
#include "kernel/stages/07_linear_colour.h"
#include "kernel/stages/09_masks.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg 0: defaults; 1: exposure only; 2: exposure and the four zones.
void BM_Exposure(benchmark::State& state) {
    KHParams p = neutralParams();
    if (state.range(0) >= 1) p.exposure = 0.5f;
    // The tests stack: argument 2 passes both, so the zones run on top of exposure 0.5 and its
    // time less that of argument 1 is what they add.
    if (state.range(0) >= 2) {
        p.shadowStops = 30.0f;
        p.highlightStops = -20.0f;
        p.blacks = 10.0f;
        p.whites = -10.0f;
    }
    runOverColours(state, [&](float3 c) { return kh_exposure(c, p); });
}
BENCHMARK(BM_Exposure)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

void BM_WhiteBalance(benchmark::State& state) {
    KHParams p = neutralParams();
    // Both controls move together, so the "on" time covers temperature and tint at once and cannot
    // be split between them.
    if (state.range(0)) {
        p.temp = 0.4f;
        p.tint = -0.2f;
    }
    runOverColours(state, [&](float3 c) { return kh_white_balance(c, p); });
}
BENCHMARK(BM_WhiteBalance)->ArgName("on")->Arg(0)->Arg(1);

void BM_Contrast(benchmark::State& state) {
    KHParams p = neutralParams();
    // The argument is the contrast value itself, not a switch; benchmark arguments are integers,
    // so a fractional contrast would need scaling here.
    p.contrast = static_cast<float>(state.range(0));
    runOverColours(state, [&](float3 c) { return kh_contrast(c, p); });
}
BENCHMARK(BM_Contrast)->ArgName("contrast")->Arg(0)->Arg(40);

void BM_LinearColour(benchmark::State& state) {
    KHParams p = neutralParams();
    if (state.range(0)) p.colourRed = 0.1f;
    runOverColours(state, [&](float3 c) { return kh_linear_colour(c, p); });
}
BENCHMARK(BM_LinearColour)->ArgName("on")->Arg(0)->Arg(1);

void BM_Masks(benchmark::State& state) {
    const KHParams p = neutralParams();
    runOverColours(state, [&](float3 c) {
        const KHMasks m = kh_masks(c, p);
        // The three masks are packed as a colour because runOverColours sums x, y and z. Returning
        // all of them keeps the compiler from dropping the work for one that would otherwise go
        // unused.
        return float3{m.skin, m.foliage, m.sky};
    });
}
BENCHMARK(BM_Masks);

}  // namespace
