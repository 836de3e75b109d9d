// The render driver: bands on the host's threads, abort, row order, alpha and windows.
#include <algorithm>
#include <cmath>

#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

// Renders made pictures through a loaded plug-in instance and judges each render by its status,
// the pixels it left and, where threads or releases matter, the host's trace. Outputs start filled
// with the sentinel, so a pixel the render skipped can be told from a written one. The
// parameterised tests take their cases from small structs that hold the set-up and the expected
// result side by side. Two tests share one helper that renders with every stage on, so that
// pictures made under different threading can be compared byte for byte.
struct Bands {
    const char* name;
    int width, height;
    unsigned cpus;
    bool multiThreadSuite;
    unsigned threads;  // of the host's multi-thread suite; 0: the calling thread alone
};

class RenderBands : public ::testing::TestWithParam<Bands> {};

TEST_P(RenderBands, SplitTheWindowOverTheHostsThreads) {
    const Bands c = GetParam();
    host::Options options;
    options.cpus = c.cpus;
    // The host still reports its CPUs but does not offer the suite, so the render has to do all
    // rows on the calling thread.
    if (!c.multiThreadSuite) options.withheldSuites = {kOfxMultiThreadSuite};
    Loaded l = load(options);
    const OfxRectI bounds{0, 0, c.width, c.height};
    Image source = picture(bounds);
    Image output = blank(bounds);
    // Clears what was counted while loading, so the numbers below belong to this render alone.
    l.host->resetTrace();
    ASSERT_EQ(l.instance->render(request(&source, &output)), kOfxStatOK);
    const host::Trace t = l.host->trace();
    for (int y = 0; y < c.height; ++y) ASSERT_EQ(untouchedInRow(output, y), 0) << "row " << y;
    // Every row asks the abort question once, on the thread that renders it.
    EXPECT_EQ(t.abortQuestions, c.height);
    if (c.threads == 0) {
        EXPECT_TRUE(t.multiThreadCalls.empty());
        EXPECT_EQ(t.abortQuestionsOnActionThread, c.height);
        return;
    }
    // The braces make a list of one element, not a vector of that length: for 16 threads it is
    // {16}. It therefore checks both the thread count and that the suite was called exactly once.
    ASSERT_EQ(t.multiThreadCalls, std::vector<unsigned>{c.threads});
    // With the suite in use, the thread that called the action only waits: none of the rows may be
    // rendered on it.
    EXPECT_EQ(t.abortQuestionsOnActionThread, 0);
    for (const auto& kv : t.abortQuestionsByThread) EXPECT_GE(kv.first, 0) << "rows ran off the spawned threads";
}

// The thread count depends on size as well as CPUs. 100 x 10 is 1,000 pixels and stays on the
// calling thread despite 16 CPUs; 10000 x 2 is 20,000 pixels but has two rows to hand out, so it
// gets two threads, and with one CPU none are spawned.
INSTANTIATE_TEST_SUITE_P(Cases, RenderBands,
                         ::testing::Values(Bands{"Small100x10OnTheCallingThread", 100, 10, 16, true, 0},
                                           Bands{"Wide10000x2TwoThreads", 10000, 2, 16, true, 2},
                                           Bands{"Wide10000x2OneCpu", 10000, 2, 1, true, 0},
                                           Bands{"HD1920x1080On16Cpus", 1920, 1080, 16, true, 16},
                                           Bands{"HD1920x1080WithoutMultiThreadSuite", 1920, 1080, 16, false, 0}),
                         [](const ::testing::TestParamInfo<Bands>& info) { return std::string(info.param.name); });

// Each thread takes rows from what is left: a thread that only starts once the
// others are done finds none, in every pass, and the picture is the one-CPU render.
// A 512 x 256 render of frame 3 with every stage on, through a host with
// `options`: the host's trace of it and the picture.
void renderEverythingOn(const host::Options& options, host::Trace& trace, std::vector<unsigned char>& pixels) {
    const OfxRectI bounds{0, 0, 512, 256};
    Loaded l = load(options);
    for (const auto& [name, value] : kEverythingOn) l.instance->setValue(name, value);
    Image source = picture(bounds);
    Image output = blank(bounds);
    l.host->resetTrace();
    // A fatal assertion needs a function that returns void, hence the two out parameters. It
    // leaves only this function, with both still unset, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(l.instance->render(request(&source, &output, 3)), kOfxStatOK);
    trace = l.host->trace();
    pixels = output.storage();
}

