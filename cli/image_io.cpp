#include "cli/image_io.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "kernel/colour.h"

namespace kh::cli {

namespace fs = std::filesystem;
using OIIO::ImageInput;
using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

Picture readPicture(const std::string& path) {
    auto in = ImageInput::open(path);
    if (!in) throw std::runtime_error("cannot read \"" + path + "\": " + OIIO::geterror());
    const ImageSpec layout = in->spec_dimensions(0);  // sizes, channels and alpha: all this reader uses
    const int n = layout.nchannels;
    if (layout.width <= 0 || layout.height <= 0 || n <= 0) throw std::runtime_error("\"" + path + "\" holds no picture");
    std::vector<float> file(static_cast<size_t>(layout.width) * layout.height * n);
    if (!in->read_image(0, 0, 0, n, TypeDesc::FLOAT, file.data()))
        throw std::runtime_error("cannot read \"" + path + "\": " + in->geterror());

    Picture pic;
    pic.width = layout.width;
    pic.height = layout.height;
    const int alpha = layout.alpha_channel >= 0 ? layout.alpha_channel : (n == 2 || n >= 4 ? n - 1 : -1);
    pic.fileChannels = alpha >= 0 ? 4 : 3;
    pic.rgba.resize(static_cast<size_t>(pic.width) * pic.height * 4);
    // Grey files give all three colour channels the same value; alpha is 1 where
    // the file has none.
    const bool grey = n < 3 || (n == 3 && alpha >= 0);
    for (size_t i = 0, count = static_cast<size_t>(pic.width) * pic.height; i < count; ++i) {
        const float* src = &file[i * n];
        float* dst = &pic.rgba[i * 4];
        for (int c = 0; c < 3; ++c) dst[c] = grey ? src[0] : src[c];
        dst[3] = alpha >= 0 ? src[alpha] : 1.0f;
    }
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
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            float& v = picture.rgba[i + c];
            v = display == Display::SRGB ? kh_srgb_encode(v) : kh_gamma24_encode(v);
        }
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

void writePicture(const std::string& path, const Picture& picture) {
    auto out = ImageOutput::create(path);
    if (!out) throw std::runtime_error("cannot write \"" + path + "\": " + OIIO::geterror());
    const bool alpha = picture.fileChannels == 4 && out->supports("alpha");
    const int channels = alpha ? 4 : 3;
    ImageSpec layout(picture.width, picture.height, channels, storageType(out->format_name()));
    if (alpha) layout.alpha_channel = 3;

    const fs::path target(path);
    const fs::path temp = target.parent_path() /
                          ("." + target.stem().string() + ".tmp" + std::to_string(getpid()) + target.extension().string());
    std::vector<float> data(static_cast<size_t>(picture.width) * picture.height * channels);
    for (size_t i = 0, count = static_cast<size_t>(picture.width) * picture.height; i < count; ++i)
        for (int c = 0; c < channels; ++c) data[i * channels + c] = picture.rgba[i * 4 + c];

    bool ok = out->open(temp.string(), layout) && out->write_image(TypeDesc::FLOAT, data.data());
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
    OIIO::ImageBuf src(layout, const_cast<float*>(picture.rgba.data()));  // wraps, never written
    OIIO::ImageBuf dst(ImageSpec(width, height, 4, TypeDesc::FLOAT));
    OIIO::ImageBufAlgo::resize(dst, src);
    Picture out;
    out.width = width;
    out.height = height;
    out.fileChannels = picture.fileChannels;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    dst.get_pixels(OIIO::ROI(0, width, 0, height, 0, 1, 0, 4), TypeDesc::FLOAT, out.rgba.data());
    return out;
}

}  // namespace kh::cli
