// The camera and ACES input encodings against OpenColorIO's built-in transforms
// (Debian's OpenColorIO 2.1, through ocioconvert): each maker's conversion to
// ACES2065-1, then ACES to linear Rec.709 with Bradford. LogC4 has no built-in
// there; tests/kernel/camera_encodings_test.cpp holds it to ARRI's published
// code values instead.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/render.h"
#include "kernel/colour.h"
#include "tests/cli/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct BuiltIn {
    const char* name;       // the option text of "Input Colour Space"
    int32_t space;
    const char* style;      // OpenColorIO's built-in, camera to ACES2065-1
    double colourTolerance;  // of the pixel's largest channel
    double beyondTolerance;  // relative, on the grey axis below 0 and above 1 (and within, where above 1e-5)
    float greyTop;           // the last code where OpenColorIO's curve is defined
};

// The ARRI, Sony and Canon built-ins adapt D65 to the ACES white with CAT02 in
// their matrices, while the way back to D65 is Bradford's: their round trip is
// no identity on a D65 gamut, and the direct conversion here differs from them
// on colours (measured: 5.5e-3 ARRI, 5.4e-3 Sony, 6.6e-3 on Cinema Gamut, the
// widest, of a pixel's largest channel). ARRI's curve constants are published to
// six places, where OpenColorIO works them out from the exposure index: the two
// part by 1.1e-5 at the break and up to 1.6e-5 above code 1. OpenColorIO holds
// Canon Log 3 to codes 0 to 1.
const BuiltIn kBuiltIns[] = {
    {"ARRI LogC3 (EI 800) / AWG3", kSpaceArriLogC3, "ARRI_ALEXA-LOGC-EI800-AWG_to_ACES2065-1", 6e-3, 2e-5, 1.5f},
    {"Sony S-Log3 / S-Gamut3.Cine", kSpaceSonySLog3Cine, "SONY_SLOG3-SGAMUT3.CINE_to_ACES2065-1", 6e-3, 1e-5, 1.5f},
    {"Sony S-Log3 / S-Gamut3", kSpaceSonySLog3, "SONY_SLOG3-SGAMUT3_to_ACES2065-1", 6e-3, 1e-5, 1.5f},
    {"Panasonic V-Log / V-Gamut", kSpacePanasonicVLog, "PANASONIC_VLOG-VGAMUT_to_ACES2065-1", 1e-5, 1e-5, 1.5f},
    {"Canon Log 3 / Cinema Gamut", kSpaceCanonLog3, "CANON_CLOG3-CGAMUT_to_ACES2065-1", 7e-3, 1e-5, 1.0f},
    {"RED Log3G10 / REDWideGamutRGB", kSpaceRedLog3G10, "RED_LOG3G10-RWG_to_ACES2065-1", 1e-5, 1e-5, 1.5f},
    {"ACEScct (AP1)", kSpaceACEScct, "ACEScct_to_ACES2065-1", 1e-5, 1e-5, 1.46f},
    {"ACEScg (linear AP1)", kSpaceACEScg, "ACEScg_to_ACES2065-1", 1e-5, 1e-5, 1.5f},
};

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// A config with linear Rec.709 as its reference and one colour space per built-in.
void writeConfig(const fs::path& file) {
    std::ofstream out(file);
    out << "ocio_profile_version: 2\n"
           "roles:\n  default: lin709\n  scene_linear: lin709\n"
           "file_rules:\n  - !<Rule> {name: Default, colorspace: default}\n"
           "displays:\n  sRGB:\n    - !<View> {name: Raw, colorspace: lin709}\n"
           "colorspaces:\n  - !<ColorSpace>\n    name: lin709\n";
    for (size_t i = 0; i < std::size(kBuiltIns); ++i)
        out << "  - !<ColorSpace>\n    name: camera" << i
            << "\n    to_scene_reference: !<GroupTransform>\n      children:\n"
            << "        - !<BuiltinTransform> {style: " << kBuiltIns[i].style << "}\n"
            << "        - !<BuiltinTransform> {style: ACEScg_to_ACES2065-1, direction: inverse}\n"
            << "        - !<BuiltinTransform> {style: UTILITY - ACES-AP1_to_LINEAR-REC709_BFD}\n";
}

// RGB floats, one row.
void writeRow(const fs::path& file, const std::vector<float3>& pixels) {
    auto out = OIIO::ImageOutput::create(file.string());
    const OIIO::ImageSpec header(static_cast<int>(pixels.size()), 1, 3, OIIO::TypeDesc::FLOAT);
    ASSERT_TRUE(out && out->open(file.string(), header) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) &&
                out->close());
}

std::vector<float3> readRow(const fs::path& file) {
    auto in = OIIO::ImageInput::open(file.string());
    OIIO::ImageSpec layout;
    if (!in || !in->seek_subimage(0, 0, layout)) return {};
    std::vector<float3> pixels(static_cast<size_t>(layout.width));
    if (!in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, pixels.data())) return {};
    return pixels;
}

// The grey axis from -0.1 to where the built-in's curve is defined (ACEScct's
// decode holds at 65504 from code 1.468 on, OpenColorIO's keeps rising), and
// colours of code values 0.05 to 0.9.
std::vector<float3> greys(const BuiltIn& b) {
    std::vector<float3> out;
    for (int i = b.greyTop < 1.01f ? 0 : -10; i <= 150; ++i) {
        const float t = 0.01f * float(i);
        if (t > b.greyTop) break;
        out.push_back(float3{t, t, t});
    }
    return out;
}

