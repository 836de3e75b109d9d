// The additions of the probe module: hands a test the snapshot record that
// KestrelHue::parameters builds, for the instance behind a host's instance data;
// on Windows also lets it capture the about box instead of opening a window.
#include "ofx/exception.h"
#include "plugin/about.h"
#include "plugin/kestrelhue.h"

#if defined(_WIN32)
#define KH_PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define KH_PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// `instanceData` is the instance's kOfxPropInstanceData; returns 0 on success,
// else the status that the support layer's exception carried.
KH_PROBE_EXPORT int khProbeSnapshot(void* instanceData, double time, KHParams* out) {
    try {
        auto* effect = static_cast<OFX::ImageEffect*>(instanceData);
        *out = static_cast<KestrelHue*>(effect)->parameters(time);
        return 0;
    } catch (const OFX::Exception::Suite& e) {
        return e.status();
    } catch (...) {
        return -1;
    }
}

#if defined(_WIN32)
// Puts `call` where MessageBoxW is called (nullptr: MessageBoxW again).
KH_PROBE_EXPORT void khProbeCaptureAbout(AboutBoxCall call) { setAboutBoxCall(call); }
#endif
