// Randomised robustness of the render action through the real binary interface:
// a host that checks nothing may hand the plug-in any parameter value, any
// time, odd image bounds and odd render windows. The render must answer with a
// status, never crash, leave the output untouched where it renders nothing, and
// keep the source alpha where it renders. The sample comes from a fixed seed.
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/random.h"

namespace kh::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value a careless host might store for the parameter, in range or far from it.
std::vector<double> randomValue(Random& rng, const host::ParamInfo& p) {
    if (p.kind == "choice") {
        const int n = static_cast<int>(p.options.size());
        if (rng.chance(0.6)) return {double(rng.below(n))};
        // Stored numbers no option has, and numbers no whole number is.
        if (rng.chance(0.8)) return {double(rng.pick({-1, -2, n, n + 1, 1000, INT_MAX, INT_MIN}))};
        return {rng.pick({kNaN, kInf, -kInf, 1e300, -1e300, 2.5})};
    }
    if (p.kind == "boolean") return {double(rng.pick({0, 1, 2, -1, INT_MAX, INT_MIN}))};
    const double lo = p.min.empty() ? 0.0 : p.min[0], hi = p.max.empty() ? 1.0 : p.max[0];
    auto one = [&] {
        if (rng.chance(0.5)) return lo + (hi - lo) * rng.unit();
        // Non-finite, beyond the float range, just past the range's ends, tiny.
        return rng.pick({kNaN, -kNaN, kInf, -kInf, 1e300, -1e300, 3.5e38, -3.5e38, lo - 1e-3, hi + 1e-3, lo - 1e6,
                         hi + 1e6, -0.0, 1e-320, double(INT_MAX), double(INT_MIN)});
    };
    std::vector<double> v(p.defaults.size());
    for (double& c : v) c = one();
    return v;
}

float randomSample(Random& rng) {
    if (rng.chance(0.2))
        return rng.pick({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -0.0f, std::numeric_limits<float>::denorm_min(),
                         3.0e38f, -3.0e38f, 1.0e-30f});
    return static_cast<float>(-0.1 + 1.3 * rng.unit());
}

bool inside(const OfxRectI& w, const OfxRectI& b) {
    return w.x1 < w.x2 && w.y1 < w.y2 && w.x1 >= b.x1 && w.y1 >= b.y1 && w.x2 <= b.x2 && w.y2 <= b.y2;
}

std::string rect(const OfxRectI& r) {
    std::ostringstream out;
    out << "{" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << "}";
    return out.str();
}