std::vector<float3> colours() {
    std::vector<float3> out;
    const float levels[] = {0.05f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.9f};
    for (float r : levels)
        for (float g : levels)
            for (float b : levels)
                if (!(r == g && g == b)) out.push_back(float3{r, g, b});
    return out;
}

class OcioEncodings : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kh::test::scratchFolder("kh_ocio_");
        writeConfig(dir_ / "config.ocio");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `pixels` through the built-in colour space `index` to linear Rec.709.
    std::vector<float3> convert(size_t index, const std::vector<float3>& pixels) const {
        const fs::path in = dir_ / "in.exr", out = dir_ / "out.exr";
        writeRow(in, pixels);
        fs::remove(out);
        const int status = shell("OCIO=" + q(dir_ / "config.ocio") + " ocioconvert " + q(in) + " camera" +
                                 std::to_string(index) + " " + q(out) + " lin709 >/dev/null 2>&1");
        EXPECT_EQ(status, 0) << "ocioconvert (tools/install-deps.sh installs opencolorio-tools)";
        return readRow(out);
    }

    fs::path dir_;
};

// On the grey axis: the linear light within 1e-5 relative (of 0.01 at least,
// where a curve crosses zero) and back to the code within 1e-5; on colours,
// within each built-in's tolerance of the pixel's largest channel.
TEST_F(OcioEncodings, EveryCameraEncodingAgreesWithOpenColorIOsBuiltIn) {
    for (size_t i = 0; i < std::size(kBuiltIns); ++i) {
        const BuiltIn& b = kBuiltIns[i];
        SCOPED_TRACE(b.name);
        const std::vector<float3> axis = greys(b), mixed = colours();
        const std::vector<float3> axisOcio = convert(i, axis), mixedOcio = convert(i, mixed);
        ASSERT_EQ(axisOcio.size(), axis.size());
        ASSERT_EQ(mixedOcio.size(), mixed.size());
        double worstLinear = 0.0, worstLinearBeyond = 0.0, worstCode = 0.0, worstColour = 0.0;
        for (size_t k = 0; k < axis.size(); ++k) {
            const float3 ours = kh_decode(axis[k], b.space);
            const float3 back = kh_encode(axisOcio[k], b.space);
            for (int c = 0; c < 3; ++c) {
                const double want = (&axisOcio[k].x)[c];
                const double e = std::fabs((&ours.x)[c] - want) / std::max(std::fabs(want), 0.01);
                double& worst = axis[k].x >= 0.0f && axis[k].x <= 1.0f ? worstLinear : worstLinearBeyond;
                worst = std::max(worst, e);
                worstCode = std::max(worstCode, double(std::fabs((&back.x)[c] - (&axis[k].x)[c])));
            }
        }
        for (size_t k = 0; k < mixed.size(); ++k) {
            const float3 ours = kh_decode(mixed[k], b.space);
            const float3& want = mixedOcio[k];
            const double largest = std::max({std::fabs(want.x), std::fabs(want.y), std::fabs(want.z)});
            for (int c = 0; c < 3; ++c)
                worstColour = std::max(worstColour, std::fabs((&ours.x)[c] - (&want.x)[c]) / largest);
        }
        std::printf("%-30s grey axis: linear %.2g (%.2g beyond 0 to 1), code %.2g; colours %.2g of the largest "
                    "channel\n",
                    b.name, worstLinear, worstLinearBeyond, worstCode, worstColour);
        EXPECT_LE(worstLinear, b.beyondTolerance > 1e-5 ? b.beyondTolerance : 1e-5);
        EXPECT_LE(worstLinearBeyond, b.beyondTolerance);
        EXPECT_LE(worstCode, 1e-5);
        EXPECT_LE(worstColour, b.colourTolerance);
    }
}

// ACEScct footage written as Rec.709 gamma 2.4 at defaults through the plug-in is
// OpenColorIO's linear Rec.709 of the same picture with the 2.4 power's inverse.
TEST_F(OcioEncodings, ACEScctInRec709Gamma24OutIsOpenColorIOsConversion) {
    const size_t acescct = 6;
    ASSERT_EQ(kBuiltIns[acescct].space, kSpaceACEScct);
    std::vector<float3> pixels = colours();
    for (const float3& g : greys(kBuiltIns[acescct]))
        if (g.x >= 0.0f && g.x <= 1.0f) pixels.push_back(g);
    const std::vector<float3> linear = convert(acescct, pixels);
    ASSERT_EQ(linear.size(), pixels.size());

    kh::cli::Renderer renderer(KH_TEST_BUNDLE, 2, nullptr);
    renderer.set("space", "ACEScct (AP1)");
    renderer.set("outputSpace", "Rec.709 Gamma 2.4");
    const int width = static_cast<int>(pixels.size());
    kh::cli::Picture source(width, 1);
    for (int x = 0; x < width; ++x) {
        float* p = source.row(0) + 4 * x;
        p[0] = pixels[x].x, p[1] = pixels[x].y, p[2] = pixels[x].z, p[3] = 1.0f;
    }
    const std::optional<kh::cli::Picture> out = renderer.render(source, 0);
    ASSERT_TRUE(out.has_value()) << "a conversion is no pass-through";
    double worst = 0.0;
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
            const double l = (&linear[static_cast<size_t>(x)].x)[c];
            const double want = std::copysign(std::pow(std::fabs(l), 1.0 / 2.4), l);
            worst = std::max(worst, std::fabs(out->row(0)[4 * x + c] - want));
        }
    std::printf("ACEScct in, Rec.709 gamma 2.4 out: worst difference %.2g\n", worst);
    EXPECT_LE(worst, 1e-5);
}

}  // namespace
