// A whole frame with every stage active renders the same pixels however the
// rows are cut into bands and spread over threads, and in every render; on the
// fast path, any window of a frame renders the whole frame's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/options.h"
#include "resources/resources.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/kernel/stages/neighbourhood_reference.h"
#include "tests/random.h"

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

// A pixel's value depends on its own inputs only, never on the pixels that share
// its batch: a window shifts which pixels those are (a window one pixel wide, or
// starting at an odd x, puts every pixel in a new batch, or in a padded tail).
// The frame holds values that overflow a conversion, infinities, NaN, subnormals
// and signed zeros beside ordinary colours; the settings take the fast path's
// skips of both conversion pairs, of one, of none, and run the stages that
// choose per pixel.
TEST(WholeFrame, EveryWindowOnTheFastPathRendersTheWholeFramePixels) {
    constexpr float kInf = std::numeric_limits<float>::infinity(), kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    const float extremes[] = {1e20f, -1e20f, 3e38f, -3.4028235e38f, kInf, -kInf, kNaN, -kNaN,
                              kTiny, -kTiny, 1e-41f, 1e-39f, -0.0f, 0.0f};
    kh::test::Random rng(0x77696e64ull);
    constexpr int32_t kW = 53, kH = 6;
    TestImage image(kW, kH, float3{0.0f, 0.0f, 0.0f});
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            float c[3];
            for (float& v : c) v = rng.chance(0.2) ? rng.pick(extremes) : static_cast<float>(-0.1 + 1.6 * rng.unit());
            // Two channels alike: two infinities leave a NaN hue, which the skin stage turns the pixel by.
            if (rng.chance(0.1)) c[1] = c[0] = rng.pick(extremes);
            image.set(x, y, float3{c[0], c[1], c[2]});
        }

    struct Setting {
        const char* name;
        void (*set)(KHParams&);
    };
    const Setting settings[] = {
        {"defaults", [](KHParams&) {}},
        {"master 0.5", [](KHParams& p) { p.master = 0.5f; }},
        {"sRGB", [](KHParams& p) { p.space = kSpaceSRGB; }},
        {"linear", [](KHParams& p) { p.space = kSpaceLinearRec709; }},
        {"exposure 0.5", [](KHParams& p) { p.exposure = 0.5f; }},
        {"linear, exposure -1, master 0.5", [](KHParams& p) {
             p.space = kSpaceLinearRec709;
             p.exposure = -1.0f;
             p.master = 0.5f;
         }},
        {"gamma 2.4, saturation 1.2", [](KHParams& p) {
             p.space = kSpaceRec709Gamma24;
             p.saturation = 1.2f;
         }},
        {"skin rotation, even skin", [](KHParams& p) {
             p.skinHue = 30.0f;
             p.skinEven = 1.0f;
         }},
        // Beyond the page's range, as a stored project may hold: turns past 20 pi radians.
        {"skin rotation of 3590 degrees", [](KHParams& p) {
             p.skinHue = 3590.0f;
             p.skinEven = 1.0f;
         }},
        {"every stage", [](KHParams& p) { p = everythingOn(); }},
    };

    for (KHTarget target : kKHTargets) {
        if (target == KHTarget::Scalar || !kh_target_runs(target)) continue;
        for (const Setting& s : settings) {
            KHParams p = neutralParams();
            s.set(p);
            const KHPrepared prepared = kh_prepare(p, kW, kH);
            const KHFrame f{&p, &prepared, KHSource{image.view(0), image.view(1), image.view(2)}, stockBlock().data(),
                            kh_whole_picture(kW, kH), 3};
            std::vector<float> whole(image.pixels.size());
            for (int32_t y = 0; y < kH; ++y)
                kh_grade_run(target, f, y, 0, kW, &image.pixels[size_t(y) * kW * 4], &whole[size_t(y) * kW * 4]);
            int32_t differing = 0;
            std::string first;
            for (int32_t window = 0; window < 40; ++window) {
                // One in four a pixel wide, one in four from an odd x, the rest anywhere.
                const int32_t x1 = window % 4 == 1 ? 1 + 2 * rng.below(kW / 2) : rng.below(kW);
                const int32_t width = window % 4 == 0 ? 1 : 1 + rng.below(kW - x1);
                const int32_t y1 = rng.below(kH), y2 = y1 + 1 + rng.below(kH - y1);
                std::vector<float> out(size_t(width) * 4);
                for (int32_t y = y1; y < y2; ++y) {
                    const size_t start = (size_t(y) * kW + x1) * 4;
                    kh_grade_run(target, f, y, x1, width, &image.pixels[start], out.data());
                    for (int32_t i = 0; i < width; ++i) {
                        const float* in = &image.pixels[start + 4 * i];
                        const float* w = &whole[start + 4 * i];
                        if (std::memcmp(&out[4 * i], w, 3 * sizeof(float)) == 0 || differing++ > 0) continue;
                        std::ostringstream why;
                        why.precision(9);
                        why << "pixel (" << x1 + i << ", " << y << ") source " << in[0] << " " << in[1] << " "
                            << in[2] << ", in the window from x " << x1 << ", " << width << " wide " << out[4 * i]
                            << " " << out[4 * i + 1] << " " << out[4 * i + 2] << ", in the whole frame " << w[0]
                            << " " << w[1] << " " << w[2];
                        first = why.str();
                    }
                }
            }
            EXPECT_EQ(differing, 0) << kh_target_name(target) << ", " << s.name << "; the first: " << first;
        }
    }
}

}  // namespace
