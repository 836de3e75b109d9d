// The gate weave through the host: the weaved frame is the unweaved frame moved
// by the frame's offset, grain and dust ride with the picture, the vignette stays,
// and no host arrangement (instances, CPUs, windows) changes a bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/motion.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

constexpr double kWeave = 3.0;

using Settings = std::function<void(host::Instance&)>;

// The weave is given at 1080 lines: at 360 a weave of 3 moves the picture by up to a pixel.
constexpr int kWidth = 160, kHeight = 360;

// A picture with detail in every pixel, or one flat opaque grey.
Image source(bool flat, const OfxRectI& bounds = {0, 0, kWidth, kHeight}) {
    Image img = picture(bounds);
    if (flat)
        for (int y = bounds.y1; y < bounds.y2; ++y)
            for (int x = bounds.x1; x < bounds.x2; ++x) {
                float* p = img.floatPixel(x, y);
                p[0] = p[1] = p[2] = 0.45f;
                p[3] = 1.0f;
            }
    return img;
}

// The weave the effect draws for this frame, from the kernel's own definition.
KHWeave weaveOf(double weave, int frame, int height, int view = kViewNormal) {
    KHParams p = neutralParams();
    p.weave = static_cast<float>(weave);
    p.view = view;
    return kh_weave(p, frame, height);
}

// A frame whose weave is well over half its amount across, found once.
int farFrame() {
    static const int frame = [] {
        for (int f = 0;; ++f) {
            const KHWeave w = weaveOf(kWeave, f, kHeight);
            if (std::fabs(w.x.offset) > 0.6f * float(kWeave) * kHeight / 1080.0f) return f;
        }
    }();
    return frame;
}

Image render(host::Instance& instance, const Image& src, int frame = farFrame(), std::optional<OfxRectI> window = {}) {
    Image out(src.bounds(), Depth::Float, Components::RGBA, RowOrder::BottomUp);
    fillSentinel(out);
    host::RenderRequest r = request(const_cast<Image*>(&src), &out, frame);
    r.window = window;
    EXPECT_EQ(instance.render(r), kOfxStatOK);
    return out;
}

// `unweaved` moved by the weave with the effect's filter, edges clamped; alpha kept.
Image moved(const Image& unweaved, const KHWeave& w) {
    Image out = unweaved;
    const OfxRectI b = unweaved.bounds();
    const int width = b.x2 - b.x1, height = b.y2 - b.y1;
    std::vector<std::vector<float>> across(4, std::vector<float>(4 * size_t(width)));
    for (int y = 0; y < height; ++y) {
        int32_t rows[4];
        kh_weave_rows(w, y, height, rows);
        const float* taps[4];
        for (int k = 0; k < 4; ++k) {
            kh_weave_across(w, unweaved.floatPixel(b.x1, b.y1 + rows[k]), 0, width, 0, width, across[k].data());
            taps[k] = across[k].data();
        }
        std::vector<float> row(4 * size_t(width));
        kh_weave_down(w, taps, width, row.data());
        float* o = out.floatPixel(b.x1, b.y1 + y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) o[4 * x + c] = row[4 * x + c];
    }
    return out;
}

// The largest difference of red, green and blue over the picture but a border of
// `margin` pixels; alpha must be equal.
float largestDifference(const Image& a, const Image& b, int margin = 0) {
    float worst = 0.0f;
    const OfxRectI r = a.bounds();
    for (int y = r.y1 + margin; y < r.y2 - margin; ++y)
        for (int x = r.x1 + margin; x < r.x2 - margin; ++x) {
            const float *p = a.floatPixel(x, y), *q = b.floatPixel(x, y);
            EXPECT_EQ(bits(p[3]), bits(q[3])) << x << "," << y;
            for (int c = 0; c < 3; ++c) {
                const float d = std::fabs(p[c] - q[c]);
                worst = std::max(worst, std::isnan(d) ? INFINITY : d);
            }
        }
    return worst;
}

struct MovesCase {
    const char* name;
    bool flat;
    Settings set;
};

