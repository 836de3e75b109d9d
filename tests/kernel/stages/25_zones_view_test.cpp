#include "kernel/stages/25_zones_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/colour.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(ZonesView, ZoneOfLinearLuma) {
    const struct {
        float luma;
        int32_t zone;
    } cases[] = {
        {0.18f, 3},      {0.72f, 5},       // 2 stops up is already the top zone
        {0.005625f, 2},  // 5 stops down is the blue zone, not the bottom one
        {0.0f, 1},       {-0.5f, 1},       {NAN, 1},        {0.005f, 1},    {0.04f, 2},
        {0.05f, 3},      {0.25f, 3},       {0.26f, 4},      {0.7f, 4},      {1e30f, 5},
    };
    for (const auto& k : cases) EXPECT_EQ(kh_exposure_zone(k.luma), k.zone) << k.luma;
}

TEST(ZonesView, ZoneColourIsTheStoredValuesRaisedTo2Point4ThenEncoded) {
    KHParams p = neutralParams();
    p.space = 3;
    // A working-encoded mid grey sits in the green zone.
    const float3 grey = kh_working_encode(float3{0.18f, 0.18f, 0.18f});
    const float3 green = kh_zones_view(grey, p);
    EXPECT_FLOAT_EQ(green.x, std::pow(0.3581689f, 2.4f));
    EXPECT_FLOAT_EQ(green.y, std::pow(0.60502702f, 2.4f));
    EXPECT_FLOAT_EQ(green.z, std::pow(0.3581689f, 2.4f));
    // In Rec.709 gamma 2.4 the stored values come back.
    p.space = 0;
    const float3 black = kh_zones_view(float3{0.0f, 0.0f, 0.0f}, p);
    EXPECT_NEAR(black.x, 0.111310787f, 1e-6f);
    EXPECT_NEAR(black.y, 0.061939165f, 1e-6f);
    EXPECT_NEAR(black.z, 0.45691216f, 1e-6f);

    // Every zone, from a linear grey in each: 5.5, 3, 1 stops down, 1 and 3 stops up.
    const struct {
        float linear;
        float3 stored;
    } zones[] = {{0.18f / 45.0f, {0.111310787f, 0.061939165f, 0.45691216f}},
                 {0.18f / 8.0f, {0.061939165f, 0.3581689f, 0.80251354f}},
                 {0.18f / 2.0f, {0.3581689f, 0.60502702f, 0.3581689f}},
                 {0.18f * 2.0f, {0.95062834f, 0.80251354f, 0.11131079f}},
                 {0.18f * 8.0f, {0.95062834f, 0.13105944f, 0.04219051f}}};
    for (const auto& z : zones) {
        const float3 out = kh_zones_view(kh_working_encode(float3{z.linear, z.linear, z.linear}), p);
        EXPECT_NEAR(out.x, z.stored.x, 1e-6f) << z.linear;
        EXPECT_NEAR(out.y, z.stored.y, 1e-6f) << z.linear;
        EXPECT_NEAR(out.z, z.stored.z, 1e-6f) << z.linear;
    }
}

}  // namespace
