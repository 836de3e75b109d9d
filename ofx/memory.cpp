#include "ofx/memory.h"

#include <cstdint>
#include <cstdlib>

#include "ofx/suites.h"

namespace OFX {

namespace {
bool aligned(const void* data) { return reinterpret_cast<uintptr_t>(data) % 16 == 0; }
}  // namespace

void* allocateMemory(OfxImageEffectHandle effect, size_t bytes, bool& fromHost) noexcept {
    fromHost = false;
    const size_t n = bytes ? bytes : 1;
    const OfxMemorySuiteV1* suite = Private::hostSuites().memory;
    if (suite && suite->memoryAlloc && suite->memoryFree) {
        void* data = nullptr;
        if (suite->memoryAlloc(effect, n, &data) == kOfxStatOK && data) {
            // The suite promises no alignment; a block the kernel could not read
            // as floats goes back at once.
            if (aligned(data)) {
                fromHost = true;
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
    if (!fromHost) return std::free(data);
    // The host keeps its suite while the module is loaded; a refusal here cannot
    // be reported, and the block is the host's either way.
    if (const OfxMemorySuiteV1* suite = Private::hostSuites().memory) suite->memoryFree(data);
}

}  // namespace OFX
