#include "plugin/processor.h"

#include "resources/resources.h"

Processor::~Processor() = default;

void Processor::multiThreadProcessImages(OfxRectI band) {
    // Loaded on the render thread before the bands start; this returns at once.
    const float* stocks = stockData().data();

    const OfxRectI& bounds = sourceImage->getBounds();
    const KHFrame f{&params, &prepared, source, stocks, width, height, frame};

    // Whole rows of the band at a time: the row addresses are asked once a row,
    // and the rows may lie in memory in either order, with any row bytes.
    const int32_t count = band.x2 - band.x1;
    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const auto* in = static_cast<const float*>(sourceImage->getPixelAddress(band.x1, y));
        auto* out = static_cast<float*>(dstImg->getPixelAddress(band.x1, y));
        if (!out || !in || count <= 0) continue;
        kh_grade_run(target, f, y - bounds.y1, band.x1 - bounds.x1, count, in, out);
    }
}

SourceDecoder::~SourceDecoder() = default;

void SourceDecoder::multiThreadProcessImages(OfxRectI band) {
    const int32_t width = source.width();
    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const int32_t row = y - originY;
        const float* in = source.r.data + static_cast<intptr_t>(row) * source.r.stride;
        float* copy = rows ? rows + static_cast<size_t>(row) * width * 4 : nullptr;
        if (copy) kh_decode_run(target, space, width, in, copy);
        // From the copy when there is one: it is decoded already.
        if (bright)
            kh_glow_bright_run(target, copy ? int32_t(kSpaceLinearRec709) : space, threshold, width, copy ? copy : in,
                               bright + static_cast<size_t>(row) * width);
    }
}
