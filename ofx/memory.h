// Working memory of a render, from the host's memory suite, so that the host can
// count it against what it holds, or from the process heap where the host has no
// memory suite or its allocation fails.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "ofx/openfx.h"

namespace OFX {

// Gives a block back to where it came from.
struct MemoryRelease {
    bool fromHost = false;
    void operator()(void* data) const noexcept;
};

template <class T>
using Memory = std::unique_ptr<T[], MemoryRelease>;

// Untouched bytes for `effect` (an instance, or NULL), aligned for any value type
// of up to 16 bytes; NULL when neither the host nor the heap has them.
void* allocateMemory(OfxImageEffectHandle effect, size_t bytes, bool& fromHost) noexcept;

// `count` groups of `per` values of T, uninitialised (T must be trivial); empty
// when there is no memory for them, or their size would not fit a size_t.
template <class T>
Memory<T> allocate(OfxImageEffectHandle effect, size_t count, size_t per = 1) noexcept {
    static_assert(std::is_trivial<T>::value && alignof(T) <= 16, "plain values aligned to 16 bytes at most");
    const size_t most = static_cast<size_t>(-1) / sizeof(T);
    if (per != 0 && count > most / per) return Memory<T>(nullptr, MemoryRelease{});
    bool fromHost = false;
    void* data = allocateMemory(effect, count * per * sizeof(T), fromHost);
    return Memory<T>(static_cast<T*>(data), MemoryRelease{fromHost});
}

}  // namespace OFX
