/*
 * Implements the descriptor that turns describe-time settings into host property writes, and the
 * base class that effect instances derive from. Both start from a host effect handle and fetch its
 * property set while being constructed, so a refused handle makes construction throw. Descriptor
 * settings then go straight to the host one property at a time, while clips come from the image
 * effect suite and stay owned by the object that asked for them. Both use the suites at once,
 * which is why the action dispatcher makes sure these are fetched before it builds either one.
 */
#include "ofx/effect.h"

#include "ofx/exception.h"
#include "ofx/suites.h"

namespace OFX {

namespace {
OfxPropertySetHandle effectProperties(OfxImageEffectHandle handle) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(Private::imageEffectSuite().getPropertySet(handle, &props));
    // A good status alone does not prove that a handle was written, so a null is turned into an
    // error here instead of being passed on as a property set.
    if (!props) throw Exception::Suite(kOfxStatErrBadHandle);
    return props;
}

OfxParamSetHandle effectParamSet(OfxImageEffectHandle handle) {
    OfxParamSetHandle paramSet = nullptr;
    throwSuiteStatusException(Private::imageEffectSuite().getParamSet(handle, &paramSet));
    if (!paramSet) throw Exception::Suite(kOfxStatErrBadHandle);
    return paramSet;
}

const char* trueFalse(bool value) { return value ? "true" : "false"; }

// A property that OpenFX added late (1.5): a host older than it answers "unknown",
// which means it lacks the feature, not that describing failed. Any other refusal
// still ends the action.
void setLateStringProperty(OfxPropertySetHandle props, const char* property, const char* value) {
    // Calls the suite directly, not through PropertySet, because the raw status has to be examined
    // before it becomes an exception.
    const OfxStatus status = Private::propertySuite().propSetString(props, property, 0, value);
    if (status != kOfxStatErrUnknown) throwSuiteStatusException(status);
}
}  // namespace

ImageEffectDescriptor::ImageEffectDescriptor(OfxImageEffectHandle handle)
    : handle_(handle), props_(effectProperties(handle)) {}

OfxParamSetHandle ImageEffectDescriptor::paramSetHandle() {
    // Asked of the host on first use and then cached. effectParamSet throws instead of returning
    // null, so a null member means "not fetched yet", and a failed attempt is repeated on the next
    // call.
    if (!paramSet_) paramSet_ = effectParamSet(handle_);
    return paramSet_;
}

void ImageEffectDescriptor::setLabel(const std::string& label) { props_.propSetString(kOfxPropLabel, label); }

void ImageEffectDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                      const std::string& longLabel) {
    // Three separate writes: if the host refuses one, the exception leaves the earlier ones in
    // place and skips the later ones.
    props_.propSetString(kOfxPropLabel, label);
    props_.propSetString(kOfxPropShortLabel, shortLabel);
    props_.propSetString(kOfxPropLongLabel, longLabel);
}

void ImageEffectDescriptor::setPluginGrouping(const std::string& grouping) {
    props_.propSetString(kOfxImageEffectPluginPropGrouping, grouping);
}

void ImageEffectDescriptor::setPluginDescription(const std::string& description) {
    props_.propSetString(kOfxPropPluginDescription, description);
}

void ImageEffectDescriptor::addSupportedContext(ContextEnum context) {
    // The post-increment supplies the list index: the first call writes index 0, the second index
    // 1. The counter moves before the call is made, so an entry that the host refuses still uses
    // up its index.
    props_.propSetString(kOfxImageEffectPropSupportedContexts, contextString(context), contexts_++);
}

void ImageEffectDescriptor::addSupportedBitDepth(BitDepthEnum depth) {
    // Has a counter of its own, so contexts and depths can be added in any mix and both lists
    // still number from 0.
    props_.propSetString(kOfxImageEffectPropSupportedPixelDepths, bitDepthString(depth), depths_++);
}

void ImageEffectDescriptor::setSingleInstance(bool single) {
    props_.propSetInt(kOfxImageEffectPluginPropSingleInstance, single ? 1 : 0);
}

