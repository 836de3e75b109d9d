// The recipe, the looks, the film stages, the movie looks and the roll-off.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_colours.h"
#include "kernel/colour.h"
#include "kernel/options.h"
#include "kernel/recipe.h"
#include "kernel/stages/11_looks.h"
#include "kernel/stages/12_film_foundation.h"
#include "kernel/stages/13_film_character.h"
#include "kernel/stages/14_movie_looks.h"
#include "kernel/stages/15_rolloff.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Arg: 0 the neutral recipe (decode/encode and the mandatory steps), 1 a full recipe.
void BM_Recipe(benchmark::State& state) {
    // The recipe is fetched once, before the timed loop, so only applying it is measured. BM_Looks
    // instead passes the look number in the parameters for every colour.
    const KHRecipe r = state.range(0) ? kh_look_recipe(kLookStylizedCopperTeal) : kNeutralRecipe;
    runOverColours(state, [&](float3 c) { return kh_apply_recipe(c, r); });
}
BENCHMARK(BM_Recipe)->ArgName("full")->Arg(0)->Arg(1);

void BM_Looks(benchmark::State& state) {
    KHParams p = neutralParams();
    p.look = static_cast<int32_t>(state.range(0));
    // The masks are constants, so computing them is not part of this time; BM_Masks measures that.
    // Skin at 0.5 is neither fully out nor fully in.
    const KHMasks m{0.5f, 0.0f, 0.0f};
    runOverColours(state, [&](float3 c) { return kh_looks(c, m, p); });
}
BENCHMARK(BM_Looks)->ArgName("look")->Arg(kLookNeutral)->Arg(kLookStylizedCopperTeal)->Arg(kLookMonoNoirNight);

// One table that undoes the shaper, as a build without the product's tables has.
const std::vector<float>& neutralBlock() {
    // Built on the first call and kept until exit, so later runs reuse it and pointers into it
    // stay valid.
    static const std::vector<float> block = [] {
        std::vector<float> b(3u * 65 * 65 * 65);
        size_t n = 0;
        // Red varies fastest and blue slowest, so node (ri, gi, bi) starts at float 3 * (ri + 65 *
        // (gi + 65 * bi)). Indices 0, 32 and 64 decode -0.05, 0.375 and 0.80.
        for (int32_t bi = 0; bi < 65; ++bi)
            for (int32_t gi = 0; gi < 65; ++gi)
                for (int32_t ri = 0; ri < 65; ++ri)
                    for (int32_t i : {ri, gi, bi}) b[n++] = kh_di_decode(static_cast<float>(i) / 64.0f * 0.85f - 0.05f);
        return b;
    }();
    return block;
}

void BM_FilmFoundation(benchmark::State& state) {
    KHParams p = neutralParams();
    // The argument is a switch, not a stock number: any nonzero value selects the same negative.
    p.negativeStock = state.range(0) ? kNegativeVision3_50D : kNegativeOff;
    // Fetched here so that building the table falls outside the timed loop.
    const float* block = neutralBlock().data();
    runOverColours(state, [&](float3 c) { return kh_film_foundation(c, block, p); });
}
BENCHMARK(BM_FilmFoundation)->ArgName("stock")->Arg(0)->Arg(1);

void BM_FilmCharacter(benchmark::State& state) {
    KHParams p = neutralParams();
    p.film = static_cast<int32_t>(state.range(0));
    runOverColours(state, [&](float3 c) { return kh_film_character(c, p); });
}
BENCHMARK(BM_FilmCharacter)->ArgName("film")->Arg(kFilmNeutral)->Arg(kFilmWarmSuper8);

void BM_MovieLooks(benchmark::State& state) {
    KHParams p = neutralParams();
    p.movieLook = static_cast<int32_t>(state.range(0));
    runOverColours(state, [&](float3 c) { return kh_movie_looks(c, p); });
}
BENCHMARK(BM_MovieLooks)->ArgName("movieLook")->Arg(kMovieNone)->Arg(kMovieNeonNoir);

void BM_Rolloff(benchmark::State& state) {
    KHParams p = neutralParams();
    // Shoulder and black lift are set together, so the "on" time is their combined cost.
    if (state.range(0)) {
        p.shoulder = 0.5f;
        p.blackLift = 0.02f;
    }
    runOverColours(state, [&](float3 c) { return kh_rolloff(c, p); });
}
BENCHMARK(BM_Rolloff)->ArgName("on")->Arg(0)->Arg(1);

}  // namespace
