#include "cli/contact_sheet.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <filesystem>
#include <optional>

namespace kh::cli {

namespace {

constexpr int kGap = 8;
constexpr int kLabelHeight = 24;
constexpr int kFontSize = 14;
// A tile is at most this many times as tall as it is wide: a very thin picture
// would otherwise ask for a tile of a million rows.
constexpr int kMaxTileAspect = 4;

// Debian's fonts-dejavu-core; OpenImageIO falls back to its own search otherwise.
std::string labelFont() {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path : "DejaVuSans";
}

}  // namespace

Picture contactSheet(Renderer& renderer, const Picture& source, const std::string& param, int frame, int tileWidth,
                     Display display, uint64_t maxPixels) {
    const ParamInfo info = renderer.describe(param);
    if (info.kind != ParamKind::Choice || info.options.empty())
        throw UsageError("--contact-sheet needs a choice parameter; " + param + " is not one");
    // The picture's aspect ratio at the tile width; a tall one is fitted to the
    // tallest tile instead, and its cell keeps the tile width for the label.
    const bool tall = source.height > static_cast<int64_t>(source.width) * kMaxTileAspect;
    const int tileHeight = tall ? tileWidth * kMaxTileAspect
                                : std::max(1, static_cast<int>(std::lround(static_cast<double>(source.height) *
                                                                           tileWidth / source.width)));
    const int width = tall ? std::max(1, static_cast<int>(std::lround(static_cast<double>(source.width) * tileHeight /
                                                                      source.height)))
                           : tileWidth;
    const int count = static_cast<int>(info.options.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    const int cellW = tileWidth + kGap, cellH = tileHeight + kLabelHeight + kGap;
    checkPictureSize("the contact sheet", static_cast<int64_t>(columns) * cellW + kGap,
                     static_cast<int64_t>(rows) * cellH + kGap, maxPixels);
    const Picture tile = resizePicture(source, width, tileHeight);

    OIIO::ImageBuf sheet(OIIO::ImageSpec(columns * cellW + kGap, rows * cellH + kGap, 4, OIIO::TypeDesc::FLOAT));
    const float background[4] = {0.08f, 0.08f, 0.08f, 1.0f};
    OIIO::ImageBufAlgo::fill(sheet, background);
    const std::string font = labelFont();
    const float white[4] = {0.95f, 0.95f, 0.95f, 1.0f};

    for (int i = 0; i < count; ++i) {
        renderer.setIndex(param, i);
        std::optional<Picture> output = renderer.render(tile, frame);
        Picture rendered = output ? std::move(*output) : tile;
        applyDisplay(rendered, display);
        const int x0 = kGap + (i % columns) * cellW, y0 = kGap + (i / columns) * cellH;
        OIIO::ImageBuf buf(OIIO::ImageSpec(tile.width, tile.height, 4, OIIO::TypeDesc::FLOAT), rendered.data());
        OIIO::ImageBufAlgo::paste(sheet, x0, y0, 0, 0, buf);
        // A missing font leaves the tile unlabelled rather than failing the sheet.
        OIIO::ImageBufAlgo::render_text(sheet, x0 + 2, y0 + tile.height + kLabelHeight - 7, info.options[i], kFontSize,
                                        font, white);
    }
    Picture out(sheet.roi().width(), sheet.roi().height(), 3);
    sheet.get_pixels(OIIO::ROI(0, out.width, 0, out.height, 0, 1, 0, 4), OIIO::TypeDesc::FLOAT, out.data());
    return out;
}

}  // namespace kh::cli
