// A contact sheet: one labelled tile per option of a choice parameter.
#pragma once

#include <string>

#include "cli/image_io.h"
#include "cli/render.h"

namespace kh::cli {

// Renders `source`, scaled down to `tileWidth`, once per option of `param`, and
// lays the tiles out in a grid with the option text under each. The display
// transform applies to the tiles; the labels are drawn after it.
Picture contactSheet(Renderer& renderer, const Picture& source, const std::string& param, int frame, int tileWidth,
                     Display display);

}  // namespace kh::cli
