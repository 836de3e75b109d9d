/*
 * Turns absolute pixel coordinates into addresses within one block of image memory. The
 * constructor allocates zeroed rows of its own, while over() points the same arithmetic at floats
 * the caller owns. Row order matters only in offsetOfRow() and in the sign of rowBytes(); data()
 * and pixel() both go through base() and offsetOfRow(), so they agree on the layout.
 */
#include "host/image.h"

#include "host/error.h"

namespace kh::host {

Image::Image(OfxRectI bounds, Depth depth, Components components, RowOrder order, int rowPadding)
    : regionOfDefinition(bounds), bounds_(bounds), depth_(depth), components_(components), order_(order) {
    if (bounds.x2 < bounds.x1 || bounds.y2 < bounds.y1 || rowPadding < 0)
        throw Error("image bounds must not be inverted and row padding must not be negative");
    // An RGBA float image 10 pixels wide with 8 bytes of padding gets 10 * 16 + 8 = 168 bytes per
    // row.
    stride_ = width() * pixelBytes() + rowPadding;
    storage_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height()), 0);
}

Image Image::over(OfxRectI bounds, float* pixels, RowOrder order) {
    if (bounds.x2 < bounds.x1 || bounds.y2 < bounds.y1) throw Error("image bounds must not be inverted");
    // The empty rectangle keeps the constructor from allocating; the real bounds and stride are
    // filled in afterwards.
    Image image(OfxRectI{bounds.x1, bounds.y1, bounds.x1, bounds.y1}, Depth::Float, Components::RGBA, order);
    image.bounds_ = bounds;
    image.regionOfDefinition = bounds;
    image.stride_ = image.width() * image.pixelBytes();
    image.external_ = reinterpret_cast<unsigned char*>(pixels);
    return image;
}

int Image::channels() const {
    switch (components_) {
        case Components::RGBA: return 4;
        case Components::RGB: return 3;
        case Components::Alpha: return 1;
    }
    return 0;
}

int Image::pixelBytes() const {
    const int bytes = depth_ == Depth::Byte ? 1 : depth_ == Depth::Float ? 4 : 2;
    return channels() * bytes;
}

// Adding this to a row's address gives row y + 1 in either order; top-down, that row lies earlier
// in memory.
int Image::rowBytes() const { return order_ == RowOrder::TopDown ? -stride_ : stride_; }

// Row y1 sits first in memory bottom-up, last top-down.
size_t Image::offsetOfRow(int y) const {
    // With y1 = 10 and y2 = 14, row 10 is slot 0 bottom-up and slot 3 top-down.
    const int row = y - bounds_.y1;
    const int slot = order_ == RowOrder::TopDown ? height() - 1 - row : row;
    return static_cast<size_t>(slot) * static_cast<size_t>(stride_);
}

void* Image::data() {
    // An image of height 0 has no row y1: top-down its slot would be -1, which becomes a huge
    // offset as size_t.
    if (!external_ && storage_.empty()) return storage_.data();
    return const_cast<unsigned char*>(base()) + offsetOfRow(bounds_.y1);
}

const void* Image::pixel(int x, int y) const {
    if (x < bounds_.x1 || x >= bounds_.x2 || y < bounds_.y1 || y >= bounds_.y2) return nullptr;
    return base() + offsetOfRow(y) + static_cast<size_t>(x - bounds_.x1) * pixelBytes();
}

void* Image::pixel(int x, int y) { return const_cast<void*>(static_cast<const Image*>(this)->pixel(x, y)); }

std::string Image::depthName() const {
    switch (depth_) {
        case Depth::Byte: return kOfxBitDepthByte;
        case Depth::Short: return kOfxBitDepthShort;
        case Depth::Half: return kOfxBitDepthHalf;
        case Depth::Float: return kOfxBitDepthFloat;
    }
    return kOfxBitDepthNone;
}

std::string Image::componentsName() const {
    switch (components_) {
        case Components::RGBA: return kOfxImageComponentRGBA;
        case Components::RGB: return kOfxImageComponentRGB;
        case Components::Alpha: return kOfxImageComponentAlpha;
    }
    return kOfxImageComponentNone;
}

}  // namespace kh::host
