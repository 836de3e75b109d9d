// Failures of host calls, carried as C++ exceptions until the main entry turns
// them back into OpenFX status codes.
#pragma once

#include <stdexcept>

#include "ofx/openfx.h"

namespace OFX {
namespace Exception {

// A host call, or the plug-in on its behalf, failed with an OpenFX status.
class Suite : public std::runtime_error {
public:
    explicit Suite(OfxStatus status);
    OfxStatus status() const { return status_; }

private:
    OfxStatus status_;
};

}  // namespace Exception

// Throws Exception::Suite for a failure status; the replies that are not
// failures (OK, yes, no, default) return normally.
void throwSuiteStatusException(OfxStatus status);

// Whether a host's answer means it lacks what was asked for (an optional suite
// call or property it does not implement), so that the caller takes its fallback
// instead of failing: kOfxStatErrMissingHostFeature, kOfxStatErrUnsupported or
// kOfxStatErrUnknown.
bool lacksFeature(OfxStatus status);

// The text of a status code, for messages ("kOfxStatErrUnsupported").
const char* statusName(OfxStatus status);

}  // namespace OFX
