// The baked .cube LUT, end to end: the kestrelhue-render program writes it, and
// two readers nobody here wrote apply it to the golden chart: OpenColorIO
// (ocioconvert --lut) and ffmpeg's lut3d filter (tetrahedral). Both must agree
// with the program's own render of the same chart and settings.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/colour.h"
#include "tests/cli/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using kh::test::slurp;

// 0.5 % of full scale.
constexpr float kTolerance = 0.005f;

struct Exit {
    int status;
    std::string err;
};

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// RGB floats of a picture, three a pixel, top row first.
struct Rgb {
    int width = 0, height = 0;
    std::vector<float> pixels;
};

Rgb readRgb(const fs::path& file) {
    Rgb rgb;
    auto in = OIIO::ImageInput::open(file.string());
    if (!in) return rgb;
    const OIIO::ImageSpec header = in->spec_dimensions(0);
    rgb.width = header.width;
    rgb.height = header.height;
    rgb.pixels.resize(static_cast<size_t>(header.width) * header.height * 3);
    if (!in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, rgb.pixels.data())) rgb.pixels.clear();
    return rgb;
}

void writeExr(const fs::path& file, const Rgb& rgb) {
    auto out = OIIO::ImageOutput::create(file.string());
    const OIIO::ImageSpec header(rgb.width, rgb.height, 3, OIIO::TypeDesc::FLOAT);
    ASSERT_TRUE(out && out->open(file.string(), header) && out->write_image(OIIO::TypeDesc::FLOAT, rgb.pixels.data()) &&
                out->close())
        << file;
}

// ffmpeg reads and writes planar float ("gbrpf32le": green, blue, red planes),
// which its lut3d filter takes as it is: no conversion, no quantisation, and
// values above 1 kept.
void appendPlanar(std::string& raw, const Rgb& rgb) {
    for (int plane : {1, 2, 0})
        for (size_t i = 0; i < rgb.pixels.size() / 3; ++i)
            raw.append(reinterpret_cast<const char*>(&rgb.pixels[i * 3 + plane]), sizeof(float));
}

Rgb fromPlanar(const std::string& raw, size_t offset, int width, int height) {
    Rgb rgb{width, height, std::vector<float>(static_cast<size_t>(width) * height * 3)};
    const size_t count = rgb.pixels.size() / 3;
    if (raw.size() < offset + count * 3 * sizeof(float)) return Rgb{};
    const int planes[] = {1, 2, 0};
    for (int p = 0; p < 3; ++p)
        for (size_t i = 0; i < count; ++i)
            std::memcpy(&rgb.pixels[i * 3 + planes[p]], raw.data() + offset + (p * count + i) * sizeof(float),
                        sizeof(float));
    return rgb;
}

// The chart's rows 0-23 hold the grey ramp and its 24 patches; the rows below,
// the hue sweep at full saturation and the bright spot.
constexpr int kPatchRows = 24;

bool inUnitRange(const float* c) {
    return std::all_of(c, c + 3, [](float v) { return v >= 0.0f && v <= 1.0f; });
}

// In gamut: the source in the LUT's domain [0, 1] (a reader clamps the rest to its
// edge) and inside the Rec.709 gamut once decoded, and the graded result in [0, 1].
// A result outside has a channel the grade took past the gamut's edge, and near
// 0 the output encoding's power curve is vertical: a lattice cannot follow it.
bool inGamut(const float* source, const float* rendered, int space) {
    if (!inUnitRange(source) || !inUnitRange(rendered)) return false;
    const float3 linear = kh_decode(float3{source[0], source[1], source[2]}, space);
    return linear.x >= 0.0f && linear.y >= 0.0f && linear.z >= 0.0f;
}

// The worst difference over the in-gamut pixels of the rows [firstRow, endRow).
struct Difference {
    float worst = 0.0f;
    int x = -1, y = -1;
    size_t compared = 0;
};

Difference compareInGamut(const Rgb& source, int space, const Rgb& render, const Rgb& applied, int firstRow,
                          int endRow) {
    Difference d;
    if (render.pixels.size() != source.pixels.size() || applied.pixels.size() != source.pixels.size()) {
        d.worst = INFINITY;
        return d;
    }
    for (size_t i = static_cast<size_t>(firstRow) * source.width;
         i < static_cast<size_t>(std::min(endRow, source.height)) * source.width; ++i) {
        if (!inGamut(&source.pixels[i * 3], &render.pixels[i * 3], space)) continue;
        ++d.compared;
        for (int c = 0; c < 3; ++c) {
            const float diff = std::fabs(render.pixels[i * 3 + c] - applied.pixels[i * 3 + c]);
            if (!(diff <= d.worst)) {
                d.worst = diff;
                d.x = static_cast<int>(i % static_cast<size_t>(source.width));
                d.y = static_cast<int>(i / static_cast<size_t>(source.width));
            }
        }
    }
    return d;
}

