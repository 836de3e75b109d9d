// The about box: brand, version and a one-line summary, shown modally.
#include "plugin/about.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "ofx/message.h"
#include "ofx/openfx.h"
#endif

namespace {

#ifdef _WIN32
constexpr const wchar_t* kAboutCaption = L"About KestrelHue";
constexpr const wchar_t* kAboutText =
    L"KestrelHue 2.1.1 \u2014 Windows Preview\n"
    L"\n"
    L"Colour \u2022 Light \u2022 Film\n"
    L"\n"
    L"Curves, film styles, movie looks, glow and animated dust.\n"
    L"Windows x64 CPU rendering.";
#else
constexpr const char* kAboutCaption = u8"About KestrelHue";
constexpr const char* kAboutText =
    u8"KestrelHue 2.1.1 \u2014 Windows Preview\n"
    u8"\n"
    u8"Colour \u2022 Light \u2022 Film\n"
    u8"\n"
    u8"Curves, film styles, movie looks, glow and animated dust.\n"
    u8"Windows x64 CPU rendering.";
#endif

#ifdef _WIN32
int messageBox(void* owner, const wchar_t* text, const wchar_t* caption, unsigned flags) {
    return MessageBoxW(static_cast<HWND>(owner), text, caption, flags);
}

AboutBoxCall aboutBoxCall = messageBox;
#endif

}  // namespace

#ifdef _WIN32
AboutBoxCall setAboutBoxCall(AboutBoxCall call) {
    const AboutBoxCall previous = aboutBoxCall;
    aboutBoxCall = call ? call : messageBox;
    return previous;
}
#endif

void showKestrelHueAbout() {
#ifdef _WIN32
    // No owner window: the host's is not ours to know. The result is of no use.
    aboutBoxCall(nullptr, kAboutText, kAboutCaption, MB_OK | MB_ICONINFORMATION);
#else
    // A plug-in has no system message box here; hosts show a plain message of
    // their message suite as a modal dialog. The suite has no caption argument,
    // so the caption travels as the message id. Without the suite nothing shows.
    OFX::postHostMessage(kOfxMessageMessage, kAboutCaption, kAboutText);
#endif
}
