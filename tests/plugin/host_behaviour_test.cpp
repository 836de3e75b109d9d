// What caching and compositing hosts rely on: the frame-varying answer of the
// clip preferences, the parameters that make the host ask again, and the
// premultiplication state of the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "kernel/grade.h"
#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

// One row of the table below: `set` puts a freshly loaded instance into a state and `varying` is
// the answer the host must then hold. The lambda sets values only; the loop that runs the rows
// tells the host about the change.
struct VaryingCase {
    const char* name;
    std::function<void(host::Instance&)> set;
    bool varying;
};

TEST(ClipPreferences, FrameVaryingExactlyWhenTheFrameNumberShowsInThePicture) {
    const std::vector<VaryingCase> cases = {
        {"defaults", [](host::Instance&) {}, false},
        {"a look only", [](host::Instance& i) { i.setChoice("look", "Film - Warm Print"); }, false},
        {"grain on", [](host::Instance& i) { i.setValue("grain", 0.3); }, true},
        {"dust on", [](host::Instance& i) { i.setValue("dustAmount", 0.3); }, true},
        {"still dust", [](host::Instance& i) { i.setValue("dustAmount", 0.3); i.setValue("dustSpeed", 0.0); }, false},
        {"grain on with bypass", [](host::Instance& i) { i.setValue("grain", 0.3); i.setValue("bypass", 1.0); }, false},
        {"grain on, master 0", [](host::Instance& i) { i.setValue("grain", 0.3); i.setValue("master", 0.0); }, false},
        {"grain on, skin matte view",
         [](host::Instance& i) { i.setValue("grain", 0.3); i.setChoice("view", "Skin Matte"); }, false},
        {"weave on", [](host::Instance& i) { i.setValue("weave", 1.0); }, true},
        {"flicker on", [](host::Instance& i) { i.setValue("flicker", 0.1); }, true},
        {"printer lights only", [](host::Instance& i) { i.setValue("printerRed", 6.0); }, false},
        {"weave in the grey ramp", [](host::Instance& i) { i.setValue("weave", 1.0); i.setChoice("view", "Grey Ramp"); },
         false},
        {"weave, skin matte view",
         [](host::Instance& i) { i.setValue("weave", 1.0); i.setChoice("view", "Skin Matte"); }, false},
        // The flicker comes before the masks are measured.
        {"flicker, skin matte view",
         [](host::Instance& i) { i.setValue("flicker", 0.1); i.setChoice("view", "Skin Matte"); }, true},
        {"weave and flicker with bypass",
         [](host::Instance& i) { i.setValue("weave", 1.0); i.setValue("flicker", 0.1); i.setValue("bypass", 1.0); },
         false},
        {"grain keyed from 0", [](host::Instance& i) {
             i.setValueAtTime("grain", 0, {0.0});
             i.setValueAtTime("grain", 10, {0.4});
         }, true},
    };
    for (const VaryingCase& c : cases) {
        Loaded l = load();
        EXPECT_FALSE(l.instance->clipPreferences().frameVarying) << "a new instance";
        c.set(*l.instance);
        // A host asks again after a change of a slave parameter, here the grain.
        ASSERT_EQ(l.instance->changed("grain"), kOfxStatOK) << c.name;
        EXPECT_EQ(l.instance->clipPreferences().frameVarying, c.varying) << c.name;
        EXPECT_EQ(l.instance->clipPreferences().asked, 2) << c.name;
    }
}

