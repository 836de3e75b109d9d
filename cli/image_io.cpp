#include "cli/image_io.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/parallel.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "cli/checked_file.h"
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

int alphaChannel(int channels, int named) {
    // Two channels are grey and alpha only where the file says so; else red and green.
    return named >= 0 && named < channels ? named : channels >= 4 ? channels - 1 : -1;
}

void checkPictureSize(const std::string& what, int64_t width, int64_t height, uint64_t maxPixels) {
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (pixels > maxPixels)
        throw std::runtime_error(what + " is " + std::to_string(width) + " x " + std::to_string(height) + " = " +
                                 std::to_string(pixels) + " pixels, more than --max-pixels " +
                                 std::to_string(maxPixels));
}

namespace {

// Why a file could not be opened, in the system's words where it has them: the
// image library says "not an OpenEXR file" of a file it was not allowed to read.
std::string openFailure(const std::string& path) {
    const std::string library = OIIO::geterror();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (folder) return std::strerror(EISDIR);
    return library.empty() ? "not a picture OpenImageIO can read" : library;
}

// The reader's first error (a damaged file can give one a strip), or what it
// means when the reader gives none.
std::string readFailure(ImageInput& in) {
    const std::string reason = in.geterror();
    if (reason.empty()) return "damaged or truncated file (the reader gave no reason)";
    const size_t end = reason.find('\n');
    if (end == std::string::npos || end + 1 >= reason.size()) return reason.substr(0, end);
    const auto more = std::count(reason.begin() + static_cast<std::ptrdiff_t>(end) + 1, reason.end() - 1, '\n') + 1;
    return reason.substr(0, end) + " (and " + std::to_string(more) + " more)";
}

// The file's attributes as an output keeps them: not the reader's own notes
// ("oiio:..."), which describe how this file was stored, nor the compression,
// which an output takes only from a file of its own format.
OIIO::ParamValueList keptAttributes(const ImageSpec& header) {
    OIIO::ParamValueList kept;
    for (const OIIO::ParamValue& p : header.extra_attribs) {
        const std::string name = p.name().string();
        if (name.rfind("oiio:", 0) == 0 || name == "compression") continue;
        kept.push_back(p);
    }
    return kept;
}

}  // namespace

void Picture::keepFileDetails(const Picture& other) {
    format = other.format;
    compression = other.compression;
    x = other.x;
    y = other.y;
    displayX = other.displayX;
    displayY = other.displayY;
    displayWidth = other.displayWidth;
    displayHeight = other.displayHeight;
    attributes = other.attributes;
}

OfxRectI pictureFrame(const Picture& picture) {
    const OfxRectI own{0, 0, picture.width, picture.height};
    if (picture.displayWidth <= 0 || picture.displayHeight <= 0) return own;
    // File rows run down from the data window's top; the effect's rows run up
    // from its bottom row, 0.
    const int64_t x1 = int64_t(picture.displayX) - picture.x;
    const int64_t y2 = int64_t(picture.height) + picture.y - picture.displayY;
    const int64_t x2 = x1 + picture.displayWidth, y1 = y2 - picture.displayHeight;
    for (int64_t v : {x1, x2, y1, y2})
        if (v < INT32_MIN || v > INT32_MAX) return own;
    return OfxRectI{int(x1), int(y1), int(x2), int(y2)};
}

