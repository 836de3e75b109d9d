#include "ofx/memory.h"

#include <cstdint>
#include <cstdlib>

#include "ofx/suites.h"

namespace OFX {

namespace {

bool aligned(const void* data) { return reinterpret_cast<uintptr_t>(data) % 16 == 0; }

// The image effect suite's image memory, where the host offers all of it.
const OfxImageEffectSuiteV1* imageMemorySuite() {
    const OfxImageEffectSuiteV1* suite = Private::hostSuites().imageEffect;
    return suite && suite->imageMemoryAlloc && suite->imageMemoryFree && suite->imageMemoryLock &&
                   suite->imageMemoryUnlock
               ? suite
               : nullptr;
}

// A locked block of image memory, or NULL with nothing held.
void* imageMemory(OfxImageEffectHandle effect, size_t n, OfxImageMemoryHandle& handle) {
    const OfxImageEffectSuiteV1* suite = imageMemorySuite();
    handle = nullptr;
    if (!suite || suite->imageMemoryAlloc(effect, n, &handle) != kOfxStatOK || !handle) return nullptr;
    void* data = nullptr;
    const bool locked = suite->imageMemoryLock(handle, &data) == kOfxStatOK;
    if (locked && data && aligned(data)) return data;
    // Unusable: given back at once, as the other sources may still have the memory.
    if (locked) suite->imageMemoryUnlock(handle);
    suite->imageMemoryFree(handle);
    handle = nullptr;
    return nullptr;
}

}  // namespace

void* allocateMemory(OfxImageEffectHandle effect, size_t bytes, bool image, MemoryRelease& release) noexcept {
    release = MemoryRelease{};
    const size_t n = bytes ? bytes : 1;
    if (image) {
        OfxImageMemoryHandle handle = nullptr;
        if (void* data = imageMemory(effect, n, handle)) {
            release = MemoryRelease{MemoryOrigin::ImageMemory, handle};
            return data;
        }
    }
    const OfxMemorySuiteV1* suite = Private::hostSuites().memory;
    if (suite && suite->memoryAlloc && suite->memoryFree) {
        void* data = nullptr;
        if (suite->memoryAlloc(effect, n, &data) == kOfxStatOK && data) {
            // The suite promises no alignment; a block the kernel could not read
            // as floats goes back at once.
            if (aligned(data)) {
                release.origin = MemoryOrigin::MemorySuite;
                return data;
            }
            suite->memoryFree(data);
        }
    }
    // malloc's blocks suit any fundamental type, which on our targets means 16 bytes.
    void* data = std::malloc(n);
    if (data && !aligned(data)) {
        std::free(data);
        return nullptr;
    }
    return data;
}

void MemoryRelease::operator()(void* data) const noexcept {
    if (!data) return;
    // The host keeps its suites while the module is loaded; a refusal here cannot
    // be reported, and the block is the host's either way.
    switch (origin) {
        case MemoryOrigin::Heap:
            return std::free(data);
        case MemoryOrigin::MemorySuite:
            if (const OfxMemorySuiteV1* suite = Private::hostSuites().memory) suite->memoryFree(data);
            return;
        case MemoryOrigin::ImageMemory:
            if (const OfxImageEffectSuiteV1* suite = imageMemorySuite()) {
                suite->imageMemoryUnlock(image);
                suite->imageMemoryFree(image);
            }
            return;
    }
}

}  // namespace OFX
