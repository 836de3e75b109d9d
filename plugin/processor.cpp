#include "plugin/processor.h"

#include "resources/resources.h"

Processor::~Processor() = default;

void Processor::multiThreadProcessImages(OfxRectI band) {
    // Loaded on the render thread before the bands start; this returns at once.
    const float* stocks = stockData().data();

    const OfxRectI& bounds = sourceImage->getBounds();
    const auto* origin = static_cast<const float*>(sourceImage->getPixelAddress(bounds.x1, bounds.y1));

    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        for (int x = band.x1; x < band.x2; ++x) {
            const KHTex red{origin, sourceStride, 0, width, height};
            const KHTex green{origin, sourceStride, 1, width, height};
            const KHTex blue{origin, sourceStride, 2, width, height};
            const float3 graded =
                transform(width, height, x - bounds.x1, y - bounds.y1, red, green, blue, params, stocks, frame, prepared);

            auto* out = static_cast<float*>(dstImg->getPixelAddress(x, y));
            const auto* in = static_cast<const float*>(sourceImage->getPixelAddress(x, y));
            if (!out || !in) continue;
            out[0] = graded.x;
            out[1] = graded.y;
            out[2] = graded.z;
            out[3] = in[3];
        }
    }
}

SourceDecoder::~SourceDecoder() = default;

void SourceDecoder::multiThreadProcessImages(OfxRectI band) {
    const size_t rowFloats = static_cast<size_t>(source.width()) * 4;
    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const int32_t row = y - originY;
        kh_decode_row(source, row, space, rows + static_cast<size_t>(row) * rowFloats);
    }
}
