#include "cli/resume.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/image_io.h"

namespace kh::cli {

namespace fs = std::filesystem;
using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

namespace {

std::string firstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "no reason given" : line;
}

// The first reading error of every pixel of `in`, "" when it reads whole. A
// band at a time: a check must not cost a frame's memory.
std::string readsWhole(ImageInput& in, const ImageSpec& header) {
    constexpr int kBand = 256;
    const int height = header.tile_width > 0 ? header.height : std::min(header.height, kBand);
    std::vector<float> rows(static_cast<size_t>(header.width) * static_cast<size_t>(height) *
                            static_cast<size_t>(header.nchannels));
    if (header.tile_width > 0) {
        if (!in.read_image(0, 0, 0, header.nchannels, TypeDesc::FLOAT, rows.data()) || in.has_error())
            return firstLine(in.geterror());
        return "";
    }
    for (int y = 0; y < header.height; y += kBand) {
        const int end = std::min(header.height, y + kBand);
        if (!in.read_scanlines(0, 0, header.y + y, header.y + end, header.z, 0, header.nchannels, TypeDesc::FLOAT,
                               rows.data()) ||
            in.has_error())
            return firstLine(in.geterror());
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
    if (!source) return "cannot read \"" + input + "\": " + firstLine(OIIO::geterror());
    const ImageSpec& from = source->spec();
    const int channels = channelsWritten(output, alphaChannel(from.nchannels, from.alpha_channel) >= 0);
    const int width = from.width, height = from.height;
    source.reset();

    auto in = ImageInput::open(output);
    if (!in) return "damaged: " + firstLine(OIIO::geterror());
    const ImageSpec header = in->spec();
    if (header.width != width || header.height != height || header.depth > 1)
        return "is " + std::to_string(header.width) + " x " + std::to_string(header.height) + ", not " +
               std::to_string(width) + " x " + std::to_string(height);
    if (header.nchannels != channels)
        return "has " + std::to_string(header.nchannels) + " channels, not " + std::to_string(channels);
    const std::string damage = readsWhole(*in, header);
    return damage.empty() ? "" : "damaged: " + damage;
}

}  // namespace kh::cli
