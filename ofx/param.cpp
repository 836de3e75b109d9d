/*
 * Turns typed C++ calls into property writes and parameter suite calls on the host. While an
 * effect is being described, a parameter set asks the host to define each parameter, wraps the
 * property set it gets back in a descriptor, and the setters then write into that property set.
 * For a running instance, parameters are looked up by name, checked for kind, cached under a mutex
 * and handed out as objects whose getters ask the host for the value on each call. A failing suite
 * status becomes an exception, except where the host merely cannot count keys.
 */
#include "ofx/param.h"

#include "ofx/exception.h"
#include "ofx/suites.h"

namespace OFX {

ParamDescriptor::ParamDescriptor(const std::string& name, OfxPropertySetHandle props) : name_(name), props_(props) {}

void ParamDescriptor::setLabel(const std::string& label) { props_.propSetString(kOfxPropLabel, label); }

void ParamDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                const std::string& longLabel) {
    props_.propSetString(kOfxPropLabel, label);
    props_.propSetString(kOfxPropShortLabel, shortLabel);
    props_.propSetString(kOfxPropLongLabel, longLabel);
}

void ParamDescriptor::setHint(const std::string& hint) { props_.propSetString(kOfxParamPropHint, hint); }

void ParamDescriptor::setScriptName(const std::string& scriptName) {
    props_.propSetString(kOfxParamPropScriptName, scriptName);
}

void ParamDescriptor::setIcon(const std::string& file, bool pngFormat) {
    // The index picks the slot, 1 for PNG and 0 otherwise; the final false lets a refusal by the
    // host pass without an exception.
    props_.propSetString(kOfxPropIcon, file, pngFormat ? 1 : 0, false);
}

void ParamDescriptor::setParent(const GroupParamDescriptor& group) {
    // The link is made by name, so the host receives the group's name and no reference to the
    // descriptor object is kept.
    props_.propSetString(kOfxParamPropParent, group.getName());
}

void ParamDescriptor::setEnabled(bool enabled) { props_.propSetInt(kOfxParamPropEnabled, enabled ? 1 : 0); }

void ParamDescriptor::setIsSecret(bool secret) { props_.propSetInt(kOfxParamPropSecret, secret ? 1 : 0); }

void ValueParamDescriptor::setAnimates(bool animates) { props_.propSetInt(kOfxParamPropAnimates, animates ? 1 : 0); }

void ValueParamDescriptor::setEvaluateOnChange(bool evaluate) {
    props_.propSetInt(kOfxParamPropEvaluateOnChange, evaluate ? 1 : 0);
}

void DoubleParamDescriptor::setDefault(double value) { props_.propSetDouble(kOfxParamPropDefault, value); }

void DoubleParamDescriptor::setRange(double min, double max) {
    props_.propSetDouble(kOfxParamPropMin, min);
    props_.propSetDouble(kOfxParamPropMax, max);
}

void DoubleParamDescriptor::setDisplayRange(double min, double max) {
    props_.propSetDouble(kOfxParamPropDisplayMin, min);
    props_.propSetDouble(kOfxParamPropDisplayMax, max);
}

void DoubleParamDescriptor::setIncrement(double step) { props_.propSetDouble(kOfxParamPropIncrement, step); }

void DoubleParamDescriptor::setDigits(int digits) { props_.propSetInt(kOfxParamPropDigits, digits); }

void ChoiceParamDescriptor::appendOption(const std::string& option, const std::string& label) {
    // The post-increment gives the first option index 0, the next 1 and so on, which are the
    // values setDefault and ChoiceParam::getValue work with.
    props_.propSetString(kOfxParamPropChoiceOption, option, options_++);
    if (!label.empty()) {
        // The hint is read back from the host and extended, so setHint has to come before the
        // labelled options; a later call would replace their lines. With the hint "Mode", adding
        // option "Fast" with label "low quality" gives "Mode", a newline, then "Fast: low
        // quality". An empty hint gets no leading newline.
        std::string hint = props_.propGetString(kOfxParamPropHint);
        if (!hint.empty()) hint += "\n";
        props_.propSetString(kOfxParamPropHint, hint + option + ": " + label);
    }
}

void ChoiceParamDescriptor::setDefault(int index) { props_.propSetInt(kOfxParamPropDefault, index); }

