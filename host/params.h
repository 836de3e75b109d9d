// Parameters: descriptors as the plug-in defines them, instances built from them, with
// values per time (animated doubles interpolate linearly between keys).
#pragma once

#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/handle.h"
#include "host/properties.h"
#include "ofx/openfx.h"

namespace kh::host {

class Param : public detail::Handle {
public:
    Param(Host* host, const std::string& type, const std::string& name);  // a descriptor
    Param(const Param& descriptor, bool instance);                        // an instance of it

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    ParamShape shape() const { return shape_; }
    bool isInstance() const { return instance_; }
    PropertySet& props() { return props_; }
    const PropertySet& props() const { return props_; }

    // Values. Numbers travel as doubles whatever the type; strings separately.
    std::vector<double> valueAt(double time) const;
    std::string stringValue() const;
    // Empty when `values` suit the type and lie inside its range and options, else why not.
    std::string check(const std::vector<double>& values) const;
    std::vector<double> clamp(std::vector<double> values) const;
    // Sets the value at `time` (a key if the parameter animates) or, without a time,
    // the value for all time (dropping any keys).
    void set(const std::vector<double>& values, const double* time);
    void setString(const std::string& value);
    std::vector<double> keyTimes() const;

    // The parameter suite's work.
    OfxStatus suiteGet(double time, va_list ap) const;
    OfxStatus suiteSet(const double* time, va_list ap);
    OfxStatus suiteDerivative(double time, va_list ap) const;
    OfxStatus suiteIntegral(double t1, double t2, va_list ap) const;
    OfxStatus suiteNumKeys(unsigned* n) const;
    OfxStatus suiteKeyTime(unsigned nth, double* time) const;
    OfxStatus suiteKeyIndex(double time, int direction, int* index) const;
    OfxStatus suiteDeleteKey(double time);
    OfxStatus suiteDeleteAllKeys();
    OfxStatus suiteCopy(const Param& from, double offset, const OfxRangeD* range);

    OfxParamHandle handle() { return reinterpret_cast<OfxParamHandle>(static_cast<Handle*>(this)); }
    static Param* from(OfxParamHandle handle);

private:
    std::vector<double> valueAtLocked(double time) const;
    void keysChanged();  // with mutex_ held
    bool animates() const;

    std::string type_, name_;
    ParamShape shape_;
    bool instance_;
    PropertySet props_;
    std::vector<double> static_;
    std::map<double, std::vector<double>> keys_;
    std::string string_;
    mutable std::mutex mutex_;
};

class ParamSet : public detail::Handle {
public:
    ParamSet(Host* host, PropertySet* effectProps, bool descriptor);
    // A copy of a descriptor set: more descriptors (`descriptor`) or the instances of its parameters.
    ParamSet(const ParamSet& from, PropertySet* effectProps, bool descriptor = false);

    Param* find(const std::string& name) const;
    const std::vector<std::unique_ptr<Param>>& all() const { return params_; }
    PropertySet* effectProps() const { return effectProps_; }
    bool isDescriptor() const { return descriptor_; }
    void allowDefine(bool on) { defining_ = on; }

    OfxStatus suiteDefine(const char* type, const char* name, OfxPropertySetHandle* props);

    OfxParamSetHandle handle() { return reinterpret_cast<OfxParamSetHandle>(static_cast<Handle*>(this)); }
    static ParamSet* from(OfxParamSetHandle handle);

private:
    Host* host_;
    PropertySet* effectProps_;
    bool descriptor_;
    bool defining_ = false;
    std::vector<std::unique_ptr<Param>> params_;
    std::map<std::string, Param*> byName_;
};

const OfxParameterSuiteV1* parameterSuite();

}  // namespace kh::host
