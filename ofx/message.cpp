#include "ofx/message.h"

#include "ofx/suites.h"

namespace OFX {

OfxStatus postHostMessage(const char* messageType, const char* messageId, const std::string& text) noexcept {
    const OfxMessageSuiteV1* suite = Private::hostSuites().message;
    if (!suite || !suite->message) return kOfxStatReplyDefault;
    // The text goes in as an argument, never as the format, so a '%' in it stays text.
    return suite->message(nullptr, messageType, messageId, "%s", text.c_str());
}

OfxStatus postInstanceMessage(OfxImageEffectHandle effect, const char* messageType, const char* messageId,
                              const std::string& text) noexcept {
    const OfxMessageSuiteV1* suite = Private::hostSuites().message;
    if (!suite || !suite->message) return kOfxStatReplyDefault;
    return suite->message(effect, messageType, messageId, "%s", text.c_str());
}

}  // namespace OFX
