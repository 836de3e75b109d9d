// Messages to the host's user, outside any effect instance.
#pragma once

#include <string>

#include "ofx/openfx.h"

namespace OFX {

// Posts `text` through the host's message suite with a NULL effect handle.
// messageType is one of the kOfxMessage… strings; messageId may be NULL.
// Returns the host's reply, or kOfxStatReplyDefault when the host has no
// message suite. Never throws.
OfxStatus postHostMessage(const char* messageType, const char* messageId, const std::string& text) noexcept;

// The same for one effect instance, which hosts show beside that effect.
OfxStatus postInstanceMessage(OfxImageEffectHandle effect, const char* messageType, const char* messageId,
                              const std::string& text) noexcept;

}  // namespace OFX