TEST(ClipPreferences, HostsAskAgainForEveryParameterTheAnswerReadsAndNoOther) {
    Loaded l = load();
    const std::vector<std::string> slaves =
        l.plugin->contextDescriptor(l.instance->context()).strings(kOfxImageEffectPropClipPreferencesSlaveParam);
    // Compared as sets: the order in which the descriptor lists the parameters is free, but a name
    // too many or too few fails.
    EXPECT_EQ(std::set<std::string>(slaves.begin(), slaves.end()),
              std::set<std::string>(std::begin(kKHFrameDependencyParams), std::end(kKHFrameDependencyParams)));

    // Setting the value does not make the host ask. The grain is already 0.5 here, yet the stored
    // answer stays false through the change of exposure and turns true only when the grain itself
    // is reported as changed.
    l.instance->setValue("grain", 0.5);
    ASSERT_EQ(l.instance->changed("exposure"), kOfxStatOK);
    EXPECT_EQ(l.instance->clipPreferences().asked, 1) << "exposure cannot change the answer";
    EXPECT_FALSE(l.instance->clipPreferences().frameVarying);
    ASSERT_EQ(l.instance->changed("grain"), kOfxStatOK);
    EXPECT_TRUE(l.instance->clipPreferences().frameVarying);
}

TEST(ClipPreferences, TheOutputKeepsTheSourcesPremultiplication) {
    for (const char* state : {kOfxImageOpaque, kOfxImagePreMultiplied, kOfxImageUnPreMultiplied}) {
        Loaded l = load();
        Image source = picture({0, 0, 8, 4}), output = picture({0, 0, 8, 4});
        source.premultiplication = state;
        host::RenderRequest r;
        r.source = &source;
        r.output = &output;
        ASSERT_EQ(l.instance->render(r), kOfxStatOK) << state;
        // The state is a property of the source image, not a setting of the instance, so the
        // answer is read after a render that was given that image.
        EXPECT_EQ(l.instance->clipPreferences().outputPremultiplication, state);
    }
}

// A caching host shows a held frame again instead of rendering it: grain, dust,
// the weave and the flicker must still move, and a steady grade is shown from the cache.
TEST(CachingHost, GrainKeepsMovingOnAStillAndASteadyGradeComesFromTheCache) {
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, double>>>> cases = {
        {"grain", {{"grain", 0.6}, {"dustAmount", 0.5}}},
        {"steady", {}},
        {"weave", {{"weave", 4.0}}},
        {"flicker", {{"flicker", 0.2}}},
    };
    for (const auto& [name, settings] : cases) {
        const bool grain = !settings.empty();
        host::Options options;
        options.cacheFrames = true;
        Loaded l = load(options);
        l.instance->setChoice("look", "Film - Warm Print");
        for (const auto& [param, value] : settings) {
            l.instance->setValue(param, value);
            ASSERT_EQ(l.instance->changed(param), kOfxStatOK);
        }
        ASSERT_EQ(l.instance->changed("grain"), kOfxStatOK);
        // Tall enough for the weave, which is given at 1080 lines, to move it.
        Image still = picture({0, 0, 64, 360});
        std::vector<std::vector<unsigned char>> frames;
        for (int frame = 1; frame <= 5; ++frame) {
            Image out(still.bounds(), Depth::Float, Components::RGBA, RowOrder::BottomUp);
            host::RenderRequest r;
            r.source = &still;
            r.output = &out;
            r.time = frame;
            ASSERT_EQ(l.instance->render(r), kOfxStatOK);
            frames.push_back(out.storage());
        }
        const std::set<std::vector<unsigned char>> distinct(frames.begin(), frames.end());
        EXPECT_EQ(distinct.size(), grain ? 5u : 1u) << name;
        EXPECT_EQ(l.host->trace().framesFromCache, grain ? 0 : 4) << name;
    }
}

