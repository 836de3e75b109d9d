// An image buffer as a host delivers it: any depth, any components, any bounds,
// rows bottom-up (positive row bytes) or top-down (negative row bytes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ofx/openfx.h"

namespace kh::host {

enum class Depth { Byte, Short, Half, Float };
enum class Components { RGBA, RGB, Alpha };
enum class RowOrder { BottomUp, TopDown };

class Image {
public:
    // `rowPadding` extra bytes at the end of every row, as hosts that align rows have.
    explicit Image(OfxRectI bounds, Depth depth = Depth::Float, Components components = Components::RGBA,
                   RowOrder order = RowOrder::BottomUp, int rowPadding = 0);
    // Float RGBA rows, unpadded, in memory the caller owns and keeps for the
    // image's life: a host that holds its frames in buffers of its own. Such an
    // image has no storage() and is never cached.
    static Image over(OfxRectI bounds, float* pixels, RowOrder order = RowOrder::BottomUp);

    const OfxRectI& bounds() const { return bounds_; }
    int width() const { return bounds_.x2 - bounds_.x1; }
    int height() const { return bounds_.y2 - bounds_.y1; }
    Depth depth() const { return depth_; }
    Components components() const { return components_; }
    int channels() const;
    int pixelBytes() const;
    int rowBytes() const;  // negative for RowOrder::TopDown

    // The pixel at the bounds' origin (x1, y1): what OfxImagePropData points to.
    void* data();
    // The pixel at absolute (x, y), or nullptr outside the bounds.
    void* pixel(int x, int y);
    const void* pixel(int x, int y) const;
    float* floatPixel(int x, int y) { return static_cast<float*>(pixel(x, y)); }
    const float* floatPixel(int x, int y) const { return static_cast<const float*>(pixel(x, y)); }

    // The whole allocation, padding included: for "was anything written" checks.
    // Empty for an image over memory of the caller's.
    std::vector<unsigned char>& storage() { return storage_; }
    const std::vector<unsigned char>& storage() const { return storage_; }

    std::string depthName() const;       // OfxBitDepth...
    std::string componentsName() const;  // OfxImageComponent...

    // Further image properties the host reports. The region of definition, in
    // pixels, is the picture's frame (the display window; the bounds by default)
    // and what the clip answers for its region, in canonical coordinates.
    OfxRectI regionOfDefinition;
    std::string premultiplication = kOfxImageUnPreMultiplied;
    double pixelAspectRatio = 1.0;
    std::string field = kOfxImageFieldNone;
    std::string uniqueIdentifier = "kh-test-image";
    // When set, the bounds reported instead of the buffer's: a host that lies about its image.
    std::optional<OfxRectI> reportedBounds;
    // When set, the image is delivered without a pixel address: a broken host.
    bool withoutData = false;

private:
    size_t offsetOfRow(int y) const;
    const unsigned char* base() const { return external_ ? external_ : storage_.data(); }

    OfxRectI bounds_;
    Depth depth_;
    Components components_;
    RowOrder order_;
    int stride_;  // bytes per row in memory, padding included (always positive)
    std::vector<unsigned char> storage_;
    unsigned char* external_ = nullptr;
};

}  // namespace kh::host
