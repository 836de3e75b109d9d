/*
 * Decides, from a set of off bits and one table, which suites, suite calls and properties a host
 * denies to a plug-in. Two of the queries scan the table for rows whose feature is off, while the
 * property query goes straight to the row of the feature it is given. The table is built once and
 * only read afterwards; the switches belong to each Lean object, so several hosts can differ.
 */
#include "host/lean.h"

#include <algorithm>

#include "ofx/openfx.h"

namespace kh::host {

const std::vector<OptionalFeature>& optionalFeatures() {
    // Built on first use, so code that runs during static initialisation can call this too. An
    // empty list or a null suite means the feature has nothing of that kind to deny.
    static const std::vector<OptionalFeature> table = {
        {Feature::ParamKeys, "paramKeys", nullptr,
         {"paramGetNumKeys", "paramGetKeyTime", "paramGetKeyIndex", "paramDeleteKey", "paramDeleteAllKeys"},
         {}},
        {Feature::MessageSuite, "messageSuite", kOfxMessageSuite, {}, {}},
        {Feature::ProgressSuite, "progressSuite", kOfxProgressSuite, {}, {}},
        {Feature::ThreadCounts, "threadCounts", nullptr, {"multiThreadNumCPUs", "multiThreadIndex"}, {}},
        {Feature::MemorySuite, "memorySuite", kOfxMemorySuite, {}, {}},
        {Feature::TimeLineSuite, "timeLineSuite", kOfxTimeLineSuite, {}, {}},
        {Feature::HostProperties, "hostProperties", nullptr, {},
         {kOfxPropAPIVersion, kOfxPropVersion, kOfxPropVersionLabel, kOfxImageEffectPropSupportedPixelDepths,
          kOfxImageEffectInstancePropSequentialRender, kOfxParamHostPropSupportsStrChoice,
          kOfxParamHostPropSupportsStrChoiceAnimation, kOfxPropHostOSHandle, kOfxImageEffectPropOpenGLRenderSupported,
          kOfxImageEffectPropCudaRenderSupported, kOfxImageEffectPropCudaStreamSupported,
          kOfxImageEffectPropMetalRenderSupported, kOfxImageEffectPropOpenCLRenderSupported,
          kOfxImageEffectPropOpenCLSupported, kOfxImageEffectPropCPURenderSupported,
          kOfxImageEffectPropRenderQualityDraft, kOfxImageEffectHostPropNativeOrigin}},
        {Feature::ClipProperties, "clipProperties", nullptr, {},
         {kOfxImageEffectPropPreMultiplication, kOfxImageClipPropUnmappedPixelDepth,
          kOfxImageClipPropUnmappedComponents, kOfxImagePropPixelAspectRatio, kOfxImageEffectPropFrameRate,
          kOfxImageEffectPropUnmappedFrameRate, kOfxImageEffectPropFrameRange,
          kOfxImageEffectPropUnmappedFrameRange, kOfxImageClipPropFieldOrder, kOfxImageClipPropContinuousSamples}},
    };
    return table;
}


// Rows are in the order of Feature (a test holds them to it).
const OptionalFeature& optionalFeature(Feature feature) { return optionalFeatures().at(size_t(feature)); }

Lean Lean::everythingOff() {
    Lean lean;
    for (const OptionalFeature& f : optionalFeatures()) lean.off(f.feature);
    return lean;
}

// Returns the object itself so that switches chain:
// lean.off(Feature::ParamKeys).off(Feature::MemorySuite).
Lean& Lean::off(Feature feature) {
    off_.set(size_t(feature));
    return *this;
}

Lean& Lean::on(Feature feature) {
    off_.reset(size_t(feature));
    return *this;
}

bool Lean::isOff(Feature feature) const { return off_.test(size_t(feature)); }

bool Lean::withholds(const std::string& suite) const {
    if (!any()) return false;
    // The null test must come before the comparison: rows such as ParamKeys have no suite, and
    // comparing a std::string with a null pointer is undefined.
    for (const OptionalFeature& f : optionalFeatures())
        if (isOff(f.feature) && f.suite && suite == f.suite) return true;
    return false;
}

bool Lean::refuses(const std::string& call) const {
    if (!any()) return false;
    for (const OptionalFeature& f : optionalFeatures())
        if (isOff(f.feature) && std::find(f.calls.begin(), f.calls.end(), call) != f.calls.end()) return true;
    return false;
}

// Looks only in the given feature's own row, so with everything off a clip property asked about
// under HostProperties is still not hidden.
bool Lean::hides(Feature feature, const std::string& property) const {
    if (!isOff(feature)) return false;
    const std::vector<std::string>& hidden = optionalFeature(feature).properties;
    return std::find(hidden.begin(), hidden.end(), property) != hidden.end();
}

}  // namespace kh::host
