// A contact sheet: one labelled tile per option of a choice parameter.
#pragma once

#include <string>

#include "cli/image_io.h"
#include "cli/render.h"

namespace kh::cli {

// Renders `source`, scaled down to `tileWidth` (a picture more than four times as
// tall as wide to four tile widths high), once per option of `param`, and lays the
// tiles out in a grid with the option text under each. The display transform
// applies to the tiles; the labels are drawn after it. A sheet above `maxPixels`
// is refused before it is made.
Picture contactSheet(Renderer& renderer, const Picture& source, const std::string& param, int frame, int tileWidth,
                     Display display, uint64_t maxPixels = kMaxPixelsDefault);

}  // namespace kh::cli
