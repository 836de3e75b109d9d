// The renderer's host side on the built bundle: which frames it renders, and what it
// hands back.
#include "cli/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kh::cli {
namespace {

Picture gradient(int width, int height) {
    Picture pic(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float* p = pic.row(y) + x * 4;
            p[0] = 0.05f + 0.9f * x / width;
            p[1] = 0.1f + 0.8f * y / height;
            p[2] = 0.3f + 0.02f * ((x + y) % 5);
            p[3] = 0.25f + 0.5f * ((x * 7 + y) % 3);  // distinct alpha, to see it pass through
        }
    return pic;
}

TEST(Renderer, AFrameTheEffectPassesThroughIsNotRendered) {
    Renderer renderer(KH_TEST_BUNDLE, 2, nullptr);
    const Picture source = gradient(32, 20);
    struct Case {
        const char* name;
        const char* value;
        bool rendered;
    };
    // In order, each on top of the last.
    const Case cases[] = {
        {"bypass", "on", false},
        {"bypass", "off", true},
        {"master", "0", false},
        {"master", "0.5", true},
        {"bypass", "on", false},
    };
    for (const Case& c : cases) {
        renderer.set(c.name, c.value);
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const std::optional<Picture> out = renderer.render(source, 3);
        ASSERT_EQ(out.has_value(), c.rendered);
        if (!out) continue;
        EXPECT_EQ(out->width, source.width);
        EXPECT_EQ(out->height, source.height);
        EXPECT_EQ(out->fileChannels, source.fileChannels);
        // The rows come back in the picture's order, with the source alpha, and
        // the source is left as it was.
        double worst = 0;
        for (int y = 0; y < source.height; ++y)
            for (int i = 0; i < source.width * 4; ++i) {
                const float a = source.data()[static_cast<size_t>(y) * source.width * 4 + i];
                const float b = out->data()[static_cast<size_t>(y) * source.width * 4 + i];
                if (i % 4 == 3)
                    ASSERT_EQ(a, b) << "alpha at row " << y;
                else
                    worst = std::max(worst, static_cast<double>(std::fabs(a - b)));
            }
        EXPECT_LT(worst, 0.05) << "a blend of half a neutral grade stays near its source";
        EXPECT_EQ(std::memcmp(source.data(), gradient(32, 20).data(), source.image.storage().size()), 0);
    }
}

// The writer's rows made band by band equal the whole picture's, over several
// render bands and with the neighbourhood stages, grain and the viewer transform on.
TEST(StreamedRender, GivesTheRowsOfTheWholeRender) {
    Renderer renderer(KH_TEST_BUNDLE, 3, nullptr);
    for (const char* s : {"bloom=0.5", "glowOpacity=0.5", "grain=0.4", "vignette=0.5", "space=Linear Rec.709"}) {
        const std::string text(s);
        renderer.set(text.substr(0, text.find('=')), text.substr(text.find('=') + 1));
    }
    Picture source = gradient(40, 600);
    source.attributes.attribute("Copyright", "kept");
    for (const char* state : {kOfxImageUnPreMultiplied, kOfxImagePreMultiplied}) {
        source.image.premultiplication = state;
        for (const Display display : {Display::None, Display::SRGB}) {
            SCOPED_TRACE(std::string(state) + (display == Display::None ? "" : ", sRGB display"));
            Picture whole = *renderer.render(source, 7);
            applyDisplay(whole, display);
            StreamedRender streamed(renderer, source, 7, display);
            EXPECT_EQ(streamed.layout().image.premultiplication, std::string(state));
            EXPECT_EQ(streamed.layout().height, 600);
            EXPECT_EQ(streamed.layout().attributes.get_string("Copyright"), "kept");
            for (int y = 0; y < source.height; y += 64) {
                const int n = std::min(64, source.height - y);
                ASSERT_EQ(std::memcmp(streamed.rows(y, n), whole.row(y), size_t(n) * source.width * 16), 0)
                    << "rows from " << y;
            }
        }
    }
}

}  // namespace
}  // namespace kh::cli