TEST(Weave, TheWeavedFrameIsTheUnweavedFrameMovedGrainAndDustWithIt) {
    const MovesCase cases[] = {
        {"a grade on a picture", false,
         [](host::Instance& i) {
             i.setChoice("look", "Film - Warm Print");
             i.setValue("negativeStock", 2);
             i.setValue("contrast", 1.2);
             i.setValue("glowOpacity", 0.4);
             i.setValue("halation", 0.5);
         }},
        {"grain on a flat grey", true, [](host::Instance& i) { i.setValue("grain", 1.5); }},
        {"dust and coloured grain on a flat grey", true,
         [](host::Instance& i) {
             i.setValue("grain", 1.0);
             i.setValue("grainChroma", 1.0);
             i.setValue("dustAmount", 1.0);
             i.setValue("dustOpacity", 1.0);
             i.setValue("dustSize", 0.25);
         }},
        {"half the grade, linear light", false,
         [](host::Instance& i) {
             i.setValue("master", 0.5);
             i.setValue("grain", 1.0);
             i.setChoice("space", "Linear Rec.709");
         }},
    };
    for (const MovesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Image src = source(c.flat);
        Loaded l = load();
        c.set(*l.instance);
        const Image unweaved = render(*l.instance, src);
        l.instance->setValue("weave", kWeave);
        const Image weaved = render(*l.instance, src);
        const KHWeave w = weaveOf(kWeave, farFrame(), kHeight);
        ASSERT_TRUE(w.moves);
        const float error = largestDifference(weaved, moved(unweaved, w));
        EXPECT_LE(error, 1e-5f);
        // The texture moved: the weaved frame is not the unweaved one.
        EXPECT_GT(largestDifference(weaved, unweaved), 1e-3f);
        std::printf("%s: offset (%.3f, %.3f), largest difference from the moved unweaved frame %.3g\n", c.name,
                    w.x.offset, w.y.offset, error);
    }
}

// Away from the edges: there the film's edge pixel is repeated, vignette and all.
TEST(Weave, TheVignetteStaysInTheFrame) {
    const Image src = source(true);
    Loaded l = load();
    l.instance->setValue("vignette", 2.0);
    l.instance->setChoice("lens", "Warm Vintage");
    const Image still = render(*l.instance, src);
    l.instance->setValue("weave", 4.0);
    const Image weaved = render(*l.instance, src);
    const KHWeave w = weaveOf(4.0, farFrame(), kHeight);
    const int margin = 2 + static_cast<int>(std::ceil(std::max(std::fabs(w.x.offset), std::fabs(w.y.offset))));
    // Moving the vignette with the picture would show; the weave leaves it where it was.
    const float carried = largestDifference(moved(still, w), still, margin);
    const float error = largestDifference(weaved, still, margin);
    EXPECT_GT(carried, 1e-4f);
    EXPECT_LE(error, 1e-5f);
    std::printf("vignette under a weave of (%.3f, %.3f): %.3g from the still one (moved with the picture: %.3g)\n",
                w.x.offset, w.y.offset, error, carried);
}

TEST(Weave, SplitViewShowsTheSourceUnmovedBesideTheWeavedGrade) {
    const Image src = source(false);
    Loaded l = load();
    l.instance->setChoice("look", "Film - Cool Print");
    l.instance->setValue("weave", kWeave);
    const Image normal = render(*l.instance, src);
    l.instance->setChoice("view", "Split Before After");
    const Image split = render(*l.instance, src);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(bits(split.floatPixel(x, y)[c]), bits((x < kWidth / 2 ? src : normal).floatPixel(x, y)[c]))
                    << x << "," << y << " channel " << c;
}

