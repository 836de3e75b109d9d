// Working memory of a render, from the host, so that the host can count it against
// what it holds, or from the process heap where the host has none to give. Blocks
// the size of an image come first from the image effect suite's image memory, which
// many hosts keep in pools of their own; other blocks from the memory suite.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "ofx/openfx.h"

namespace OFX {

// Where a block came from.
enum class MemoryOrigin { Heap, MemorySuite, ImageMemory };

// Gives a block back to where it came from; image memory is unlocked, then freed.
struct MemoryRelease {
    MemoryOrigin origin = MemoryOrigin::Heap;
    OfxImageMemoryHandle image = nullptr;  // the block's handle, for image memory
    void operator()(void* data) const noexcept;
};

template <class T>
using Memory = std::unique_ptr<T[], MemoryRelease>;

// Untouched bytes for `effect` (an instance, or NULL), aligned for any value type
// of up to 16 bytes; NULL when none of the sources has them. With `image`, image
// memory is tried first, and a block from it stays locked until it is released.
void* allocateMemory(OfxImageEffectHandle effect, size_t bytes, bool image, MemoryRelease& release) noexcept;

namespace Private {
template <class T>
Memory<T> allocate(OfxImageEffectHandle effect, size_t count, size_t per, bool image) noexcept {
    static_assert(std::is_trivial<T>::value && alignof(T) <= 16, "plain values aligned to 16 bytes at most");
    const size_t most = static_cast<size_t>(-1) / sizeof(T);
    if (per != 0 && count > most / per) return Memory<T>(nullptr, MemoryRelease{});
    MemoryRelease release;
    void* data = allocateMemory(effect, count * per * sizeof(T), image, release);
    return Memory<T>(static_cast<T*>(data), release);
}
}  // namespace Private

// `count` groups of `per` values of T, uninitialised (T must be trivial); empty
// when there is no memory for them, or their size would not fit a size_t.
template <class T>
Memory<T> allocate(OfxImageEffectHandle effect, size_t count, size_t per = 1) noexcept {
    return Private::allocate<T>(effect, count, per, false);
}

// The same for a block the size of an image: image memory where the host gives it.
template <class T>
Memory<T> allocateImage(OfxImageEffectHandle effect, size_t count, size_t per = 1) noexcept {
    return Private::allocate<T>(effect, count, per, true);
}

}  // namespace OFX
