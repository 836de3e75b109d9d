// Pictures in and out through OpenImageIO: every channel layout lands in the effect's
// RGBA slots, and what is written is what was read.
#include "cli/image_io.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/colour.h"
#include "tests/cli/scratch_folder.h"

namespace kh::cli {
namespace {

namespace fs = std::filesystem;

// Distinct in every channel, row and column, and exact in float.
float sample(int x, int y, int c) { return 1000.0f * c + static_cast<float>(y) + 0.25f * x; }

// Taller than two of the reader's bands, with a short one at the end.
constexpr int kWidth = 5, kHeight = 1100;

struct Layout {
    const char* file;
    std::vector<std::string> channels;
    int alpha;  // as the writer marks it; -1 none
    bool tiled;
    int x0, y0;  // data window origin
    std::array<int, 4> rgbaFrom;  // file channel for R, G, B, A; -1 means 1
    int fileChannels;
};

const Layout kLayouts[] = {
    {"grey.exr", {"Y"}, -1, false, 0, 0, {0, 0, 0, -1}, 3},
    {"grey-alpha.exr", {"Y", "A"}, 1, false, 0, 0, {0, 0, 0, 1}, 4},
    {"rgb.exr", {"R", "G", "B"}, -1, false, 0, 0, {0, 1, 2, -1}, 3},
    {"rgba.exr", {"R", "G", "B", "A"}, 3, false, 0, 0, {0, 1, 2, 3}, 4},
    {"rgba-tiled.exr", {"R", "G", "B", "A"}, 3, true, 0, 0, {0, 1, 2, 3}, 4},
    {"rgba-window.exr", {"R", "G", "B", "A"}, 3, false, 3, -7, {0, 1, 2, 3}, 4},
    {"rgba-depth.tif", {"R", "G", "B", "A", "Z"}, 3, false, 0, 0, {0, 1, 2, 3}, 4},
    {"rgb-depth-alpha.tif", {"R", "G", "B", "Z", "A"}, 4, false, 0, 0, {0, 1, 2, 4}, 4},
    {"five-unnamed.tif", {"R", "G", "B", "X", "W"}, -1, false, 0, 0, {0, 1, 2, 4}, 4},  // the last is alpha
};

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kh::test::scratchFolder("kh_picture_");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const Layout& l, const std::string& compression = "") const {
        OIIO::ImageSpec format(kWidth, kHeight, static_cast<int>(l.channels.size()), OIIO::TypeDesc::FLOAT);
        format.channelnames = l.channels;
        format.alpha_channel = l.alpha;
        format.x = l.x0;
        format.y = l.y0;
        if (l.tiled) format.tile_width = format.tile_height = 16;
        if (!compression.empty()) format.attribute("compression", compression);
        const int n = format.nchannels;
        std::vector<float> pixels(static_cast<size_t>(kWidth) * kHeight * n);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < n; ++c) pixels[(static_cast<size_t>(y) * kWidth + x) * n + c] = sample(x, y, c);
        const std::string path = (dir_ / l.file).string();
        auto out = OIIO::ImageOutput::create(path);
        EXPECT_TRUE(out && out->open(path, format) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) << path;
        if (out) out->close();
        return path;
    }

    fs::path dir_;
};

std::vector<float> readBack(const std::string& path, OIIO::ImageSpec& format) {
    auto in = OIIO::ImageInput::open(path);
    if (!in) return {};
    if (!in->seek_subimage(0, 0, format)) return {};
    std::vector<float> pixels(static_cast<size_t>(format.width) * format.height * format.nchannels);
    in->read_image(0, 0, 0, format.nchannels, OIIO::TypeDesc::FLOAT, pixels.data());
    return pixels;
}

TEST_F(PictureFiles, EveryLayoutLandsInTheEffectsRGBA) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.file);
        Picture pic = readPicture(write(l));
        ASSERT_EQ(pic.width, kWidth);
        ASSERT_EQ(pic.height, kHeight);
        EXPECT_EQ(pic.fileChannels, l.fileChannels);
        // The host image the effect is given: rows top-down, the file's first row first.
        EXPECT_EQ(pic.image.rowBytes(), -kWidth * 16);
        EXPECT_EQ(pic.image.floatPixel(0, kHeight - 1), pic.data());
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 4; ++c) {
                    const float want = l.rgbaFrom[c] < 0 ? 1.0f : sample(x, y, l.rgbaFrom[c]);
                    const float got = pic.row(y)[x * 4 + c];
                    if (got != want && wrong++ < 3) ADD_FAILURE() << "(" << x << ", " << y << ") channel " << c << ": " << got << ", want " << want;
                }
    }
}

TEST_F(PictureFiles, WritesWhatWasReadWithOrWithoutAlpha) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.file);
        const Picture pic = readPicture(write(l));
        const std::string out = (dir_ / ("out-" + std::string(l.file) + ".exr")).string();
        writePicture(out, pic);
        OIIO::ImageSpec format;
        const std::vector<float> back = readBack(out, format);
        ASSERT_EQ(format.width, kWidth);
        ASSERT_EQ(format.height, kHeight);
        ASSERT_EQ(format.nchannels, l.fileChannels);
        EXPECT_EQ(format.alpha_channel, l.fileChannels == 4 ? 3 : -1);
        const int n = format.nchannels;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < n; ++c) {
                    const float got = back[(static_cast<size_t>(y) * kWidth + x) * n + c];
                    if (got != pic.row(y)[x * 4 + c] && wrong++ < 3) ADD_FAILURE() << "(" << x << ", " << y << ") channel " << c;
                }
        // Complete files only: no temporary name is left beside the output.
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(PictureFiles, AnOutputOfTheInputsFormatKeepsItsCompression) {
    const Layout& rgba = kLayouts[3];
    struct Case {
        const char* input;  // "" = the writer's default
        const char* output;
        const char* expected;
    };
    const Case cases[] = {
        {"piz", "out.exr", "piz"},
        {"none", "out.exr", "none"},
        {"", "out.exr", "zip"},        // the default on both sides: a fair comparison with other tools
        {"piz", "out.tif", nullptr},   // another format: its own default, whatever it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        const Picture pic = readPicture(write(rgba, c.input));
        const std::string out = (dir_ / c.output).string();
        ASSERT_NO_THROW(writePicture(out, pic));
        OIIO::ImageSpec format;
        readBack(out, format);
        const std::string compression = format.get_string_attribute("compression");
        if (c.expected)
            EXPECT_EQ(compression, c.expected);
        else
            EXPECT_NE(compression, c.input);
    }
}

TEST(Display, EncodesColourOnEveryRowAndLeavesAlpha) {
    Picture pic(3, 1000);
    for (int y = 0; y < pic.height; ++y)
        for (int i = 0; i < pic.width * 4; ++i) pic.row(y)[i] = (y % 97) * 0.013f - 0.1f + 0.001f * i;
    for (Display display : {Display::SRGB, Display::Rec709}) {
        Picture shown = pic;
        applyDisplay(shown, display);
        int wrong = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int i = 0; i < pic.width * 4; ++i) {
                const float v = pic.row(y)[i];
                const float want = i % 4 == 3 ? v : display == Display::SRGB ? kh_srgb_encode(v) : kh_gamma24_encode(v);
                if (shown.row(y)[i] != want && wrong++ < 3) ADD_FAILURE() << "row " << y << " float " << i;
            }
    }
    Picture same = pic;
    applyDisplay(same, Display::None);
    EXPECT_EQ(same.image.storage(), pic.image.storage());
}

}  // namespace
}  // namespace kh::cli
