// The render action's checks: refused images leave the output untouched and are released.
#include <thread>

#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

// Drives the plug-in's render action through the test host, first with images it must refuse, then
// with frames it must accept. Each refusal test fills the output with a sentinel, copies its
// bytes, resets the host's trace, renders, and then compares the bytes and the fetch counts. The
// reset comes right before the render so that the counts belong to that call alone. The accepting
// tests check fetch times and that instances on separate threads agree with a frame rendered
// alone.
const OfxRectI kBounds{-8, 5, 40, 29};

// The table below fills these fields by position, so a new field or a changed order must be
// carried through every row.
struct RenderRefusal {
    const char* name;
    bool source, output;  // delivered or not
    Depth sourceDepth, outputDepth;
    Components sourceComponents, outputComponents;
    OfxRectI sourceBounds, outputBounds;
    OfxStatus expected;
};

class RenderRefusals : public ::testing::TestWithParam<RenderRefusal> {};

TEST_P(RenderRefusals, RefuseBeforeWritingAndReleaseBothImages) {
    const RenderRefusal c = GetParam();
    Loaded l = load();
    Image source(c.sourceBounds, c.sourceDepth, c.sourceComponents);
    Image output(c.outputBounds, c.outputDepth, c.outputComponents);
    // fillPicture stores four floats per pixel, so it may run only on a float RGBA source. The
    // output needs no such test, because fillSentinel falls back to a byte pattern for other
    // depths.
    if (c.sourceDepth == Depth::Float && c.sourceComponents == Components::RGBA) fillPicture(source);
    fillSentinel(output);
    const std::vector<unsigned char> before = output.storage();
    l.host->resetTrace();
    // A null pointer stands for an image the host does not deliver. The Image object still exists
    // then, so its bytes can be compared below.
    EXPECT_EQ(l.instance->render(request(c.source ? &source : nullptr, c.output ? &output : nullptr)), c.expected);
    EXPECT_TRUE(output.storage() == before) << "the output was written";
    // A clip with no fetch and no release passes too, so a refusal may come before or after
    // fetching.
    expectAllReleased(l.host->trace());
}

const Depth F = Depth::Float;
const Components RGBA = Components::RGBA;

// A broken host that hands an image with an area but no pixel address.
TEST(MissingPixels, ImagesWithAnAreaButNoAddressCountAsMissing) {
    for (const bool sourceHasNone : {true, false}) {
        Loaded l = load();
        Image source(kBounds), output(kBounds);
        // Both images are filled as for an ordinary render, which leaves the missing address as
        // the only reason to refuse.
        fillPicture(source);
        fillSentinel(output);
        (sourceHasNone ? source : output).withoutData = true;
        const std::vector<unsigned char> before = output.storage();
        l.host->resetTrace();
        EXPECT_EQ(l.instance->render(request(&source, &output)), kOfxStatFailed) << sourceHasNone;
        EXPECT_TRUE(output.storage() == before);
        expectAllReleased(l.host->trace());
    }
}

// Each row but the last departs from a valid pair in one respect, apart from NoImages, which drops
// both. The bounds rows move one edge by one pixel: -8 to -7, 5 to 6, 40 to 39, 29 to 30. The last
// row keeps the 48 by 24 size of kBounds and only shifts it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRefusals,
    ::testing::Values(
        RenderRefusal{"NoSource", false, true, F, F, RGBA, RGBA, kBounds, kBounds, kOfxStatFailed},
        RenderRefusal{"NoOutput", true, false, F, F, RGBA, RGBA, kBounds, kBounds, kOfxStatFailed},
        RenderRefusal{"NoImages", false, false, F, F, RGBA, RGBA, kBounds, kBounds, kOfxStatFailed},
        RenderRefusal{"ByteSource", true, true, Depth::Byte, F, RGBA, RGBA, kBounds, kBounds, kOfxStatErrUnsupported},
        RenderRefusal{"ShortSource", true, true, Depth::Short, F, RGBA, RGBA, kBounds, kBounds,
                      kOfxStatErrUnsupported},
        RenderRefusal{"HalfSource", true, true, Depth::Half, F, RGBA, RGBA, kBounds, kBounds, kOfxStatErrUnsupported},
        RenderRefusal{"ByteOutput", true, true, F, Depth::Byte, RGBA, RGBA, kBounds, kBounds, kOfxStatErrUnsupported},
        RenderRefusal{"ShortOutput", true, true, F, Depth::Short, RGBA, RGBA, kBounds, kBounds,
                      kOfxStatErrUnsupported},
        RenderRefusal{"HalfOutput", true, true, F, Depth::Half, RGBA, RGBA, kBounds, kBounds, kOfxStatErrUnsupported},
        RenderRefusal{"RGBSource", true, true, F, F, Components::RGB, RGBA, kBounds, kBounds, kOfxStatErrUnsupported},
        RenderRefusal{"AlphaSource", true, true, F, F, Components::Alpha, RGBA, kBounds, kBounds,
                      kOfxStatErrUnsupported},
        RenderRefusal{"RGBOutput", true, true, F, F, RGBA, Components::RGB, kBounds, kBounds, kOfxStatErrUnsupported},
        RenderRefusal{"AlphaOutput", true, true, F, F, RGBA, Components::Alpha, kBounds, kBounds,
                      kOfxStatErrUnsupported},
        RenderRefusal{"BoundsX1", true, true, F, F, RGBA, RGBA, kBounds, {-7, 5, 40, 29}, kOfxStatErrUnsupported},
        RenderRefusal{"BoundsY1", true, true, F, F, RGBA, RGBA, kBounds, {-8, 6, 40, 29}, kOfxStatErrUnsupported},
        RenderRefusal{"BoundsX2", true, true, F, F, RGBA, RGBA, kBounds, {-8, 5, 39, 29}, kOfxStatErrUnsupported},
        RenderRefusal{"BoundsY2", true, true, F, F, RGBA, RGBA, kBounds, {-8, 5, 40, 30}, kOfxStatErrUnsupported},
        // A byte source whose bounds also differ: the depth check comes first, both give 5.
        RenderRefusal{"ByteAndBounds", true, true, Depth::Byte, F, RGBA, RGBA, kBounds, {0, 0, 48, 24},
                      kOfxStatErrUnsupported}),
    [](const ::testing::TestParamInfo<RenderRefusal>& info) { return std::string(info.param.name); });

