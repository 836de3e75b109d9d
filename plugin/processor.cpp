#include "plugin/processor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Pixels a row is cut into when it must be made straight first: small enough
// for the stack, a whole number of every target's lanes.
constexpr int32_t kChunk = 256;

// The rows a weaving frame's threads take at a time, at least: the taps' three
// rows more than a chunk writes are graded by both chunks they fall in.
constexpr int kWeaveChunkRows = 64;
// The memory one page table maps on x86-64 and AArch64 with 4 KiB pages.
constexpr int64_t kPageTableBytes = int64_t(2) << 20;

// False for NaN too; an infinite alpha, which no colour could be divided by
// and come back from, is taken as none.
bool hasAlpha(float a) { return a > 0.0f && a < std::numeric_limits<float>::infinity(); }

// v, held within the float range where finite operands made an infinity of it.
float held(float v, float operand, float by) {
    return std::isinf(v) && std::isfinite(operand) && std::isfinite(by)
               ? std::copysign(std::numeric_limits<float>::max(), v)
               : v;
}

// Colour divided by alpha where alpha is above 0; other pixels are copied. Under
// a tiny alpha the straight colour of a finite one is held within the float range.
void unpremultiply(int32_t count, const float* in, float* out) {
    for (int32_t i = 0; i < 4 * count; i += 4) {
        const float a = in[i + 3];
        for (int32_t c = 0; c < 3; ++c) out[i + c] = hasAlpha(a) ? held(in[i + c] / a, in[i + c], a) : in[i + c];
        out[i + 3] = a;
    }
}

// The graded straight colour times the source's alpha (held as above, for an
// alpha past 1); where the source had no alpha to divide by, its pixel exactly
// as it came.
void premultiply(int32_t count, const float* source, float* out) {
    for (int32_t i = 0; i < 4 * count; i += 4) {
        const float a = source[i + 3];
        for (int32_t c = 0; c < 3; ++c) out[i + c] = hasAlpha(a) ? held(out[i + c] * a, out[i + c], a) : source[i + c];
        out[i + 3] = a;
    }
}

}  // namespace

Processor::~Processor() = default;

void Processor::preProcess() {
    // A weaving chunk grades the three film rows its taps reach beyond it again.
    if (weave.moves) minimumChunkRows = kWeaveChunkRows;
}

void Processor::multiThreadProcessImages(OfxRectI band) {
    if (weave.moves) return weaveBand(band);
    const OfxRectI& bounds = sourceImage->getBounds();
    const KHFrame f{&params, &prepared, source, stocks, picture, frame};

    // Whole rows of the band at a time: the row addresses are asked once a row,
    // and the rows may lie in memory in either order, with any row bytes.
    const int32_t count = band.x2 - band.x1;
    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const auto* in = static_cast<const float*>(sourceImage->getPixelAddress(band.x1, y));
        auto* out = static_cast<float*>(dstImg->getPixelAddress(band.x1, y));
        if (!out || !in || count <= 0) continue;
        if (!premultiplied) {
            kh_grade_run(target, f, y - bounds.y1, band.x1 - bounds.x1, count, in, out);
            continue;
        }
        alignas(64) float straight[4 * kChunk];
        for (int32_t done = 0; done < count; done += kChunk) {
            const int32_t n = count - done < kChunk ? count - done : kChunk;
            unpremultiply(n, in + 4 * done, straight);
            kh_grade_run(target, f, y - bounds.y1, band.x1 - bounds.x1 + done, n, straight, out + 4 * done);
            premultiply(n, in + 4 * done, out + 4 * done);
        }
    }
}

