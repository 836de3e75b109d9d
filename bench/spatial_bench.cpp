// Neighbourhood, texture and view stages, and the whole kernel, over rows of a
// 1920 x 1080 frame. The lens and glow run both from their per-render tables
// and in the per-pixel form that recomputes every offset and weight; their
// argument is the input encoding (0 Rec.709 gamma 2.4, 3 linear, which decodes
// for free and so shows the sampling alone).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_colours.h"
#include "kernel/colour.h"
#include "kernel/frame.h"
#include "kernel/stages/01_grey_ramp.h"
#include "kernel/stages/02_lens.h"
#include "kernel/stages/03_glow.h"
#include "kernel/stages/10_matte_view.h"
#include "kernel/stages/23_vignette_grain.h"
#include "kernel/stages/24_dust.h"
#include "kernel/stages/25_zones_view.h"
#include "resources/resources.h"
#include "tests/kernel/stages/neighbourhood_reference.h"

namespace {

// Sizes every per-position benchmark here; the stages get the full width and height even though
// only nine rows are visited.
constexpr int32_t kWidth = 1920, kHeight = 1080;
// Nine rows 135 apart, except that the last is 1079 and not 1080, the first index outside the
// frame. One pass is 9 x 1920 = 17280 pixels.
constexpr int32_t kRows[] = {0, 135, 270, 405, 540, 675, 810, 945, 1079};

const TestImage& frameImage() {
    // Built on the first call and shared by every later one. Callers fetch it before runOverRows,
    // so building it is not timed.
    static const TestImage img = reference::texturedImage(kWidth, kHeight);
    return img;
}

// Runs fn(x, y) for every pixel of the sampled rows and reports pixels per second.
template <typename Fn>
void runOverRows(benchmark::State& state, Fn fn) {
    // Summing every output makes each fn call count; with the results unused, the compiler could
    // drop the work being measured.
    float sink = 0.0f;
    for (auto _ : state) {
        for (int32_t y : kRows)
            for (int32_t x = 0; x < kWidth; ++x) {
                const float3 out = fn(x, y);
                sink += out.x + out.y + out.z;
            }
    }
    // Once after the loop is enough, since sink depends on every pixel, and it adds no cost per
    // pixel.
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * static_cast<int64_t>(std::size(kRows)));
}

// Only the lens settings leave neutral, so the lens benchmarks time that stage alone. The default
// space of 0 serves BM_PrepareTaps and BM_Transform.
KHParams lensParams(int32_t space = 0) {
    KHParams p = neutralParams();
    p.space = space;
    p.lens = 1;
    p.halation = 0.5f;
    return p;
}

// An opacity above 0 is what switches the glow on; the lens stays as neutralParams() leaves it.
KHParams glowParams(int32_t space) {
    KHParams p = neutralParams();
    p.space = space;
    p.glowOpacity = 0.6f;
    return p;
}

void BM_Lens(benchmark::State& state) {
    const TestImage& img = frameImage();
    const KHSource src = reference::sourceOf(img);
    const KHParams p = lensParams(static_cast<int32_t>(state.range(0)));
    // Prepared once, outside the timed loop, as a render would do it; BM_PrepareTaps times this
    // part.
    const KHLensTaps taps = kh_lens_prepare(p, kHeight);
    runOverRows(state, [&](int32_t x, int32_t y) { return kh_lens(img.pixel(x, y), src, x, y, p, taps); });
}
BENCHMARK(BM_Lens)->ArgName("space")->Arg(0)->Arg(3);

void BM_LensPerPixelOffsets(benchmark::State& state) {
    const TestImage& img = frameImage();
    const KHSource src = reference::sourceOf(img);
    const KHParams p = lensParams(static_cast<int32_t>(state.range(0)));
    // Same image, settings and rows as BM_Lens, so the gap between the two rates is what the table
    // saves. Keep the pair in step when changing either.
    runOverRows(state, [&](int32_t x, int32_t y) { return reference::lens(img.pixel(x, y), src, x, y, p); });
}
BENCHMARK(BM_LensPerPixelOffsets)->ArgName("space")->Arg(0)->Arg(3);

void BM_Glow(benchmark::State& state) {
    const TestImage& img = frameImage();
    const KHSource src = reference::sourceOf(img);
    const KHParams p = glowParams(static_cast<int32_t>(state.range(0)));
    // The table depends on the settings and the frame height, not on the pixel, so one serves all
    // rows.
    const KHGlowTaps taps = kh_glow_prepare(p, kHeight);
    runOverRows(state, [&](int32_t x, int32_t y) { return kh_glow(img.pixel(x, y), src, x, y, p, taps); });
}
BENCHMARK(BM_Glow)->ArgName("space")->Arg(0)->Arg(3);

void BM_GlowPerPixelTaps(benchmark::State& state) {
    const TestImage& img = frameImage();
    const KHSource src = reference::sourceOf(img);
    const KHParams p = glowParams(static_cast<int32_t>(state.range(0)));
    // The counterpart of BM_Glow without a table: reference::glow takes no taps and works them out
    // on each call.
    runOverRows(state, [&](int32_t x, int32_t y) { return reference::glow(img.pixel(x, y), src, x, y, p); });
}
BENCHMARK(BM_GlowPerPixelTaps)->ArgName("space")->Arg(0)->Arg(3);

