#include "cli/contact_sheet.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace kh::cli {

namespace {

constexpr int kGap = 8;
constexpr int kLabelHeight = 24;
constexpr int kFontSize = 14;

// Debian's fonts-dejavu-core; OpenImageIO falls back to its own search otherwise.
std::string labelFont() {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path : "DejaVuSans";
}

}  // namespace

Picture contactSheet(Renderer& renderer, const Picture& source, const std::string& param, int frame, int tileWidth,
                     Display display) {
    const ParamInfo info = renderer.describe(param);
    if (info.kind != ParamKind::Choice || info.options.empty())
        throw UsageError("--contact-sheet needs a choice parameter; " + param + " is not one");
    const Picture tile = resizePicture(source, tileWidth);
    const int count = static_cast<int>(info.options.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    const int cellW = tile.width + kGap, cellH = tile.height + kLabelHeight + kGap;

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