// A weaving frame: each output row reads four film rows, which the band grades
// as it first meets them (straight, as every grade is) and resamples across;
// the four rows across are then resampled down into the output, and the output
// pixel takes its own source pixel's alpha. Every value is a function of its
// position alone, so bands and CPU counts cannot change a bit.
void Processor::weaveBand(OfxRectI band) {
    const OfxRectI& bounds = sourceImage->getBounds();
    const int32_t x = band.x1 - bounds.x1, count = band.x2 - band.x1;
    // The taps clamp at the image's edges: the pixels there are all there is.
    const int32_t width = source.width(), height = source.height();
    if (count <= 0 || width <= 0 || height <= 0) return;
    const KHFrame f{&params, &prepared, source, stocks, picture, frame, weave.x.offset, weave.y.offset};
    int32_t filmX = 0, filmCount = 0;
    kh_weave_reach(weave.x, x, count, width, filmX, filmCount);
    std::vector<float> film(4 * static_cast<size_t>(filmCount));
    std::vector<float> straight(premultiplied ? film.size() : 0);
    std::vector<float> across(4 * 4 * static_cast<size_t>(count));
    int32_t held[4] = {-1, -1, -1, -1};  // the film row each quarter of `across` holds

    const auto acrossOf = [&](int32_t row) -> const float* {
        // Four consecutive rows fall into four different quarters.
        float* quarter = across.data() + static_cast<size_t>(row & 3) * 4 * count;
        if (held[row & 3] == row) return quarter;
        const auto* in = static_cast<const float*>(sourceImage->getPixelAddress(bounds.x1 + filmX, bounds.y1 + row));
        if (!in) return nullptr;
        if (premultiplied) {
            unpremultiply(filmCount, in, straight.data());
            in = straight.data();
        }
        kh_grade_run(target, f, row, filmX, filmCount, in, film.data());
        kh_weave_across(weave, film.data(), filmX, width, x, count, quarter);
        held[row & 3] = row;
        return quarter;
    };

    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const auto* in = static_cast<const float*>(sourceImage->getPixelAddress(band.x1, y));
        auto* out = static_cast<float*>(dstImg->getPixelAddress(band.x1, y));
        if (!out || !in) continue;
        int32_t rows[4];
        kh_weave_rows(weave, y - bounds.y1, height, rows);
        const float* taps[4];
        bool complete = true;
        for (int k = 0; k < 4; ++k) complete = (taps[k] = acrossOf(rows[k])) != nullptr && complete;
        if (!complete) continue;
        kh_weave_down(weave, taps, count, out);
        // The split view's left half is the source where it came, as the grade
        // shows it with no master (in the output encoding).
        if (splitAfterWeave) {
            const int32_t left = std::min(count, std::max(0, picture.width / 2 - (x + picture.x0)));
            if (left > 0) {
                const float* colour = in;
                if (premultiplied) {
                    unpremultiply(left, in, straight.data());
                    colour = straight.data();
                }
                const KHFrame unmoved{&before, &prepared, source, stocks, picture, frame};
                kh_grade_run(target, unmoved, y - bounds.y1, x, left, colour, out);
            }
        }
        if (premultiplied) {
            premultiply(count, in, out);
        } else {
            for (int32_t i = 3; i < 4 * count; i += 4) out[i] = in[i];
        }
    }
}

SourceDecoder::~SourceDecoder() = default;

void SourceDecoder::preProcess() {
    // The pre-pass may be the first to touch its planes' fresh pages. Threads that
    // fault pages under one page table queue for its lock, so a chunk covers a
    // quarter of a table's reach of each one-float plane it writes: a whole
    // table's reach would leave a 4K frame in 16 chunks, too few to keep 15
    // threads busy to the end (measured: the pass took a third longer).
    const int64_t reach = kPageTableBytes / 4;
    const int64_t rowBytes = std::max<int64_t>(1, int64_t(source.width()) * int64_t(sizeof(float)));
    minimumChunkRows = int(std::min<int64_t>(INT32_MAX, (reach + rowBytes - 1) / rowBytes));
}

void SourceDecoder::multiThreadProcessImages(OfxRectI band) {
    const int32_t width = source.width();
    const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(source.height());
    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const int32_t row = y - originY;
        const float* in = source.r.data + static_cast<intptr_t>(row) * source.r.stride;
        float* red = planes ? planes + static_cast<size_t>(row) * width : nullptr;
        float* glowing = bright ? bright + static_cast<size_t>(row) * width : nullptr;
        alignas(64) float straight[4 * kChunk];
        alignas(64) float linear[4 * kChunk];
        for (int32_t done = 0; done < width; done += kChunk) {
            const int32_t n = width - done < kChunk ? width - done : kChunk;
            const float* colour = in + 4 * done;
            if (premultiplied) {
                unpremultiply(n, colour, straight);
                colour = straight;
            }
            if (red) {
                // Decoded once, then parted into the planes.
                kh_decode_run(target, space, n, colour, linear);
                kh_part_planes(linear, static_cast<size_t>(n), red + done, plane);
            }
            // From the copy when there is one: it is decoded already.
            if (glowing)
                kh_glow_bright_run(target, red ? int32_t(kSpaceLinearRec709) : space, threshold, n,
                                   red ? linear : colour, glowing + done);
        }
        if (across) kh_glow_across_run(target, *glow, width, glowing, across + static_cast<size_t>(row) * width);
    }
}

GlowDown::~GlowDown() = default;

void GlowDown::multiThreadProcessImages(OfxRectI band) {
    for (int y = band.y1; y < band.y2; ++y) {
        if (effect.abort()) return;
        const int32_t row = y - originY, x = band.x1 - originX;
        kh_glow_down_run(target, *glow, across, row, x, band.x2 - band.x1,
                         bright + static_cast<size_t>(row) * across.stride + x);
    }
}
