// Reading and writing pictures through OpenImageIO.
#pragma once

#include <OpenImageIO/paramlist.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "cli/checked_file.h"
#include "host/image.h"

namespace kh::cli {

// A picture as the effect receives it: the host's 32-bit float RGBA image with
// rows top-down in memory (negative row bytes), so that its memory is laid out
// exactly as a file's scanlines and pictures are read and written in place.
struct Picture {
    Picture() = default;
    Picture(int width, int height, int fileChannels = 4);

    int width = 0;
    int height = 0;
    int fileChannels = 4;  // 4 if the file had alpha, else 3
    // The file's format and compression: an output of the same format keeps the compression.
    std::string format, compression;
    // Where the pixels sit (the data window's origin) inside the display window, and
    // the file's own attributes (timecode, camera data, ...): an output keeps both,
    // as oiiotool does. A display window of width 0 is the picture itself.
    int x = 0, y = 0;
    int displayX = 0, displayY = 0, displayWidth = 0, displayHeight = 0;
    OIIO::ParamValueList attributes;
    host::Image image{OfxRectI{0, 0, 0, 0}, host::Depth::Float, host::Components::RGBA, host::RowOrder::TopDown};

    // The top row first, 4 floats a pixel, rows back to back.
    // Takes the file details above (format to attributes) from `other`, not its pixels.
    void keepFileDetails(const Picture& other);

    float* data() { return reinterpret_cast<float*>(image.storage().data()); }
    const float* data() const { return reinterpret_cast<const float*>(image.storage().data()); }
    float* row(int y) { return data() + static_cast<size_t>(y) * width * 4; }
    const float* row(int y) const { return data() + static_cast<size_t>(y) * width * 4; }
};

// The display window in the effect's coordinates, where the picture's pixels
// (its data window) have bounds (0, 0, width, height) with rows counted up from
// the bottom: the frame the effect measures vignette, grain and the like in.
// The picture itself when it has no display window. readPicture gives its
// image this region.
OfxRectI pictureFrame(const Picture& picture);

// How a picture with alpha holds its colour: as its file's format says
// (OpenEXR premultiplied, the others straight), or as --alpha insists for files
// that lie.
enum class Alpha { File, Straight, Premultiplied };
Alpha parseAlpha(const std::string& name);  // "straight", "premultiplied"; throws std::invalid_argument

// How many threads OpenImageIO (and OpenEXR under it) decode, encode and convert on.
void useThreads(unsigned threads);

// The largest picture read or made, in pixels, unless --max-pixels says otherwise:
// a 16K frame (16384 x 8640) fits with room to spare. Each pixel takes 16 bytes in
// the source and 16 in the render.
constexpr uint64_t kMaxPixelsDefault = 160'000'000;

// The file's values as they are stored, never premultiplied or divided on the
// way, and the picture's image tells the effect which they are: opaque without
// alpha, else straight or premultiplied. A picture larger than `maxPixels`
// (checked from the header, before any pixel memory is taken), a volume (depth
// above 1) and a file the reader reports as damaged are refused. Two channels are
// red and green, or grey and alpha where the file says the second is alpha.
// Throws std::runtime_error with the file name and the reason.
Picture readPicture(const std::string& path, Alpha alpha = Alpha::File, uint64_t maxPixels = kMaxPixelsDefault);

// Which channel of a file with `channels` channels, whose header names channel
// `named` its alpha (-1 for none), readPicture takes as alpha: -1 for none.
int alphaChannel(int channels, int named);

// The channels writePicture gives a file of `path`'s format: 4 for a picture
// with alpha where the format holds alpha, else 3.
int channelsWritten(const std::string& path, bool alpha);

// Throws std::runtime_error naming `what` when width x height is above `maxPixels`.
void checkPictureSize(const std::string& what, int64_t width, int64_t height, uint64_t maxPixels);

// A viewer transform applied after the effect, so that a linear render can be
// looked at as a PNG or JPEG.
enum class Display { None, SRGB, Rec709 };
Display parseDisplay(const std::string& name);  // "none", "srgb", "rec709"; throws std::invalid_argument
void applyDisplay(Picture& picture, Display display);
// The same on `count` rows of `width` RGBA pixels, four floats each.
void applyDisplay(float* rows, int width, int count, bool premultiplied, Display display);

// Writes in the format of the path's extension, float where the format holds
// it, and in that format's way of storing alpha: premultiplied in OpenEXR,
// straight in every other. The file is written beside the target under a temporary name and renamed
// when every write, the flush and the close have succeeded, so a failed or
// interrupted write never leaves half a file and an old file of that name stays.
// A link is written through to its target; a path that is no file (a device, a
// FIFO, ...: see OutputPlace) is refused before anything is asked of `rows`.
// While `*stop` is true the write ends at the next band of rows (Interrupted).
void writePicture(const std::string& path, const Picture& picture, const std::atomic<bool>* stop = nullptr);

// The rows a writer takes next: `count` rows of RGBA floats from row `y` on
// (the top row is 0), asked for in order, band after band. The pointer need
// only last until the next call.
using RowSource = std::function<const float*(int y, int count)>;

// The same with the rows made as the writer asks for them: `picture` gives the
// sizes, the alpha state and the file details, not its pixels. What `rows`
// throws leaves no file behind and is thrown on.
void writePicture(const std::string& path, const Picture& picture, const RowSource& rows,
                  const std::atomic<bool>* stop = nullptr);

// Scales a picture to the given width and height with a filter without negative
// lobes, so that no value comes out below the smallest or above the largest one
// around it (a sharper filter rings below zero beside HDR highlights).
Picture resizePicture(const Picture& picture, int width, int height);

}  // namespace kh::cli
