// Loading the built bundle through the test host, and pictures to render.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "host/host.h"
#include "tests/plugin/everything_on.h"

namespace kh::test {

using host::Components;
using host::Depth;
using host::Image;
using host::RowOrder;

inline const char* bundlePath() { return KH_TEST_BUNDLE; }

// A host, the plug-in opened in it and one instance, in the given context.
struct Loaded {
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Plugin> plugin;
    std::unique_ptr<host::Instance> instance;
};

inline Loaded load(host::Options options = host::Options(), const std::string& context = "") {
    Loaded l;
    l.host = std::make_unique<host::Host>(std::move(options));
    l.plugin = l.host->open(bundlePath());
    l.instance = l.plugin->createInstance(context);
    return l;
}

// What the output holds before a render: a NaN payload the kernel never produces.
constexpr uint32_t kSentinel = 0x7fc0deadu;

inline uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline void fillSentinel(Image& img) {
    if (img.depth() != Depth::Float) {
        std::memset(img.storage().data(), 0xa5, img.storage().size());
        return;
    }
    const float s = fromBits(kSentinel);
    for (size_t i = 0; i + 4 <= img.storage().size(); i += 4) std::memcpy(&img.storage()[i], &s, 4);
}

// A float RGBA picture that differs in every pixel and row, by image-relative position.
inline void fillPicture(Image& img) {
    const OfxRectI b = img.bounds();
    for (int y = b.y1; y < b.y2; ++y)
        for (int x = b.x1; x < b.x2; ++x) {
            float* p = img.floatPixel(x, y);
            const float u = float(x - b.x1) / float(b.x2 - b.x1), v = float(y - b.y1) / float(b.y2 - b.y1);
            p[0] = 0.05f + 0.9f * u;
            p[1] = 0.05f + 0.9f * v;
            p[2] = 0.5f * (u + v);
            p[3] = 0.25f + 0.5f * v;
        }
}

inline Image picture(OfxRectI bounds, RowOrder order = RowOrder::BottomUp, int padding = 0) {
    Image img(bounds, Depth::Float, Components::RGBA, order, padding);
    fillPicture(img);
    return img;
}

inline Image blank(OfxRectI bounds, RowOrder order = RowOrder::BottomUp, int padding = 0) {
    Image img(bounds, Depth::Float, Components::RGBA, order, padding);
    fillSentinel(img);
    return img;
}

// How many pixels of row y still hold the sentinel.
inline int untouchedInRow(const Image& img, int y) {
    int n = 0;
    for (int x = img.bounds().x1; x < img.bounds().x2; ++x)
        for (int c = 0; c < 4; ++c) n += bits(img.floatPixel(x, y)[c]) == kSentinel;
    return n / 4;
}

inline host::RenderRequest request(Image* source, Image* output, double time = 0) {
    host::RenderRequest r;
    r.source = source;
    r.output = output;
    r.time = time;
    return r;
}

// Every image the plug-in fetched was released once, and every block of image
// memory given back, unlocked first.
inline void expectAllReleased(const host::Trace& t) {
    for (const char* clip : {"Source", "Output"}) {
        const int fetched = t.imagesFetched.count(clip) ? t.imagesFetched.at(clip) : 0;
        const int released = t.imagesReleased.count(clip) ? t.imagesReleased.at(clip) : 0;
        EXPECT_LE(fetched, 1) << clip;
        EXPECT_EQ(fetched, released) << clip;
    }
    EXPECT_EQ(t.badReleases, 0);
    EXPECT_EQ(t.imageMemoryAllocations, t.imageMemoryFrees);
    EXPECT_EQ(t.imageMemoryUnbalanced, 0);
}

}  // namespace kh::test