TEST(RenderChunks, AThreadThatStartsLateFindsTheFrameDone) {
    // Indexed by the loop's bool: [0] is the one-CPU render, [1] the one on eight CPUs with the
    // late thread.
    std::vector<unsigned char> pixels[2];
    for (const bool late : {false, true}) {
        host::Options options;
        options.cpus = late ? 8 : 1;
        options.lateFirstThread = late;
        host::Trace t;
        ASSERT_NO_FATAL_FAILURE(renderEverythingOn(options, t, pixels[late]));
        if (late) {
            EXPECT_GE(t.multiThreadCalls.size(), 2u);  // the pre-pass too
            // Each row asks the abort question on its own thread, so no question from thread 0
            // means that the late thread rendered no row.
            EXPECT_EQ(t.abortQuestionsByThread.count(0), 0u);
            // Keeps the line above from passing merely because no questions were recorded at all.
            EXPECT_GT(t.abortQuestions, 0);
        }
    }
    // Compares raw bytes, so even a zero of the other sign counts as a difference.
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

class MultiThreadError : public ::testing::TestWithParam<OfxStatus> {};

TEST_P(MultiThreadError, FailsTheRenderWithThatStatus) {
    host::Options options;
    // Enough CPUs for a picture of this size to go to the suite; on one CPU the error would never
    // be met.
    options.cpus = 16;
    options.multiThreadError = GetParam();
    Loaded l = load(options);
    const OfxRectI bounds{0, 0, 512, 256};
    Image source = picture(bounds);
    Image output = blank(bounds);
    const std::vector<unsigned char> before = output.storage();
    l.host->resetTrace();
    EXPECT_EQ(l.instance->render(request(&source, &output)), GetParam());
    // One call means that the failed one is neither repeated nor followed by another pass.
    EXPECT_EQ(l.host->trace().multiThreadCalls.size(), 1u);
    EXPECT_TRUE(output.storage() == before);
    expectAllReleased(l.host->trace());
}

// These statuses end the render and become its result, unlike those given to MultiThreadLacking,
// after which the calling thread does the work.
INSTANTIATE_TEST_SUITE_P(Statuses, MultiThreadError, ::testing::Values(kOfxStatFailed, kOfxStatErrExists));

// A suite that answers that the host lacks threads: the same picture, on the calling
// thread, every stage on so that the pre-passes run there too.
class MultiThreadLacking : public ::testing::TestWithParam<OfxStatus> {};

TEST_P(MultiThreadLacking, RendersTheSamePictureOnTheCallingThread) {
    std::vector<unsigned char> pixels[2];
    for (bool lacking : {true, false}) {
        host::Options options;
        options.cpus = 16;
        if (lacking) options.multiThreadError = GetParam();
        host::Trace t;
        ASSERT_NO_FATAL_FAILURE(renderEverythingOn(options, t, pixels[lacking]));
        // Holds for both runs: the suite has to be asked before its answer can send the work back
        // to the calling thread.
        EXPECT_FALSE(t.multiThreadCalls.empty());
        if (lacking) {
            EXPECT_EQ(t.abortQuestionsOnActionThread, t.abortQuestions);
        }
        expectAllReleased(t);
    }
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

INSTANTIATE_TEST_SUITE_P(Statuses, MultiThreadLacking,
                         ::testing::Values(kOfxStatErrMissingHostFeature, kOfxStatErrUnsupported, kOfxStatErrUnknown));

struct Abort {
    const char* name;
    int width, height;
    // The host is set to abort after this many rows, and exactly this many must be written; 0
    // leaves the output untouched.
    long afterRows;
};

class RenderAbort : public ::testing::TestWithParam<Abort> {};

// An abort is no error, so the status stays OK. The question comes once per row, so a row that was
// begun is finished, and the images are still released.
TEST_P(RenderAbort, StopsAtARowBoundaryAndSucceeds) {
    const Abort c = GetParam();
    host::Options options;
    options.cpus = 16;
    options.abortAfterRows = c.afterRows;
    Loaded l = load(options);
    const OfxRectI bounds{0, 0, c.width, c.height};
    Image source = picture(bounds);
    Image output = blank(bounds);
    EXPECT_EQ(l.instance->render(request(&source, &output)), kOfxStatOK);
    long written = 0;
    for (int y = 0; y < c.height; ++y) {
        const int untouched = untouchedInRow(output, y);
        EXPECT_TRUE(untouched == 0 || untouched == c.width) << "row " << y << " is half written";
        written += untouched == 0;
    }
    // Only the number of rows is checked, not which ones: with sixteen bands running at once, the
    // rows written need not be adjacent.
    EXPECT_EQ(written, c.afterRows);
    expectAllReleased(l.host->trace());
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderAbort,
                         ::testing::Values(Abort{"OneBandAfter3Rows", 100, 10, 3},
                                           Abort{"OneBandAtOnce", 100, 10, 0},
                                           Abort{"SixteenBandsAfter100Rows", 1920, 1080, 100}),
                         [](const ::testing::TestParamInfo<Abort>& info) { return std::string(info.param.name); });

// Hosts that keep rows top-down, pad rows or place the image anywhere get the same picture.
struct Layout {
    const char* name;
    OfxRectI bounds;
    RowOrder source, output;
    int padding;
};

class RenderLayout : public ::testing::TestWithParam<Layout> {};

// One instance renders a plain reference at the origin, then the case's layout. The source is
// filled by position relative to its bounds, so both renders start from equal pixels and must end
// in equal bits.
TEST_P(RenderLayout, RendersTheSamePicture) {
    const Layout c = GetParam();
    Loaded l = load();
    const OfxRectI origin{0, 0, 160, 90};
    Image refSource = picture(origin);
    Image reference = blank(origin);
    ASSERT_EQ(l.instance->render(request(&refSource, &reference)), kOfxStatOK);

    Image source = picture(c.bounds, c.source, c.padding);
    Image output = blank(c.bounds, c.output, c.padding);
    ASSERT_EQ(l.instance->render(request(&source, &output)), kOfxStatOK);
    // Walks positions relative to the corner: for "Offset", reference pixel 0,0 is compared with
    // output pixel 1000,-500.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_EQ(bits(output.floatPixel(c.bounds.x1 + x, c.bounds.y1 + y)[ch]),
                          bits(reference.floatPixel(x, y)[ch]))
                    << "pixel " << x << "," << y << " channel " << ch;
}

// Every case must span 160 x 90 to match the reference, wherever it lies: -37 to 123 is 160 and
// 211 to 301 is 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderLayout,
    ::testing::Values(Layout{"BothTopDown", {0, 0, 160, 90}, RowOrder::TopDown, RowOrder::TopDown, 0},
                      Layout{"SourceTopDown", {0, 0, 160, 90}, RowOrder::TopDown, RowOrder::BottomUp, 0},
                      Layout{"OutputTopDown", {0, 0, 160, 90}, RowOrder::BottomUp, RowOrder::TopDown, 0},
                      Layout{"PaddedRows", {0, 0, 160, 90}, RowOrder::BottomUp, RowOrder::BottomUp, 48},
                      Layout{"OffsetTopDownPadded", {-37, 211, 123, 301}, RowOrder::TopDown, RowOrder::TopDown, 16},
                      Layout{"Offset", {1000, -500, 1160, -410}, RowOrder::BottomUp, RowOrder::BottomUp, 0}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(Render, AlphaIsCopiedBitForBit) {
    Loaded l = load();
    // Held and compared as bits, since as floats a NaN would not equal itself and the two zeros
    // would.
    const uint32_t alphas[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x3f800000u, 0x3effffffu, 0x7f800000u,
                               0xff800000u, 0x7fc00001u, 0xffc12345u, 0x7f7fffffu, 0xc2c80000u, 0x00800000u};
    const int n = int(sizeof alphas / sizeof alphas[0]);
    const OfxRectI bounds{0, 0, n, 3};
    Image source = picture(bounds);
    // Shifts the list by one per row, so x = 0 holds entry 0, 1 and 2 in the three rows. An alpha
    // taken from a neighbouring row or column would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < n; ++x) source.floatPixel(x, y)[3] = fromBits(alphas[(x + y) % n]);
    Image output = blank(bounds);
    ASSERT_EQ(l.instance->render(request(&source, &output)), kOfxStatOK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < n; ++x) EXPECT_EQ(bits(output.floatPixel(x, y)[3]), alphas[(x + y) % n]) << x << "," << y;
}

struct Window {
    const char* name;
    OfxRectI window;
    bool writes;  // the window lies inside the output and writes exactly itself
};

class RenderWindow : public ::testing::TestWithParam<Window> {};

// A window that is not wholly inside the output is not clipped to it: nothing is written, yet the
// render succeeds.
TEST_P(RenderWindow, WritesOnlyAWindowInsideTheOutput) {
    const Window c = GetParam();
    Loaded l = load();
    const OfxRectI bounds{0, 0, 64, 32};
    Image source = picture(bounds);
    Image output = blank(bounds);
    host::RenderRequest r = request(&source, &output);
    r.window = c.window;
    ASSERT_EQ(l.instance->render(r), kOfxStatOK);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // The upper edges are exclusive: {8, 4, 40, 20} covers x 8 to 39 and y 4 to 19. The
            // flag is needed for "Straddling", whose overlap with the output must stay unwritten
            // too.
            const bool inside = c.writes && x >= c.window.x1 && x < c.window.x2 && y >= c.window.y1 && y < c.window.y2;
            EXPECT_EQ(bits(output.floatPixel(x, y)[0]) != kSentinel, inside) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderWindow,
                         ::testing::Values(Window{"Inside", {8, 4, 40, 20}, true},
                                           Window{"Whole", {0, 0, 64, 32}, true},
                                           Window{"OutsideRight", {100, 0, 164, 32}, false},
                                           Window{"OutsideBelow", {0, -40, 64, -8}, false},
                                           Window{"Straddling", {32, 16, 96, 48}, false},
                                           Window{"Empty", {10, 10, 10, 20}, false},
                                           Window{"Inverted", {40, 20, 8, 4}, false}),
                         [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

// The frame number is the floor of the time: observable once grain moves from frame to frame.
TEST(Render, FrameNumberIsTheFloorOfTheTime) {
    Loaded l = load();
    const auto params = l.instance->parameters();
    const auto grain = std::find_if(params.begin(), params.end(), [](const auto& p) { return p.name == "grain"; });
    if (grain == params.end()) GTEST_SKIP() << "no grain parameter yet";
    // The strongest grain makes a change of frame easiest to see.
    l.instance->setValue("grain", grain->max.at(0));
    const OfxRectI bounds{0, 0, 96, 54};
    Image source = picture(bounds);
    auto frameAt = [&](double time) {
        Image output = blank(bounds);
        EXPECT_EQ(l.instance->render(request(&source, &output, time)), kOfxStatOK);
        // The lambda's deduced return type is a value, so the bytes are copied out before the
        // image goes away.
        return output.storage();
    };
    // Unless neighbouring frames differ, the comparisons below could not tell one frame number
    // from another.
    if (frameAt(12.0) == frameAt(13.0)) GTEST_SKIP() << "grain does not move from frame to frame yet";
    EXPECT_TRUE(frameAt(12.75) == frameAt(12.0));
    // Rules out rounding to nearest, which would turn 12.75 into 13.
    EXPECT_FALSE(frameAt(12.75) == frameAt(13.0));
    EXPECT_TRUE(frameAt(-0.5) == frameAt(-1.0));
    // Below zero, floor and truncation part: -0.5 belongs to frame -1, while truncation would give
    // 0.
    EXPECT_FALSE(frameAt(-0.5) == frameAt(0.0));
}

}  // namespace
}  // namespace kh::test
