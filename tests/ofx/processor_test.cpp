// Band splitting and threading of OFX::ImageProcessor against fake host suites.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ofx/effect.h"
#include "ofx/exception.h"
#include "ofx/processor.h"
#include "tests/ofx/fake_suites.h"

namespace {

// Checks how OFX::ImageProcessor divides a window and runs the pieces. The static band and chunk
// rules are tested with plain rectangles and no host; the remaining tests call process() on a
// RecordingProcessor, which notes what it was given and can be told to fail at a row.
// ProcessorTest installs the fakes and supplies the effect and destination image that such a
// processor borrows. Settings on fake::host() and on the processor have to be made before
// process(), and the records are read after it returns.
class TestEffect : public OFX::ImageEffect {
public:
    explicit TestEffect(OfxImageEffectHandle h) : OFX::ImageEffect(h) {}
    void render(const OFX::RenderArguments&) override {}
};

// Records every band it is given, and the thread it ran on.
class RecordingProcessor : public OFX::ImageProcessor {
public:
    using OFX::ImageProcessor::ImageProcessor;

    // Notes the band before anything can stop it, and a row only once it is reached. So `bands`
    // counts pieces that were started, while `rows` shows how far they got.
    void multiThreadProcessImages(OfxRectI band) override {
        {
            // Held only for this block: the row loop locks the same mutex again, and a std::mutex
            // cannot be locked twice by one thread.
            std::lock_guard<std::mutex> lock(mutex);
            bands.push_back(band);
            threads.insert(std::this_thread::get_id());
        }
        // The band is half-open, so y2 belongs to the next one. Throwing before the loop means a
        // failed band leaves no rows behind.
        if (throwOnRow >= band.y1 && throwOnRow < band.y2) throw std::runtime_error("band failed");
        if (suiteErrorOnRow >= band.y1 && suiteErrorOnRow < band.y2) throw OFX::Exception::Suite(kOfxStatErrValue);
        for (int y = band.y1; y < band.y2; ++y) {
            // Asked before the row is recorded, so an abort keeps the finished rows and drops the
            // current one.
            if (effect.abort()) return;
            std::lock_guard<std::mutex> lock(mutex);
            rows.push_back(y);
        }
    }

    // Threads record their bands in any order, so tests that check tiling need them sorted by
    // first row. No lock is taken; call it after process() has returned.
    std::vector<OfxRectI> sortedBands() const {
        std::vector<OfxRectI> b = bands;
        std::sort(b.begin(), b.end(), [](const OfxRectI& l, const OfxRectI& r) { return l.y1 < r.y1; });
        return b;
    }

    // Guards the three containers below while workers run.
    std::mutex mutex;
    std::vector<OfxRectI> bands;
    std::vector<int> rows;
    std::set<std::thread::id> threads;
    // The default matches no band, since the windows rendered in these tests all start at row 5 or
    // later. Workers read it without a lock, so set it before process().
    int throwOnRow = -1;
    int suiteErrorOnRow = -1;
};

class ProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::install();
        // The image is described before OFX::Image is built on its handle.
        fake::describeImage(image, pixels, bounds);
        effectObject = std::make_unique<TestEffect>(reinterpret_cast<OfxImageEffectHandle>(&effect));
        dst = std::make_unique<OFX::Image>(image.handle());
    }

    // The processor keeps pointing at the fixture's effect and image, so it must not outlive the
    // test.
    std::unique_ptr<RecordingProcessor> processor(OfxRectI window) {
        auto p = std::make_unique<RecordingProcessor>(*effectObject);
        p->setDstImg(dst.get());
        p->setRenderWindow(window);
        return p;
    }

    OfxRectI bounds{-8, 5, 1912, 1085};  // 1920 x 1080, not starting at the origin
    // These come before effectObject and dst, which are built on their handles, so they are
    // destroyed after them.
    fake::Effect effect;
    fake::FakeProps image;
    std::vector<float> pixels;
    std::unique_ptr<TestEffect> effectObject;
    std::unique_ptr<OFX::Image> dst;
};

