#include "cli/bake_cube.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "cli/checked_file.h"
#include "kernel/colour.h"
#include "kernel/options.h"

namespace kh::cli {

namespace {

// Encodings whose signal lies in [0, 1], the range the lattice spans. The ones
// left are the linear ones, which run far past 1: they would need a 1-D shaper
// in front of the lattice, and the shaper form (LUT_1D_SIZE beside LUT_3D_SIZE)
// is read by OpenColorIO but refused by ffmpeg's lut3d and unknown to most
// cameras and monitors, so it is not written.
bool isLinear(size_t space) { return space == kSpaceLinearRec709 || space == kSpaceACEScg; }

double number(const Renderer& renderer, const char* name) { return renderer.value(name).at(0); }

// A .cube number: fixed notation, which every reader takes, with at least 7
// significant digits (down to 1e-9); 0 for the zeros of either sign.
void appendNumber(std::string& out, float v) {
    const double a = std::fabs(static_cast<double>(v));
    if (a == 0.0) {
        out += '0';
        return;
    }
    int decimals = 6;
    if (a < 1.0) decimals = std::min(15, 6 - static_cast<int>(std::floor(std::log10(a))));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v), std::chars_format::fixed,
                                      decimals);
    out.append(buffer, result.ptr);
}

}  // namespace

std::vector<LeftOutStage> leftOutStages(const Renderer& renderer) {
    if (number(renderer, "bypass") != 0.0 || number(renderer, "master") <= 0.0) return {};
    const int view = static_cast<int>(number(renderer, "view"));
    const int lens = static_cast<int>(number(renderer, "lens"));
    const bool greyRamp = view == kViewGreyRamp;
    const bool matte = view >= kViewSkinMatte && view <= kViewSkyMatte;
    const char* const neighbours = "it samples the neighbouring pixels";

    std::vector<LeftOutStage> stages;
    if (view > kViewNormal && view < kViewCount)
        stages.push_back({"diagnostic view \"" + renderer.describe("view").options.at(static_cast<size_t>(view)) + "\"",
                          "it shows a view, not the grade"});
    // Both lens styles add amounts of their own, so either switches the stage on.
    const bool lensOn = lens == kLensSoftBloom || lens == kLensWarmVintage || number(renderer, "diffusion") > 0.0 ||
                        number(renderer, "bloom") > 0.0 || number(renderer, "halation") > 0.0;
    if (lensOn && !greyRamp) stages.push_back({"lens light", neighbours});
    if (number(renderer, "glowOpacity") > 0.0 && !greyRamp) stages.push_back({"glow", neighbours});
    // Before the masks are measured, so it reaches the mattes too.
    if (number(renderer, "flicker") > 0.0) stages.push_back({"flicker", "it depends on the frame"});
    if (matte) return stages;
    if (number(renderer, "vignette") > 0.0 || lens == kLensWarmVintage)
        stages.push_back({"vignette", "it depends on the position in the frame"});
    if (number(renderer, "grain") > 0.0) stages.push_back({"grain", "it depends on the position and the frame"});
    if (number(renderer, "dustAmount") > 0.0 && number(renderer, "dustOpacity") > 0.0)
        stages.push_back({"dust", "it depends on the position and the frame"});
    // The weave moves only the picture views' picture.
    if (number(renderer, "weave") > 0.0 && (view == kViewNormal || view == kViewSplitBeforeAfter))
        stages.push_back({"weave", "it moves the picture from frame to frame"});
    return stages;
}

void switchOffLeftOut(Renderer& renderer) {
    // "lens" also carries the vignette of "Warm Vintage"; "Neutral" drops both.
    for (const char* name :
         {"view", "lens", "diffusion", "bloom", "halation", "glowOpacity", "flicker", "vignette", "grain", "dustAmount",
          "weave"})
        renderer.set(name, "0");
}

Picture cubeLattice(int size) {
    Picture lattice(size, size * size, 3);
    // Divided, not stepped: each coordinate is the float nearest i / (size - 1), and the far end exactly 1.
    const auto at = [size](int i) { return static_cast<float>(i) / static_cast<float>(size - 1); };
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g) {
            float* p = lattice.row(g + size * b);
            for (int r = 0; r < size; ++r, p += 4) {
                p[0] = at(r);
                p[1] = at(g);
                p[2] = at(b);
                p[3] = 1.0f;
            }
        }
    return lattice;
}

std::string cubeText(const Picture& graded, int size, const std::string& title, const std::atomic<bool>* stop) {
    std::string text = "TITLE \"" + title + "\"\nLUT_3D_SIZE " + std::to_string(size) + "\n";
    const size_t entries = static_cast<size_t>(size) * size * size;
    text.reserve(text.size() + entries * 3 * 12);
    const float* p = graded.data();
    for (size_t i = 0; i < entries; ++i, p += 4) {
        if (i % 65536 == 0 && stop && stop->load()) throw Interrupted("interrupted: no LUT written");
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(p[c]))
                throw std::runtime_error("the grade gives a value that is not finite at lattice entry " +
                                         std::to_string(i) + "; no LUT written");
            if (c > 0) text += ' ';
            appendNumber(text, p[c]);
        }
        text += '\n';
    }
    return text;
}

bool bakeCube(Renderer& renderer, const CubeBake& bake, std::ostream& log, const std::atomic<bool>& interrupted) {
    const ParamInfo space = renderer.describe("space");
    const auto code = static_cast<size_t>(number(renderer, "space"));
    const std::string encoding = space.options.at(code);
    if (isLinear(code)) {
        std::string bakeable;
        for (size_t option = 0; option < space.options.size(); ++option)
            if (!isLinear(option))
                bakeable += (bakeable.empty() ? "\"" : ", \"") + space.options[option] + "\"";
        throw UsageError("--bake-cube: \"" + encoding +
                         "\" runs past 1, beyond the [0, 1] a .cube lattice spans; set space to one of the encodings "
                         "that can be baked: " +
                         bakeable);
    }

    const std::vector<LeftOutStage> leftOut = leftOutStages(renderer);
    if (bake.strict && !leftOut.empty()) {
        std::string names;
        for (const LeftOutStage& s : leftOut) names += (names.empty() ? "" : ", ") + s.name;
        throw UsageError("--strict: the settings have on what a LUT cannot hold: " + names + "; nothing written");
    }
    for (const LeftOutStage& s : leftOut)
        log << "kestrelhue-render: left out of the LUT: " << s.name << ", as " << s.reason << "\n";

    switchOffLeftOut(renderer);
    const Picture lattice = cubeLattice(bake.size);
    std::optional<Picture> graded = renderer.render(lattice, bake.frame);
    if (interrupted) return false;
    try {
        const std::string text = cubeText(graded ? *graded : lattice, bake.size, "KestrelHue, " + encoding, &interrupted);
        writeWholeFile(bake.path, text, &interrupted);
    } catch (const Interrupted&) {
        return false;
    }
    return true;
}

}  // namespace kh::cli
