// Baking a .cube through the built bundle, at the two sizes that matter: 17, the
// smallest cameras and monitors take, and 65, the default. The whole bake (lattice,
// render through the test host, text, atomic write) beside the lattice render
// alone, so the share of the text and the file shows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "cli/bake_cube.h"

namespace {

namespace fs = std::filesystem;
using kh::cli::Renderer;

// A film-stock look: the colour stages that cost most per pixel.
void setFilmLook(Renderer& renderer) {
    renderer.set("look", "Film - Warm Print");
    renderer.set("negativeStock", "Vision3 250D");
    renderer.set("printStock", "2383");
}

void BM_BakeCube(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::atomic<bool> interrupted{false};
    Renderer renderer(KH_BENCH_BUNDLE, std::nullopt, &interrupted);
    setFilmLook(renderer);
    const fs::path file = fs::temp_directory_path() / ("kh_bake_bench_" + std::to_string(getpid()) + ".cube");
    std::ostringstream log;
    const kh::cli::CubeBake bake{file.string(), size, 0, false};
    for (auto _ : state) benchmark::DoNotOptimize(kh::cli::bakeCube(renderer, bake, log, interrupted));
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove(file);
}

void BM_GradeLattice(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::atomic<bool> interrupted{false};
    Renderer renderer(KH_BENCH_BUNDLE, std::nullopt, &interrupted);
    setFilmLook(renderer);
    const kh::cli::Picture lattice = kh::cli::cubeLattice(size);
    for (auto _ : state) benchmark::DoNotOptimize(renderer.render(lattice, 0));
    state.SetItemsProcessed(state.iterations() * size * size * size);
}

BENCHMARK(BM_BakeCube)->Arg(17)->Arg(65)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradeLattice)->Arg(17)->Arg(65)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
