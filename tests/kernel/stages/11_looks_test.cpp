/*
 * Exercises the creative looks: a table turns the look number into a recipe, the recipe is applied
 * to the colour, skin protection restores part of the original chroma, and the mix blends the
 * result with the input. Expected values are rebuilt from the recipe and luma helpers, so stage
 * and helpers are tested against each other. Skin protection is controlled through a hand-made
 * mask, which keeps the mask stage out of these tests.
 */
#include "kernel/stages/11_looks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/colour.h"
#include "kernel/options.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

const float3 kSkin{0.72f, 0.52f, 0.42f};
const KHMasks kFullSkin{1.0f, 0.0f, 0.0f};
const KHMasks kNoMask{0.0f, 0.0f, 0.0f};

KHParams lookParams(int32_t look, float mix) {
    KHParams p = neutralParams();
    p.look = look;
    p.lookMix = mix;
    return p;
}

// Comparing raw bytes covers the whole recipe at once, and is stricter than == because 0.0 and
// -0.0 differ.
bool sameRecipe(const KHRecipe& a, const KHRecipe& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Looks, NoLookOrZeroMixLeavesTheColourBitIdentical) {
    // A negative look number and a negative mix both count as off, just like the neutral look and
    // a mix of 0.
    const KHParams cases[] = {lookParams(kLookNeutral, 1.0f), lookParams(kLookStylizedCopperTeal, 0.0f),
                              lookParams(-3, 1.0f), lookParams(kLookMonoNoirNight, -0.5f)};
    for (const KHParams& p : cases) EXPECT_TRUE(sameBits(kh_looks(kSkin, kFullSkin, p), kSkin)) << p.look;
}

TEST(Looks, TableRowsMatchTheirOptions) {
    // Spot checks at both ends of each family.
    EXPECT_TRUE(sameRecipe(kh_look_recipe(kLookNeutral), kNeutralRecipe));
    EXPECT_EQ(kh_look_recipe(kLookFilmSoftNegative).contrastPower, 1.08f);
    EXPECT_EQ(kh_look_recipe(kLookFilmSilverContrast).contrastPower, 1.24f);
    EXPECT_EQ(kh_look_recipe(kLookCommercialCleanStudio).rolloff, 0.08f);
    EXPECT_EQ(kh_look_recipe(kLookAtmospherePaleWinter).chromaScale, 0.69f);
    EXPECT_EQ(kh_look_recipe(kLookStylizedCopperTeal).shadowTintAmount, 0.16f);
    EXPECT_EQ(kh_look_recipe(kLookStylizedNeonViolet).highlightTintHue, 325.0f);
    EXPECT_EQ(kh_look_recipe(kLookMonoNoirNight).contrastPower, 1.4f);
    // Exactly the eight "Mono" looks are monochrome.
    for (int32_t look = kLookFilmSoftNegative; look < kLookCount; ++look)
        EXPECT_EQ(kh_look_recipe(look).chromaScale == 0.0f, look >= kLookMonoNeutralSilver) << look;
    // Positions past the table use the neutral recipe.
    EXPECT_TRUE(sameRecipe(kh_look_recipe(kLookCount), kNeutralRecipe));
    EXPECT_TRUE(sameRecipe(kh_look_recipe(1000), kNeutralRecipe));
}

// A number past the table must give nearly the same colour, but unlike kLookNeutral it is not held
// to identical bits.
TEST(Looks, LookPastTheTableIsNeutral) {
    const float3 out = kh_looks(kSkin, kFullSkin, lookParams(kLookCount, 1.0f));
    EXPECT_NEAR(out.x, kSkin.x, 1e-6f);
    EXPECT_NEAR(out.y, kSkin.y, 1e-6f);
    EXPECT_NEAR(out.z, kSkin.z, 1e-6f);
}

TEST(Looks, MonoLookStaysGreyOnSkin) {
    KHParams p = lookParams(kLookMonoNeutralSilver, 1.0f);
    // Full protection on full skin would normally bring the original chroma back; a monochrome
    // look must stay grey even then.
    p.skinProtect = 1.0f;
    const float3 out = kh_looks(kSkin, kFullSkin, p);
    EXPECT_NEAR(out.x, out.y, 1e-6f);
    EXPECT_NEAR(out.y, out.z, 1e-6f);
}

TEST(Looks, FullProtectionKeepsPreLookChromaOnTheLookLuma) {
    KHParams p = lookParams(kLookStylizedCopperTeal, 1.0f);
    p.skinProtect = 1.0f;
    const float3 Q = kh_apply_recipe(kSkin, kh_look_recipe(kLookStylizedCopperTeal));
    const float3 out = kh_looks(kSkin, kFullSkin, p);
    // Protection keeps each channel's distance from luma. The skin luma is about 0.555, so red
    // lies 0.165 above it and must end 0.165 above Yq.
    const float Yp = kh_luma(kSkin), Yq = kh_luma(Q);
    EXPECT_NEAR(kh_luma(out), Yq, 1e-6f);
    EXPECT_NEAR(out.x - Yq, kSkin.x - Yp, 1e-6f);
    EXPECT_NEAR(out.y - Yq, kSkin.y - Yp, 1e-6f);
    EXPECT_NEAR(out.z - Yq, kSkin.z - Yp, 1e-6f);

    // Half protection goes half-way; skinOn off or no skin leaves the plain look.
    p.skinProtect = 0.5f;
    const float3 half = kh_looks(kSkin, kFullSkin, p);
    // Q and the fully protected colour share the luma Yq, so half protection is their plain
    // average.
    EXPECT_NEAR(half.x, 0.5f * (Q.x + out.x), 1e-6f);
    p.skinProtect = 1.0f;
    p.skinOn = 0;
    EXPECT_NEAR(kh_looks(kSkin, kFullSkin, p).x, Q.x, 1e-6f);
    p.skinOn = 1;
    EXPECT_NEAR(kh_looks(kSkin, kNoMask, p).x, Q.x, 1e-6f);
}

// The mix is not capped at 1: the result is input + mix x (look - input), so a mix of 2 doubles
// the change. The empty mask keeps skin protection out of the sum.
TEST(Looks, MixAboveOneExtrapolatesTheChange) {
    for (int32_t look : {kLookFilmWarmPrint, kLookAtmosphereBlueHour, kLookMonoSepiaArchive}) {
        const float3 once = kh_looks(kSkin, kNoMask, lookParams(look, 1.0f));
        const float3 twice = kh_looks(kSkin, kNoMask, lookParams(look, 2.0f));
        EXPECT_NEAR(twice.x - kSkin.x, 2.0f * (once.x - kSkin.x), 1e-6f) << look;
        EXPECT_NEAR(twice.y - kSkin.y, 2.0f * (once.y - kSkin.y), 1e-6f) << look;
        EXPECT_NEAR(twice.z - kSkin.z, 2.0f * (once.z - kSkin.z), 1e-6f) << look;
    }
}

}  // namespace
