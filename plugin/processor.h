// Renders the bands of one frame through the kernel.
#pragma once

#include <cstdint>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"
#include "kernel/motion.h"
#include "kernel/types.h"
#include "ofx/processor.h"

class Processor : public OFX::ImageProcessor {
public:
    explicit Processor(OFX::ImageEffect& effect) : OFX::ImageProcessor(effect) {}
    ~Processor() override;

    void preProcess() override;
    void multiThreadProcessImages(OfxRectI band) override;

    OFX::Image* sourceImage = nullptr;
    KHParams params{};
    // The frame the stages measure the picture in: the source clip's region of
    // definition, or the source bounds when the host gives none.
    KHPictureFrame picture{};
    KHSource source{};         // the source pixels, image-relative; built once per render
    int32_t frame = 0;         // floor of the render time
    KHPrepared prepared{};     // kh_prepare(params, picture width, picture height), once per render
    // The instruction set the rows are graded with; the scalar reference when
    // the frame is too large for the fast path's 32-bit offsets.
    KHTarget target = KHTarget::Scalar;
    // The source holds colour premultiplied by alpha: rows are graded straight
    // and premultiplied again; pixels of alpha 0 or NaN come back as they were.
    bool premultiplied = false;
    // The film-stock block, loaded only for renders that read it; else null.
    const float* stocks = nullptr;
    // The gate weave of the frame. When it moves the picture, each band grades the
    // film pixels its taps read and resamples them; `params` then holds the view
    // "Normal" and `splitAfterWeave` puts the unweaved source back on the left half,
    // graded with `before` (the settings with no master).
    KHWeave weave{};
    bool splitAfterWeave = false;
    KHParams before{};

private:
    void weaveBand(OfxRectI band);
};

// Measures the whole source once for the neighbourhood stages: decoded into
// `rows` (bottom-up RGBA rows of `width` pixels) for the lens, so that it reads
// samples instead of decoding 16 of them per pixel, and the glowing part of each
// pixel into `bright` for the glow. Either may be null. Run over the image
// bounds, on the host's threads.
class SourceDecoder : public OFX::ImageProcessor {
public:
    explicit SourceDecoder(OFX::ImageEffect& effect) : OFX::ImageProcessor(effect) {}
    ~SourceDecoder() override;

    void preProcess() override;
    void multiThreadProcessImages(OfxRectI band) override;

    KHSource source{};
    int32_t space = 0;
    KHTarget target = KHTarget::Scalar;
    int32_t originY = 0;  // source bounds y1
    float* planes = nullptr;   // the linear copy, as kh_linear_planes reads it, or null
    float* bright = nullptr;   // the glowing part, one float a pixel, or null
    float threshold = 0.0f;    // of the glow
    bool premultiplied = false;  // measure the straight colour
    // The glow's first pass, one float a pixel, from each row of `bright`; or null.
    float* across = nullptr;
    const KHGlowTaps* glow = nullptr;
};

// The glow's second pass, once the first has covered every row the window's taps
// reach: the grid's sum of each pixel of the window, written over its glowing
// part in `bright`. Run over the render window, on the host's threads.
class GlowDown : public OFX::ImageProcessor {
public:
    explicit GlowDown(OFX::ImageEffect& effect) : OFX::ImageProcessor(effect) {}
    ~GlowDown() override;

    void multiThreadProcessImages(OfxRectI band) override;

    KHTarget target = KHTarget::Scalar;
    const KHGlowTaps* glow = nullptr;
    KHPlane across{};
    float* bright = nullptr;
    int32_t originX = 0, originY = 0;  // source bounds x1, y1
};