// Hosts that start the effect afresh for every frame (load, describe, create,
// render, destroy) get the frames of one long-lived instance.
TEST(FreshInstancePerFrame, RendersTheFramesOfOneInstance) {
    const auto settle = [](host::Instance& i) {
        for (const auto& [name, value] : kEverythingOn) i.setValue(name, value);
    };
    Image still = picture({0, 0, 48, 27});
    Loaded kept = load();
    settle(*kept.instance);
    for (int frame = 0; frame < 3; ++frame) {
        // `b` starts as a copy of `a`, so the comparison of whole storages at the end can differ
        // only through what the two renders wrote.
        Image a(still.bounds(), Depth::Float, Components::RGBA, RowOrder::BottomUp), b = a;
        host::RenderRequest r;
        r.source = &still;
        r.time = frame;
        r.output = &a;
        ASSERT_EQ(kept.instance->render(r), kOfxStatOK);
        // A host and plug-in of their own, taken through the actions in the order a host must use.
        // Being declared in this order, the instance goes out of scope before the plug-in, and the
        // plug-in before the host.
        host::Host host;
        host::Plugin plugin(host, bundlePath());
        ASSERT_EQ(plugin.load(), kOfxStatOK);
        ASSERT_EQ(plugin.describe(), kOfxStatOK);
        ASSERT_EQ(plugin.describeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
        std::unique_ptr<host::Instance> fresh = plugin.createInstance(kOfxImageEffectContextFilter);
        settle(*fresh);
        r.output = &b;
        ASSERT_EQ(fresh->render(r), kOfxStatOK);
        ASSERT_EQ(fresh->destroy(), kOfxStatOK);
        EXPECT_TRUE(a.storage() == b.storage()) << "frame " << frame;
    }
}

// A chart whose alpha ramps from 0 at the left to 1 at the right, with one NaN
// alpha, stored premultiplied.
Image premultipliedChart() {
    Image img = picture({0, 0, 96, 40});
    const OfxRectI b = img.bounds();
    for (int y = b.y1; y < b.y2; ++y)
        for (int x = b.x1; x < b.x2; ++x) {
            float* p = img.floatPixel(x, y);
            p[3] = float(x - b.x1) / float(b.x2 - b.x1 - 1);
            // This pixel would have had alpha 40/95, about 0.42. It lies away from the alpha-0
            // column, so the two special cases do not overlap.
            if (x == 40 && y == 20) p[3] = std::numeric_limits<float>::quiet_NaN();
            // Colours under the NaN alpha are multiplied by 1, which keeps the NaN out of them;
            // the column at alpha 0 gets its colours multiplied by 0.
            for (int c = 0; c < 3; ++c) p[c] *= std::isnan(p[3]) ? 1.0f : p[3];
        }
    img.premultiplication = kOfxImagePreMultiplied;
    return img;
}

// Both renders of a comparison use the same default time, so whatever depends on the frame number
// falls alike in them. The output is filled with a sentinel first, so that pixels a render leaves
// out show up. The status is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value.
Image render(host::Instance& instance, const Image& source, double time = 3) {
    Image output(source.bounds(), Depth::Float, Components::RGBA, RowOrder::BottomUp);
    fillSentinel(output);
    host::RenderRequest r;
    r.source = const_cast<Image*>(&source);
    r.output = &output;
    r.time = time;
    EXPECT_EQ(instance.render(r), kOfxStatOK);
    return output;
}

TEST(Premultiplied, GradedStraightAndPremultipliedAgainWithNeighboursReadStraight) {
    for (const char* space : {"Rec.709 Gamma 2.4", "Linear Rec.709"}) {
        Loaded l = load();
        for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
        // Set after the other values so that this colour space is the one that counts.
        l.instance->setChoice("space", space);
        const Image premultiplied = premultipliedChart();

        // What the effect must see: the colour divided by alpha where alpha is above 0.
        Image straight = premultiplied;
        straight.premultiplication = kOfxImageUnPreMultiplied;
        const OfxRectI b = straight.bounds();
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x) {
                float* p = straight.floatPixel(x, y);
                // False for 0 and for NaN alike, so those pixels keep their stored colours and
                // nothing is divided by 0. Example: alpha 19/95 = 0.2 with a stored 0.1 gives a
                // straight 0.5; if that grades to 0.6, the premultiplied render must hold 0.12.
                if (p[3] > 0.0f)
                    for (int c = 0; c < 3; ++c) p[c] /= p[3];
            }
        const Image expected = render(*l.instance, straight);
        const Image graded = render(*l.instance, premultiplied);

        int untouched = 0;
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x) {
                const float* in = premultiplied.floatPixel(x, y);
                const float* out = graded.floatPixel(x, y);
                const float* want = expected.floatPixel(x, y);
                // Bits are compared because a NaN alpha is unequal to itself as a float.
                EXPECT_EQ(bits(out[3]), bits(in[3])) << space << " alpha at " << x << "," << y;
                // Written as a negation so that NaN takes this branch too; `in[3] <= 0.0f` would
                // let it through to the colour check below.
                if (!(in[3] > 0.0f)) {
                    for (int c = 0; c < 4; ++c) EXPECT_EQ(bits(out[c]), bits(in[c])) << space << " at " << x << "," << y;
                    ++untouched;
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    const float w = want[c] * in[3];
                    // The tolerance is 1e-6 up to a magnitude of 1 and grows with the value above
                    // it, so 4e-6 at 4. Dividing by alpha and multiplying again rounds, which
                    // rules out equal bits here.
                    EXPECT_NEAR(out[c], w, 1e-6 * std::max(1.0f, std::fabs(w))) << space << " at " << x << "," << y;
                }
            }
        // 40 rows of the first column plus the one NaN pixel make 41. The count also proves that
        // the pass-through branch was really taken.
        EXPECT_EQ(untouched, b.y2 - b.y1 + 1) << "the alpha-0 column and the NaN pixel";
    }
}

