// A frame with every stage at work renders the same pixels whatever the number
// of CPUs the host offers, and in every render of the same frame; any render
// window of a frame holds the whole frame's pixels.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "kernel/fast/targets.h"
#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

struct Rendered {
    std::vector<unsigned char> pixels;
    std::vector<unsigned> multiThreadCalls;
};

Rendered renderFrame(OfxRectI bounds, unsigned cpus, double time) {
    host::Options options;
    options.cpus = cpus;
    Loaded l = load(options);
    for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
    Image source = picture(bounds);
    Image output = blank(bounds);
    l.host->resetTrace();
    EXPECT_EQ(l.instance->render(request(&source, &output, time)), kOfxStatOK);
    return Rendered{output.storage(), l.host->trace().multiThreadCalls};
}

TEST(WholeFrame, SamePixelsWithOneAndWithEightCpusAndInTwoRenders) {
    const OfxRectI bounds{0, 0, 64, 48};
    const Rendered one = renderFrame(bounds, 1, 12.0);
    const Rendered eight = renderFrame(bounds, 8, 12.0);
    EXPECT_TRUE(one.pixels == eight.pixels);
    EXPECT_TRUE(one.pixels == renderFrame(bounds, 8, 12.0).pixels);
    EXPECT_FALSE(one.pixels == renderFrame(bounds, 8, 13.0).pixels);  // grain and dust move on
    EXPECT_FALSE(one.pixels == picture(bounds).storage());
}

// 64 x 48 is too small to be cut into bands (about 4096 pixels a band); a
// 256 x 128 frame runs as eight bands on eight CPUs and must not differ either.
TEST(WholeFrame, SamePixelsWhenTheFrameRunsAsEightBands) {
    const OfxRectI bounds{0, 0, 256, 128};
    const Rendered one = renderFrame(bounds, 1, 3.0);
    const Rendered eight = renderFrame(bounds, 8, 3.0);
    EXPECT_TRUE(one.multiThreadCalls.empty());
    // The glow first has the source decoded once, over the same bands, and on a
    // fast target its grid summed down the columns in a second pass.
    EXPECT_EQ(eight.multiThreadCalls, std::vector<unsigned>(kh_best_target() == KHTarget::Scalar ? 2 : 3, 8u));
    EXPECT_TRUE(one.pixels == eight.pixels);
}

// Hosts that render a frame in row bands (a window each, into the frame's
// output) get the frame of one whole render: the neighbourhood stages' pre-pass
// around each band must reach every row its taps read, in straight and in
// premultiplied footage.
TEST(WholeFrame, SamePixelsWhenAHostRendersTheFrameBandByBand) {
    const OfxRectI bounds{0, 0, 96, 160};
    for (const char* state : {kOfxImageUnPreMultiplied, kOfxImagePreMultiplied}) {
        host::Options options;
        options.cpus = 4;
        Loaded l = load(options);
        for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
        Image source = picture(bounds);
        source.premultiplication = state;
        Image whole = blank(bounds);
        ASSERT_EQ(l.instance->render(request(&source, &whole, 5.0)), kOfxStatOK);
        for (const int rows : {1, 7, 50}) {
            Image banded = blank(bounds);
            for (int y = bounds.y1; y < bounds.y2; y += rows) {
                host::RenderRequest r = request(&source, &banded, 5.0);
                r.window = OfxRectI{bounds.x1, y, bounds.x2, std::min(bounds.y2, y + rows)};
                ASSERT_EQ(l.instance->render(r), kOfxStatOK);
            }
            EXPECT_TRUE(banded.storage() == whole.storage()) << state << ", bands of " << rows << " rows";
        }
    }
}


// A host may ask for any window of a frame. At a new instance's defaults the
// fast path skips conversions except for values that overflow them: a pixel
// must come out as in the whole frame whichever pixels a window puts beside it.
TEST(WholeFrame, SamePixelsInEveryRenderWindowOfAFrameWithExtremeValues) {
    const OfxRectI bounds{0, 0, 61, 9};
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float extremes[] = {1e20f, -3e38f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min(), 1e-39f, -0.0f};
    Image source = picture(bounds);
    for (int y = bounds.y1; y < bounds.y2; ++y)
        for (int x = bounds.x1; x < bounds.x2; ++x)
            if ((x * 7 + y * 3) % 5 == 0) source.floatPixel(x, y)[(x + y) % 3] = extremes[(x * 5 + y) % 8];
    for (const double master : {1.0, 0.5}) {
        Loaded l = load();
        l.instance->setValue("master", master);
        Image whole = blank(bounds);
        ASSERT_EQ(l.instance->render(request(&source, &whole)), kOfxStatOK);
        const OfxRectI windows[] = {{3, 0, 4, 9}, {1, 2, 8, 5}, {5, 1, 36, 8}, {13, 0, 61, 9}, {30, 4, 31, 5}};
        for (const OfxRectI& w : windows) {
            Image part = blank(bounds);
            host::RenderRequest r = request(&source, &part);
            r.window = w;
            ASSERT_EQ(l.instance->render(r), kOfxStatOK);
            int differing = 0;
            for (int y = w.y1; y < w.y2; ++y)
                for (int x = w.x1; x < w.x2; ++x)
                    differing += std::memcmp(part.floatPixel(x, y), whole.floatPixel(x, y), 4 * sizeof(float)) != 0;
            EXPECT_EQ(differing, 0) << "master " << master << ", window from (" << w.x1 << ", " << w.y1 << ") to ("
                                    << w.x2 << ", " << w.y2 << ")";
        }
    }
}

}  // namespace
}  // namespace kh::test
