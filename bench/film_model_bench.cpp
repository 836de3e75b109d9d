// The film model behind stocks.bin: building one negative-print pair (with its
// neutral calibration), one node of the chain, and one whole table.
#include <benchmark/benchmark.h>

#include <vector>

#include "tools/filmstock/model.h"

namespace {

using filmstock::FilmModel;

// Arg: table number.
void BM_FilmModelBuild(benchmark::State& state) {
    const int table = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FilmModel model(filmstock::tableNegative(table), filmstock::tablePrint(table));
        benchmark::DoNotOptimize(model.scale());
    }
}
BENCHMARK(BM_FilmModelBuild)->ArgName("table")->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);

// One grid node through the whole chain, over a fixed spread of nodes.
void BM_FilmModelNode(benchmark::State& state) {
    const FilmModel model(filmstock::tableNegative(0), filmstock::tablePrint(0));
    std::vector<filmstock::Vec3> nodes;
    for (int i = 0; i < 65; i += 4)
        for (int j = 0; j < 65; j += 8)
            nodes.push_back({filmstock::davinciIntermediateDecode(0.85 * i / 64.0 - 0.05),
                             filmstock::davinciIntermediateDecode(0.85 * j / 64.0 - 0.05),
                             filmstock::davinciIntermediateDecode(0.85 * (64 - i) / 64.0 - 0.05)});
    for (auto _ : state)
        for (const filmstock::Vec3& n : nodes) benchmark::DoNotOptimize(model.render(n));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}
BENCHMARK(BM_FilmModelNode);

// A whole 65^3 table. Arg: threads (0 = every core).
void BM_FillTable(benchmark::State& state) {
    const FilmModel model(filmstock::tableNegative(0), filmstock::tablePrint(0));
    std::vector<float> table(filmstock::kTableFloats);
    for (auto _ : state) {
        filmstock::fillTable(model, table.data(), static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_FillTable)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