// Float rows whose bytes are not whole floats cannot be read as floats.
TEST(OddRowBytes, FloatImagesWithRowsOffTheFloatGridAreRefused) {
    // A row of 48 RGBA float pixels takes 768 bytes, so these paddings give 769, 770 and 771, none
    // of them a multiple of 4.
    for (const bool source : {true, false})
        for (const int padding : {1, 2, 3}) {
            Loaded l = load();
            // Only the image under test is padded; the other keeps whole-float rows, so the
            // refusal can be traced to one side.
            Image in(kBounds, F, RGBA, RowOrder::BottomUp, source ? padding : 0);
            Image out(kBounds, F, RGBA, RowOrder::TopDown, source ? 0 : padding);
            // Filled only where its rows fall on floats: a misaligned float store is undefined.
            if (!source) fillPicture(in);
            // This works on misaligned rows as well, because it copies the sentinel bytewise
            // through the storage instead of storing floats.
            fillSentinel(out);
            const std::vector<unsigned char> before = out.storage();
            l.host->resetTrace();
            EXPECT_EQ(l.instance->render(request(&in, &out)), kOfxStatErrUnsupported) << source << padding;
            EXPECT_TRUE(out.storage() == before);
            expectAllReleased(l.host->trace());
        }
}

TEST(Render, AcceptedFrameFetchesAndReleasesBothImagesOnce) {
    Loaded l = load();
    Image source = picture(kBounds);
    Image output = blank(kBounds);
    l.host->resetTrace();
    // Stops here on failure, since the lookups below need both clips to be in the trace.
    ASSERT_EQ(l.instance->render(request(&source, &output, 3.0)), kOfxStatOK);
    const host::Trace t = l.host->trace();
    // expectAllReleased would accept a clip that was not fetched, so the count of one is checked
    // separately.
    EXPECT_EQ(t.imagesFetched.at("Source"), 1);
    EXPECT_EQ(t.imagesFetched.at("Output"), 1);
    expectAllReleased(t);
    // The time is not request's default of 0, so a fetch that ignored the render's time would
    // show.
    for (double time : t.fetchTimes) EXPECT_EQ(time, 3.0);
}

// The effect declares no GPU rendering; a host that asks for it anyway is refused.
TEST(Render, GpuRenderRequestsAreUnsupported) {
    Loaded l = load();
    for (int gpu = 0; gpu < 3; ++gpu) {
        SCOPED_TRACE(gpu);
        // The pair is acceptable in itself, so the one flag set in this pass is what gets the
        // request refused.
        Image source = picture(kBounds);
        Image output = blank(kBounds);
        const std::vector<unsigned char> before = output.storage();
        host::RenderRequest r = request(&source, &output);
        r.openCL = gpu == 0;
        r.cuda = gpu == 1;
        r.metal = gpu == 2;
        l.host->resetTrace();
        EXPECT_EQ(l.instance->render(r), kOfxStatErrUnsupported);
        EXPECT_TRUE(output.storage() == before);
        expectAllReleased(l.host->trace());
    }
}

// Several instances rendering at once, as some hosts do, give what each gives alone.
TEST(Render, InstancesRenderingAtOnceMatchTheirSerialFrames) {
    host::Options options;
    options.cpus = 4;
    // load gives a single instance, so the host and plug-in are opened by hand. They are declared
    // before the instances and therefore outlive them.
    host::Host host(options);
    auto plugin = host.open(bundlePath());
    const OfxRectI bounds{0, 0, 256, 96};
    Image source = picture(bounds);
    Image reference = blank(bounds);
    // This instance lives only for the statement, so the reference is complete before the
    // concurrent instances are created.
    ASSERT_EQ(plugin->createInstance()->render(request(&source, &reference)), kOfxStatOK);

    std::vector<std::unique_ptr<host::Instance>> instances;
    // All outputs are added before a thread starts, because growth of the vector could move the
    // images whose addresses the threads use.
    std::vector<Image> outputs;
    for (int i = 0; i < 3; ++i) {
        instances.push_back(plugin->createInstance());
        outputs.push_back(blank(bounds));
    }
    // Starts as failed so that a result nobody stored cannot pass. Each thread writes its own
    // element, so no lock is needed.
    std::vector<OfxStatus> status(3, kOfxStatFailed);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] { status[i] = instances[i]->render(request(&source, &outputs[i])); });
    // The statuses and outputs may be read only after the joins, and destroying a thread that is
    // still joinable would end the program.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(status[i], kOfxStatOK) << i;
        EXPECT_TRUE(outputs[i].storage() == reference.storage()) << i;
    }
}

}  // namespace
}  // namespace kh::test
