#include "ofx/processor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

#include "ofx/exception.h"
#include "ofx/suites.h"

namespace OFX {

namespace {
constexpr int64_t kPixelsPerBand = 4096;
constexpr int64_t kPixelsPerChunk = 16384;

// What the host's threads share while the chunks run: the next row not yet
// taken, counted from the window's first.
struct ChunkRun {
    ImageProcessor* processor;
    OfxRectI window;
    int64_t rowsPerChunk;
    std::atomic<int64_t> next{0};
    std::mutex mutex;
    std::exception_ptr error;
};

// Runs on a host worker thread, so nothing may leave it as an exception. Each
// thread takes the next few rows until none are left, so a thread that starts
// late or shares its core with other work holds up no more than its last chunk.
void runChunks(unsigned int, unsigned int, void* customArg) {
    auto* run = static_cast<ChunkRun*>(customArg);
    const int64_t height = int64_t(run->window.y2) - run->window.y1;
    try {
        for (;;) {
            const int64_t start = run->next.fetch_add(run->rowsPerChunk, std::memory_order_relaxed);
            if (start >= height) return;
            const int64_t end = std::min(start + run->rowsPerChunk, height);
            run->processor->multiThreadProcessImages(OfxRectI{run->window.x1, static_cast<int>(run->window.y1 + start),
                                                              run->window.x2, static_cast<int>(run->window.y1 + end)});
        }
    } catch (...) {
        run->next.store(height, std::memory_order_relaxed);  // the render fails: the rest need not run
        std::lock_guard<std::mutex> lock(run->mutex);
        if (!run->error) run->error = std::current_exception();
    }
}
}  // namespace

ImageProcessor::ImageProcessor(ImageEffect& effect) : effect(effect) {}

ImageProcessor::~ImageProcessor() = default;

void ImageProcessor::setGPURenderArgs(const RenderArguments& args) {
    isEnabledOpenCLRender = args.isEnabledOpenCLRender;
    isEnabledCudaRender = args.isEnabledCudaRender;
    isEnabledMetalRender = args.isEnabledMetalRender;
    pOpenCLCmdQ = args.pOpenCLCmdQ;
    pCudaStream = args.pCudaStream;
    pMetalCmdQ = args.pMetalCmdQ;
}

// A 100 x 100 window gives 10000 / 4096 = 2 bands, even with 8 CPUs. Capping the width at 4096
// keeps the result from exceeding the number of rows, as a band cannot be narrower than the
// window.
unsigned int ImageProcessor::bandCount(const OfxRectI& window, unsigned int cpus) {
    const int64_t width = int64_t(window.x2) - window.x1;
    const int64_t height = int64_t(window.y2) - window.y1;
    if (width <= 0 || height <= 0) return 1;
    const int64_t bySize = std::min<int64_t>(width, kPixelsPerBand) * height / kPixelsPerBand;
    return static_cast<unsigned int>(std::max<int64_t>(1, std::min<int64_t>(cpus, bySize)));
}

// Ten rows in 4 bands give k = 3 and rows 0-3, 3-6, 6-9 and 9-10. Five rows in 4 bands give k = 2,
// and the last band is empty.
OfxRectI ImageProcessor::band(const OfxRectI& window, unsigned int index, unsigned int count) {
    const int64_t height = std::max<int64_t>(0, int64_t(window.y2) - window.y1);
    const int64_t n = std::max<int64_t>(1, count);
    const int64_t k = std::max<int64_t>(1, (height + n - 1) / n);
    const int64_t start = std::min<int64_t>(int64_t(index) * k, height);
    const int64_t end = std::min<int64_t>((int64_t(index) + 1) * k, height);
    return OfxRectI{window.x1, static_cast<int>(window.y1 + start), window.x2, static_cast<int>(window.y1 + end)};
}

int64_t ImageProcessor::chunkRows(const OfxRectI& window, unsigned int threads, int minimumRows) {
    const int64_t width = std::max<int64_t>(1, int64_t(window.x2) - window.x1);
    const int64_t bandRows = band(window, 0, threads).y2 - int64_t(window.y1);
    const int64_t wanted = std::max<int64_t>(minimumRows, (kPixelsPerChunk + width - 1) / width);
    return std::max<int64_t>(1, std::min(bandRows, wanted));
}

unsigned int ImageProcessor::hostCPUCount() {
    const OfxMultiThreadSuiteV1* suite = Private::hostSuites().multiThread;
    if (!suite || !suite->multiThreadNumCPUs || !suite->multiThread) return 1;
    // A host that cannot tell its CPU count still renders: on one, the calling thread.
    unsigned int cpus = 1;
    if (suite->multiThreadNumCPUs(&cpus) != kOfxStatOK) return 1;
    return std::max(1u, cpus);
}

void ImageProcessor::multiThreadFunction(unsigned int threadId, unsigned int nThreads) {
    const OfxRectI rows = band(renderWindow, threadId, nThreads);
    if (rows.y1 < rows.y2) multiThreadProcessImages(rows);
}

void ImageProcessor::multiThread(unsigned int nThreads) {
    const OfxMultiThreadSuiteV1* suite = Private::hostSuites().multiThread;
    const unsigned int n = std::max(1u, nThreads);
    const auto onThisThread = [&] {
        for (unsigned int i = 0; i < n; ++i) multiThreadFunction(i, n);
    };
    if (n == 1 || !suite || !suite->multiThread) return onThisThread();
    ChunkRun run{this, renderWindow, chunkRows(renderWindow, n, minimumChunkRows), {0}, {}, nullptr};
    const OfxStatus status = suite->multiThread(&runChunks, n, &run);
    if (run.error) std::rethrow_exception(run.error);
    // A host without threads of its own gets every band on the calling thread. A
    // band writes only what it computes from inputs no band changes, so any chunk
    // the host did run before it answered is only written again, alike.
    if (lacksFeature(status)) return onThisThread();
    throwSuiteStatusException(status);
}

void ImageProcessor::preProcess() {}

void ImageProcessor::processImagesOpenCL() { throw Exception::Suite(kOfxStatErrUnsupported); }

void ImageProcessor::processImagesCUDA() { throw Exception::Suite(kOfxStatErrUnsupported); }

void ImageProcessor::processImagesMetal() { throw Exception::Suite(kOfxStatErrUnsupported); }

void ImageProcessor::postProcess() {}

void ImageProcessor::process() {
    if (!dstImg) return;
    const OfxRectI& w = renderWindow;
    const OfxRectI& b = dstImg->getBounds();
    if (w.x1 >= w.x2 || w.y1 >= w.y2) return;
    if (w.x1 < b.x1 || w.y1 < b.y1 || w.x2 > b.x2 || w.y2 > b.y2) return;

    // The GPU paths return here, so preProcess and postProcess run for CPU renders only. With
    // several switches set, OpenCL goes first, then CUDA, then Metal.
    if (isEnabledOpenCLRender) return processImagesOpenCL();
    if (isEnabledCudaRender) return processImagesCUDA();
    if (isEnabledMetalRender) return processImagesMetal();

    preProcess();
    multiThread(bandCount(w, hostCPUCount()));
    postProcess();
}

}  // namespace OFX