TEST(BandRule, CountsAndRows) {
    struct Case {
        OfxRectI window;
        unsigned int cpus;
        unsigned int bands;
        // Rows per band are rounded up, and the last band takes what is left: 1080 / 16 gives 68,
        // and 1080 - 15 x 68 leaves 60.
        int firstRows, lastRows;
    };
    const Case cases[] = {
        {{0, 0, 100, 10}, 16, 1, 10, 10},        // 1,000 pixels: n computed as 0, raised to 1
        {{0, 0, 10000, 2}, 16, 2, 1, 1},         // width counts as 4096 for the count only
        {{0, 0, 10000, 2}, 1, 1, 2, 2},
        {{0, 0, 1920, 1080}, 16, 16, 68, 60},    // 16 bands of 68 rows, the last 60
        {{0, 0, 1920, 1080}, 0, 1, 1080, 1080},  // a host reporting no CPUs still gets one band
        {{0, 0, 4096, 3}, 64, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x2 << "x" << c.window.y2 << " on " << c.cpus);
        const unsigned int n = OFX::ImageProcessor::bandCount(c.window, c.cpus);
        EXPECT_EQ(n, c.bands);
        const OfxRectI first = OFX::ImageProcessor::band(c.window, 0, n);
        const OfxRectI last = OFX::ImageProcessor::band(c.window, n - 1, n);
        EXPECT_EQ(first.y2 - first.y1, c.firstRows);
        EXPECT_EQ(last.y2 - last.y1, c.lastRows);
        // Only rows are divided; each band keeps the full width, even where the count treats it as
        // narrower.
        EXPECT_EQ(first.x1, c.window.x1);
        EXPECT_EQ(first.x2, c.window.x2);
    }
}

TEST(BandRule, BandsPastTheEndAreEmptyAndTheRestTileTheWindow) {
    // 10 rows in 6 bands: k = 2, so band 5 would start at row 10.
    const OfxRectI window{3, 20, 7, 30};
    // The row where the next band has to start, which rules out gaps and overlaps.
    int next = window.y1;
    for (unsigned int i = 0; i < 6; ++i) {
        const OfxRectI b = OFX::ImageProcessor::band(window, i, 6);
        if (i == 5) {
            // Only emptiness is required of the surplus band, not a particular start row.
            EXPECT_EQ(b.y1, b.y2);
            continue;
        }
        EXPECT_EQ(b.y1, next);
        EXPECT_EQ(b.y2 - b.y1, 2);
        next = b.y2;
    }
    EXPECT_EQ(next, window.y2);
}

// The height of 4,000,000,000 rows does not fit a 32-bit int, so it has to be computed in 64 bits.
TEST(BandRule, HugeWindowDoesNotOverflow) {
    const OfxRectI window{0, -2000000000, 100000, 2000000000};
    EXPECT_EQ(OFX::ImageProcessor::bandCount(window, 8), 8u);
    EXPECT_EQ(OFX::ImageProcessor::band(window, 7, 8).y2, window.y2);
}

// A chunk has enough rows for 16384 pixels or the processor's minimum, whichever is more, capped
// at one thread's share. For 256 x 128 on 8 threads, 64 rows are cut to 128 / 8 = 16.
TEST(ChunkRule, RowsPerChunk) {
    struct Case {
        OfxRectI window;
        unsigned int threads;
        int minimumRows;
        int64_t rows;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 16, 1, 9},     // ceil(16384 / 1920)
        {{0, 0, 3840, 2160}, 15, 1, 5},
        {{0, 0, 3840, 2160}, 15, 64, 64},   // the processor asks for more
        {{0, 0, 3840, 2160}, 15, 500, 144}, // but never more than a band: every thread has one
        {{0, 0, 256, 128}, 8, 1, 16},       // 64 rows would leave six of the eight threads idle
        {{0, 0, 20000, 3}, 3, 1, 1},        // a row is more than enough
        {{0, -2000000000, 100000, 2000000000}, 8, 1, 1},
    };
    for (const Case& c : cases) {
        // Widened before subtracting, because the last case's height would overflow an int.
        SCOPED_TRACE(testing::Message() << int64_t(c.window.x2) - c.window.x1 << "x"
                                        << int64_t(c.window.y2) - c.window.y1 << " on "
                                        << c.threads << ", at least " << c.minimumRows);
        EXPECT_EQ(OFX::ImageProcessor::chunkRows(c.window, c.threads, c.minimumRows), c.rows);
    }
}