TEST(PluginRobustness, RandomParametersTimesBoundsAndWindowsRenderSafely) {
    Random rng(0x526F62757374ull);
    Loaded l = load();
    std::vector<host::ParamInfo> params;
    for (const host::ParamInfo& p : l.instance->parameters())
        if (p.kind == "double" || p.kind == "choice" || p.kind == "boolean" || p.kind == "rgb") params.push_back(p);
    ASSERT_EQ(params.size(), 124u);

    const OfxRectI boundsChoices[] = {
        {0, 0, 1, 1},         {-5, -3, -4, -2},         {-20, -10, -4, -9},     {3, -7, 4, 9},
        {-8, 5, 16, 21},      {INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 2}, {INT_MAX - 3, INT_MAX - 2, INT_MAX, INT_MAX},
        {-1, -1, 1, 1}};
    const double times[] = {0.0, 12.75, -0.5, kNaN, kInf, -kInf, 1e300, -1e300, 2147483648.0, -2147483649.0,
                            2147483647.5, 1e-310};

    constexpr int kRenders = 160;
    for (int n = 0; n < kRenders; ++n) {
        // From the defaults, a random share of the parameters set to anything.
        std::ostringstream changed;
        changed.precision(17);
        const double share = rng.pick({0.05, 0.3, 1.0});
        for (const host::ParamInfo& p : params) {
            std::vector<double> v = p.defaults;
            if (rng.chance(share)) {
                v = randomValue(rng, p);
                changed << " " << p.name << "=" << v[0];
                for (size_t i = 1; i < v.size(); ++i) changed << "," << v[i];
            }
            l.instance->setValueUnchecked(p.name, v);
        }

        const OfxRectI b = rng.pick(boundsChoices);
        const RowOrder order = rng.chance(0.5) ? RowOrder::TopDown : RowOrder::BottomUp;
        Image source(b, Depth::Float, Components::RGBA, order, 4 * rng.below(4));
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x)
                for (int c = 0; c < 4; ++c) source.floatPixel(x, y)[c] = randomSample(rng);

        // The window: the whole image, part of it, empty, inverted, or reaching out of it.
        const int w = b.x2 - b.x1, h = b.y2 - b.y1;
        const int wx = b.x1 + rng.below(w), wy = b.y1 + rng.below(h);
        const OfxRectI windows[] = {b,
                                    {wx, wy, wx + 1, wy + 1},
                                    {wx, wy, wx + 1 + rng.below(b.x2 - wx), wy + 1 + rng.below(b.y2 - wy)},
                                    {wx, wy, wx, b.y2},
                                    {b.x2, b.y1, b.x1, b.y2},
                                    {b.x1, b.y1 == INT_MIN ? b.y1 : b.y1 - 1, b.x2, b.y2},
                                    {b.x1, b.y1, b.x2 == INT_MAX ? b.x2 : b.x2 + 1, b.y2},
                                    {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
        const OfxRectI window = rng.pick(windows);
        const double time = rng.pick(times);

        const std::string where = "render " + std::to_string(n) + ": bounds " + rect(b) + " window " + rect(window) +
                                  " time " + std::to_string(time) + (order == RowOrder::TopDown ? " top-down" : "") +
                                  "; set:" + changed.str();
        Image output = blank(b, order);
        const std::vector<unsigned char> before = output.storage();
        host::RenderRequest r = request(&source, &output, time);
        r.window = window;
        l.host->resetTrace();
        ASSERT_EQ(l.instance->render(r), kOfxStatOK) << where;
        expectAllReleased(l.host->trace());

        if (!inside(window, b)) {
            EXPECT_TRUE(output.storage() == before) << "written outside a valid window; " << where;
        } else {
            for (int y = b.y1; y < b.y2; ++y)
                for (int x = b.x1; x < b.x2; ++x) {
                    const float* out = output.floatPixel(x, y);
                    const bool in = x >= window.x1 && x < window.x2 && y >= window.y1 && y < window.y2;
                    if (in) {
                        ASSERT_EQ(bits(out[3]), bits(source.floatPixel(x, y)[3])) << x << "," << y << "; " << where;
                    } else {
                        ASSERT_EQ(bits(out[0]), kSentinel) << x << "," << y << "; " << where;
                    }
                }
        }

        // The same request renders the same bits.
        Image again = blank(b, order);
        r.output = &again;
        ASSERT_EQ(l.instance->render(r), kOfxStatOK) << where;
        EXPECT_TRUE(again.storage() == output.storage()) << "not deterministic; " << where;

        const host::Identity id = l.instance->isIdentity(time, window);
        EXPECT_TRUE(id.status == kOfxStatOK || id.status == kOfxStatReplyDefault) << where;
    }
}

// Bounds no image can have: wider or taller than a 32-bit count, or inverted. The
// buffer behind them is one small image; the plug-in must refuse before reading it.
TEST(PluginRobustness, ImpossibleBoundsAreRefusedWithoutTouchingTheImages) {
    Loaded l = load();
    // The glow reads neighbours, so the render would also size a decoded copy of the source.
    l.instance->setValue("glowOpacity", 1.0);
    const OfxRectI impossible[] = {
        {INT_MIN, 0, INT_MAX, 1}, {0, INT_MIN, 1, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {10, 0, 0, 1},            {0, 10, 1, 0},            {INT_MAX, 0, -1, INT_MAX},
        {5, 5, -5, -5}};
    for (const OfxRectI& b : impossible) {
        Image source = picture({0, 0, 4, 2});
        Image output = blank({0, 0, 4, 2});
        source.reportedBounds = b;
        output.reportedBounds = b;
        const std::vector<unsigned char> sourceBefore = source.storage(), outputBefore = output.storage();
        host::RenderRequest r = request(&source, &output);
        r.window = OfxRectI{0, 0, 4, 2};
        l.host->resetTrace();
        EXPECT_EQ(l.instance->render(r), kOfxStatErrUnsupported) << rect(b);
        EXPECT_TRUE(output.storage() == outputBefore) << rect(b);
        EXPECT_TRUE(source.storage() == sourceBefore) << rect(b);
        expectAllReleased(l.host->trace());
    }
}

// Bounds of no area are an image with nothing to render: the action succeeds and writes nothing.
TEST(PluginRobustness, EmptyBoundsRenderNothing) {
    Loaded l = load();
    l.instance->setValue("glowOpacity", 1.0);
    for (const OfxRectI& b : {OfxRectI{5, 0, 5, 10}, OfxRectI{0, 3, 7, 3}, OfxRectI{INT_MIN, INT_MAX, INT_MIN, INT_MAX}}) {
        Image source = picture({0, 0, 4, 2});
        Image output = blank({0, 0, 4, 2});
        source.reportedBounds = b;
        output.reportedBounds = b;
        const std::vector<unsigned char> before = output.storage();
        host::RenderRequest r = request(&source, &output);
        r.window = b;
        l.host->resetTrace();
        EXPECT_EQ(l.instance->render(r), kOfxStatOK) << rect(b);
        EXPECT_TRUE(output.storage() == before) << rect(b);
        expectAllReleased(l.host->trace());
    }
}

}  // namespace
}  // namespace kh::test