// Asks the host for the size of the option property rather than returning options_.
int ChoiceParamDescriptor::getNOptions() const { return props_.propGetDimension(kOfxParamPropChoiceOption); }

void BooleanParamDescriptor::setDefault(bool value) { props_.propSetInt(kOfxParamPropDefault, value ? 1 : 0); }

void RGBParamDescriptor::setDefault(double red, double green, double blue) {
    // The three components share one property, in slots 0, 1 and 2.
    props_.propSetDouble(kOfxParamPropDefault, red, 0);
    props_.propSetDouble(kOfxParamPropDefault, green, 1);
    props_.propSetDouble(kOfxParamPropDefault, blue, 2);
}

void GroupParamDescriptor::setOpen(bool open) { props_.propSetInt(kOfxParamPropGroupOpen, open ? 1 : 0); }

void PageParamDescriptor::addChild(const ParamDescriptor& child) {
    // Children are listed by name, in the order of the calls, starting at slot 0.
    props_.propSetString(kOfxParamPropPageChild, child.getName(), children_++);
}

ParamSetDescriptor::~ParamSetDescriptor() = default;

template <class T>
T* ParamSetDescriptor::define(const char* type, const std::string& name) {
    OfxPropertySetHandle props = nullptr;
    // The host defines the parameter first; if it refuses, the exception leaves params_ as it was.
    throwSuiteStatusException(Private::parameterSuite().paramDefine(paramSetHandle(), type, name.c_str(), &props));
    if (!props) throw Exception::Suite(kOfxStatErrBadHandle);
    // The vector holds pointers to the descriptors, so a pointer returned earlier stays valid when
    // the vector grows.
    params_.push_back(std::make_unique<T>(name, props));
    return static_cast<T*>(params_.back().get());
}

DoubleParamDescriptor* ParamSetDescriptor::defineDoubleParam(const std::string& name) {
    // The type constant and the descriptor class must agree, here and in the definitions below,
    // since define does not compare them.
    return define<DoubleParamDescriptor>(kOfxParamTypeDouble, name);
}
ChoiceParamDescriptor* ParamSetDescriptor::defineChoiceParam(const std::string& name) {
    return define<ChoiceParamDescriptor>(kOfxParamTypeChoice, name);
}
BooleanParamDescriptor* ParamSetDescriptor::defineBooleanParam(const std::string& name) {
    return define<BooleanParamDescriptor>(kOfxParamTypeBoolean, name);
}
RGBParamDescriptor* ParamSetDescriptor::defineRGBParam(const std::string& name) {
    return define<RGBParamDescriptor>(kOfxParamTypeRGB, name);
}
GroupParamDescriptor* ParamSetDescriptor::defineGroupParam(const std::string& name) {
    return define<GroupParamDescriptor>(kOfxParamTypeGroup, name);
}
PageParamDescriptor* ParamSetDescriptor::definePageParam(const std::string& name) {
    return define<PageParamDescriptor>(kOfxParamTypePage, name);
}
PushButtonParamDescriptor* ParamSetDescriptor::definePushButtonParam(const std::string& name) {
    return define<PushButtonParamDescriptor>(kOfxParamTypePushButton, name);
}

Param::Param(const std::string& name, OfxParamHandle handle, OfxPropertySetHandle props)
    : name_(name), handle_(handle), props_(props) {}

void DoubleParam::getValue(double& value) const {
    // The suite call takes variadic arguments, so the compiler cannot check them: the pointer has
    // to match the kind of parameter, a double for this one.
    throwSuiteStatusException(Private::parameterSuite().paramGetValue(handle_, &value));
}

void DoubleParam::getValueAtTime(double time, double& value) const {
    throwSuiteStatusException(Private::parameterSuite().paramGetValueAtTime(handle_, time, &value));
}

void ChoiceParam::getValue(int& value) const {
    throwSuiteStatusException(Private::parameterSuite().paramGetValue(handle_, &value));
}

void ChoiceParam::getValueAtTime(double time, int& value) const {
    throwSuiteStatusException(Private::parameterSuite().paramGetValueAtTime(handle_, time, &value));
}

void BooleanParam::getValue(bool& value) const {
    // The host writes an int for a boolean parameter, so it needs an int to write to; a bool may
    // be smaller. If the call throws, the caller's value is untouched.
    int v = 0;
    throwSuiteStatusException(Private::parameterSuite().paramGetValue(handle_, &v));
    value = v != 0;
}

