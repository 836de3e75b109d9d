// Runs a render window as rows, on the host's threads when the window is large
// enough and the host has more than one CPU: each thread takes a few rows at a
// time from what is left, so one that runs late holds up no more than its last few.
#pragma once

#include <cstdint>

#include "ofx/clip.h"
#include "ofx/effect.h"
#include "ofx/openfx.h"

namespace OFX {

class ImageProcessor {
public:
    explicit ImageProcessor(ImageEffect& effect);
    virtual ~ImageProcessor();
    ImageProcessor(const ImageProcessor&) = delete;
    ImageProcessor& operator=(const ImageProcessor&) = delete;

    void setDstImg(Image* image) { dstImg = image; }
    void setRenderWindow(const OfxRectI& window) { renderWindow = window; }
    // Takes the GPU switches and their queue or stream handles.
    void setGPURenderArgs(const RenderArguments& args);

    // Renders band `threadId` of `nThreads`; a band past the window's end is skipped.
    // How the calling thread goes through the window when it renders it alone.
    virtual void multiThreadFunction(unsigned int threadId, unsigned int nThreads);
    // One thread: the bands of nThreads in turn on the calling thread. More: that
    // many host threads through the multi-thread suite, each taking chunkRows rows
    // at a time until none are left. An exception thrown in a chunk is carried back
    // and rethrown here once all threads have finished (the first one wins; no
    // chunk starts after it). A host that lacks threads (lacksFeature) gets the
    // bands on the calling thread; any other refusal of the suite throws
    // Exception::Suite with its status.
    virtual void multiThread(unsigned int nThreads);
    virtual void preProcess();
    // The GPU entries of the base throw kOfxStatErrUnsupported.
    virtual void processImagesOpenCL();
    virtual void processImagesCUDA();
    virtual void processImagesMetal();
    // Renders the pixels of one band or chunk; full window width, rows [y1, y2).
    virtual void multiThreadProcessImages(OfxRectI band) = 0;
    virtual void postProcess();
    // Nothing for an empty window or one that leaves the destination bounds;
    // the matching GPU entry for a GPU render; else preProcess, the rows on the
    // CPU (multiThread(bandCount(window, hostCPUCount()))) and postProcess.
    virtual void process();

    // n = max(1, min(cpus, (min(width, 4096) * height) / 4096)), so that every
    // band has about 4096 pixels or more and there are never more threads than CPUs.
    static unsigned int bandCount(const OfxRectI& window, unsigned int cpus);
    // Rows y1 + i*k up to y1 + min((i+1)*k, height) with k = ceil(height / n),
    // at least 1; an empty rect (y1 == y2) when the band starts past the end.
    static OfxRectI band(const OfxRectI& window, unsigned int index, unsigned int count);
    // The host's CPU count; 1 without a multi-thread suite or when it cannot tell.
    static unsigned int hostCPUCount();
    // The rows each of `threads` host threads takes at a time from what is left of
    // the window: about 16384 pixels' worth, or `minimumRows` where that is more,
    // but never more than band(window, 0, threads) holds; at least one.
    static int64_t chunkRows(const OfxRectI& window, unsigned int threads, int minimumRows);

protected:
    ImageEffect& effect;
    Image* dstImg = nullptr;
    OfxRectI renderWindow{0, 0, 0, 0};
    // For a processor whose rows cost more when their neighbours run elsewhere.
    int minimumChunkRows = 1;
    bool isEnabledOpenCLRender = false;
    bool isEnabledCudaRender = false;
    bool isEnabledMetalRender = false;
    void* pOpenCLCmdQ = nullptr;
    void* pCudaStream = nullptr;
    void* pMetalCmdQ = nullptr;
};

}  // namespace OFX
