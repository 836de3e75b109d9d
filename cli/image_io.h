// Reading and writing pictures through OpenImageIO.
#pragma once

#include <string>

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
    host::Image image{OfxRectI{0, 0, 0, 0}, host::Depth::Float, host::Components::RGBA, host::RowOrder::TopDown};

    // The top row first, 4 floats a pixel, rows back to back.
    float* data() { return reinterpret_cast<float*>(image.storage().data()); }
    const float* data() const { return reinterpret_cast<const float*>(image.storage().data()); }
    float* row(int y) { return data() + static_cast<size_t>(y) * width * 4; }
    const float* row(int y) const { return data() + static_cast<size_t>(y) * width * 4; }
};

// How a picture with alpha holds its colour: as its file's format says
// (OpenEXR premultiplied, the others straight), or as --alpha insists for files
// that lie.
enum class Alpha { File, Straight, Premultiplied };
Alpha parseAlpha(const std::string& name);  // "straight", "premultiplied"; throws std::invalid_argument

// How many threads OpenImageIO (and OpenEXR under it) decode, encode and convert on.
void useThreads(unsigned threads);

// The file's values as they are stored, never premultiplied or divided on the
// way, and the picture's image tells the effect which they are: opaque without
// alpha, else straight or premultiplied. Throws std::runtime_error with the file
// name and OpenImageIO's reason.
Picture readPicture(const std::string& path, Alpha alpha = Alpha::File);

// A viewer transform applied after the effect, so that a linear render can be
// looked at as a PNG or JPEG.
enum class Display { None, SRGB, Rec709 };
Display parseDisplay(const std::string& name);  // "none", "srgb", "rec709"; throws std::invalid_argument
void applyDisplay(Picture& picture, Display display);

// Writes in the format of the path's extension, float where the format holds
// it, and in that format's way of storing alpha: premultiplied in OpenEXR,
// straight in every other. The file is written beside the target under a temporary name and renamed
// when complete, so a failed or interrupted write never leaves half a file.
void writePicture(const std::string& path, const Picture& picture);

// Scales a picture down (or up) to the given width, keeping the aspect ratio.
Picture resizePicture(const Picture& picture, int width);

}  // namespace kh::cli
