/*
 * Decides whether an output frame on disk can be kept by running checks from cheap to costly and
 * stopping at the first that fails. Time stamps come first, then the headers of input and output
 * are compared, and last the output's pixels are decoded. The input is opened only for its header.
 * Each failed check becomes a text for the caller, and an empty text means the file stands.
 */
#include "cli/resume.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "cli/image_io.h"

namespace kh::cli {

namespace fs = std::filesystem;
using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

namespace {

// Text that begins with a line break has an empty first line and so also gives "no reason given".
std::string firstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "no reason given" : line;
}

// The first reading error of every pixel of `in`, "" when it reads whole. A
// band at a time, so that a check costs a band's memory, not a frame's; tiled
// files (from other programs: ours are scanline files) by whole rows of tiles,
// as the reader takes them.
std::string readsWhole(ImageInput& in, const ImageSpec& header) {
    const bool tiled = header.tile_width > 0;
    if (tiled && header.tile_height <= 0) return "tiles of no height";
    const int step = tiled ? header.tile_height : 1;
    // Whole rows of tiles, near 256 lines: scanlines give 256, 100-line tiles 2 * 100 = 200, and
    // 512-line tiles one row of 512. The image's height caps it.
    const int band = std::min(header.height, std::max(1, 256 / step) * step);
    std::vector<float> rows;
    try {
        rows.resize(static_cast<size_t>(header.width) * static_cast<size_t>(band) *
                    static_cast<size_t>(header.nchannels));
    } catch (const std::bad_alloc&) {
        return "too large to read back";
    }
    for (int y = 0; y < header.height; y += band) {
        // Lines count from the data window's origin, which need not be 0, and `end` is exclusive.
        // At height 600 the scanline bands are 0-256, 256-512 and 512-600.
        const int first = header.y + y, end = header.y + std::min(header.height, y + band);
        const bool ok = tiled ? in.read_tiles(0, 0, header.x, header.x + header.width, first, end, header.z,
                                              header.z + std::max(1, header.depth), 0, header.nchannels,
                                              TypeDesc::FLOAT, rows.data())
                              : in.read_scanlines(0, 0, first, end, header.z, 0, header.nchannels, TypeDesc::FLOAT,
                                                  rows.data());
        if (!ok || in.has_error()) return firstLine(in.geterror());
    }
    return "";
}

}  // namespace

std::string whyRender(const std::string& output, const std::string& input, const std::vector<std::string>& settings) {
    std::error_code ec;
    const auto written = fs::last_write_time(output, ec);
    if (ec) return "no file";
    // Newer, not as new: a file written within the same tick as an edit may predate it.
    std::vector<std::string> sources{input};
    sources.insert(sources.end(), settings.begin(), settings.end());
    for (const std::string& source : sources) {
        const auto changed = fs::last_write_time(source, ec);
        if (ec) return "cannot see \"" + source + "\": " + ec.message();
        if (written <= changed) return "older than \"" + source + "\"";
    }

    auto source = ImageInput::open(input);
    ImageSpec from;
    if (!source || !source->seek_subimage(0, 0, from))
        return "cannot read \"" + input + "\": " + firstLine(OIIO::geterror());
    // The expected count follows from whether the input has alpha and from the output's format, so
    // it cannot be read off the input alone.
    const int channels = channelsWritten(output, alphaChannel(from.nchannels, from.alpha_channel) >= 0);
    const int width = from.width, height = from.height;
    source.reset();

    auto in = ImageInput::open(output);
    ImageSpec header;
    if (!in || !in->seek_subimage(0, 0, header)) return "damaged: " + firstLine(OIIO::geterror());
    if (header.depth > 1) return "is a volume of depth " + std::to_string(header.depth);
    if (header.width != width || header.height != height)
        return "is " + std::to_string(header.width) + " x " + std::to_string(header.height) + ", not " +
               std::to_string(width) + " x " + std::to_string(height);
    if (header.nchannels != channels)
        return "has " + std::to_string(header.nchannels) + " channels, not " + std::to_string(channels);
    // Last, because it decodes every pixel; by now width, height and channels, which size its
    // buffer, have matched what was expected.
    const std::string damage = readsWhole(*in, header);
    return damage.empty() ? "" : "damaged: " + damage;
}

}  // namespace kh::cli
