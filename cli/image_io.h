// Reading and writing pictures through OpenImageIO.
#pragma once

#include <string>
#include <vector>

namespace kh::cli {

// A picture as the effect receives it: 32-bit float RGBA, rows top-down as in
// the file; `fileChannels` remembers how many channels the file had.
struct Picture {
    int width = 0;
    int height = 0;
    int fileChannels = 4;
    std::vector<float> rgba;

    float* row(int y) { return rgba.data() + static_cast<size_t>(y) * width * 4; }
};

// Throws std::runtime_error with the file name and OpenImageIO's reason.
Picture readPicture(const std::string& path);

// A viewer transform applied after the effect, so that a linear render can be
// looked at as a PNG or JPEG.
enum class Display { None, SRGB, Rec709 };
Display parseDisplay(const std::string& name);  // "none", "srgb", "rec709"; throws std::invalid_argument
void applyDisplay(Picture& picture, Display display);

// Writes in the format of the path's extension, float where the format holds
// it. The file is written beside the target under a temporary name and renamed
// when complete, so a failed or interrupted write never leaves half a file.
void writePicture(const std::string& path, const Picture& picture);

// Scales a picture down (or up) to the given width, keeping the aspect ratio.
Picture resizePicture(const Picture& picture, int width);

}  // namespace kh::cli
