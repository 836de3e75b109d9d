// Pictures in and out through OpenImageIO: every channel layout lands in the effect's
// RGBA slots, and what is written is what was read.
#include "cli/image_io.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/checked_file.h"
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

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void putBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

uint32_t little32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return v;
}

// The value field of a tag in the first directory of a little-endian TIFF.
size_t tiffTagValue(const std::string& b, uint16_t tag) {
    const size_t ifd = little32(b, 4);
    const unsigned count = static_cast<unsigned char>(b[ifd]) | static_cast<unsigned char>(b[ifd + 1]) << 8;
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if ((static_cast<unsigned char>(b[entry]) | static_cast<unsigned char>(b[entry + 1]) << 8) == tag)
            return entry + 8;
    }
    ADD_FAILURE() << "no TIFF tag " << tag;
    return 0;
}

// Small files that are not what they claim to be: each is refused with its name
// and a reason that says what is wrong, and never read past its buffer.
TEST_F(PictureFiles, RefusesFilesItCannotHoldOrTrust) {
    const auto save = [&](const char* name, int width, int height, int channels, OIIO::TypeDesc type,
                          const char* compression) {
        OIIO::ImageSpec format(width, height, channels, type);
        if (*compression) format.attribute("compression", compression);
        format.attribute("tiff:RowsPerStrip", height);  // one strip, to damage it
        std::vector<unsigned char> pixels(format.image_bytes());
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7919 >> 3);
        const fs::path file = dir_ / name;
        auto out = OIIO::ImageOutput::create(file.string());
        EXPECT_TRUE(out && out->open(file.string(), format) && out->write_image(type, pixels.data())) << name;
        out->close();
        return file;
    };
    // Small TIFFs whose headers claim 20000 x 20000 (over the limit) and 2000 x 2000
    // (within it, but with no pixels behind the claim).
    const auto lying = [&](const char* name, uint16_t size) {
        const fs::path file = save(name, 4, 4, 1, OIIO::TypeDesc::UINT8, "none");
        std::string bytes = bytesOf(file);
        for (uint16_t tag : {256, 257, 278}) {  // width, height, rows per strip: one SHORT each
            const size_t at = tiffTagValue(bytes, tag);
            bytes[at] = static_cast<char>(size & 0xff);
            bytes[at + 1] = static_cast<char>(size >> 8);
        }
        putBytes(file, bytes);
        return file;
    };
    const fs::path huge = lying("huge.tif", 20000), empty = lying("empty.tif", 2000);
    std::string bytes;
    // An LZW strip whose codes run ahead of the table.
    const fs::path lzw = save("damaged.tif", 64, 64, 3, OIIO::TypeDesc::UINT8, "lzw");
    bytes = bytesOf(lzw);
    const size_t strip = little32(bytes, tiffTagValue(bytes, 273));
    for (size_t i = strip + 3; i < strip + 40; ++i) bytes[i] = '\xff';
    putBytes(lzw, bytes);
    // Half a DPX.
    const fs::path dpx = save("short.dpx", 64, 64, 3, OIIO::TypeDesc::UINT16, "");
    fs::resize_file(dpx, fs::file_size(dpx) / 2);
    fs::create_directory(dir_ / "folder.exr");

    struct Case {
        std::string path;
        const char* says;  // "" = any reason, as long as there is one
    };
    const Case cases[] = {
        {huge.string(), "20000 x 20000 = 400000000 pixels, more than --max-pixels 160000000"},
        {"volume.null?RES=8x8x2&CHANNELS=4", "volume of depth 2"},
        {lzw.string(), "TIFFReadEncodedStrip"},
        {empty.string(), "TIFFReadEncodedStrip"},
        {dpx.string(), ""},
        {(dir_ / "folder.exr").string(), "Is a directory"},
        {(dir_ / "missing.exr").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            readPicture(c.path);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"" + c.path + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(message.find("not an OpenEXR file"), std::string::npos) << message;
            const size_t colon = message.rfind("\": ");
            EXPECT_TRUE(colon == std::string::npos || message.size() > colon + 3) << "an empty reason: " << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line, not one a strip: " << message;
        }
    }
    // The limit holds a picture of exactly that many pixels.
    const std::string rgb = write(kLayouts[2]);
    EXPECT_THROW(readPicture(rgb, Alpha::File, kWidth * kHeight - 1), std::runtime_error);
    EXPECT_EQ(readPicture(rgb, Alpha::File, kWidth * kHeight).height, kHeight);
}

