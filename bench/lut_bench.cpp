// The film-stock sampler alone on each target, over rows of 3840 samples: inputs
// that drift slowly along the row, as neighbouring pixels of a picture do (most
// samples share cells with the one before), and inputs scattered over the whole
// cube (nearly every sample a cell of its own, mostly outside the caches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/fast/targets.h"
#include "resources/resources.h"
#include "tests/random.h"

namespace {

constexpr int32_t kRow = 3840;
constexpr int32_t kRows = 16;

const std::vector<float>& table() {
    static const std::vector<float> t = [] {
        std::vector<float> v(3 * kStockTableEntries);
        kh::test::Random rng(7);
        for (float& f : v) f = static_cast<float>(2.0 * rng.unit());
        return v;
    }();
    return t;
}

// kRows rows, each planar: red, green and blue of its kRow samples in turn.
std::vector<float> inputs(bool scattered) {
    std::vector<float> in(3 * size_t(kRow) * kRows);
    kh::test::Random rng(11);
    for (int32_t y = 0; y < kRows; ++y) {
        float* row = &in[3 * size_t(kRow) * y];
        for (int32_t x = 0; x < kRow; ++x) {
            const float t = float(x) / kRow, s = float(y) / kRows;
            const float grain = static_cast<float>(0.004 * rng.unit());
            row[x] = scattered ? float(rng.unit()) : 0.25f + 0.4f * t + grain;
            row[kRow + x] = scattered ? float(rng.unit()) : 0.4f + 0.1f * std::sin(9.0f * t + s) + grain;
            row[2 * kRow + x] = scattered ? float(rng.unit()) : 0.5f - 0.2f * t * s + grain;
        }
    }
    return in;
}

// Args: target (0 scalar, 1 SSE4.1, 2 AVX2, 3 AVX-512), scattered (0 or 1).
void BM_Lut(benchmark::State& state) {
    const auto target = static_cast<KHTarget>(state.range(0));
    if (!kh_target_runs(target)) {
        state.SkipWithError("the target does not run on this CPU");
        return;
    }
    const std::vector<float> in = inputs(state.range(1) != 0);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < kRows; ++y) {
            const size_t at = 3 * size_t(kRow) * y;
            kh_lut_run(target, table().data(), 0, kRow, &in[at], &out[at]);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRow * kRows);
    state.SetLabel(kh_target_name(target));
}
BENCHMARK(BM_Lut)->ArgNames({"target", "scattered"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

}  // namespace
