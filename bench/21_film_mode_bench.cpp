// Film mode: every rendering, "Colour" first.
#include <benchmark/benchmark.h>

#include "bench/bench_colours.h"
#include "kernel/options.h"
#include "kernel/stages/21_film_mode.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

void BM_FilmMode(benchmark::State& state) {
    KHParams p = neutralParams();
    // The argument goes straight into the parameter as a mode number, so the label of each run is
    // the value the stage receives.
    p.filmMode = static_cast<int32_t>(state.range(0));
    p.modeMix = 0.8f;
    runOverColours(state, [&](float3 c) { return kh_film_mode(c, p); });
}
// DenseRange includes both ends, hence the - 1: kFilmModeCount itself is not run.
BENCHMARK(BM_FilmMode)->ArgName("mode")->DenseRange(kFilmModeColour, kFilmModeCount - 1);

}  // namespace