TEST_F(PictureFiles, TwoChannelsAreRedAndGreenUnlessTheFileSaysAlpha) {
    struct Case {
        const char* file;
        int alpha;  // as written
        std::array<float, 4> pixel;  // read from a file holding 0.25, 0.75
    };
    const Case cases[] = {
        {"rg.exr", -1, {0.25f, 0.75f, 0.0f, 1.0f}},
        {"rg.tif", -1, {0.25f, 0.75f, 0.0f, 1.0f}},
        {"ya.exr", 1, {0.25f, 0.25f, 0.25f, 0.75f}},
        {"ya.png", 1, {0.25f, 0.25f, 0.25f, 0.75f}},  // PNG's only two-channel kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir_ / c.file;
        OIIO::ImageSpec format(2, 1, 2, OIIO::TypeDesc::FLOAT);
        format.channelnames = c.alpha < 0 ? std::vector<std::string>{"R", "G"} : std::vector<std::string>{"Y", "A"};
        format.alpha_channel = c.alpha;
        format.attribute("oiio:UnassociatedAlpha", 1);  // stored as given
        if (file.extension() == ".png") format.set_format(OIIO::TypeDesc::UINT16);
        const float pixels[4] = {0.25f, 0.75f, 0.25f, 0.75f};
        auto out = OIIO::ImageOutput::create(file.string());
        ASSERT_TRUE(out && out->open(file.string(), format) && out->write_image(OIIO::TypeDesc::FLOAT, pixels));
        out->close();
        const Picture pic = readPicture(file.string());
        EXPECT_EQ(pic.fileChannels, c.pixel[3] == 1.0f ? 3 : 4);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(pic.row(0)[4 + k], c.pixel[k], 1e-4f) << k;
    }
}

// Where the pixels sit and what the file says about them pass through, as oiiotool keeps them.
TEST_F(PictureFiles, KeepsPlacementAndAttributes) {
    OIIO::ImageSpec format(200, 100, 3, OIIO::TypeDesc::HALF);
    format.x = 100;
    format.y = 50;
    format.full_width = 1920;
    format.full_height = 1080;
    const unsigned timecode[2] = {0x01020304u, 0u};
    format.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timecode);
    format.attribute("cameraName", "A-cam");
    const float toCamera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    format.attribute("worldToCamera", OIIO::TypeMatrix44, toCamera);
    const fs::path in = dir_ / "window.exr";
    std::vector<float> pixels(200 * 100 * 3, 0.5f);
    auto out = OIIO::ImageOutput::create(in.string());
    ASSERT_TRUE(out && out->open(in.string(), format) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
    out->close();
    for (const char* name : {"window-out.exr", "window-out.tif"}) {
        SCOPED_TRACE(name);
        writePicture((dir_ / name).string(), readPicture(in.string()));
        auto back = OIIO::ImageInput::open((dir_ / name).string());
        ASSERT_TRUE(back);
        OIIO::ImageSpec h;
        ASSERT_TRUE(back->seek_subimage(0, 0, h));
        EXPECT_EQ(h.x, 100);
        EXPECT_EQ(h.y, 50);
        EXPECT_EQ(h.width, 200);
        EXPECT_EQ(h.height, 100);
        if (std::string(name).find(".exr") == std::string::npos) continue;  // TIFF keeps no display window
        EXPECT_EQ(h.full_width, 1920);
        EXPECT_EQ(h.full_height, 1080);
        const OIIO::ParamValue* tc = h.find_attribute("smpte:TimeCode", OIIO::TypeTimeCode);
        ASSERT_TRUE(tc);
        EXPECT_EQ(static_cast<const unsigned*>(tc->data())[0], timecode[0]);
        EXPECT_EQ(h.get_string_attribute("cameraName"), "A-cam");
        const OIIO::ParamValue* m = h.find_attribute("worldToCamera", OIIO::TypeMatrix44);
        ASSERT_TRUE(m);
        EXPECT_EQ(std::memcmp(m->data(), toCamera, sizeof toCamera), 0);
    }
}