// With the output in another encoding, the left half is the source converted,
// as the split view shows it without a weave.
TEST(Weave, SplitViewsLeftHalfIsTheSourceInTheOutputEncoding) {
    const Image src = source(false);
    Loaded l = load();
    l.instance->setChoice("look", "Film - Cool Print");
    l.instance->setChoice("outputSpace", "sRGB");
    l.instance->setChoice("view", "Split Before After");
    const Image still = render(*l.instance, src);
    l.instance->setValue("weave", kWeave);
    const Image split = render(*l.instance, src);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 2; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(bits(split.floatPixel(x, y)[c]), bits(still.floatPixel(x, y)[c]))
                    << x << "," << y << " channel " << c;
}

TEST(Weave, PremultipliedFootageWeavesStraightAndTakesEachPixelsOwnAlpha) {
    Image straight = source(false);
    Image premultiplied = straight;
    const OfxRectI b = straight.bounds();
    for (int y = b.y1; y < b.y2; ++y)
        for (int x = b.x1; x < b.x2; ++x) {
            float* p = premultiplied.floatPixel(x, y);
            for (int c = 0; c < 3; ++c) p[c] *= p[3];
        }
    straight.premultiplication = kOfxImageUnPreMultiplied;
    premultiplied.premultiplication = kOfxImagePreMultiplied;
    Loaded l = load();
    l.instance->setValue("grain", 1.0);
    l.instance->setValue("weave", kWeave);
    const Image a = render(*l.instance, straight), m = render(*l.instance, premultiplied);
    for (int y = b.y1; y < b.y2; ++y)
        for (int x = b.x1; x < b.x2; ++x) {
            const float alpha = straight.floatPixel(x, y)[3];
            ASSERT_EQ(bits(m.floatPixel(x, y)[3]), bits(alpha));
            for (int c = 0; c < 3; ++c) {
                const float want = a.floatPixel(x, y)[c] * alpha;
                ASSERT_NEAR(m.floatPixel(x, y)[c], want, 1e-6f * std::max(1.0f, std::fabs(want))) << x << "," << y;
            }
        }
}

// The same frame from two instances, on 1 to 16 CPUs, as one window or as bands
// and columns of windows: the same bits.
TEST(Weave, NoInstanceCpuCountOrWindowChangesABit) {
    const OfxRectI bounds{-7, 3, 121, 303};
    const Image src = source(false, bounds);
    const auto settle = [](host::Instance& i) {
        i.setValue("weave", 4.0);
        i.setValue("weaveSpeed", 1.7);
        i.setValue("motionSeed", 12);
        i.setValue("grain", 0.8);
        i.setValue("dustAmount", 0.6);
        i.setValue("vignette", 1.0);
        i.setValue("glowOpacity", 0.5);
    };
    host::Options one;
    one.cpus = 1;
    Loaded first = load(one);
    settle(*first.instance);
    const Image whole = render(*first.instance, src);
    for (unsigned cpus : {2u, 3u, 16u}) {
        host::Options options;
        options.cpus = cpus;
        Loaded other = load(options);
        settle(*other.instance);
        EXPECT_TRUE(render(*other.instance, src).storage() == whole.storage()) << cpus << " CPUs";
        // Windows that cut the frame into rows and columns, filled one after the other.
        Image pieces(bounds, Depth::Float, Components::RGBA, RowOrder::BottomUp);
        fillSentinel(pieces);
        const int cutX = bounds.x1 + 37 + int(cpus), cutY = bounds.y1 + 1 + 11 * int(cpus);
        for (const OfxRectI& w : {OfxRectI{bounds.x1, bounds.y1, cutX, cutY}, OfxRectI{cutX, bounds.y1, bounds.x2, cutY},
                                  OfxRectI{bounds.x1, cutY, bounds.x2, cutY + 1},
                                  OfxRectI{bounds.x1, cutY + 1, bounds.x2, bounds.y2}}) {
            host::RenderRequest r = request(const_cast<Image*>(&src), &pieces, farFrame());
            r.window = w;
            ASSERT_EQ(other.instance->render(r), kOfxStatOK);
        }
        EXPECT_TRUE(pieces.storage() == whole.storage()) << cpus << " CPUs, in windows";
    }
}

}  // namespace
}  // namespace kh::test