void BooleanParam::getValueAtTime(double time, bool& value) const {
    int v = 0;
    throwSuiteStatusException(Private::parameterSuite().paramGetValueAtTime(handle_, time, &v));
    value = v != 0;
}

void RGBParam::getValue(double& red, double& green, double& blue) const {
    // An RGB parameter is read in one call that fills three doubles, so all three pointers must be
    // passed.
    throwSuiteStatusException(Private::parameterSuite().paramGetValue(handle_, &red, &green, &blue));
}

void RGBParam::getValueAtTime(double time, double& red, double& green, double& blue) const {
    throwSuiteStatusException(Private::parameterSuite().paramGetValueAtTime(handle_, time, &red, &green, &blue));
}

ParamSet::~ParamSet() = default;

template <class T>
T* ParamSet::fetch(const char* type, const std::string& name) {
    // Held across lookup, host call and insertion, so two threads asking for the same new name end
    // up with one shared object.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = params_.find(name);
    if (found == params_.end()) {
        OfxParamHandle handle = nullptr;
        OfxPropertySetHandle props = nullptr;
        throwSuiteStatusException(Private::parameterSuite().paramGetHandle(paramSet_, name.c_str(), &handle, &props));
        if (!handle || !props) throw Exception::Suite(kOfxStatErrBadHandle);
        auto param = std::make_unique<T>(name, handle, props);
        // Checked before the insertion, so a parameter of another kind is never cached under this
        // name by a failed fetch.
        if (param->getPropertySet().propGetString(kOfxParamPropType) != type) throw Exception::Suite(kOfxStatErrUnknown);
        found = params_.emplace(name, std::move(param)).first;
    }
    // A cached entry skips the type check above, so the cast covers it: fetching "x" as a double
    // and later as a choice throws here.
    T* param = dynamic_cast<T*>(found->second.get());
    if (!param) throw Exception::Suite(kOfxStatErrUnknown);
    return param;
}

DoubleParam* ParamSet::fetchDoubleParam(const std::string& name) {
    return fetch<DoubleParam>(kOfxParamTypeDouble, name);
}
ChoiceParam* ParamSet::fetchChoiceParam(const std::string& name) {
    return fetch<ChoiceParam>(kOfxParamTypeChoice, name);
}
BooleanParam* ParamSet::fetchBooleanParam(const std::string& name) {
    return fetch<BooleanParam>(kOfxParamTypeBoolean, name);
}
namespace {
// The key count of a parameter, or false where the host cannot count keys.
bool countKeys(OfxParamSetHandle paramSet, const std::string& name, unsigned& keys,
               OfxPropertySetHandle* props = nullptr) {
    OfxParamHandle handle = nullptr;
    // Goes straight to the host instead of through fetch, so it works for any kind of parameter
    // and neither reads nor fills the cache.
    throwSuiteStatusException(Private::parameterSuite().paramGetHandle(paramSet, name.c_str(), &handle, props));
    if (!handle) throw Exception::Suite(kOfxStatErrBadHandle);
    keys = 0;
    const OfxStatus status = Private::parameterSuite().paramGetNumKeys(handle, &keys);
    // Must precede the throwing check, otherwise a host without key counting would raise an
    // exception instead of yielding false.
    if (lacksFeature(status)) return false;
    throwSuiteStatusException(status);
    return true;
}
}  // namespace

unsigned ParamSet::getNumKeys(const std::string& name) {
    unsigned keys = 0;
    return countKeys(paramSet_, name, keys) ? keys : 0;
}

bool ParamSet::isAnimated(const std::string& name) {
    unsigned keys = 0;
    OfxPropertySetHandle props = nullptr;
    // A count from the host settles it: 3 keys give true, 0 gives false, and the property is not
    // consulted.
    if (countKeys(paramSet_, name, keys, &props)) return keys > 0;
    // props was filled during the handle lookup, before counting turned out to be unavailable, so
    // it can be used here unless the host left it null.
    return props && PropertySet(props).propGetInt(kOfxParamPropIsAnimating, 0, false) != 0;
}

RGBParam* ParamSet::fetchRGBParam(const std::string& name) { return fetch<RGBParam>(kOfxParamTypeRGB, name); }

}  // namespace OFX