Picture readPicture(const std::string& path, Alpha alphaState, uint64_t maxPixels) {
    // Readers of straight formats would premultiply on the way; they keep the
    // stored values instead and say so, and the effect is told the truth.
    ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = ImageInput::open(path, &config);
    if (!in) throw std::runtime_error("cannot read \"" + path + "\": " + openFailure(path));
    // The first subimage's header: sizes, channels and alpha for the pixels, and the
    // compression for an output of the same format.
    ImageSpec layout;
    if (!in->seek_subimage(0, 0, layout)) throw std::runtime_error("cannot read \"" + path + "\": " + readFailure(*in));
    const int n = layout.nchannels;
    if (layout.width <= 0 || layout.height <= 0 || n <= 0) throw std::runtime_error("\"" + path + "\" holds no picture");
    // A volume is a stack of pictures: which one to grade is not ours to guess.
    if (layout.depth > 1)
        throw std::runtime_error("\"" + path + "\" is a volume of depth " + std::to_string(layout.depth) +
                                 "; only flat pictures are read");
    checkPictureSize("\"" + path + "\"", layout.width, layout.height, maxPixels);
    const int alpha = alphaChannel(n, layout.alpha_channel);
    std::optional<Picture> allocated;
    try {
        allocated.emplace(layout.width, layout.height, alpha >= 0 ? 4 : 3);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("not enough memory to read \"" + path + "\" (" + std::to_string(layout.width) +
                                 " x " + std::to_string(layout.height) + ")");
    }
    Picture& pic = *allocated;
    pic.format = in->format_name();
    pic.compression = layout.get_string_attribute("compression");
    pic.x = layout.x;
    pic.y = layout.y;
    pic.displayX = layout.full_x;
    pic.displayY = layout.full_y;
    pic.displayWidth = layout.full_width;
    pic.displayHeight = layout.full_height;
    pic.image.regionOfDefinition = pictureFrame(pic);
    pic.attributes = keptAttributes(layout);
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
    // as OpenImageIO reads scanlines of scanline files only. Some readers report a
    // damaged strip or block only in their error state, not in what they return.
    // Float files are read as they are stored: asked for a conversion, even to
    // the type they hold, the reader goes through a buffer of its own per band.
    const bool floatFile = layout.format == TypeDesc::FLOAT && layout.channelformats.empty();
    const TypeDesc want = floatFile ? TypeDesc(TypeDesc::UNKNOWN) : TypeDesc(TypeDesc::FLOAT);
    const auto read = [&](int first, int end, float* to) {
        constexpr int band = 512;
        bool ok = true;
        if (layout.tile_width > 0) ok = in->read_image(0, 0, first, end, TypeDesc::FLOAT, to, kPixelBytes);
        for (int y = 0; ok && layout.tile_width <= 0 && y < pic.height; y += band) {
            const int last = std::min(pic.height, y + band);
            ok = in->read_scanlines(0, 0, layout.y + y, layout.y + last, layout.z, first, end, want,
                                    to + static_cast<size_t>(y) * pic.width * 4, kPixelBytes) &&
                 !in->has_error();
        }
        if (!ok || in->has_error()) throw std::runtime_error("cannot read \"" + path + "\": " + readFailure(*in));
    };
    read(0, std::min(n, 4), pic.data());
    if (alpha >= 4) read(alpha, alpha + 1, pic.data() + 3);
    in.reset();  // the reader's buffers go before the render needs the memory

    // Grey files give all three colour channels the same value; alpha is 1 where
    // the file has none, and blue 0 in a red-green file.
    const bool grey = n == 1 || (n <= 3 && alpha >= 0);
    const bool redGreen = n == 2 && alpha < 0;
    const int alphaSlot = alpha >= 4 ? 3 : alpha;
    if (!grey && alphaSlot == 3) return std::move(*allocated);
    forRows(pic.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            float* p = pic.row(y);
            for (int x = 0; x < pic.width; ++x, p += 4) {
                const float a = alphaSlot >= 0 ? p[alphaSlot] : 1.0f;
                if (grey) p[1] = p[2] = p[0];
                if (redGreen) p[2] = 0.0f;
                p[3] = a;
            }
        }
    });
    return std::move(*allocated);
}

Display parseDisplay(const std::string& name) {
    if (name == "none") return Display::None;
    if (name == "srgb") return Display::SRGB;
    if (name == "rec709") return Display::Rec709;
    throw std::invalid_argument("unknown display \"" + name + "\" (none, srgb, rec709)");
}

void applyDisplay(float* rows, int width, int count, bool premultiplied, Display display) {
    if (display == Display::None) return;
    // A viewer encodes the colour itself: premultiplied colour is divided by alpha
    // first and multiplied again after, as the effect grades it.
    forRows(count, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            float* p = rows + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x, p += 4) {
                const float a = premultiplied && p[3] > 0.0f ? p[3] : 1.0f;
                for (int c = 0; c < 3; ++c) {
                    const float v = p[c] / a;
                    p[c] = (display == Display::SRGB ? kh_srgb_encode(v) : kh_gamma24_encode(v)) * a;
                }
            }
        }
    });
}

void applyDisplay(Picture& picture, Display display) {
    applyDisplay(picture.data(), picture.width, picture.height,
                 picture.image.premultiplication == kOfxImagePreMultiplied, display);
}