class BakeCube : public ::testing::Test {
protected:
    void SetUp() override { dir_ = kh::test::scratchFolder("kh_bake_"); }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // Runs `command` in the scratch folder, standard error kept.
    Exit shell(const std::string& command) const {
        const fs::path err = path("stderr.txt");
        const std::string line = "cd " + q(dir_) + " && " + command + " 2>" + q(err);
        const int raw = std::system(line.c_str());
        Exit r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(err)};
        fs::remove(err);
        return r;
    }
    Exit render(const std::string& args) const { return shell("'" KH_RENDER_EXE "' " + args + " >/dev/null"); }

    // The files in the folder, so a test can see that nothing (not even a
    // temporary file) was written.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // OpenColorIO's own tool; --lut needs no configuration.
    Rgb applyWithOcio(const fs::path& cube, const fs::path& picture, const std::string& out) const {
        const Exit r = shell("ocioconvert --lut " + q(cube) + " " + q(picture) + " " + q(path(out)) + " >/dev/null");
        EXPECT_EQ(r.status, 0) << "ocioconvert (tools/install-deps.sh installs it): " << r.err;
        return readRgb(path(out));
    }

    // Every frame through one ffmpeg run, as a clip.
    std::vector<Rgb> applyWithFfmpeg(const fs::path& cube, const std::vector<Rgb>& frames) const {
        std::string raw;
        for (const Rgb& f : frames) appendPlanar(raw, f);
        std::ofstream(path("in.raw"), std::ios::binary) << raw;
        const int w = frames.at(0).width, h = frames.at(0).height;
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const Exit r = shell("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt gbrpf32le -s " + size +
                             " -i in.raw -vf lut3d=file=" + q(cube.filename()) +
                             ":interp=tetrahedral -f rawvideo -pix_fmt gbrpf32le out.raw");
        EXPECT_EQ(r.status, 0) << "ffmpeg (tools/install-deps.sh installs it): " << r.err;
        const std::string result = slurp(path("out.raw"));
        std::vector<Rgb> applied;
        for (size_t i = 0; i < frames.size(); ++i)
            applied.push_back(fromPlanar(result, i * static_cast<size_t>(w) * h * 3 * sizeof(float), w, h));
        return applied;
    }

    fs::path dir_;
};

// ---- Agreement with real readers ------------------------------------------------------

struct Grade {
    const char* name;
    const char* preset;  // a preset file's text
    int space;           // the input encoding it sets
};

const Grade kGrades[] = {
    {"defaults", "", kSpaceRec709Gamma24},
    {"film_stock_look", "look = Film - Warm Print\nnegativeStock = Vision3 250D\nprintStock = 2383\n",
     kSpaceRec709Gamma24},
    {"mono_look", "look = Mono - Sepia Archive\n", kSpaceRec709Gamma24},
    {"curve_preset", "curvePreset = Strong S\ncurveMix = 0.8\n", kSpaceRec709Gamma24},
    {"movie_look_davinci", "space = DaVinci Wide Gamut / Intermediate\nmovieLook = Desert Epic\nmovieMix = 0.5\n",
     kSpaceDaVinciIntermediate},
};

class BakeCubeReaders : public BakeCube, public ::testing::WithParamInterface<Grade> {
protected:
    // The ramp and the patches are held to the tolerance. The hue sweep below them is
    // measured and reported only: close to where the grade takes a channel of a
    // saturated colour across 0, a lattice cell straddles the vertical part of the
    // output encoding's power curve, and interpolation falls short there.
    void expectAgreement(const char* reader, const std::string& what, const Rgb& source, const Rgb& rendered,
                         const Rgb& applied) {
        const int space = GetParam().space;
        const Difference patches = compareInGamut(source, space, rendered, applied, 0, kPatchRows);
        const Difference sweep = compareInGamut(source, space, rendered, applied, kPatchRows, source.height);
        // Printed for the record, and kept in the test report (--gtest_output).
        std::printf("[ bake ] %-18s %-6s %-6s patches worst %.6f at (%d, %d) of %zu px; sweep worst %.6f at (%d, %d) "
                    "of %zu px\n",
                    GetParam().name, reader, what.c_str(), patches.worst, patches.x, patches.y, patches.compared,
                    sweep.worst, sweep.x, sweep.y, sweep.compared);
        RecordProperty(std::string(reader) + "_" + what + "_patches_worst", std::to_string(patches.worst));
        RecordProperty(std::string(reader) + "_" + what + "_sweep_worst", std::to_string(sweep.worst));
        EXPECT_GE(patches.compared, 8u * 8 * 12) << "at least half the patches are in gamut";
        EXPECT_LE(patches.worst, kTolerance) << reader << " " << what << " at (" << patches.x << ", " << patches.y
                                             << ")";
    }
};

