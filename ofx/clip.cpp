/*
 * Wraps the host's clip and image handles in C++ objects. ClipDescriptor writes settings into the
 * host's property set, while Clip queries the host again at each call and keeps no answers.
 * Clip::fetchImage obtains an image handle and passes it to an Image, which reads the layout once,
 * keeps it for addressing pixels and gives the handle back when destroyed.
 */
#include "ofx/clip.h"

#include <new>

#include "ofx/exception.h"
#include "ofx/suites.h"

namespace OFX {

ClipDescriptor::ClipDescriptor(const std::string& name, OfxPropertySetHandle props) : name_(name), props_(props) {}

void ClipDescriptor::addSupportedComponent(PixelComponentEnum components) {
    // The running count is the list index, so the first call writes entry 0 and the second entry
    // 1.
    props_.propSetString(kOfxImageEffectPropSupportedComponents, pixelComponentString(components), components_++);
}

void ClipDescriptor::setSupportsTiles(bool supported) {
    props_.propSetInt(kOfxImageEffectPropSupportsTiles, supported ? 1 : 0);
}

void ClipDescriptor::setOptional(bool optional) { props_.propSetInt(kOfxImageClipPropOptional, optional ? 1 : 0); }

void ClipDescriptor::setTemporalClipAccess(bool access) {
    props_.propSetInt(kOfxImageEffectPropTemporalClipAccess, access ? 1 : 0);
}

void ClipDescriptor::setIsMask(bool mask) { props_.propSetInt(kOfxImageClipPropIsMask, mask ? 1 : 0); }

namespace {
int bytesPerComponent(BitDepthEnum depth) {
    switch (depth) {
        case eBitDepthUByte: return 1;
        case eBitDepthUShort:
        case eBitDepthHalf: return 2;
        case eBitDepthFloat: return 4;
        // A size of 0 marks a depth that cannot be addressed; it makes pixelBytes_ 0, and
        // getPixelAddress then returns NULL.
        default: return 0;
    }
}

int componentCount(PixelComponentEnum components) {
    switch (components) {
        case ePixelComponentRGBA: return 4;
        case ePixelComponentRGB: return 3;
        case ePixelComponentAlpha: return 1;
        default: return 0;
    }
}
}  // namespace

// The layout is copied into members here so that getPixelAddress needs no host call per pixel.
Image::Image(OfxPropertySetHandle imageHandle) : props_(imageHandle) {
    try {
        data_ = props_.propGetPointer(kOfxImagePropData);
        bounds_.x1 = props_.propGetInt(kOfxImagePropBounds, 0);
        bounds_.y1 = props_.propGetInt(kOfxImagePropBounds, 1);
        bounds_.x2 = props_.propGetInt(kOfxImagePropBounds, 2);
        bounds_.y2 = props_.propGetInt(kOfxImagePropBounds, 3);
        rowBytes_ = props_.propGetInt(kOfxImagePropRowBytes);
        depth_ = bitDepthEnum(props_.propGetString(kOfxImageEffectPropPixelDepth));
        components_ = pixelComponentEnum(props_.propGetString(kOfxImageEffectPropComponents));
        // Float RGBA gives 4 * 4 = 16 bytes; an unknown depth or component set makes the product
        // 0.
        pixelBytes_ = bytesPerComponent(depth_) * componentCount(components_);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle has to
        // be released here before the exception goes on.
        Private::imageEffectSuite().clipReleaseImage(imageHandle);
        throw;
    }
}

Image::~Image() {
    // A refusal cannot be reported from here, and the handle is gone either way.
    if (Private::hostSuites().imageEffect) Private::hostSuites().imageEffect->clipReleaseImage(props_.handle());
}

Clip::Clip(const std::string& name, OfxImageClipHandle handle, OfxPropertySetHandle props)
    : name_(name), handle_(handle), props_(props) {}

PreMultiplicationEnum Image::getPreMultiplication() const {
    return preMultiplicationEnum(props_.propGetString(kOfxImageEffectPropPreMultiplication, 0, false));
}

double Image::getPixelAspectRatio() const {
    const double ratio = props_.propGetDouble(kOfxImagePropPixelAspectRatio, 0, false);
    // NaN fails the first comparison and infinity the second, so both become 1, as do zero and
    // negative ratios; 2.0 passes through.
    return ratio > 0.0 && ratio < 1e6 ? ratio : 1.0;
}

BitDepthEnum Clip::getPixelDepth() const { return bitDepthEnum(props_.propGetString(kOfxImageEffectPropPixelDepth)); }

PixelComponentEnum Clip::getPixelComponents() const {
    return pixelComponentEnum(props_.propGetString(kOfxImageEffectPropComponents));
}

PreMultiplicationEnum Clip::getPreMultiplication() const {
    return preMultiplicationEnum(props_.propGetString(kOfxImageEffectPropPreMultiplication, 0, false));
}

bool Clip::statesPreMultiplication() const {
    // Separates a stated answer from a missing one, which getPreMultiplication cannot do because
    // it reports straight for both.
    return !props_.propGetString(kOfxImageEffectPropPreMultiplication, 0, false).empty();
}

bool Clip::isConnected() const { return props_.propGetInt(kOfxImageClipPropConnected) != 0; }

bool Clip::getRegionOfDefinition(double time, OfxRectD& rod) const {
    // The host writes into a local, so the caller's rod keeps its value when the call fails.
    OfxRectD r{0, 0, 0, 0};
    if (Private::imageEffectSuite().clipGetRegionOfDefinition(handle_, time, &r) != kOfxStatOK) return false;
    rod = r;
    return true;
}

std::unique_ptr<Image> Clip::fetchImage(double time) {
    OfxPropertySetHandle image = nullptr;
    const OfxStatus status = Private::imageEffectSuite().clipGetImage(handle_, time, nullptr, &image);
    // This status has to be tested before the throwing check below, because it means no image at
    // this time and not an error.
    if (status == kOfxStatFailed) return nullptr;
    throwSuiteStatusException(status);
    // A host can also report success without giving a handle; that counts as no image too.
    if (!image) return nullptr;
    // Plain nothrow new: a failed allocation must still hand the image back,
    // while a failing constructor has already done so itself.
    Image* fetched = new (std::nothrow) Image(image);
    // NULL means the allocation failed before the constructor ran, so no Image owns the handle yet
    // and it is released here.
    if (!fetched) {
        Private::imageEffectSuite().clipReleaseImage(image);
        throw std::bad_alloc();
    }
    return std::unique_ptr<Image>(fetched);
}

}  // namespace OFX
