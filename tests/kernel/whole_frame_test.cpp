// A whole frame with every stage active renders the same pixels however the
// rows are cut into bands and spread over threads, and in every render.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "kernel/frame.h"
#include "resources/resources.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/kernel/stages/neighbourhood_reference.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;

KHParams everythingOn() {
    KHParams p = neutralParams();
    p.master = 0.9f;
    p.lens = 2;
    p.diffusion = 0.3f;
    p.bloom = 0.5f;
    p.halation = 0.6f;
    p.radius = 32.0f;
    p.threshold = 0.4f;
    p.glowOpacity = 0.5f;
    p.glowRadius = 180.0f;
    p.glowThreshold = 0.3f;
    p.exposure = 0.3f;
    p.shadowStops = 20.0f;
    p.highlightStops = -20.0f;
    p.whites = 10.0f;
    p.blacks = 10.0f;
    p.temp = 0.3f;
    p.tint = -0.2f;
    p.contrast = 1.2f;
    p.colourRed = 0.1f;
    p.look = 5;
    p.lookMix = 0.8f;
    p.negativeStock = 3;
    p.printStock = 1;
    p.film = 4;
    p.filmMix = 0.7f;
    p.movieLook = 2;
    p.movieMix = 0.6f;
    p.shoulder = 0.3f;
    p.blackLift = 0.02f;
    p.saturation = 1.2f;
    p.vibrance = 0.2f;
    p.density = 0.5f;
    p.densRed = 0.3f;
    p.skinRadiance = 0.2f;
    p.skinHue = 5.0f;
    p.folPreset = 1;
    p.skyExposure = 0.2f;
    p.splitPreset = 1;
    p.shadowTone = 0.3f;
    p.highTone = 0.3f;
    p.filmMode = 1;
    p.modeMix = 0.4f;
    p.curvePreset = 1;
    p.vignette = 1.0f;
    p.grain = 1.0f;
    p.dustAmount = 1.0f;
    p.dustOpacity = 0.8f;
    p.dustSize = 0.25f;  // small cells, so a 48-line frame holds many
    return p;
}

// A stand-in film-stock block: smooth, deterministic values in [0, 1].
const std::vector<float>& stockBlock() {
    static const std::vector<float> block = [] {
        std::vector<float> b(kStockFloats);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(i % 3001) / 3000.0f;
        return b;
    }();
    return block;
}

// Renders the frame in bands of `bandRows` rows, `threads` bands at a time,
// with the per-render values prepared once before the bands start, as the
// render driver does.
std::vector<float3> render(const TestImage& img, const KHParams& p, int32_t frame, int32_t bandRows, int32_t threads) {
    const KHPrepared prepared = kh_prepare(p, img.width, img.height);
    std::vector<float3> out(static_cast<size_t>(img.width) * img.height);
    auto band = [&](int32_t y1, int32_t y2) {
        for (int32_t y = y1; y < y2; ++y)
            for (int32_t x = 0; x < img.width; ++x)
                out[static_cast<size_t>(y) * img.width + x] = transform(img.width, img.height, x, y, img.view(0), img.view(1),
                                                                        img.view(2), p, stockBlock().data(), frame, prepared);
    };
    std::vector<std::thread> running;
    for (int32_t y = 0; y < img.height; y += bandRows) {
        running.emplace_back(band, y, std::min(y + bandRows, img.height));
        if (static_cast<int32_t>(running.size()) == threads) {
            for (std::thread& t : running) t.join();
            running.clear();
        }
    }
    for (std::thread& t : running) t.join();
    return out;
}

bool samePixels(const std::vector<float3>& a, const std::vector<float3>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

TEST(WholeFrame, SamePixelsOnOneAndOnEightThreadsAndInEveryRender) {
    const TestImage img = reference::texturedImage(kWidth, kHeight);
    const KHParams p = everythingOn();
    const std::vector<float3> single = render(img, p, 12, kHeight, 1);
    EXPECT_TRUE(samePixels(single, render(img, p, 12, 6, 8)));   // eight bands of six rows
    EXPECT_TRUE(samePixels(single, render(img, p, 12, 5, 8)));   // uneven bands
    EXPECT_TRUE(samePixels(single, render(img, p, 12, 1, 3)));   // a row at a time
    EXPECT_TRUE(samePixels(single, render(img, p, 12, kHeight, 1)));  // the same frame again

    // The stages were at work: the graded frame differs from the source
    // nearly everywhere, and the next frame's grain and dust differ from this one's.
    int32_t graded = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) graded += sameBits(single[y * kWidth + x], img.pixel(x, y)) ? 0 : 1;
    EXPECT_GT(graded, kWidth * kHeight * 9 / 10);
    EXPECT_FALSE(samePixels(single, render(img, p, 13, kHeight, 1)));
}

}  // namespace
