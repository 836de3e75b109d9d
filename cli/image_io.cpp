#include "cli/image_io.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/parallel.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "kernel/colour.h"

namespace kh::cli {

namespace fs = std::filesystem;
using OIIO::ImageInput;
using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

namespace {

constexpr OIIO::stride_t kPixelBytes = 4 * sizeof(float);

// Runs `rows(first, end)` over bands of [0, height) on OpenImageIO's threads.
template <typename F>
void forRows(int height, F&& rows) {
    OIIO::parallel_for_chunked(0, height, 0, [&](int64_t first, int64_t end) {
        rows(static_cast<int>(first), static_cast<int>(end));
    });
}

}  // namespace

Picture::Picture(int w, int h, int channels)
    : width(w),
      height(h),
      fileChannels(channels),
      image(OfxRectI{0, 0, w, h}, host::Depth::Float, host::Components::RGBA, host::RowOrder::TopDown) {}

void useThreads(unsigned threads) {
    OIIO::attribute("threads", static_cast<int>(threads));
    OIIO::attribute("exr_threads", static_cast<int>(threads));
}

Alpha parseAlpha(const std::string& name) {
    if (name == "straight") return Alpha::Straight;
    if (name == "premultiplied") return Alpha::Premultiplied;
    throw std::invalid_argument("unknown alpha \"" + name + "\" (straight, premultiplied)");
}

Picture readPicture(const std::string& path, Alpha alphaState) {
    // Readers of straight formats would premultiply on the way; they keep the
    // stored values instead and say so, and the effect is told the truth.
    ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = ImageInput::open(path, &config);
    if (!in) throw std::runtime_error("cannot read \"" + path + "\": " + OIIO::geterror());
    // The first subimage's header: sizes, channels and alpha for the pixels, and the
    // compression for an output of the same format.
    ImageSpec layout;
    if (!in->seek_subimage(0, 0, layout)) throw std::runtime_error("cannot read \"" + path + "\": " + in->geterror());
    const int n = layout.nchannels;
    if (layout.width <= 0 || layout.height <= 0 || n <= 0) throw std::runtime_error("\"" + path + "\" holds no picture");
    const int alpha = layout.alpha_channel >= 0 && layout.alpha_channel < n ? layout.alpha_channel
                      : n == 2 || n >= 4                                   ? n - 1
                                                                           : -1;
    Picture pic(layout.width, layout.height, alpha >= 0 ? 4 : 3);
    pic.format = in->format_name();
    pic.compression = layout.get_string_attribute("compression");
    const bool fileStraight = layout.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0;
    pic.image.premultiplication = alpha < 0                               ? kOfxImageOpaque
                                  : alphaState == Alpha::Straight         ? kOfxImageUnPreMultiplied
                                  : alphaState == Alpha::Premultiplied    ? kOfxImagePreMultiplied
                                  : fileStraight                          ? kOfxImageUnPreMultiplied
                                                                          : kOfxImagePreMultiplied;

    // The file's first channels go straight into the RGBA slots; what does not sit
    // where the effect wants it is moved afterwards, in place. Scanline files are
    // read in bands (a multiple of every EXR block height): in one call the reader
    // would hold a further buffer of tens of megabytes. Tiled files are read whole,
    // as OpenImageIO reads scanlines of scanline files only.
    const auto read = [&](int first, int end, float* to) {
        constexpr int band = 512;
        bool ok = true;
        if (layout.tile_width > 0) ok = in->read_image(0, 0, first, end, TypeDesc::FLOAT, to, kPixelBytes);
        for (int y = 0; ok && layout.tile_width <= 0 && y < pic.height; y += band) {
            const int last = std::min(pic.height, y + band);
            ok = in->read_scanlines(0, 0, layout.y + y, layout.y + last, layout.z, first, end, TypeDesc::FLOAT,
                                    to + static_cast<size_t>(y) * pic.width * 4, kPixelBytes);
        }
        if (!ok) throw std::runtime_error("cannot read \"" + path + "\": " + in->geterror());
    };
    read(0, std::min(n, 4), pic.data());
    if (alpha >= 4) read(alpha, alpha + 1, pic.data() + 3);
    in.reset();  // the reader's buffers go before the render needs the memory

    // Grey files give all three colour channels the same value; alpha is 1 where
    // the file has none.
    const bool grey = n < 3 || (n == 3 && alpha >= 0);
    const int alphaSlot = alpha >= 4 ? 3 : alpha;
    if (!grey && alphaSlot == 3) return pic;
    forRows(pic.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            float* p = pic.row(y);
            for (int x = 0; x < pic.width; ++x, p += 4) {
                const float a = alphaSlot >= 0 ? p[alphaSlot] : 1.0f;
                if (grey) p[1] = p[2] = p[0];
                p[3] = a;
            }
        }
    });
    return pic;
}

