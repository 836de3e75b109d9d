/*
 * Checks the view that replaces the picture with one mask drawn as grey, in each of the output
 * spaces 0 to 3.
 */
#include "kernel/stages/10_matte_view.h"

#include <gtest/gtest.h>

#include "kernel/colour.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

TEST(MatteView, ShowsTheChosenMaskAsAnEncodedGrey) {
    const KHMasks masks{0.5f, 0.25f, 1.0f};
    const struct {
        int32_t view;
        // Views 2, 3 and 4 select the first, second and third mask; the three values differ so
        // that a mix-up shows.
        float mask;
    } cases[] = {{2, 0.5f}, {3, 0.25f}, {4, 1.0f}};
    for (const auto& k : cases)
        for (int32_t space = 0; space <= 3; ++space) {
            KHParams p = neutralParams();
            p.view = k.view;
            p.space = space;
            // The mask counts as a working-encoded value: it is decoded to linear, then encoded
            // for the output space.
            const float v = kh_encode(kh_working_decode(float3{k.mask, k.mask, k.mask}), space).x;
            const float3 out = kh_matte_view(masks, p);
            EXPECT_TRUE(sameBits(out, float3{v, v, v})) << "view " << k.view << " space " << space;
        }
    // A mask of 1 is linear white, 0 is black.
    KHParams linear = neutralParams();
    linear.view = 4;
    linear.space = 3;
    EXPECT_FLOAT_EQ(kh_matte_view(masks, linear).y, 1.0f);
    linear.view = 2;
    EXPECT_EQ(kh_matte_view(KHMasks{0.0f, 1.0f, 1.0f}, linear).x, 0.0f);
}

}  // namespace
