// The kernel frame's exit rules as a host sees them through a render: the
// bypass short-cut, the split view and the master blend.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/params/params_fixture.h"

namespace kh::test {
namespace {

float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Values a grade would change or a careless copy would canonicalise.
float3 awkward(int x, int y) {
    const float values[] = {0.18f,  -0.25f, 1.75f, -0.0f, std::numeric_limits<float>::denorm_min(),
                            fromBits(0x7fc01234u), std::numeric_limits<float>::infinity(), 0.5f};
    return float3{values[(x + y) % 8], values[(x + 2 * y + 3) % 8], values[(3 * x + y + 5) % 8]};
}

TEST(FrameRender, BypassReturnsTheSourceBitForBitWhateverTheView) {
    Loaded l = load();
    host::Image source = image(8, 3, awkward);
    l.instance->setValue("bypass", 1.0);
    l.instance->setValue("exposure", 2.0);
    l.instance->setValue("glowOpacity", 1.0);
    l.instance->setValue("grain", 1.0);
    for (int view = 0; view < 7; ++view) {
        l.instance->setValue("view", double(view));
        host::Image out(source.bounds());
        ASSERT_EQ(l.instance->render(request(source, out)), kOfxStatOK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(std::memcmp(out.floatPixel(x, y), source.floatPixel(x, y), 4 * sizeof(float)), 0)
                    << "view " << view << " at " << x << "," << y;
    }
}

// Left of half the width the source, from the column at half on the graded
// result, blended by master; the same render as "Normal" there.
TEST(FrameRender, SplitViewShowsTheSourceLeftOfHalfTheWidth) {
    for (int width : {1920, 1921}) {
        Loaded l = load();
        host::Image source = image(width, 2, [width](int x, int y) {
            return float3{float(x) / float(width), 0.3f + 0.2f * y, 0.6f};
        });
        l.instance->setValue("space", 3.0);
        l.instance->setValue("exposure", 1.0);
        l.instance->setValue("master", 0.7);
        host::Image split(source.bounds()), normal(source.bounds());
        l.instance->setValue("view", 1.0);
        ASSERT_EQ(l.instance->render(request(source, split)), kOfxStatOK);
        l.instance->setValue("view", 0.0);
        ASSERT_EQ(l.instance->render(request(source, normal)), kOfxStatOK);
        const int half = width / 2;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                const bool left = x < half;
                ASSERT_TRUE(sameRGB(split, left ? source : normal, x, y)) << width << " at " << x << "," << y;
            }
        EXPECT_FALSE(sameRGB(split, source, half, 1)) << "the column at half is graded";
    }
}

// Decoding and encoding again round by a few float steps; in DaVinci
// Intermediate a bright channel sits at about 40 in linear light and its matrix
// rounding reaches the dimmer channels, hence the wider bound there: the
// reference keeps within 2e-5, and a fast target within the 1e-4 of full scale
// it is allowed beside twice that.
TEST(FrameRender, HalfMasterWithNeutralStagesReturnsTheSourceUpToRounding) {
    Loaded l = load();
    host::Image source = image(16, 4, [](int x, int y) {
        return float3{0.02f + 0.06f * x, 0.9f - 0.2f * y, 0.25f + 0.01f * (x + y)};
    });
    for (int space = 0; space < 4; ++space) {
        const float bound = space == 2 ? 1e-4f + 2.0f * 2e-5f : 2e-6f;
        l.instance->setValue("space", double(space));
        host::Image full(source.bounds()), half(source.bounds());
        l.instance->setValue("master", 1.0);
        ASSERT_EQ(l.instance->render(request(source, full)), kOfxStatOK);
        l.instance->setValue("master", 0.5);
        ASSERT_EQ(l.instance->render(request(source, half)), kOfxStatOK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c) {
                    const float s = source.floatPixel(x, y)[c], graded = full.floatPixel(x, y)[c];
                    EXPECT_NEAR(graded, s, bound) << "space " << space << " at " << x << "," << y << " channel " << c;
                    // The blend is made in the input encoding, against the source pixel.
                    EXPECT_EQ(half.floatPixel(x, y)[c], s + (graded - s) * 0.5f)
                        << "space " << space << " at " << x << "," << y << " channel " << c;
                }
    }
}

}  // namespace
}  // namespace kh::test