namespace kh::test {
namespace {

// One damaged pixel stays one damaged pixel: lens light and glow read it as
// nothing, exactly as a black pixel, and it still goes through its own chain.
TEST(PluginRobustness, ADamagedPixelDoesNotSpreadThroughTheNeighbourhoodStages) {
    struct Case {
        const char* space;
        int x, y;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{"Rec.709 Gamma 2.4", 20, 9, std::numeric_limits<float>::quiet_NaN()},
                          {"Linear Rec.709", 0, 0, inf},
                          {"sRGB", 47, 5, -inf},
                          {"DaVinci Wide Gamut / Intermediate", 33, 17, inf}};
    for (const Case& c : cases) {
        Loaded l = load();
        for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
        l.instance->setValue("radius", 6);
        l.instance->setChoice("space", c.space);
        const OfxRectI bounds{0, 0, 48, 24};
        Image damaged = picture(bounds), black = picture(bounds);
        damaged.floatPixel(c.x, c.y)[0] = c.value;
        for (int k = 0; k < 3; ++k) black.floatPixel(c.x, c.y)[k] = 0.0f;
        Image out = picture(bounds), expected = picture(bounds);
        host::RenderRequest r;
        r.time = 4;
        r.source = &black;
        r.output = &expected;
        ASSERT_EQ(l.instance->render(r), kOfxStatOK);
        r.source = &damaged;
        r.output = &out;
        ASSERT_EQ(l.instance->render(r), kOfxStatOK);
        for (int y = bounds.y1; y < bounds.y2; ++y)
            for (int x = bounds.x1; x < bounds.x2; ++x) {
                const float* o = out.floatPixel(x, y);
                if (x == c.x && y == c.y) {
                    EXPECT_FALSE(std::isfinite(o[0])) << c.space << ": the damaged pixel itself";
                    continue;
                }
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(bits(o[k]), bits(expected.floatPixel(x, y)[k])) << c.space << " at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace kh::test