TEST_F(ProcessorTest, SmallWindowRunsOnTheCallingThread) {
    // With plenty of CPUs on offer, it is the 1,000-pixel window alone that keeps the work on one
    // thread.
    fake::host().cpus = 16;
    auto p = processor({0, 10, 100, 20});
    p->process();
    EXPECT_EQ(p->bands.size(), 1u);
    EXPECT_EQ(p->threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(fake::host().lastThreadCount, 0u);  // the suite was not asked
}

// The threads take chunks of 9 rows (16384 pixels at 1920) that tile the window.
TEST_F(ProcessorTest, FullFrameRunsInChunksOnSixteenHostThreads) {
    fake::host().cpus = 16;
    auto p = processor(bounds);
    p->process();
    EXPECT_EQ(fake::host().lastThreadCount, 16u);
    const std::vector<OfxRectI> b = p->sortedBands();
    // 1080 / 9 is exactly 120, so there is no shorter chunk at the end.
    ASSERT_EQ(b.size(), 120u);
    int next = bounds.y1;
    for (const OfxRectI& chunk : b) {
        EXPECT_EQ(chunk.y1, next);
        EXPECT_EQ(chunk.y2 - chunk.y1, 9);
        EXPECT_EQ(chunk.x1, bounds.x1);
        EXPECT_EQ(chunk.x2, bounds.x2);
        next = chunk.y2;
    }
    EXPECT_EQ(next, bounds.y2);
    EXPECT_EQ(p->rows.size(), 1080u);
    // The calling thread does not take a chunk itself here; all the work is done on the host's
    // threads.
    EXPECT_EQ(p->threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(ProcessorTest, NoMultiThreadSuiteMeansOneCpu) {
    // Replaces the installation made in SetUp with one that has no multi-thread suite.
    fake::install(false);
    auto p = processor(bounds);
    p->process();
    EXPECT_EQ(p->bands.size(), 1u);
    EXPECT_EQ(p->rows.size(), 1080u);
}

TEST_F(ProcessorTest, UnknownCpuCountMeansOneCpu) {
    fake::host().cpus = 16;
    // The count of 16 is still set, so this shows that a number is ignored when its status is a
    // failure.
    fake::host().cpuCountStatus = kOfxStatFailed;
    auto p = processor(bounds);
    p->process();
    fake::host().cpuCountStatus = kOfxStatOK;
    EXPECT_EQ(p->bands.size(), 1u);
    EXPECT_EQ(p->rows.size(), 1080u);
    EXPECT_EQ(p->threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// A host whose suite answers that it lacks threads: every band, on the calling thread.
TEST_F(ProcessorTest, MultiThreadSuiteWithoutThreadsRunsTheBandsHere) {
    for (OfxStatus lacking : {kOfxStatErrMissingHostFeature, kOfxStatErrUnsupported, kOfxStatErrUnknown}) {
        SCOPED_TRACE(OFX::statusName(lacking));
        fake::host().cpus = 16;
        fake::host().multiThreadStatus = lacking;
        auto p = processor(bounds);
        EXPECT_NO_THROW(p->process());
        fake::host().multiThreadStatus = kOfxStatOK;
        // The suite was asked for 16 threads before it refused.
        EXPECT_EQ(fake::host().lastThreadCount, 16u);
        // The fallback runs whole bands, one for each thread asked for, not the 120 chunks that
        // real threads would share.
        EXPECT_EQ(p->bands.size(), 16u);
        EXPECT_EQ(p->rows.size(), 1080u);
        EXPECT_EQ(p->threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

// A window that leaves the image by a single row or column is dropped entirely, not clipped to the
// bounds.
TEST_F(ProcessorTest, EmptyOrOutsideWindowsRenderNothing) {
    fake::host().cpus = 4;
    const OfxRectI windows[] = {
        {0, 10, 0, 20},                                      // empty
        {0, 20, 10, 10},                                     // inverted
        {bounds.x1 - 1, bounds.y1, bounds.x2, bounds.y2},    // one column left of the bounds
        {bounds.x1, bounds.y1, bounds.x2, bounds.y2 + 1},    // one row above
        {5000, 5000, 5100, 5100},                            // far outside
    };
    for (const OfxRectI& w : windows) {
        auto p = processor(w);
        p->process();
        EXPECT_TRUE(p->bands.empty());
    }
}

TEST_F(ProcessorTest, GpuRequestsFailUnsupported) {
    // One kind of GPU render is enabled in each pass, so each flag has to be refused by itself.
    for (int mode = 0; mode < 3; ++mode) {
        OFX::RenderArguments args;
        args.isEnabledOpenCLRender = mode == 0;
        args.isEnabledCudaRender = mode == 1;
        args.isEnabledMetalRender = mode == 2;
        auto p = processor({0, 10, 100, 20});
        p->setGPURenderArgs(args);
        try {
            p->process();
            // Unlike FAIL(), this does not leave the test, so the remaining modes still run.
            ADD_FAILURE() << "GPU mode " << mode << " rendered";
        } catch (const OFX::Exception::Suite& e) {
            EXPECT_EQ(e.status(), kOfxStatErrUnsupported);
        }
        // The refusal comes before any band has been started.
        EXPECT_TRUE(p->bands.empty());
    }
}

TEST_F(ProcessorTest, MultiThreadSuiteErrorIsRaised) {
    fake::host().cpus = 8;
    // Not one of the statuses that mean the host lacks threads, so it must be raised instead of
    // falling back to the calling thread.
    fake::host().multiThreadStatus = kOfxStatErrExists;
    auto p = processor(bounds);
    try {
        p->process();
        FAIL() << "no error";
    } catch (const OFX::Exception::Suite& e) {
        EXPECT_EQ(e.status(), kOfxStatErrExists);
    }
}

TEST_F(ProcessorTest, WorkerExceptionIsCarriedBackAfterAllThreads) {
    fake::host().cpus = 8;
    auto p = processor(bounds);
    // Row 505. Chunks of 9 start at row 5, so the failing one covers rows 500 to 508.
    p->throwOnRow = bounds.y1 + 500;
    EXPECT_THROW(p->process(), std::runtime_error);
    // The chunk that failed wrote nothing; the others finished or never started.
    const std::set<int> rows(p->rows.begin(), p->rows.end());
    // Equal sizes mean that no row was processed twice.
    EXPECT_EQ(rows.size(), p->rows.size());
    // At least the 9 rows of the failed chunk are absent; how many more depends on which chunks
    // had started.
    EXPECT_LE(rows.size(), 1080u - 9u);
    EXPECT_EQ(rows.count(bounds.y1 + 500), 0u);

    auto q = processor(bounds);
    // An error raised by the layer itself must arrive with its status intact, not just as some
    // exception.
    q->suiteErrorOnRow = bounds.y1;
    try {
        q->process();
        FAIL() << "no error";
    } catch (const OFX::Exception::Suite& e) {
        EXPECT_EQ(e.status(), kOfxStatErrValue);
    }
}

TEST_F(ProcessorTest, AbortStopsAtRowBoundaries) {
    // The first 30 questions are answered no, so rows 10 to 39 are recorded and the next question
    // ends the band.
    effect.abortFromCall = 30;
    auto p = processor({0, 10, 100, 110});  // one band: abort asked once per row
    p->process();
    EXPECT_EQ(p->rows.size(), 30u);
}

}  // namespace