TEST_P(BakeCubeReaders, ChartThroughTheLutAgreesWithTheRender) {
    std::ofstream(path("grade.txt")) << GetParam().preset;
    ASSERT_EQ(render("--bake-cube look.cube --preset grade.txt").status, 0);
    const Exit r = render("'" KH_GOLDEN_CHART "' rendered.exr --preset grade.txt");
    ASSERT_EQ(r.status, 0) << r.err;

    const Rgb source = readRgb(KH_GOLDEN_CHART), rendered = readRgb(path("rendered.exr"));
    expectAgreement("ocio", "still", source, rendered, applyWithOcio(path("look.cube"), KH_GOLDEN_CHART, "ocio.exr"));
    expectAgreement("ffmpeg", "still", source, rendered, applyWithFfmpeg(path("look.cube"), {source}).at(0));
}

// A sequence of different pictures rendered each at its own time: one LUT serves
// every frame, as the grade's colour part has no frame.
TEST_P(BakeCubeReaders, SequenceThroughTheLutAgreesFrameByFrame) {
    std::ofstream(path("grade.txt")) << GetParam().preset;
    ASSERT_EQ(render("--bake-cube look.cube --preset grade.txt").status, 0);
    const Rgb chart = readRgb(KH_GOLDEN_CHART);
    std::vector<Rgb> sources;
    for (int frame = 1; frame <= 3; ++frame) {
        // The chart with its channels turned by the frame number, so that the frames differ.
        Rgb turned = chart;
        for (size_t i = 0; i < chart.pixels.size(); i += 3)
            for (int c = 0; c < 3; ++c) turned.pixels[i + c] = chart.pixels[i + (c + frame) % 3];
        char name[32];
        std::snprintf(name, sizeof name, "in.%04d.exr", frame);
        writeExr(path(name), turned);
        sources.push_back(turned);
    }
    const Exit r = render("in.%04d.exr out.%04d.exr --frames 1-3 --preset grade.txt");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<Rgb> viaFfmpeg = applyWithFfmpeg(path("look.cube"), sources);
    for (int frame = 1; frame <= 3; ++frame) {
        char in[32], out[32];
        std::snprintf(in, sizeof in, "in.%04d.exr", frame);
        std::snprintf(out, sizeof out, "out.%04d.exr", frame);
        const Rgb& source = sources[static_cast<size_t>(frame - 1)];
        const Rgb rendered = readRgb(path(out));
        const std::string what = "frame" + std::to_string(frame);
        expectAgreement("ocio", what, source, rendered, applyWithOcio(path("look.cube"), path(in), "ocio.exr"));
        expectAgreement("ffmpeg", what, source, rendered, viaFfmpeg.at(static_cast<size_t>(frame - 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Grades, BakeCubeReaders, ::testing::ValuesIn(kGrades),
                         [](const ::testing::TestParamInfo<Grade>& info) { return std::string(info.param.name); });

// ---- The file's form --------------------------------------------------------------------

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Significant digits of a number written in fixed notation.
int significantDigits(std::string token) {
    token.erase(std::remove(token.begin(), token.end(), '-'), token.end());
    token.erase(std::remove(token.begin(), token.end(), '.'), token.end());
    const size_t first = token.find_first_not_of('0');
    return first == std::string::npos ? 0 : static_cast<int>(token.size() - first);
}

TEST_F(BakeCube, FileHasTheCubeFormRedFastestAndValuesUnclipped) {
    // The defaults grade nothing: the table is the lattice itself, up to the rounding
    // of decoding and encoding again, which shows the order of the entries.
    ASSERT_EQ(render("--bake-cube plain.cube --cube-size 17").status, 0);
    const std::vector<std::string> plain = lines(slurp(path("plain.cube")));
    ASSERT_EQ(plain.size(), 2u + 17 * 17 * 17);
    EXPECT_EQ(plain[0], "TITLE \"KestrelHue, Rec.709 Gamma 2.4\"");
    EXPECT_EQ(plain[1], "LUT_3D_SIZE 17");
    for (size_t k = 0; k < 17 * 17 * 17; ++k) {
        std::istringstream entry(plain[k + 2]);
        float r = -1, g = -1, b = -1;
        entry >> r >> g >> b;
        ASSERT_NEAR(r, static_cast<float>(k % 17) / 16.0f, 2e-6f) << "entry " << k;
        ASSERT_NEAR(g, static_cast<float>(k / 17 % 17) / 16.0f, 2e-6f) << "entry " << k;
        ASSERT_NEAR(b, static_cast<float>(k / 289) / 16.0f, 2e-6f) << "entry " << k;
    }

    // Two stops up pushes the upper lattice past 1, and it is written as it is.
    ASSERT_EQ(render("--bake-cube bright.cube --cube-size 17 --set exposure=2").status, 0);
    const std::vector<std::string> bright = lines(slurp(path("bright.cube")));
    ASSERT_EQ(bright.size(), plain.size());
    float highest = 0.0f;
    for (size_t k = 2; k < bright.size(); ++k) {
        std::istringstream entry(bright[k]);
        for (std::string token; entry >> token;) {
            highest = std::max(highest, std::stof(token));
            if (token != "0") {
                ASSERT_GE(significantDigits(token), 7) << bright[k];
            }
        }
    }
    EXPECT_GT(highest, 1.5f);
}

// ---- What is left out -------------------------------------------------------------------

// The stage names of the "left out" lines, in order; any other line is kept whole.
std::vector<std::string> leftOutNames(const std::string& err) {
    const std::string prefix = "kestrelhue-render: left out of the LUT: ";
    std::vector<std::string> names;
    for (const std::string& line : lines(err)) {
        if (line.rfind(prefix, 0) == 0 && line.find(", as ") != std::string::npos)
            names.push_back(line.substr(prefix.size(), line.find(", as ") - prefix.size()));
        else
            names.push_back("unexpected line: " + line);
    }
    return names;
}

TEST_F(BakeCube, LeftOutStagesAreListedExactlyAndSwitchedOff) {
    struct Case {
        const char* settings;
        std::vector<std::string> leftOut;
        const char* colourPart;  // the same settings without what a LUT cannot hold
    };
    const Case cases[] = {
        {"", {}, ""},
        {"--set grain=0.4 --set exposure=0.5", {"grain"}, "--set exposure=0.5"},
        // Either lens style switches the lens light on; "Warm Vintage" also deepens the vignette.
        {"--set 'lens=Soft Bloom'", {"lens light"}, ""},
        {"--set 'lens=Warm Vintage' --set 'look=Film - Warm Print'", {"lens light", "vignette"},
         "--set 'look=Film - Warm Print'"},
        {"--set halation=0.5 --set glowOpacity=0.3 --set vignette=1 --set dustAmount=0.4 --set curvePreset=2",
         {"lens light", "glow", "vignette", "dust"}, "--set curvePreset=2"},
        // Dust with no opacity and glow settings without opacity change nothing.
        {"--set dustAmount=0.5 --set dustOpacity=0 --set glowRadius=40", {}, "--set glowRadius=40"},
        // A matte view ends before the vignette, grain and dust; the grey ramp skips lens light and glow.
        {"--set 'view=Skin Matte' --set grain=1 --set bloom=1", {"diagnostic view \"Skin Matte\"", "lens light"}, ""},
        {"--set 'view=Grey Ramp' --set bloom=1 --set glowOpacity=1 --set vignette=0.5",
         {"diagnostic view \"Grey Ramp\"", "vignette"}, ""},
        {"--set 'view=Exposure Zones' --set dustAmount=1", {"diagnostic view \"Exposure Zones\"", "dust"}, ""},
        // Printer lights are colour and go into the LUT; the film's motion depends on the frame.
        {"--set weave=2 --set printerRed=6 --set flicker=0.2", {"flicker", "weave"}, "--set printerRed=6"},
        {"--set 'view=Split Before After' --set weave=1 --set grain=0.5",
         {"diagnostic view \"Split Before After\"", "grain", "weave"}, ""},
        // The flicker comes before the masks; the weave moves only the picture views.
        {"--set 'view=Sky Matte' --set flicker=0.1 --set weave=3", {"diagnostic view \"Sky Matte\"", "flicker"}, ""},
        {"--set 'view=Grey Ramp' --set weave=3", {"diagnostic view \"Grey Ramp\""}, ""},
        // Passed through, the render has none of them either.
        {"--set bypass=on --set grain=1 --set 'lens=Warm Vintage'", {}, "--set bypass=on"},
        {"--set master=0 --set glowOpacity=1", {}, "--set master=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const Exit baked = render("--bake-cube baked.cube --cube-size 17 " + std::string(c.settings));
        ASSERT_EQ(baked.status, 0) << baked.err;
        EXPECT_EQ(leftOutNames(baked.err), c.leftOut);
        const Exit colour = render("--bake-cube colour.cube --cube-size 17 " + std::string(c.colourPart));
        ASSERT_EQ(colour.status, 0) << colour.err;
        EXPECT_TRUE(colour.err.empty()) << colour.err;
        EXPECT_EQ(slurp(path("baked.cube")), slurp(path("colour.cube"))) << "the left-out stages were not all off";
    }
}

TEST_F(BakeCube, StrictRefusesWhatALutCannotHoldAndWritesNothing) {
    std::ofstream(path("look.cube")) << "an earlier bake\n";
    const Exit refused = render("--bake-cube look.cube --strict --set grain=0.2 --set dustAmount=0.3");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("grain, dust; nothing written"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("left out of the LUT"), std::string::npos) << "nothing is left out: nothing is baked";
    EXPECT_EQ(slurp(path("look.cube")), "an earlier bake\n");
    EXPECT_EQ(files(), std::vector<std::string>{"look.cube"});

    // With nothing to leave out, strict bakes as usual.
    const Exit baked = render("--bake-cube look.cube --strict --cube-size 17 --set 'look=Mono - Sepia Archive'");
    EXPECT_EQ(baked.status, 0) << baked.err;
    EXPECT_EQ(lines(slurp(path("look.cube"))).size(), 2u + 17 * 17 * 17);
}

TEST_F(BakeCube, BadCommandLinesExitWithStatus2AndLeaveTheFileAlone) {
    struct Case {
        const char* args;
        std::vector<const char*> mentions;
    };
    const Case cases[] = {
        {"--bake-cube look.cube --set exposure=9", {"-8 to 8"}},
        {"--bake-cube look.cube --set 'look=No Such Look'", {"Neutral - No Look"}},
        {"--bake-cube look.cube --cube-size 16", {"17 to 129"}},
        {"--bake-cube look.cube --cube-size 130", {"17 to 129"}},
        // Digits only: strtol alone would take leading blanks and a sign.
        {"--bake-cube look.cube --cube-size ' 33'", {"17 to 129, got \" 33\""}},
        {"--bake-cube look.cube --cube-size +33", {"17 to 129, got \"+33\""}},
        {"--bake-cube look.cube --cube-size -33", {"17 to 129"}},
        {"--bake-cube ''", {"--bake-cube needs a file name"}},
        {"--bake-cube look.cube --set 'space=Linear Rec.709'",
         {"\"Linear Rec.709\"", "\"Rec.709 Gamma 2.4\", \"sRGB\", \"DaVinci Wide Gamut / Intermediate\""}},
        {"--bake-cube look.cube --set 'space=ACEScg (linear AP1)'",
         {"\"ACEScg (linear AP1)\" runs past 1", "\"ARRI LogC3 (EI 800) / AWG3\"", "\"ACEScct (AP1)\""}},
        {"--bake-cube look.cube in.exr out.exr", {"INPUT or OUTPUT"}},
        {"--bake-cube look.cube --frames 1-3", {"--frames"}},
        {"--bake-cube look.cube --display srgb", {"--display"}},
        {"--bake-cube", {"needs a value"}},
        {"in.exr out.exr --strict", {"--bake-cube"}},
        {"in.exr out.exr --cube-size 33", {"--bake-cube"}},
    };
    std::ofstream(path("look.cube")) << "an earlier bake\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Exit r = render(c.args);
        EXPECT_EQ(r.status, 2);
        for (const char* m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
        EXPECT_EQ(slurp(path("look.cube")), "an earlier bake\n");
        EXPECT_EQ(files(), std::vector<std::string>{"look.cube"});
    }
}

}  // namespace
