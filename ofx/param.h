// Parameter descriptors (describe-in-context) and parameter instances (actions
// of an effect instance). Every setter writes one host property and throws
// Exception::Suite when the host refuses, except setIcon. Options and page
// children are counted by the descriptor object, as the effect's lists are.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofx/openfx.h"
#include "ofx/property.h"

namespace OFX {

class GroupParamDescriptor;

class ParamDescriptor {
public:
    ParamDescriptor(const std::string& name, OfxPropertySetHandle props);
    virtual ~ParamDescriptor() = default;
    ParamDescriptor(const ParamDescriptor&) = delete;
    ParamDescriptor& operator=(const ParamDescriptor&) = delete;

    const std::string& getName() const { return name_; }
    const PropertySet& getPropertySet() const { return props_; }

    void setLabel(const std::string& label);
    void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
    void setHint(const std::string& hint);
    void setScriptName(const std::string& scriptName);
    // Second slot of OfxPropIcon for a PNG file, first for SVG; hosts without
    // icon support may refuse it, which is ignored.
    void setIcon(const std::string& file, bool pngFormat);
    void setParent(const GroupParamDescriptor& group);
    void setEnabled(bool enabled);
    void setIsSecret(bool secret);

protected:
    std::string name_;
    PropertySet props_;
};

class ValueParamDescriptor : public ParamDescriptor {
public:
    using ParamDescriptor::ParamDescriptor;
    void setAnimates(bool animates);
    void setEvaluateOnChange(bool evaluate);
};

class DoubleParamDescriptor : public ValueParamDescriptor {
public:
    using ValueParamDescriptor::ValueParamDescriptor;
    void setDefault(double value);
    void setRange(double min, double max);
    void setDisplayRange(double min, double max);
    void setIncrement(double step);
    void setDigits(int digits);
};

class ChoiceParamDescriptor : public ValueParamDescriptor {
public:
    using ValueParamDescriptor::ValueParamDescriptor;
    // Appends an option; its value is its position. A non-empty label is
    // appended to the hint as a line "option: label", as hosts show no
    // option labels of their own.
    void appendOption(const std::string& option, const std::string& label = "");
    void setDefault(int index);
    int getNOptions() const;

private:
    int options_ = 0;
};

class BooleanParamDescriptor : public ValueParamDescriptor {
public:
    using ValueParamDescriptor::ValueParamDescriptor;
    void setDefault(bool value);
};

class RGBParamDescriptor : public ValueParamDescriptor {
public:
    using ValueParamDescriptor::ValueParamDescriptor;
    void setDefault(double red, double green, double blue);
};

class GroupParamDescriptor : public ParamDescriptor {
public:
    using ParamDescriptor::ParamDescriptor;
    void setOpen(bool open);
};

class PageParamDescriptor : public ParamDescriptor {
public:
    using ParamDescriptor::ParamDescriptor;
    void addChild(const ParamDescriptor& child);

private:
    int children_ = 0;
};

class PushButtonParamDescriptor : public ParamDescriptor {
public:
    using ParamDescriptor::ParamDescriptor;
};

// The parameter set of a descriptor. Owns the descriptor objects it returns;
// they live as long as the describe action.
class ParamSetDescriptor {
public:
    ParamSetDescriptor() = default;
    virtual ~ParamSetDescriptor();
    ParamSetDescriptor(const ParamSetDescriptor&) = delete;
    ParamSetDescriptor& operator=(const ParamSetDescriptor&) = delete;

    DoubleParamDescriptor* defineDoubleParam(const std::string& name);
    ChoiceParamDescriptor* defineChoiceParam(const std::string& name);
    BooleanParamDescriptor* defineBooleanParam(const std::string& name);
    RGBParamDescriptor* defineRGBParam(const std::string& name);
    GroupParamDescriptor* defineGroupParam(const std::string& name);
    PageParamDescriptor* definePageParam(const std::string& name);
    PushButtonParamDescriptor* definePushButtonParam(const std::string& name);

protected:
    // The host's parameter set handle, fetched on the first definition.
    virtual OfxParamSetHandle paramSetHandle() = 0;

private:
    template <class T>
    T* define(const char* type, const std::string& name);

    std::vector<std::unique_ptr<ParamDescriptor>> params_;
};

class ParamSet;

// A parameter of an effect instance, found by name; owned by its ParamSet.
class Param {
public:
    Param(const std::string& name, OfxParamHandle handle, OfxPropertySetHandle props);
    virtual ~Param() = default;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    const std::string& getName() const { return name_; }
    OfxParamHandle getHandle() const { return handle_; }
    const PropertySet& getPropertySet() const { return props_; }

protected:
    std::string name_;
    OfxParamHandle handle_;
    PropertySet props_;
};

class DoubleParam : public Param {
public:
    using Param::Param;
    void getValue(double& value) const;
    void getValueAtTime(double time, double& value) const;
};

class ChoiceParam : public Param {
public:
    using Param::Param;
    void getValue(int& value) const;
    void getValueAtTime(double time, int& value) const;
};

class BooleanParam : public Param {
public:
    using Param::Param;
    void getValue(bool& value) const;
    void getValueAtTime(double time, bool& value) const;
};

class RGBParam : public Param {
public:
    using Param::Param;
    void getValue(double& red, double& green, double& blue) const;
    void getValueAtTime(double time, double& red, double& green, double& blue) const;
};

// The parameters of an effect instance. A fetch checks the parameter's type
// once, because a value read with the wrong kind would let the host write
// past the caller's variables; the objects are kept for the instance's life.
// Fetches may come from the render thread and the main thread at once.
class ParamSet {
public:
    ParamSet() = default;
    virtual ~ParamSet();
    ParamSet(const ParamSet&) = delete;
    ParamSet& operator=(const ParamSet&) = delete;

    DoubleParam* fetchDoubleParam(const std::string& name);
    ChoiceParam* fetchChoiceParam(const std::string& name);
    BooleanParam* fetchBooleanParam(const std::string& name);
    RGBParam* fetchRGBParam(const std::string& name);
    // How many keys the parameter of that name has, whatever its kind; 0 when
    // it is not animated, and when the host cannot count keys.
    unsigned getNumKeys(const std::string& name);
    // Whether the parameter of that name has keys: by their count, or where the
    // host cannot count them, by its kOfxParamPropIsAnimating; false when the
    // host tells neither.
    bool isAnimated(const std::string& name);

protected:
    void setParamSetHandle(OfxParamSetHandle handle) { paramSet_ = handle; }

private:
    template <class T>
    T* fetch(const char* type, const std::string& name);

    OfxParamSetHandle paramSet_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Param>> params_;
};

}  // namespace OFX
