// Randomised robustness of the pixel kernel: whatever a host or a stored project
// hands it, `transform` must not crash or hit undefined behaviour (run this in
// the sanitizer build), must be deterministic, must pass the source through
// bit for bit when bypassed, and must stay finite for in-range settings and
// pixels. The sample is drawn from a fixed seed, so every run sees the same cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/frame.h"
#include "tests/kernel/samples.h"

namespace {

using namespace kh::test;

bool finite(float3 c) { return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z); }

TEST(KernelRobustness, EveryPageParameterHasItsSnapshotField) {
    // The sample below draws every knob of the page; a knob it cannot place would go untested.
    size_t rows = 0;
    for (size_t g = 0; g < kParameterGroupCount; ++g) rows += kParameterGroups[g].memberCount;
    EXPECT_EQ(pageKnobs().size(), rows);
    EXPECT_EQ(rows, sizeof kKHParamsFields / sizeof kKHParamsFields[0]);
}

TEST(KernelRobustness, RandomSnapshotsAndPixelsAreSafeDeterministicAndFinite) {
    Random rng(0x4B65737472656Cull);
    const std::vector<Knob> knobs = pageKnobs();
    const std::vector<Source> sources = randomSources(rng);
    const float* block = neutralishBlock().data();

    constexpr int kCases = 3000;
    int nonFinite = 0, failures = 0;
    for (int n = 0; n < kCases && failures < 10; ++n) {
        const Source& s = sources[static_cast<size_t>(rng.below(static_cast<int32_t>(sources.size())))];
        const KHParams p = randomParams(rng, knobs, s.spread);
        const int32_t w = s.size.width, h = s.size.height;
        // Edges and corners half of the time: there the neighbourhood reads clamp.
        const int32_t x = rng.chance(0.5) ? rng.pick({0, w - 1}) : rng.below(w);
        const int32_t y = rng.chance(0.5) ? rng.pick({0, h - 1}) : rng.below(h);
        const int32_t frame = rng.chance(0.3) ? rng.pick(kFrames) : rng.below(100000) - 50000;
        // The block where a stock is chosen; also none at all for a wild case.
        const bool stockChosen = p.negativeStock != 0;
        const float* stocks = stockChosen && !(s.spread == Spread::Wild && rng.chance(0.2)) ? block : nullptr;
        const KHTex r = s.image.view(0), g = s.image.view(1), b = s.image.view(2);
        const KHPrepared prepared = kh_prepare(p, w, h);

        const float3 first = ::transform(w, h, x, y, r, g, b, p, stocks, frame, prepared);
        const float3 again = ::transform(w, h, x, y, r, g, b, p, stocks, frame, kh_prepare(p, w, h));
        const auto where = [&] { return describe(p, knobs, s, x, y, frame, stocks != nullptr); };
        if (!sameBits(first, again)) {
            ++failures;
            ADD_FAILURE() << "not deterministic: " << where();
        }

        // The driver's decoded copy of the source must give the same bits.
        if (kh_wants_linear_source(p)) {
            const LinearCopy copy = linearCopy(s.image, p.space);
            KHPrepared withCopy = prepared;
            withCopy.linearSource = copy.view;
            const float3 viaCopy = ::transform(w, h, x, y, r, g, b, p, stocks, frame, withCopy);
            if (!sameBits(first, viaCopy)) {
                ++failures;
                ADD_FAILURE() << "decoded copy differs: " << where();
            }
        }

        // Bypassed, or with the master closed, the source comes back bit for bit;
        // closed with an output in another encoding, the source converted into it.
        KHParams off = p;
        off.bypass = 1;
        KHParams closed = p;
        closed.bypass = 0;
        closed.master = rng.pick({0.0f, -0.0f, -1.0f, -kInf});
        const float3 source = s.image.pixel(x, y);
        const float3 converted = kh_encode(kh_decode(source, p.space), kh_output_space(p));
        for (const KHParams& q : {off, closed}) {
            const float3 out = ::transform(w, h, x, y, r, g, b, q, stocks, frame, kh_prepare(q, w, h));
            const bool converts = q.bypass == 0 && kh_converts_output(q);
            if (!sameBits(out, converts ? converted : source)) {
                ++failures;
                ADD_FAILURE() << (converts ? "closed master did not convert the source: " : "bypass changed the source: ")
                              << where();
            }
        }

        if (s.spread == Spread::InRange && !finite(first)) {
            ++nonFinite;
            ++failures;
            ADD_FAILURE() << "non-finite result " << first.x << " " << first.y << " " << first.z << ": " << where();
        }
    }
    EXPECT_EQ(nonFinite, 0);
}

}  // namespace
