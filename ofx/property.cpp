/*
 * Forwards typed reads and writes to the host's property suite and turns its statuses into
 * exceptions or default values. Each call obtains the suite, passes the stored handle and an
 * index, and lets check() judge the status. throwOnFailure governs only that status:
 * propertySuite() itself throws when the suite is absent, even if the caller passed false.
 */
#include "ofx/property.h"

#include "ofx/exception.h"
#include "ofx/suites.h"

namespace OFX {

namespace {
// A failed call throws only when asked to; returns whether the call succeeded.
bool check(OfxStatus status, bool throwOnFailure) {
    // Only kOfxStatOK counts as success; any other status is a failure.
    if (status == kOfxStatOK) return true;
    if (throwOnFailure) throw Exception::Suite(status);
    return false;
}
}  // namespace

void PropertySet::propSetString(const char* property, const std::string& value, int index,
                                bool throwOnFailure) const {
    check(Private::propertySuite().propSetString(handle_, property, index, value.c_str()), throwOnFailure);
}

void PropertySet::propSetInt(const char* property, int value, int index, bool throwOnFailure) const {
    check(Private::propertySuite().propSetInt(handle_, property, index, value), throwOnFailure);
}

void PropertySet::propSetDouble(const char* property, double value, int index, bool throwOnFailure) const {
    check(Private::propertySuite().propSetDouble(handle_, property, index, value), throwOnFailure);
}

void PropertySet::propSetPointer(const char* property, void* value, int index, bool throwOnFailure) const {
    check(Private::propertySuite().propSetPointer(handle_, property, index, value), throwOnFailure);
}

std::string PropertySet::propGetString(const char* property, int index, bool throwOnFailure) const {
    char* value = nullptr;
    if (!check(Private::propertySuite().propGetString(handle_, property, index, &value), throwOnFailure)) return {};
    // A host may report success and still give a null pointer, from which a std::string must not
    // be built.
    return value ? std::string(value) : std::string();
}

int PropertySet::propGetInt(const char* property, int index, bool throwOnFailure) const {
    int value = 0;
    // Returns a literal 0 rather than value, in case the host wrote to it before failing.
    if (!check(Private::propertySuite().propGetInt(handle_, property, index, &value), throwOnFailure)) return 0;
    return value;
}

double PropertySet::propGetDouble(const char* property, int index, bool throwOnFailure) const {
    double value = 0.0;
    if (!check(Private::propertySuite().propGetDouble(handle_, property, index, &value), throwOnFailure)) return 0.0;
    return value;
}

void* PropertySet::propGetPointer(const char* property, int index, bool throwOnFailure) const {
    void* value = nullptr;
    if (!check(Private::propertySuite().propGetPointer(handle_, property, index, &value), throwOnFailure))
        return nullptr;
    return value;
}

int PropertySet::propGetDimension(const char* property, bool throwOnFailure) const {
    int count = 0;
    // With throwOnFailure off, a refused call and an empty property both give 0.
    if (!check(Private::propertySuite().propGetDimension(handle_, property, &count), throwOnFailure)) return 0;
    return count;
}

}  // namespace OFX
