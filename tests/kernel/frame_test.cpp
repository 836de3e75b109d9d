#include "kernel/frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/stages/09_masks.h"
#include "kernel/stages/11_looks.h"
#include "kernel/stages/16_saturation.h"
#include "kernel/stages/17_density.h"
#include "kernel/stages/18_skin.h"
#include "kernel/stages/19_foliage_sky.h"
#include "kernel/stages/20_split_toning.h"
#include "kernel/stages/21_film_mode.h"
#include "kernel/stages/22_curves.h"
#include "kernel/stages/23_vignette_grain.h"
#include "kernel/stages/24_dust.h"
#include "kernel/stages/25_zones_view.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(Frame, BypassReturnsTheSourceBitForBitWhateverTheView) {
    TestImage img(4, 2, {0.3f, -0.2f, 1.7f});
    for (int32_t view = 0; view <= 6; ++view) {
        KHParams p = neutralParams();
        p.bypass = 1;
        p.view = view;
        p.exposure = 2.0f;
        const float3 out = img.transform(1, 1, p);
        EXPECT_TRUE(sameBits(out, img.pixel(1, 1))) << "view " << view;
    }
}

TEST(Frame, SplitViewShowsTheSourceLeftOfHalfTheWidth) {
    for (int32_t width : {1920, 1921}) {
        TestImage img(width, 1, {0.5f, 0.25f, 0.125f});
        KHParams p = neutralParams();
        p.view = 1;
        p.space = 3;
        p.master = 0.5f;
        p.exposure = 1.0f;  // once exposure is built the right half differs from the source
        const int32_t half = width / 2;
        EXPECT_TRUE(sameBits(img.transform(half - 1, 0, p), img.pixel(half - 1, 0))) << width;
        // The column at exactly half the width belongs to the result.
        const float3 right = img.transform(half, 0, p);
        p.view = 0;
        EXPECT_TRUE(sameBits(right, img.transform(half, 0, p))) << width;
    }
}

TEST(Frame, MasterHalfWithNeutralStagesReturnsTheSourceUpToRounding) {
    for (int32_t space = 0; space <= 3; ++space) {
        TestImage img(2, 2, {0.4f, 0.1f, 0.8f});
        KHParams p = neutralParams();
        p.space = space;
        p.master = 0.5f;
        const float3 out = img.transform(0, 0, p);
        EXPECT_NEAR(out.x, 0.4f, 2e-6f) << space;
        EXPECT_NEAR(out.y, 0.1f, 2e-6f) << space;
        EXPECT_NEAR(out.z, 0.8f, 2e-6f) << space;
    }
}

}  // namespace

namespace {

// A copy of the source decoded once per render must give the neighbourhood
// stages exactly the samples they would decode themselves.
TEST(Frame, DecodedSourceCopyGivesTheSameBits) {
    const int32_t width = 40, height = 24;
    TestImage img(width, height, {0.0f, 0.0f, 0.0f});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            img.set(x, y, {0.03f * (x % 7) + 0.5f * (y > 12), 0.9f - 0.02f * x, 0.1f + 0.04f * (y % 5)});
    for (int32_t space = 0; space <= 3; ++space) {
        KHParams p = neutralParams();
        p.space = space;
        p.lens = 2;
        p.bloom = 0.6f;
        p.glowOpacity = 0.8f;
        p.glowRadius = 40.0f;
        p.glowThreshold = 0.2f;
        p.threshold = 0.3f;
        EXPECT_EQ(kh_wants_linear_source(p), space != 3);

        std::vector<float> decoded(static_cast<size_t>(width) * height * 4);
        const KHSource src{img.view(0), img.view(1), img.view(2)};
        for (int32_t y = 0; y < height; ++y) kh_decode_row(src, y, space, &decoded[static_cast<size_t>(y) * width * 4]);
        KHPrepared plain = kh_prepare(p, width, height);
        KHPrepared cached = plain;
        cached.linearSource = KHSource{KHTex{decoded.data(), width * 4, 0, width, height},
                                       KHTex{decoded.data(), width * 4, 1, width, height},
                                       KHTex{decoded.data(), width * 4, 2, width, height}, true};
        // The driver's layout: the same copy in three planes.
        const size_t plane = static_cast<size_t>(width) * height;
        std::vector<float> planes(3 * plane);
        kh_part_planes(decoded.data(), plane, planes.data(), plane);
        KHPrepared planar = plain;
        planar.linearSource = kh_linear_planes(planes.data(), width, height);
        for (int32_t y = 0; y < height; y += 5)
            for (int32_t x = 0; x < width; x += 3) {
                const float3 a = transform(width, height, x, y, img.view(0), img.view(1), img.view(2), p, nullptr, 0, plain);
                const float3 b = transform(width, height, x, y, img.view(0), img.view(1), img.view(2), p, nullptr, 0, cached);
                const float3 c = transform(width, height, x, y, img.view(0), img.view(1), img.view(2), p, nullptr, 0, planar);
                ASSERT_TRUE(sameBits(a, b)) << "space " << space << " at " << x << "," << y;
                ASSERT_TRUE(sameBits(a, c)) << "space " << space << " at " << x << "," << y << ", planes";
            }
    }
}

}  // namespace