Display parseDisplay(const std::string& name) {
    if (name == "none") return Display::None;
    if (name == "srgb") return Display::SRGB;
    if (name == "rec709") return Display::Rec709;
    throw std::invalid_argument("unknown display \"" + name + "\" (none, srgb, rec709)");
}

void applyDisplay(Picture& picture, Display display) {
    if (display == Display::None) return;
    forRows(picture.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            float* p = picture.row(y);
            for (int x = 0; x < picture.width; ++x, p += 4)
                for (int c = 0; c < 3; ++c) p[c] = display == Display::SRGB ? kh_srgb_encode(p[c]) : kh_gamma24_encode(p[c]);
        }
    });
}

namespace {

// Float where the format holds it; 16 bits where it holds that; else 8.
TypeDesc storageType(const std::string& format) {
    if (format == "openexr" || format == "tiff" || format == "hdr" || format == "pfm" || format == "fits")
        return TypeDesc::FLOAT;
    if (format == "png" || format == "dpx" || format == "pnm" || format == "sgi") return TypeDesc::UINT16;
    return TypeDesc::UINT8;
}

}  // namespace

namespace {

// The picture with its colour premultiplied by alpha, or divided by it where
// alpha is above 0 (elsewhere there is nothing to divide by, and it stays).
Picture convertAlpha(const Picture& picture, bool premultiply) {
    Picture converted = picture;
    converted.image.premultiplication = premultiply ? kOfxImagePreMultiplied : kOfxImageUnPreMultiplied;
    forRows(picture.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            float* p = converted.row(y);
            for (int x = 0; x < picture.width; ++x, p += 4) {
                const float a = p[3];
                for (int c = 0; c < 3; ++c) p[c] = premultiply ? p[c] * a : a > 0.0f ? p[c] / a : p[c];
            }
        }
    });
    return converted;
}

}  // namespace

void writePicture(const std::string& path, const Picture& source) {
    auto out = ImageOutput::create(path);
    if (!out) throw std::runtime_error("cannot write \"" + path + "\": " + OIIO::geterror());
    const bool alpha = source.fileChannels == 4 && out->supports("alpha");
    const int channels = alpha ? 4 : 3;
    const std::string& state = source.image.premultiplication;
    const bool premultipliedFormat = std::string(out->format_name()) == "openexr";
    std::optional<Picture> converted;
    if (alpha && state != kOfxImageOpaque && premultipliedFormat != (state == kOfxImagePreMultiplied))
        converted = convertAlpha(source, premultipliedFormat);
    const Picture& picture = converted ? *converted : source;
    ImageSpec layout(picture.width, picture.height, channels, storageType(out->format_name()));
    if (alpha) layout.alpha_channel = 3;
    // Stored as given: the writer must not divide by alpha a second time.
    if (alpha && !premultipliedFormat) layout.attribute("oiio:UnassociatedAlpha", 1);
    if (!picture.compression.empty() && picture.format == out->format_name())
        layout.attribute("compression", picture.compression);

    const fs::path target(path);
    const fs::path temp = target.parent_path() /
                          ("." + target.stem().string() + ".tmp" + std::to_string(getpid()) + target.extension().string());
    // Straight from the picture: with alpha its layout is the file's, without it the
    // writer skips the fourth float of every pixel.
    bool ok = out->open(temp.string(), layout) && out->write_image(TypeDesc::FLOAT, picture.data(), kPixelBytes);
    std::string reason = ok ? "" : out->geterror();
    ok = out->close() && ok;
    if (reason.empty() && !ok) reason = out->geterror();
    std::error_code ec;
    if (ok) fs::rename(temp, target, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot write \"" + path + "\": " + (reason.empty() ? ec.message() : reason));
    }
}

Picture resizePicture(const Picture& picture, int width) {
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(picture.height) * width / picture.width)));
    ImageSpec layout(picture.width, picture.height, 4, TypeDesc::FLOAT);
    OIIO::ImageBuf src(layout, const_cast<float*>(picture.data()));  // wraps, never written
    Picture out(width, height, picture.fileChannels);
    out.image.premultiplication = picture.image.premultiplication;
    OIIO::ImageBuf dst(ImageSpec(width, height, 4, TypeDesc::FLOAT), out.data());  // resized straight into the picture
    OIIO::ImageBufAlgo::resize(dst, src);
    return out;
}

}  // namespace kh::cli
