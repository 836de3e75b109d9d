// Baking the colour part of a grade into a .cube 3-D LUT, for cameras, monitors
// and programs without OpenFX. The lattice is graded by the plug-in itself, as a
// picture through the loaded bundle, so the file holds the real chain.
#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "cli/image_io.h"
#include "cli/render.h"

namespace kh::cli {

// Lattice points per axis: 17 is the smallest size cameras and monitors commonly
// take; at 129 the text file is already about 70 MB.
constexpr int kCubeSizeMin = 17;
constexpr int kCubeSizeMax = 129;
constexpr int kCubeSizeDefault = 65;

// A stage a LUT cannot hold, because it reads the pixel's position, the frame
// or the neighbours, or because it is a diagnostic view rather than a grade.
struct LeftOutStage {
    std::string name;    // "lens light", "glow", "flicker", "vignette", "grain", "dust", "weave",
                         // "diagnostic view \"...\""
    std::string reason;  // why a LUT cannot hold it
};

// The stages of that kind the renderer's settings have on, in the order the
// effect runs them. A stage the effect would not run either is not listed: none
// when it passes the picture through (bypass, or master at 0), no lens light or
// glow in the grey ramp, nothing after the masks in a matte view.
std::vector<LeftOutStage> leftOutStages(const Renderer& renderer);

// Sets every such stage to its neutral value; the colour stages keep theirs.
void switchOffLeftOut(Renderer& renderer);

// The size^3 lattice colours, 0 to 1, as a picture `size` wide and size^2 high:
// red steps along a row, green from row to row, blue every `size` rows, so that
// the pixels in memory order are the entries of the .cube file in its order.
Picture cubeLattice(int size);

// The .cube text of a graded lattice (a picture laid out as cubeLattice's):
// TITLE, LUT_3D_SIZE, then one "r g b" line per entry, red varying fastest,
// at least 7 significant digits, values outside [0, 1] as they are. The domain
// is the default [0, 1], so no DOMAIN lines are written. Throws
// std::runtime_error for a value that is not finite, and Interrupted once
// `*stop` is set (a size-129 text takes most of a second).
std::string cubeText(const Picture& graded, int size, const std::string& title,
                     const std::atomic<bool>* stop = nullptr);

struct CubeBake {
    std::string path;
    int size = kCubeSizeDefault;
    int frame = 0;        // the time the settings are read at; the LUT itself has no frame
    bool strict = false;  // refuse when a stage would be left out
};

// Checks the input encoding (a lattice spans [0, 1]: scene-linear input is
// refused with UsageError), lists the stages left out on `log`, one line each
// (with `strict`, UsageError instead), switches them off, grades the lattice
// and writes the file under a temporary name, renamed when complete (a device
// or a pipe is written into; see OutputPlace). Returns false, with no file
// written, when `interrupted` is set before the file is whole.
bool bakeCube(Renderer& renderer, const CubeBake& bake, std::ostream& log, const std::atomic<bool>& interrupted);

}  // namespace kh::cli
