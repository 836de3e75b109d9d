// Typed access to one host property set. Setters and getters throw
// Exception::Suite with the host's status when the host refuses, unless the
// caller passes throwOnFailure = false; a refused get then returns 0, "" or NULL.
#pragma once

#include <string>

#include "ofx/openfx.h"

namespace OFX {

class PropertySet {
public:
    PropertySet() = default;
    explicit PropertySet(OfxPropertySetHandle handle) : handle_(handle) {}

    OfxPropertySetHandle handle() const { return handle_; }

    void propSetString(const char* property, const std::string& value, int index = 0,
                       bool throwOnFailure = true) const;
    void propSetInt(const char* property, int value, int index = 0, bool throwOnFailure = true) const;
    void propSetDouble(const char* property, double value, int index = 0, bool throwOnFailure = true) const;
    void propSetPointer(const char* property, void* value, int index = 0, bool throwOnFailure = true) const;

    // Value strings are copied at once: the host's pointer is valid only until its next call.
    std::string propGetString(const char* property, int index = 0, bool throwOnFailure = true) const;
    int propGetInt(const char* property, int index = 0, bool throwOnFailure = true) const;
    double propGetDouble(const char* property, int index = 0, bool throwOnFailure = true) const;
    void* propGetPointer(const char* property, int index = 0, bool throwOnFailure = true) const;
    int propGetDimension(const char* property, bool throwOnFailure = true) const;

private:
    OfxPropertySetHandle handle_ = nullptr;
};

}  // namespace OFX
