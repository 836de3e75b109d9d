// The modal about box the about button opens.
#pragma once

void showKestrelHueAbout();

#ifdef _WIN32
// What shows the box on Windows: MessageBoxW, or a recorder a test puts in its
// place to capture the box instead of opening a window. The parameters are
// MessageBoxW's: owner window, text, caption, flags.
using AboutBoxCall = int (*)(void* owner, const wchar_t* text, const wchar_t* caption, unsigned flags);

// Installs `call` (nullptr: MessageBoxW again) and returns the one it replaces.
// Not synchronised: set it while no about box can be opening.
AboutBoxCall setAboutBoxCall(AboutBoxCall call);
#endif
