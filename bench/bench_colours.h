// A fixed spread of colours for stage benchmarks, so every run measures the same work.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/types.h"

// n colours from a fixed 32-bit hash: mostly 0 to 1.2, some negative, a few bright.
inline std::vector<float3> benchColours(size_t n = 4096) {
    std::vector<float3> colours(n);
    uint32_t h = 0x9e3779b9u;
    auto next = [&h] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return static_cast<float>(h >> 8) / 16777216.0f;
    };
    for (float3& c : colours) c = float3{next() * 1.3f - 0.1f, next() * 1.3f - 0.1f, next() * 1.3f - 0.1f};
    return colours;
}

// Runs fn over the colours once per iteration and reports pixels per second.
template <typename State, typename Fn>
void runOverColours(State& state, Fn fn) {
    const std::vector<float3> colours = benchColours();
    float sink = 0.0f;
    for (auto _ : state) {
        for (const float3& c : colours) {
            const float3 out = fn(c);
            sink += out.x + out.y + out.z;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(colours.size()));
}
