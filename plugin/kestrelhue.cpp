#include "plugin/kestrelhue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "kernel/grade.h"
#include "kernel/motion.h"
#include "ofx/exception.h"
#include "ofx/memory.h"
#include "ofx/message.h"
#include "plugin/about.h"
#include "plugin/processor.h"
#include "resources/resources.h"

namespace {
bool isFloatRGBA(const OFX::Image& image) {
    return image.getPixelDepth() == OFX::eBitDepthFloat && image.getPixelComponents() == OFX::ePixelComponentRGBA;
}

// Float pixels are read as floats: rows whose bytes or start do not fall on a
// float would be read from the wrong place, or misaligned.
bool floatAligned(const OFX::Image& image) {
    return image.getRowBytes() % static_cast<int>(sizeof(float)) == 0 &&
           reinterpret_cast<uintptr_t>(image.getPixelData()) % alignof(float) == 0;
}

bool sameBounds(const OfxRectI& a, const OfxRectI& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// floor(time) as a frame number. A time beyond the 32-bit range would make the
// conversion undefined, so it is held at the range's ends; not-a-number gives 0.
int32_t frameNumber(double time) {
    const double frame = std::floor(time);
    if (std::isnan(frame)) return 0;
    if (frame <= double(INT32_MIN)) return INT32_MIN;
    if (frame >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(frame);
}
// A canonical coordinate in pixels at `scale`: to the nearest whole pixel where
// the product falls within rounding of one, else outwards (`up` for an upper edge).
double pixelEdge(double canonical, double scale, bool up) {
    const double v = canonical * scale;
    const double nearest = std::round(v);
    if (std::fabs(v - nearest) < 1e-4) return nearest;
    return up ? std::ceil(v) : std::floor(v);
}

// The picture's frame: the source clip's region of definition (the display
// window) in pixels at the render's scale, and where the image lies in it. The
// image is its own frame when the host gives no region, an empty or non-finite
// one, or one that would put a position of the image or the frame beyond 2^30.
KHPictureFrame pictureFrame(const OFX::Clip& clip, const OFX::Image& image, double time, OfxPointD scale,
                            int32_t width, int32_t height) {
    const KHPictureFrame own = kh_whole_picture(width, height);
    OfxRectD rod;
    if (!clip.getRegionOfDefinition(time, rod)) return own;
    const double sx = (std::isfinite(scale.x) && scale.x > 0.0 ? scale.x : 1.0) / image.getPixelAspectRatio();
    const double sy = std::isfinite(scale.y) && scale.y > 0.0 ? scale.y : 1.0;
    const double x1 = pixelEdge(rod.x1, sx, false), x2 = pixelEdge(rod.x2, sx, true);
    const double y1 = pixelEdge(rod.y1, sy, false), y2 = pixelEdge(rod.y2, sy, true);
    constexpr double kLimit = 1073741824.0;  // 2^30
    const auto within = [](double v) { return v >= -kLimit && v <= kLimit; };
    if (!(within(x1) && within(x2) && within(y1) && within(y2) && x2 > x1 && y2 > y1)) return own;
    const OfxRectI& b = image.getBounds();
    // A batch of the fast path reaches a few columns past the end of a row.
    const double x0 = double(b.x1) - x1, y0 = double(b.y1) - y1;
    if (!(within(x0) && within(x0 + width + 64.0) && within(y0) && within(y0 + height))) return own;
    return KHPictureFrame{static_cast<int32_t>(x2 - x1), static_cast<int32_t>(y2 - y1), static_cast<int32_t>(x0),
                          static_cast<int32_t>(y0)};
}
}  // namespace

KestrelHue::KestrelHue(OfxImageEffectHandle handle)
    : OFX::ImageEffect(handle), sourceClip(fetchClip("Source")), outputClip(fetchClip("Output")) {}

KestrelHue::~KestrelHue() = default;

void KestrelHue::render(const OFX::RenderArguments& args) {
    // Declared in this order so that the output is released first, then the source, on every path.
    const std::unique_ptr<OFX::Image> source = sourceClip->fetchImage(args.time);
    const std::unique_ptr<OFX::Image> output = outputClip->fetchImage(args.time);
    if (!source || !output) OFX::throwSuiteStatusException(kOfxStatFailed);
    // An image with an area but no pixel address is as missing as no image at all.
    for (const OFX::Image* image : {source.get(), output.get()}) {
        const OfxRectI& b = image->getBounds();
        if (!image->getPixelData() && b.x2 > b.x1 && b.y2 > b.y1) OFX::throwSuiteStatusException(kOfxStatFailed);
    }
    if (!isFloatRGBA(*source) || !isFloatRGBA(*output)) OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
    if (!floatAligned(*source) || !floatAligned(*output)) OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
    const OfxRectI& bounds = source->getBounds();
    if (!sameBounds(bounds, output->getBounds())) OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
    // An image wider or taller than a 32-bit count cannot be addressed by the kernel, and
    // inverted bounds describe no image at all (their negative size would also wrap the
    // size of the decoded copy below into an arbitrary allocation).
    const int64_t width = int64_t(bounds.x2) - bounds.x1;
    const int64_t height = int64_t(bounds.y2) - bounds.y1;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        OFX::throwSuiteStatusException(kOfxStatErrUnsupported);

    Processor processor(*this);
    processor.setDstImg(output.get());
    processor.setRenderWindow(args.renderWindow);
    processor.setGPURenderArgs(args);
    processor.sourceImage = source.get();
    processor.params = parameters(args.time);
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    processor.picture = pictureFrame(*sourceClip, *source, args.time, args.renderScale, w, h);
    processor.frame = frameNumber(args.time);
    // The weave moves the picture as a whole, after every stage; the split view
    // then puts the source back on its left half, unmoved.
    processor.weave = kh_weave(processor.params, processor.frame, processor.picture.height);
    if (processor.weave.moves && processor.params.view == kViewSplitBeforeAfter) {
        processor.params.view = kViewNormal;
        processor.splitAfterWeave = true;
        // The left half is what the grade shows with no master: the source,
        // converted where the output is in another encoding.
        processor.before = processor.params;
        processor.before.master = 0.0f;
    }
    processor.prepared = kh_prepare(processor.params, processor.picture.width, processor.picture.height);
    processor.premultiplied = source->getPreMultiplication() == OFX::eImagePreMultiplied;

    // Only a render that grades through a stock table needs the block. One that
    // cannot load it fails here, before any band writes a pixel, and says why.
    const OfxRectI& window = args.renderWindow;
    const bool writesPixels = window.x2 > window.x1 && window.y2 > window.y1;
    if (writesPixels && kh_reads_stocks(processor.params)) processor.stocks = loadStocks();

    // The source pixels the chain grades: the window's, or with the weave the film
    // pixels the window's taps read. A window that leaves the bounds renders nothing.
    OfxRectI graded = window;
    const bool inside = window.x1 >= bounds.x1 && window.y1 >= bounds.y1 && window.x2 <= bounds.x2 &&
                        window.y2 <= bounds.y2;
    if (processor.weave.moves && writesPixels && inside) {
        int32_t first = 0, count = 0;
        kh_weave_reach(processor.weave.x, window.x1 - bounds.x1, window.x2 - window.x1, w, first, count);
        graded.x1 = bounds.x1 + first;
        graded.x2 = graded.x1 + count;
        kh_weave_reach(processor.weave.y, window.y1 - bounds.y1, window.y2 - window.y1, h, first, count);
        graded.y1 = bounds.y1 + first;
        graded.y2 = graded.y1 + count;
    }

    // Rows are source row bytes / 4 floats apart, a negative count for top-down rows.
    const auto* origin = static_cast<const float*>(source->getPixelAddress(bounds.x1, bounds.y1));
    const int32_t stride = source->getRowBytes() / 4;
    processor.source = KHSource{KHTex{origin, stride, 0, w, h}, KHTex{origin, stride, 1, w, h},
                                KHTex{origin, stride, 2, w, h}};

    // A pre-pass over the source rows that the window's neighbourhoods reach, on the
    // host's threads: a linear copy for the lens when the source is encoded (it reads
    // 16 neighbours a pixel), and the glowing part of every pixel for the glow (81),
    // which the fast targets then sum along rows and down columns (9 + 9).
    // The buffers are not cleared, so that their pages are first touched by the
    // threads that fill them. Without the memory the stages measure each sample as
    // they read it: the same picture, only slower (on the reference, the same bits).
    // Premultiplied colour must be made straight before any neighbour is read, so
    // there the copy is needed for the lens in any encoding, and the memory is a must.
    // The memory is the host's where it offers it, so that it counts it as ours: its
    // image memory first, which hosts keep in pools, then its memory suite.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const bool premultiplied = processor.premultiplied;
    const bool wantsCopy = kh_wants_linear_source(processor.params) ||
                           (premultiplied && kh_lens_active(processor.params));
    const bool wantsBright = kh_glow_active(processor.params);
    OFX::Memory<float> decoded, bright, across;
    if (wantsCopy) decoded = OFX::allocateImage<float>(getHandle(), pixels, 3);
    if (wantsBright) bright = OFX::allocateImage<float>(getHandle(), pixels);
    if (premultiplied && ((wantsCopy && !decoded) || (wantsBright && !bright)))
        OFX::throwSuiteStatusException(kOfxStatErrMemory);
    // The views go in before the pre-pass fills them, as the choice of target
    // needs their size; the bands read them only after it.
    if (decoded) processor.prepared.linearSource = kh_linear_planes(decoded.get(), w, h);
    if (bright) processor.prepared.glow.bright = KHPlane{bright.get(), w, w, h};
    const KHFrame frame{&processor.params, &processor.prepared, processor.source, nullptr, processor.picture,
                        processor.frame};
    processor.target = kh_fits_fast_path(frame) ? kh_best_target() : KHTarget::Scalar;
    // The fast targets read the glow's grid summed in the pre-pass, in two passes
    // of nine; the scalar reference reads its 81 samples.
    if (bright && processor.target != KHTarget::Scalar) across = OFX::allocateImage<float>(getHandle(), pixels);
    if (decoded || bright) {
        // Whole rows, as a tap may reach any column: a host that renders a frame in
        // bands would otherwise pay for the whole frame's pre-pass in every band.
        const int64_t reach = kh_rows_reached(processor.params, processor.prepared);
        const OfxRectI rows{bounds.x1, static_cast<int>(std::max<int64_t>(bounds.y1, int64_t(graded.y1) - reach)),
                            bounds.x2, static_cast<int>(std::min<int64_t>(bounds.y2, int64_t(graded.y2) + reach))};
        SourceDecoder decoder(*this);
        decoder.setDstImg(output.get());
        decoder.setRenderWindow(rows);
        decoder.source = processor.source;
        decoder.space = processor.params.space;
        decoder.target = kh_best_target();
        decoder.originY = bounds.y1;
        decoder.planes = decoded.get();
        decoder.bright = bright.get();
        decoder.threshold = processor.params.glowThreshold;
        decoder.premultiplied = premultiplied;
        decoder.across = across.get();
        decoder.glow = &processor.prepared.glow;
        decoder.process();
        if (abort()) return;  // rows the decoder skipped would be read by the bands
        if (across) {
            // The window's sums need the first pass of every row their taps reach,
            // so they follow it as a pass of their own.
            GlowDown down(*this);
            down.setDstImg(output.get());
            down.setRenderWindow(graded);
            down.target = processor.target;
            down.glow = &processor.prepared.glow;
            down.across = KHPlane{across.get(), w, w, h};
            down.bright = bright.get();
            down.originX = bounds.x1;
            down.originY = bounds.y1;
            down.process();
            if (abort()) return;
            // The window's glowing parts are sums now: only the sums are read.
            processor.prepared.glow.bright = KHPlane{};
            processor.prepared.glow.sum = KHPlane{bright.get(), w, w, h};
        }
    }
    processor.process();
}

const float* KestrelHue::loadStocks() {
    try {
        return stockData().data();
    } catch (const std::runtime_error& e) {
        std::string text = e.what();
        try {
            text += ": " + (std::filesystem::u8path(resourcePath()) / "stocks.bin").u8string();
        } catch (const std::exception&) {
            // The message already says the module could not be found.
        }
        OFX::postInstanceMessage(getHandle(), kOfxMessageError, "KestrelHueStockData", text);
        OFX::throwSuiteStatusException(kOfxStatFailed);
    }
    return nullptr;
}

bool KestrelHue::isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& clip, double& time) {
    const KHParams params = parameters(args.time);
    if (kh_passes_through(params)) {
        clip = sourceClip;
        time = args.time;
        return true;
    }
    return false;
}

void KestrelHue::getClipPreferences(OFX::ClipPreferencesSetter& preferences) {
    // The question comes without a time. Where a parameter it depends on is
    // animated, some frame may vary, and a varying answer only costs the host
    // its cache, while a wrong steady one freezes the grain.
    // A host that cannot count keys may still say that a parameter animates.
    bool varying = kh_depends_on_frame(parameters(0.0));
    for (const char* name : kKHFrameDependencyParams)
        if (!varying && isAnimated(name)) varying = true;
    preferences.setOutputFrameVarying(varying);
    // Where the host does not say how the source is premultiplied, its own
    // choice for the output stands.
    if (sourceClip->statesPreMultiplication())
        preferences.setOutputPremultiplication(sourceClip->getPreMultiplication());
}

void KestrelHue::changedParam(const OFX::InstanceChangedArgs&, const std::string& name) {
    if (name == "kestrelhueAbout") showKestrelHueAbout();
}