namespace {

// The finishing stages do not commute, so the frame must run them in pipeline
// order: saturation, density, skin, foliage and sky, split toning, film mode,
// curves, vignette and grain, dust, and only then the exposure-zone view.
TEST(Frame, FinishingStagesRunInPipelineOrder) {
    KHParams p = neutralParams();
    p.space = 3;  // linear in and out, so only the working encoding wraps the stages
    p.saturation = 1.2f;
    p.vibrance = 0.3f;
    p.density = 0.5f;
    p.densRed = 0.4f;
    p.skinHue = 10.0f;
    p.skinSat = 1.2f;
    p.folPreset = 1;
    p.skySat = 1.3f;
    p.splitPreset = 1;
    p.filmMode = 3;
    p.modeMix = 0.5f;
    p.curvePreset = 1;
    p.curveMasterMid = 0.55f;
    p.vignette = 1.0f;
    p.grain = 1.0f;
    p.dustAmount = 1.0f;
    p.dustOpacity = 1.0f;

    const int32_t width = 240, height = 1080;
    const float3 colour{0.45f, 0.3f, 0.2f};
    TestImage img(width, height, colour);
    auto finished = [&](int32_t x, int32_t y) {
        float3 c = kh_working_encode(colour);
        const KHMasks m = kh_masks(c, p);
        c = kh_saturation(c, p);
        c = kh_density(c, p);
        c = kh_skin(c, m, p);
        c = kh_foliage_sky(c, m, p);
        c = kh_split_toning(c, p);
        c = kh_film_mode(c, p);
        c = kh_curves(c, p);
        c = kh_vignette_grain(c, x, y, width, height, 7, p);
        return kh_dust(c, x, y, width, height, 7, p);
    };
    // A pixel in the core of a dark dust particle, so that dust, grain and the zone
    // view are ordered too.
    p.dustColour = float3{0.02f, 0.02f, 0.02f};
    int32_t x = 0, y = 0;
    while (!(kh_dust(colour, x, y, width, height, 7, p).y < 0.5f * colour.y)) {
        if (++x == width) x = 0, ++y;
        ASSERT_LT(y, height);
    }

    const float3 c = finished(x, y);
    EXPECT_TRUE(sameBits(img.transform(x, y, p, nullptr, 7), kh_blend(colour, kh_working_decode(c), 1.0f)));
    p.view = 6;
    EXPECT_TRUE(sameBits(img.transform(x, y, p, nullptr, 7), kh_zones_view(c, p)));
}

}  // namespace

namespace {

// The frame measures the masks only where a stage says it reads them: every stage
// that says it does not must give the same colour whatever the masks hold.
TEST(Frame, StagesThatReadNoMasksIgnoreThem) {
    using Stage = float3 (*)(float3, const KHMasks&, const KHParams&);
    struct Case {
        const char* name;
        Stage stage;
        bool (*reads)(const KHParams&);
        void (*set)(KHParams&);
    };
    const Case cases[] = {
        {"look off", kh_looks, kh_looks_protects_skin, [](KHParams& p) { p.look = 0; }},
        {"mono look", kh_looks, kh_looks_protects_skin, [](KHParams& p) { p.look = 33; }},
        {"look, skin off", kh_looks, kh_looks_protects_skin, [](KHParams& p) { p.look = 25; p.skinOn = 0; }},
        {"look", kh_looks, kh_looks_protects_skin, [](KHParams& p) { p.look = 25; }},
        {"skin neutral", kh_skin, kh_skin_active, [](KHParams&) {}},
        {"skin off", kh_skin, kh_skin_active, [](KHParams& p) { p.skinOn = 0; p.skinPop = 1.0f; }},
        {"skin pop", kh_skin, kh_skin_active, [](KHParams& p) { p.skinPop = 1.0f; }},
        {"foliage neutral", kh_foliage, kh_foliage_active, [](KHParams&) {}},
        {"foliage style", kh_foliage, kh_foliage_active, [](KHParams& p) { p.folPreset = 1; }},
        {"foliage unknown style", kh_foliage, kh_foliage_active, [](KHParams& p) { p.folPreset = 9; }},
        {"sky neutral", kh_sky, kh_sky_active, [](KHParams&) {}},
        {"sky hue", kh_sky, kh_sky_active, [](KHParams& p) { p.skyHue = 20.0f; }},
    };
    const float3 colours[] = {{0.7f, 0.4f, 0.3f}, {0.2f, 0.6f, 0.1f}, {0.1f, 0.3f, 0.8f}, {0.5f, 0.5f, 0.5f}};
    const KHMasks none{0.0f, 0.0f, 0.0f}, full{1.0f, 1.0f, 1.0f};
    int reading = 0;
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        c.set(p);
        if (c.reads(p)) {
            ++reading;
            continue;
        }
        for (const float3& colour : colours)
            EXPECT_TRUE(sameBits(c.stage(colour, none, p), c.stage(colour, full, p))) << c.name;
    }
    EXPECT_EQ(reading, 5);  // "look", "skin pop", both foliage styles, "sky hue"
    EXPECT_FALSE(kh_prepare(neutralParams(), 64, 64).readsMasks);
}

}  // namespace
