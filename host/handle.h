// Every object the host hands to the plug-in as an opaque handle starts with a kind
// tag, so a NULL, stale or wrongly typed handle gets kOfxStatErrBadHandle instead of
// undefined behaviour.
#pragma once

#include <cstdint>

namespace kh::host::detail {

enum class Kind : uint32_t {
    PropertySet = 0x4b485031,
    Effect,
    Clip,
    Param,
    ParamSet,
    Mutex,
    ImageMemory,
    Dead = 0xdeadbeef,
};

struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    Handle(const Handle& other) = default;
    virtual ~Handle() { kind = Kind::Dead; }
    Kind kind;
};

// The object behind `handle` if it is alive and of kind `k`, else nullptr.
template <typename T>
T* fromHandle(const void* handle, Kind k) {
    if (!handle) return nullptr;
    auto* base = static_cast<Handle*>(const_cast<void*>(handle));
    return base->kind == k ? static_cast<T*>(base) : nullptr;
}

}  // namespace kh::host::detail
