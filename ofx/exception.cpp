/*
 * Sorts OpenFX status codes into failures and ordinary replies, and carries a failure as a C++
 * exception with readable text. A caller with a fallback asks lacksFeature about the code first;
 * otherwise throwSuiteStatusException returns for the four non-failures and throws for the rest.
 * The exception keeps the number beside a message built by statusName, so the number can go back
 * to the host unchanged.
 */
#include "ofx/exception.h"

#include <string>

namespace OFX {
namespace Exception {

// The message is built from the parameter because the base is initialised before status_; status 5
// reads "OpenFX status kOfxStatErrUnsupported".
Suite::Suite(OfxStatus status) : std::runtime_error(std::string("OpenFX status ") + statusName(status)), status_(status) {}

}  // namespace Exception

void throwSuiteStatusException(OfxStatus status) {
    switch (status) {
        case kOfxStatOK:
        case kOfxStatReplyYes:
        case kOfxStatReplyNo:
        case kOfxStatReplyDefault:
            return;
        // A code with no case above counts as a failure, even one that statusName cannot name.
        default:
            throw Exception::Suite(status);
    }
}

bool lacksFeature(OfxStatus status) {
    return status == kOfxStatErrMissingHostFeature || status == kOfxStatErrUnsupported || status == kOfxStatErrUnknown;
}

const char* statusName(OfxStatus status) {
    switch (status) {
        case kOfxStatOK: return "kOfxStatOK";
        case kOfxStatFailed: return "kOfxStatFailed";
        case kOfxStatErrFatal: return "kOfxStatErrFatal";
        case kOfxStatErrUnknown: return "kOfxStatErrUnknown";
        case kOfxStatErrMissingHostFeature: return "kOfxStatErrMissingHostFeature";
        case kOfxStatErrUnsupported: return "kOfxStatErrUnsupported";
        case kOfxStatErrExists: return "kOfxStatErrExists";
        case kOfxStatErrFormat: return "kOfxStatErrFormat";
        case kOfxStatErrMemory: return "kOfxStatErrMemory";
        case kOfxStatErrBadHandle: return "kOfxStatErrBadHandle";
        case kOfxStatErrBadIndex: return "kOfxStatErrBadIndex";
        case kOfxStatErrValue: return "kOfxStatErrValue";
        case kOfxStatReplyYes: return "kOfxStatReplyYes";
        case kOfxStatReplyNo: return "kOfxStatReplyNo";
        case kOfxStatReplyDefault: return "kOfxStatReplyDefault";
        case kOfxStatErrImageFormat: return "kOfxStatErrImageFormat";
        // The kOfxStatGL… names expand to these same numbers, so a case for them here would be a
        // duplicate and not compile.
        case kOfxStatGPUOutOfMemory: return "kOfxStatGPUOutOfMemory";
        case kOfxStatGPURenderFailed: return "kOfxStatGPURenderFailed";
        // The number is missing from this text; Suite::status() still has it.
        default: return "unknown status";
    }
}

}  // namespace OFX