namespace {

// Float where the format holds it; 16 bits where it holds that; else 8.
TypeDesc storageType(const std::string& format) {
    if (format == "openexr" || format == "tiff" || format == "hdr" || format == "pfm" || format == "fits")
        return TypeDesc::FLOAT;
    if (format == "png" || format == "dpx" || format == "pnm" || format == "sgi") return TypeDesc::UINT16;
    return TypeDesc::UINT8;
}

// `count` rows of `width` pixels from `in` into `out` with their colour
// premultiplied by alpha, or divided by it where alpha is above 0 (elsewhere
// there is nothing to divide by, and it stays).
void convertAlpha(const float* in, int width, int count, bool premultiply, float* out) {
    forRows(count, [&](int first, int end) {
        for (int r = first; r < end; ++r) {
            const float* p = in + static_cast<size_t>(r) * width * 4;
            float* q = out + static_cast<size_t>(r) * width * 4;
            for (int x = 0; x < width; ++x, p += 4, q += 4) {
                const float a = p[3];
                for (int c = 0; c < 3; ++c) q[c] = premultiply ? p[c] * a : a > 0.0f ? p[c] / a : p[c];
                q[3] = a;
            }
        }
    });
}

// Rows handed to the writer at a time, so that an interrupt is honoured within a
// fraction of a second: 64 (a 4K 16-bit PNG encodes that in about 0.2 s), and
// 256 for OpenEXR, whose threads compress the blocks of one band in parallel (at 64
// a 4K float frame took 1.7 s instead of 1.0 s) and whose largest block is 256 rows.
constexpr int kWriteBand = 64;
constexpr int kExrWriteBand = 256;

// For a format whose writer cannot write through a proxy, the file as it lies on
// the disk: synced, without holes (a write that failed for want of space leaves
// one where it seeked past it), and readable to its last pixel.
std::string checkWritten(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string reason;
    struct stat st {};
    if (fsync(fd) != 0 && errno != EINVAL) reason = std::strerror(errno);
    if (reason.empty() && fstat(fd, &st) == 0 && st.st_size > 0 && lseek(fd, 0, SEEK_HOLE) < st.st_size)
        reason = "part of the file was never written (is the disk full?)";
    ::close(fd);
    if (!reason.empty()) return reason;
    auto in = ImageInput::open(file.string());
    if (!in) return "the written file cannot be read back: " + OIIO::geterror();
    ImageSpec header;
    if (!in->seek_subimage(0, 0, header)) return "the written file cannot be read back: " + in->geterror();
    std::vector<float> rows(static_cast<size_t>(header.width) * header.nchannels * kWriteBand);
    for (int y = 0; y < header.height; y += kWriteBand) {
        const int end = std::min(header.height, y + kWriteBand);
        if (!in->read_scanlines(0, 0, header.y + y, header.y + end, 0, 0, header.nchannels, TypeDesc::FLOAT,
                                rows.data()) ||
            in->has_error())
            return "the written file cannot be read back: " + readFailure(*in);
    }
    return "";
}

// Standard error sent nowhere while it lives. A writer closed on a file given
// up may still complain of it there (libpng: "No IDATs written into file" when
// the rows it was given compressed to less than one block), though the file is
// removed and the reason for giving it up is reported. Only while nothing else
// runs: the descriptor is the process's.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int none = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && none >= 0) ::dup2(none, STDERR_FILENO);
        if (none >= 0) ::close(none);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

int channelsWritten(const std::string& path, bool alpha) {
    auto out = ImageOutput::create(path);
    return alpha && out && out->supports("alpha") ? 4 : 3;
}

void writePicture(const std::string& path, const Picture& picture, const std::atomic<bool>* stop) {
    writePicture(path, picture, [&picture](int y, int) { return picture.row(y); }, stop);
}

void writePicture(const std::string& path, const Picture& picture, const RowSource& source,
                  const std::atomic<bool>* stop) {
    // A picture is replaced whole or not at all, which a device or a pipe cannot
    // be: those are refused before anything is rendered, and never touched.
    const OutputPlace place = placeOutput(path);
    if (!place.node.empty())
        throw std::runtime_error("cannot write \"" + path + "\": it is " + place.node +
                                 ", which a picture cannot be written into (only a .cube LUT can)");
    auto out = ImageOutput::create(path);
    if (!out) throw std::runtime_error("cannot write \"" + path + "\": " + OIIO::geterror());
    const bool alpha = picture.fileChannels == 4 && out->supports("alpha");
    const int channels = alpha ? 4 : 3;
    const std::string& state = picture.image.premultiplication;
    // OpenEXR stores colour premultiplied, every other format straight.
    const bool exr = std::string(out->format_name()) == "openexr";
    const bool premultipliedFormat = exr;
    // Converted band by band on the way out, not as a copy of the whole picture.
    const bool convert = alpha && state != kOfxImageOpaque && premultipliedFormat != (state == kOfxImagePreMultiplied);
    ImageSpec layout(picture.width, picture.height, channels, storageType(out->format_name()));
    // The file's attributes first, so that what this writer decides below wins.
    layout.extra_attribs = picture.attributes;
    layout.x = picture.x;
    layout.y = picture.y;
    if (picture.displayWidth > 0 && picture.displayHeight > 0) {
        layout.full_x = picture.displayX;
        layout.full_y = picture.displayY;
        layout.full_width = picture.displayWidth;
        layout.full_height = picture.displayHeight;
    } else {
        layout.full_x = picture.x;
        layout.full_y = picture.y;
    }
    if (alpha) layout.alpha_channel = 3;
    // Stored as given: the writer must not divide by alpha a second time.
    if (alpha && !premultipliedFormat) layout.attribute("oiio:UnassociatedAlpha", 1);
    if (!picture.compression.empty() && picture.format == out->format_name())
        layout.attribute("compression", picture.compression);

    const fs::path& target = place.file;
    const fs::path temp = temporaryFor(target);
    // Every byte goes through a checked file where the writer takes one; the few
    // that do not (SGI, FITS, ...) write their own file, which is checked afterwards.
    std::unique_ptr<CheckedFile> file;
    if (out->supports("ioproxy")) {
        std::error_code stale;
        fs::remove(temp, stale);  // left by a killed run that had this process number
        try {
            file = std::make_unique<CheckedFile>(temp.string());
        } catch (const std::exception& e) {
            throw std::runtime_error("cannot write \"" + path + "\": " + e.what());
        }
    }
    enum class Outcome { Written, Failed, Stopped };
    // What the rows' source threw: the file is removed first, then it goes on.
    std::exception_ptr sourceError;
    const Outcome outcome = [&] {
        // Straight from the picture: with alpha its layout is the file's, without it the
        // writer skips the fourth float of every pixel.
        const int band = exr ? kExrWriteBand : kWriteBand;
        std::vector<float> converted(convert ? static_cast<size_t>(std::min(band, picture.height)) * picture.width * 4 : 0);
        // The writer is given its file and opened once the first rows are in hand:
        // a writer closed before any row was written may complain on standard error
        // of the file given up, and OpenImageIO's JPEG writer given a file it never
        // opened crashes in its close.
        bool opened = false;
        const auto open = [&] { return (!file || out->set_ioproxy(file.get())) && out->open(temp.string(), layout); };
        for (int y = 0; y < picture.height; y += band) {
            if (stop && stop->load()) return Outcome::Stopped;
            if (file && file->failed()) return Outcome::Failed;
            const int end = std::min(picture.height, y + band);
            const float* given = nullptr;
            try {
                given = source(y, end - y);
            } catch (...) {
                sourceError = std::current_exception();
                return Outcome::Failed;
            }
            // A render stopped within these rows left some of them unrendered.
            if (stop && stop->load()) return Outcome::Stopped;
            if (!opened && !(opened = open())) return Outcome::Failed;
            if (convert) convertAlpha(given, picture.width, end - y, premultipliedFormat, converted.data());
            const float* rows = convert ? converted.data() : given;
            if (!out->write_scanlines(layout.y + y, layout.y + end, 0, TypeDesc::FLOAT, rows, kPixelBytes,
                                      kPixelBytes * picture.width))
                return Outcome::Failed;
        }
        if (!opened && !open()) return Outcome::Failed;
        return Outcome::Written;
    }();
    const bool stopped = outcome == Outcome::Stopped;
    std::string reason = out->geterror();
    bool closed = false;
    {
        std::optional<QuietStandardError> quiet;
        if (outcome != Outcome::Written) quiet.emplace();
        closed = out->close();
        if (reason.empty() && !closed) reason = out->geterror();
        out.reset();
    }
    // The system's reason comes first: a writer that failed for want of space
    // says only that it failed.
    if (file && !file->finish()) reason = file->reason();
    if (!file && reason.empty() && outcome == Outcome::Written) reason = checkWritten(temp);
    if (reason.empty() && (outcome == Outcome::Failed || !closed)) reason = "the writer failed without saying why";
    std::error_code ec;
    if (!stopped && reason.empty()) {
        fs::rename(temp, target, ec);
        if (ec) reason = ec.message();
    }
    if (sourceError) {
        fs::remove(temp, ec);
        std::rethrow_exception(sourceError);
    }
    if (stopped || !reason.empty()) {
        fs::remove(temp, ec);
        if (stopped) throw Interrupted("interrupted: \"" + path + "\" not written");
        throw std::runtime_error("cannot write \"" + path + "\": " + reason);
    }
}

Picture resizePicture(const Picture& picture, int width, int height) {
    ImageSpec layout(picture.width, picture.height, 4, TypeDesc::FLOAT);
    OIIO::ImageBuf src(layout, const_cast<float*>(picture.data()));  // wraps, never written
    Picture out(width, height, picture.fileChannels);
    out.image.premultiplication = picture.image.premultiplication;
    OIIO::ImageBuf dst(ImageSpec(width, height, 4, TypeDesc::FLOAT), out.data());  // resized straight into the picture
    OIIO::ImageBufAlgo::resize(dst, src, "triangle");
    return out;
}

}  // namespace kh::cli
