// The host library's one exception: a message and, where an OpenFX call failed, its status.
#pragma once

#include <stdexcept>
#include <string>

#include "ofx/openfx.h"

namespace kh::host {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, OfxStatus status = kOfxStatFailed)
        : std::runtime_error(message), status_(status) {}
    OfxStatus status() const { return status_; }

private:
    OfxStatus status_;
};

// "kOfxStatErrUnsupported (5)" and so on, for messages.
std::string statusName(OfxStatus status);

}  // namespace kh::host
