// Clip descriptors, clip instances and the images fetched from them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ofx/enums.h"
#include "ofx/openfx.h"
#include "ofx/property.h"

namespace OFX {

class ClipDescriptor {
public:
    ClipDescriptor(const std::string& name, OfxPropertySetHandle props);
    ClipDescriptor(const ClipDescriptor&) = delete;
    ClipDescriptor& operator=(const ClipDescriptor&) = delete;

    const std::string& getName() const { return name_; }
    const PropertySet& getPropertySet() const { return props_; }

    void addSupportedComponent(PixelComponentEnum components);
    void setSupportsTiles(bool supported);
    void setOptional(bool optional);
    void setTemporalClipAccess(bool access);
    void setIsMask(bool mask);

private:
    std::string name_;
    PropertySet props_;
    int components_ = 0;
};

// One image from clipGetImage. The host's image is released when this object
// is destroyed, so holding it in a std::unique_ptr releases it on every path.
class Image {
public:
    // Takes over the host image; releases it also when reading its properties fails.
    explicit Image(OfxPropertySetHandle imageHandle);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const PropertySet& getPropertySet() const { return props_; }
    void* getPixelData() const { return data_; }
    const OfxRectI& getBounds() const { return bounds_; }
    int getRowBytes() const { return rowBytes_; }
    BitDepthEnum getPixelDepth() const { return depth_; }
    PixelComponentEnum getPixelComponents() const { return components_; }
    // Straight when the host does not say.
    PreMultiplicationEnum getPreMultiplication() const;
    // Width over height of a pixel; 1 when the host does not say or says nonsense.
    double getPixelAspectRatio() const;

    // Address of the pixel at (x, y) in pixel coordinates; NULL outside the
    // bounds, without data, or for a depth or components this layer cannot size.
    void* getPixelAddress(int x, int y) const {
        if (!data_ || pixelBytes_ == 0 || x < bounds_.x1 || x >= bounds_.x2 || y < bounds_.y1 || y >= bounds_.y2)
            return nullptr;
        return static_cast<unsigned char*>(data_) +
               (static_cast<ptrdiff_t>(y) - bounds_.y1) * rowBytes_ +
               (static_cast<ptrdiff_t>(x) - bounds_.x1) * pixelBytes_;
    }

private:
    PropertySet props_;
    void* data_ = nullptr;
    OfxRectI bounds_{0, 0, 0, 0};
    int rowBytes_ = 0;
    BitDepthEnum depth_ = eBitDepthNone;
    PixelComponentEnum components_ = ePixelComponentNone;
    int pixelBytes_ = 0;
};

class Clip {
public:
    Clip(const std::string& name, OfxImageClipHandle handle, OfxPropertySetHandle props);
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    const std::string& name() const { return name_; }
    OfxImageClipHandle getHandle() const { return handle_; }
    const PropertySet& getPropertySet() const { return props_; }

    BitDepthEnum getPixelDepth() const;
    PixelComponentEnum getPixelComponents() const;
    PreMultiplicationEnum getPreMultiplication() const;  // straight when the host does not say
    // Whether the host says how the clip's images are premultiplied.
    bool statesPreMultiplication() const;
    bool isConnected() const;
    // The clip's region of definition at `time`, in canonical coordinates; false
    // when the host gives none.
    bool getRegionOfDefinition(double time, OfxRectD& rod) const;

    // The image at `time`, or NULL when the host has none there (kOfxStatFailed).
    // Other refusals throw Exception::Suite with the host's status.
    std::unique_ptr<Image> fetchImage(double time);

private:
    std::string name_;
    OfxImageClipHandle handle_;
    PropertySet props_;
};

}  // namespace OFX