void ImageEffectDescriptor::setHostFrameThreading(bool hostThreading) {
    props_.propSetInt(kOfxImageEffectPluginPropHostFrameThreading, hostThreading ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsMultiResolution(bool supported) {
    props_.propSetInt(kOfxImageEffectPropSupportsMultiResolution, supported ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsTiles(bool supported) {
    props_.propSetInt(kOfxImageEffectPropSupportsTiles, supported ? 1 : 0);
}

void ImageEffectDescriptor::setTemporalClipAccess(bool access) {
    props_.propSetInt(kOfxImageEffectPropTemporalClipAccess, access ? 1 : 0);
}

void ImageEffectDescriptor::setRenderTwiceAlways(bool always) {
    props_.propSetInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, always ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsMultipleClipPARs(bool supported) {
    props_.propSetInt(kOfxImageEffectPropSupportsMultipleClipPARs, supported ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsMultipleClipDepths(bool supported) {
    props_.propSetInt(kOfxImageEffectPropSupportsMultipleClipDepths, supported ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsOpenCLRender(bool supported) {
    // Goes through props_ and not setLateStringProperty, so an "unknown" answer from the host gets
    // no special treatment here, unlike for the Metal setting.
    props_.propSetString(kOfxImageEffectPropOpenCLRenderSupported, trueFalse(supported));
}

void ImageEffectDescriptor::setSupportsCudaRender(bool supported) {
    props_.propSetString(kOfxImageEffectPropCudaRenderSupported, trueFalse(supported));
}

void ImageEffectDescriptor::setSupportsMetalRender(bool supported) {
    setLateStringProperty(props_.handle(), kOfxImageEffectPropMetalRenderSupported, trueFalse(supported));
}

void ImageEffectDescriptor::setNoSpatialAwareness(bool noSpatialAwareness) {
    setLateStringProperty(props_.handle(), kOfxImageEffectPropNoSpatialAwareness, trueFalse(noSpatialAwareness));
}

void ImageEffectDescriptor::addClipPreferencesSlaveParam(const std::string& name) {
    // Appends at the next index. Nothing here looks for duplicates, so a name added twice is
    // written twice.
    props_.propSetString(kOfxImageEffectPropClipPreferencesSlaveParam, name, slaves_++);
}

void ClipPreferencesSetter::setOutputFrameVarying(bool varying) {
    out_.propSetInt(kOfxImageEffectFrameVarying, varying ? 1 : 0);
    // Set after the write, so a write that throws does not count. Passing false counts as well: it
    // is an explicit answer and makes the action reply kOfxStatOK.
    changed_ = true;
}

void ClipPreferencesSetter::setOutputPremultiplication(PreMultiplicationEnum state) {
    out_.propSetString(kOfxImageEffectPropPreMultiplication, preMultiplicationString(state));
    changed_ = true;
}

ClipDescriptor* ImageEffectDescriptor::defineClip(const std::string& name) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(Private::imageEffectSuite().clipDefine(handle_, name.c_str(), &props));
    if (!props) throw Exception::Suite(kOfxStatErrBadHandle);
    // Held through unique_ptr so that the returned pointer stays valid when the vector grows. It
    // dies with this descriptor, so callers must not keep it beyond the describe action.
    clips_.push_back(std::make_unique<ClipDescriptor>(name, props));
    return clips_.back().get();
}

ImageEffect::ImageEffect(OfxImageEffectHandle handle) : handle_(handle), props_(effectProperties(handle)) {
    // Done here and not on first use, so the parameter set is in place before the body of a
    // derived class's constructor runs.
    setParamSetHandle(effectParamSet(handle));
}

// Also destroys the clips made by fetchClip, so pointers from it must not outlive the effect.
ImageEffect::~ImageEffect() = default;

bool ImageEffect::isIdentity(const IsIdentityArguments&, Clip*&, double&) { return false; }
void ImageEffect::changedParam(const InstanceChangedArgs&, const std::string&) {}
void ImageEffect::changedClip(const InstanceChangedArgs&, const std::string&) {}
void ImageEffect::getClipPreferences(ClipPreferencesSetter&) {}
void ImageEffect::beginChanged(InstanceChangeReason) {}
void ImageEffect::endChanged(InstanceChangeReason) {}

ContextEnum ImageEffect::getContext() const {
    // Read from the host on each call. An unrecognised string comes back as eContextNone and does
    // not throw.
    return contextEnum(props_.propGetString(kOfxImageEffectPropContext));
}

Clip* ImageEffect::fetchClip(const std::string& name) {
    // The lock covers the lookup, the host calls and the insertion, so two threads asking for the
    // same new name cannot both create a Clip.
    std::lock_guard<std::mutex> lock(clipMutex_);
    auto found = clips_.find(name);
    if (found == clips_.end()) {
        OfxImageClipHandle clip = nullptr;
        OfxPropertySetHandle props = nullptr;
        throwSuiteStatusException(Private::imageEffectSuite().clipGetHandle(handle_, name.c_str(), &clip, &props));
        if (!clip) throw Exception::Suite(kOfxStatErrBadHandle);
        // The property set is a second result of clipGetHandle; when the host leaves it null, it
        // is asked for separately.
        if (!props) throwSuiteStatusException(Private::imageEffectSuite().clipGetPropertySet(clip, &props));
        // Inserted only after the host calls succeed, so a failed fetch leaves no entry and the
        // next call asks again. Later calls with the same name get the same pointer.
        found = clips_.emplace(name, std::make_unique<Clip>(name, clip, props)).first;
    }
    return found->second.get();
}

bool ImageEffect::abort() const { return Private::imageEffectSuite().abort(handle_) != 0; }

}  // namespace OFX