// The once-per-render cost of both tables.
void BM_PrepareTaps(benchmark::State& state) {
    KHParams p = lensParams();
    // Lens and glow are both on, so that neither table is skipped as unneeded.
    p.glowOpacity = 0.6f;
    for (auto _ : state) benchmark::DoNotOptimize(kh_prepare(p, kWidth, kHeight));
}
BENCHMARK(BM_PrepareTaps);

void BM_GreyRamp(benchmark::State& state) {
    KHParams p = neutralParams();
    p.view = 5;
    // The row is ignored: the stage takes only the column and the width, so all nine rows repeat
    // the same work.
    runOverRows(state, [&](int32_t x, int32_t) { return kh_grey_ramp(float3{0.5f, 0.5f, 0.5f}, x, kWidth, p); });
}
BENCHMARK(BM_GreyRamp);

void BM_MatteView(benchmark::State& state) {
    KHParams p = neutralParams();
    p.view = 2;
    // The three channels of each colour serve as the three masks, which keeps the cost of
    // computing real masks out of the figure.
    runOverColours(state, [&](float3 c) { return kh_matte_view(KHMasks{c.x, c.y, c.z}, p); });
}
BENCHMARK(BM_MatteView);

void BM_VignetteGrain(benchmark::State& state) {
    KHParams p = neutralParams();
    p.vignette = 1.0f;
    p.grain = 1.0f;
    // A flat grey input leaves position as the only thing that varies between calls. The 7 is
    // fixed, so every pass repeats the same work.
    runOverRows(state, [&](int32_t x, int32_t y) { return kh_vignette_grain(float3{0.4f, 0.4f, 0.4f}, x, y, kWidth, kHeight, 7, p); });
}
BENCHMARK(BM_VignetteGrain);

void BM_Dust(benchmark::State& state) {
    KHParams p = neutralParams();
    p.dustAmount = 1.0f;
    runOverRows(state, [&](int32_t x, int32_t y) { return kh_dust(float3{0.4f, 0.4f, 0.4f}, x, y, kWidth, kHeight, 7, p); });
}
BENCHMARK(BM_Dust);

void BM_ZonesView(benchmark::State& state) {
    KHParams p = neutralParams();
    p.view = 6;
    runOverColours(state, [&](float3 c) { return kh_zones_view(c, p); });
}
BENCHMARK(BM_ZonesView);

// A stand-in film-stock block, so the film foundation does its full work.
const float* stockBlock() {
    static const std::vector<float> block = [] {
        std::vector<float> b(kStockFloats);
        // A sawtooth from 0 to 1: entry 1500 is 0.5, entry 3000 is 1, and entry 3001 starts again
        // at 0.
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(i % 3001) / 3000.0f;
        return b;
    }();
    // The vector is static, so the pointer stays valid after the return and later calls reuse the
    // block.
    return block.data();
}

// The whole kernel (input encoding Rec.709 gamma 2.4): arg 0 at the defaults of a new instance, arg 1 with every
// stage active, arg 2 like 1 but without the two neighbourhood stages.
void BM_Transform(benchmark::State& state) {
    const TestImage& img = frameImage();
    KHParams p = neutralParams();
    if (state.range(0) >= 1) {
        // Replaces the whole struct, so it has to come before the single settings below, which it
        // would otherwise wipe out.
        p = lensParams();
        p.glowOpacity = 0.6f;
        p.exposure = 0.3f;
        p.contrast = 1.2f;
        p.look = 5;
        p.negativeStock = 3;
        p.film = 4;
        p.movieLook = 2;
        p.shoulder = 0.3f;
        p.saturation = 1.2f;
        p.vibrance = 0.2f;
        p.density = 0.5f;
        p.skinRadiance = 0.2f;
        p.folPreset = 1;
        p.splitPreset = 1;
        p.shadowTone = 0.3f;
        p.highTone = 0.3f;
        p.filmMode = 1;
        p.modeMix = 0.4f;
        p.curvePreset = 1;
        p.vignette = 1.0f;
        p.grain = 1.0f;
        p.dustAmount = 1.0f;
    }
    // Arg 2 has already taken the branch above and only undoes the lens, halation and glow here.
    // The difference between args 1 and 2 is therefore the cost of those stages within the full
    // chain.
    if (state.range(0) == 2) {
        p.lens = 0;
        p.halation = 0.0f;
        p.glowOpacity = 0.0f;
    }
    // Has to follow both branches, because the tables must match the final settings; it is also
    // outside the timing.
    const KHPrepared prepared = kh_prepare(p, kWidth, kHeight);
    const float* stocks = stockBlock();
    runOverRows(state, [&](int32_t x, int32_t y) {
        // Unlike the single stages, transform gets the three image views and finds the pixel
        // itself, so fetching the input is part of the time.
        return transform(kWidth, kHeight, x, y, img.view(0), img.view(1), img.view(2), p, stocks, 7, prepared);
    });
}
BENCHMARK(BM_Transform)->ArgName("active")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
