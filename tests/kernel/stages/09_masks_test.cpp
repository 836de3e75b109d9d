/*
 * Pins the skin, foliage and sky masks to Gaussian falloffs around fixed hue centres, closed by
 * gates for weak saturation and low luma. The expected values are computed in double by a local
 * bell curve from hand-worked hue distances. Further tests vary the skin width alone and feed
 * colours outside the normal range.
 */
#include "kernel/stages/09_masks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_fixture.h"

namespace {

// Both arguments are in turns of the hue circle, and d must already be the shorter way round: hue
// 0.6 is 0.475 from the skin centre 0.075, not 0.525.
double gauss(double d, double sigma) { return std::exp(-0.5 * (d / sigma) * (d / sigma)); }

TEST(Masks, WeightsOfTypicalColours) {
    struct Case {
        const char* name;
        float3 colour;
        double skin, foliage, sky, tolerance;
    };
    // The centres behind these distances are 0.075, 0.285 and 0.605. A tolerance of 0 demands an
    // exact zero, so a closed gate may leave no residue.
    const Case cases[] = {
        {"grey", {0.5f, 0.5f, 0.5f}, 0.0, 0.0, 0.0, 0.0},
        {"black", {0.0f, 0.0f, 0.0f}, 0.0, 0.0, 0.0, 0.0},
        {"dark red (luma gate 0)", {0.05f, 0.0f, 0.0f}, 0.0, 0.0, 0.0, 0.0},
        // Pure working red: hue 0, saturation 1, luma 0.2126 (gates open).
        {"red", {1.0f, 0.0f, 0.0f}, gauss(0.075, 0.075), gauss(0.285, 0.105), gauss(0.395, 0.08), 1e-6},
        // Hue 0.98 turns is 0.095 from the skin centre across the wrap.
        {"hue 0.98", {1.0f, 0.0f, 0.12f}, gauss(0.095, 0.075), gauss(0.305, 0.105), gauss(0.375, 0.08), 1e-5},
        // Hue 0.6 (sky blue), saturation 0.8.
        {"sky", {0.2f, 0.52f, 1.0f}, gauss(0.475, 0.075), gauss(0.315, 0.105), gauss(0.005, 0.08), 1e-5},
    };
    for (const Case& c : cases) {
        const KHMasks m = kh_masks(c.colour, neutralParams());
        EXPECT_NEAR(m.skin, c.skin, c.tolerance) << c.name;
        EXPECT_NEAR(m.foliage, c.foliage, c.tolerance) << c.name;
        EXPECT_NEAR(m.sky, c.sky, c.tolerance) << c.name;
    }
    EXPECT_NEAR(kh_masks(float3{1.0f, 0.0f, 0.0f}, neutralParams()).skin, 0.61, 0.005);
}

TEST(Masks, SkinWidthChangesOnlyTheSkinMask) {
    // The hue is about 0.067, slightly off the skin centre. At the centre itself the falloff is 1
    // for every width and the test would see no change.
    const float3 c{0.8f, 0.5f, 0.3f};
    const KHMasks base = kh_masks(c, neutralParams());
    for (float width : {0.025f, 0.18f}) {
        KHParams p = neutralParams();
        p.skinWidth = width;
        const KHMasks m = kh_masks(c, p);
        EXPECT_NE(m.skin, base.skin) << width;
        EXPECT_EQ(m.foliage, base.foliage) << width;
        EXPECT_EQ(m.sky, base.sky) << width;
    }
}

TEST(Masks, StayWithinUnitRangeForOddColours) {
    const float3 colours[] = {{-0.5f, 0.2f, 0.1f}, {3.0f, -2.0f, 0.0f}, {1e-7f, 0.0f, 0.0f}, {-1.0f, -0.5f, -0.2f}};
    for (const float3& c : colours) {
        const KHMasks m = kh_masks(c, neutralParams());
        for (float v : {m.skin, m.foliage, m.sky}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

}  // namespace