TEST_F(PictureFiles, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    Picture pic(4, 4, 3);
    // The output path is a folder.
    fs::create_directory(dir_ / "taken.png");
    try {
        writePicture((dir_ / "taken.png").string(), pic);
        ADD_FAILURE() << "written over a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("it is a folder"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("Success"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png"));
    // A stop before the first band: nothing is written, the old file stays.
    putBytes(dir_ / "old.exr", "old");
    const std::atomic<bool> stop{true};
    EXPECT_THROW(writePicture((dir_ / "old.exr").string(), pic, &stop), Interrupted);
    EXPECT_EQ(bytesOf(dir_ / "old.exr"), "old");
    // Rows that cannot be made (a render that failed halfway): its error, the old file stays.
    Picture tall(4, 300, 4);
    const auto failing = [&tall](int y, int) -> const float* {
        if (y >= 128) throw std::runtime_error("the plug-in failed to render");
        return tall.row(y);
    };
    try {
        writePicture((dir_ / "old.exr").string(), tall, failing);
        ADD_FAILURE() << "written without its rows";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the plug-in failed to render");
    }
    EXPECT_EQ(bytesOf(dir_ / "old.exr"), "old");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A write given up (its rows could not be made, or a stop came) leaves no file
// and no word from the image libraries on standard error, in every format and
// whether no row or some rows were written. Flat rows compress to almost
// nothing, so that no compressed block may be out yet when the write ends.
TEST_F(PictureFiles, AWriteGivenUpSaysNothingOnStandardError) {
    Picture flat(64, 400, 4);
    for (int y = 0; y < flat.height; ++y)
        for (int i = 0; i < flat.width * 4; ++i) flat.row(y)[i] = 0.5f;
    for (const char* format : {"png", "jpg", "tif", "exr", "gif", "bmp", "tga", "sgi", "dpx", "hdr", "webp"}) {
        for (int failAt : {0, 64, 256}) {
            SCOPED_TRACE(std::string(format) + " at row " + std::to_string(failAt));
            const fs::path out = dir_ / (std::string("out.") + format);
            std::atomic<bool> stop{false};
            const auto rows = [&](int y, int) -> const float* {
                if (y >= failAt && failAt == 64) stop = true;
                if (y >= failAt && failAt != 64) throw std::runtime_error("no rows");
                return flat.row(y);
            };
            ::testing::internal::CaptureStderr();
            try {
                writePicture(out.string(), flat, rows, &stop);
                ADD_FAILURE() << "written whole";
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            EXPECT_TRUE(fs::is_empty(dir_));
        }
    }
}

// Each writer that goes through the checked file, on a device where every write
// fails: the failure is seen (and libjpeg does not end the process).
TEST(CheckedFile, SeesAFullDeviceUnderEveryWriter) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    std::vector<float> pixels(64 * 64 * 3, 0.5f);
    for (const char* format : {"png", "gif", "bmp", "tga", "jpg", "exr", "tif", "dpx"}) {
        SCOPED_TRACE(format);
        auto out = OIIO::ImageOutput::create(std::string("x.") + format);
        ASSERT_TRUE(out && out->supports("ioproxy"));
        CheckedFile file("/dev/full", false);
        ASSERT_TRUE(out->set_ioproxy(&file));
        if (out->open("full." + std::string(format), OIIO::ImageSpec(64, 64, 3, OIIO::TypeDesc::UINT8)))
            out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
        out->close();
        EXPECT_FALSE(file.finish());
        EXPECT_EQ(file.reason(), std::strerror(ENOSPC));
    }
}

// A downscale of a thin HDR highlight (sky seen between branches) stays within the
// values around it: a filter with negative lobes rings to -85 beside it.
TEST(Resize, ThumbnailsDoNotRing) {
    Picture pic(400, 40, 3);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            for (int c = 0; c < 4; ++c) pic.row(y)[x * 4 + c] = c == 3 ? 1.0f : x >= 203 && x < 211 ? 1000.0f : 0.01f;
    for (const auto& [w, h] : {std::pair{64, 6}, std::pair{33, 4}, std::pair{320, 32}, std::pair{800, 80}}) {
        const Picture small = resizePicture(pic, w, h);
        ASSERT_EQ(small.width, w);
        ASSERT_EQ(small.height, h);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 4; ++i) {
                ASSERT_GE(small.row(y)[i], 0.0099f) << w << " at " << i << ", " << y;
                ASSERT_LE(small.row(y)[i], 1000.0f * (1 + 1e-6f)) << w << " at " << i << ", " << y;
            }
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