TEST(Premultiplied, OpaqueFootageGradesExactlyAsStraight) {
    Loaded l = load();
    for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
    Image opaque = picture({0, 0, 64, 36});
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) opaque.floatPixel(x, y)[3] = 1.0f;
    const Image straight = render(*l.instance, opaque);
    // Only the flag changes between the two renders. At alpha 1 dividing and multiplying are
    // exact, so the results must agree in each byte, not just within a tolerance as for partial
    // alpha.
    opaque.premultiplication = kOfxImagePreMultiplied;
    const Image premultiplied = render(*l.instance, opaque);
    EXPECT_EQ(std::memcmp(straight.storage().data(), premultiplied.storage().data(), straight.storage().size()), 0);
}

// Premultiplied colour under a tiny alpha is huge once straight, up to past the
// float range: it is graded as held within the range and premultiplied again,
// finite; so is huge colour under an alpha past 1. An infinite alpha is taken
// as none: its colour passes as it came. Weaving, the film rows are made
// straight the same way.
TEST(Premultiplied, TinyLargeAndInfiniteAlphasComeOutFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    const float alphas[] = {1e-9f, 1e-12f, 1e-30f, 1e-38f, 1e-45f, 2.0f, inf};
    constexpr int kCount = sizeof alphas / sizeof alphas[0];
    const char* spaces[] = {"Rec.709 Gamma 2.4", "sRGB", "DaVinci Wide Gamut / Intermediate", "Linear Rec.709",
                            "ARRI LogC3 (EI 800) / AWG3"};
    for (const char* space : spaces)
        for (const double weave : {0.0, 3.0}) {
            Loaded l = load();
            l.instance->setChoice("space", space);
            l.instance->setValue("contrast", 1.0);
            l.instance->setValue("exposure", 0.1);
            l.instance->setValue("saturation", 1.1);
            l.instance->setValue("weave", weave);
            const OfxRectI bounds{0, 0, kCount, 1};
            Image source(bounds), output = blank(bounds);
            source.premultiplication = kOfxImagePreMultiplied;
            for (int x = 0; x < kCount; ++x) {
                float* p = source.floatPixel(x, 0);
                const float k = alphas[x] > 1.0f && alphas[x] < inf ? 7.5e37f : 1.0f;  // huge under alpha 2
                p[0] = 4.0f * k, p[1] = 3.0f * k, p[2] = -2.0f * k, p[3] = alphas[x];
            }
            ASSERT_EQ(l.instance->render(request(&source, &output)), kOfxStatOK);
            for (int x = 0; x < kCount; ++x) {
                const float* o = output.floatPixel(x, 0);
                for (int c = 0; c < 3; ++c)
                    EXPECT_TRUE(std::isfinite(o[c])) << space << ", weave " << weave << ", alpha " << alphas[x];
                if (weave > 0.0 || !std::isinf(alphas[x])) continue;
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(bits(o[c]), bits(source.floatPixel(x, 0)[c])) << space << ": passes as it came";
            }
        }
}

}  // namespace
}  // namespace kh::test

namespace kh::test {
namespace {

// A flat frame: every pixel one colour, so that whatever part of it a host hands
// over, the neighbourhood stages read the same colours as in the whole frame.
Image flat(OfxRectI bounds) {
    Image img(bounds, Depth::Float, Components::RGBA);
    for (int y = bounds.y1; y < bounds.y2; ++y)
        for (int x = bounds.x1; x < bounds.x2; ++x) {
            float* p = img.floatPixel(x, y);
            p[0] = 0.42f, p[1] = 0.36f, p[2] = 0.3f, p[3] = 1.0f;
        }
    return img;
}

// Compositing hosts hand over the data window, smaller than the frame or
// reaching past it into overscan, and say where the frame is through the clip's
// region of definition: positions and sizes are measured in the frame, so each
// pixel of the frame comes out as in a render of the whole frame.
TEST(DataWindow, APartOfTheFrameOrOverscanGradesAsTheWholeFrame) {
    const OfxRectI frame{0, 0, 96, 54};
    struct Setting {
        const char* name;
        std::vector<std::pair<const char*, double>> values;
    };
    std::vector<Setting> settings = {{"everything", kEverythingOn}, {"grey ramp", {{"view", double(kViewGreyRamp)}}}};
    settings.push_back({"split view", kEverythingOn});
    settings.back().values.push_back({"view", double(kViewSplitBeforeAfter)});
    const OfxRectI windows[] = {{20, 10, 52, 38}, {0, 0, 1, 54}, {95, 53, 96, 54}, {-16, -8, 112, 62}, {-3, 20, 50, 70}};
    for (const Setting& s : settings) {
        Loaded l = load();
        for (const auto& [name, value] : s.values) l.instance->setValue(name, value);
        Image whole = flat(frame), wholeOut = blank(frame);
        ASSERT_EQ(l.instance->render(request(&whole, &wholeOut, 3)), kOfxStatOK);
        for (const OfxRectI& w : windows) {
            Image part = flat(w), partOut = blank(w);
            part.regionOfDefinition = frame;
            ASSERT_EQ(l.instance->render(request(&part, &partOut, 3)), kOfxStatOK);
            for (int y = std::max(w.y1, frame.y1); y < std::min(w.y2, frame.y2); ++y)
                for (int x = std::max(w.x1, frame.x1); x < std::min(w.x2, frame.x2); ++x)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(bits(partOut.floatPixel(x, y)[c]), bits(wholeOut.floatPixel(x, y)[c]))
                            << s.name << ", window " << w.x1 << "," << w.y1 << " " << w.x2 << "," << w.y2 << " at "
                            << x << "," << y;
        }
    }
}

// The clip's region comes in canonical coordinates: at half scale, and with
// pixels twice as wide as high, the frame in pixels is the same.
TEST(DataWindow, TheFrameIsTakenAtTheRendersScaleAndPixelAspectRatio) {
    Loaded l = load();
    for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
    const OfxRectI frame{0, 0, 96, 54}, window{20, 10, 52, 38};
    Image whole = flat(frame), wholeOut = blank(frame);
    ASSERT_EQ(l.instance->render(request(&whole, &wholeOut, 3)), kOfxStatOK);
    for (const double par : {1.0, 2.0}) {
        Image part = flat(window), partOut = blank(window);
        part.regionOfDefinition = frame;
        part.pixelAspectRatio = par;
        host::RenderRequest r = request(&part, &partOut, 3);
        r.renderScale[0] = r.renderScale[1] = 0.5;
        ASSERT_EQ(l.instance->render(r), kOfxStatOK);
        for (int y = window.y1; y < window.y2; ++y)
            for (int x = window.x1; x < window.x2; ++x)
                ASSERT_EQ(bits(partOut.floatPixel(x, y)[1]), bits(wholeOut.floatPixel(x, y)[1]))
                    << "aspect " << par << " at " << x << "," << y;
    }
}

}  // namespace
}  // namespace kh::test
