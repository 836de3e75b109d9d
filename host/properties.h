// Typed, dimensioned property sets: the data behind every OfxPropertySetHandle the
// test host gives out, and the host's own view of them.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/handle.h"
#include "host/lean.h"
#include "ofx/openfx.h"

namespace kh::host {

class Host;

enum class PropType { Int, Double, String, Pointer };

// Who may write a property through the property suite.
enum class Access { Plugin, HostOnly };

class PropertySet : public detail::Handle {
public:
    PropertySet(Host* host, std::string what);
    PropertySet(const PropertySet& other);  // copies the properties, not the write log
    PropertySet& operator=(const PropertySet&) = delete;

    // Schema. `dimension` 0 means variable ("N"); `values` are the defaults.
    void defineInt(const std::string& name, int dimension, std::vector<int> values, Access = Access::Plugin);
    void defineDouble(const std::string& name, int dimension, std::vector<double> values, Access = Access::Plugin);
    void defineString(const std::string& name, int dimension, std::vector<std::string> values,
                      Access = Access::Plugin);
    void definePointer(const std::string& name, int dimension, std::vector<void*> values, Access = Access::Plugin);

    // The host's own reads and writes: no access check, throw kh::host::Error on misuse.
    bool has(const std::string& name) const;
    PropType type(const std::string& name) const;
    int dimension(const std::string& name) const;
    int getInt(const std::string& name, int index = 0) const;
    double getDouble(const std::string& name, int index = 0) const;
    std::string getString(const std::string& name, int index = 0) const;
    void* getPointer(const std::string& name, int index = 0) const;
    std::vector<int> ints(const std::string& name) const;
    std::vector<double> doubles(const std::string& name) const;
    std::vector<std::string> strings(const std::string& name) const;
    void setInt(const std::string& name, std::vector<int> values);
    void setDouble(const std::string& name, std::vector<double> values);
    void setString(const std::string& name, std::vector<std::string> values);
    void setPointer(const std::string& name, std::vector<void*> values);
    std::vector<std::string> names() const;
    // Turns every property read-only for the plug-in except the names given.
    void freeze(const std::vector<std::string>& stillWritable = {});
    // The set is one whose properties `feature` of the lean table governs: while the
    // host lacks it, the plug-in's reads of those it lists answer kOfxStatErrUnknown.
    void governedBy(Feature feature) { governedBy_ = feature; }

    // Names the plug-in wrote through the suite, in the order of the calls.
    std::vector<std::string> writes() const;
    const std::string& what() const { return what_; }
    Host* host() const { return host_; }

    // The property suite's work, with the API's status codes.
    OfxStatus suiteSet(const char* name, PropType type, int index, const void* value);
    OfxStatus suiteSetN(const char* name, PropType type, int count, const void* values);
    OfxStatus suiteGet(const char* name, PropType type, int index, void* value);
    OfxStatus suiteGetN(const char* name, PropType type, int count, void* values);
    OfxStatus suiteReset(const char* name);
    OfxStatus suiteDimension(const char* name, int* count);

    OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(static_cast<Handle*>(this)); }
    static PropertySet* from(OfxPropertySetHandle handle);

private:
    struct Property {
        PropType type;
        int dimension;  // 0: variable
        Access access;
        std::vector<int> ints, defaultInts;
        std::vector<double> doubles, defaultDoubles;
        std::vector<std::string> strings, defaultStrings;
        std::vector<void*> pointers, defaultPointers;
        int size() const;
        void resize(int n);
    };
    const Property& find(const std::string& name, PropType type) const;
    Property& find(const std::string& name, PropType type);
    OfxStatus writable(const char* name, PropType type, Property*& out);
    bool hidden(const char* name) const;

    Host* host_;
    std::string what_;
    std::map<std::string, Property> props_;
    std::vector<std::string> writes_;
    std::optional<Feature> governedBy_;
    mutable std::recursive_mutex mutex_;
};

const OfxPropertySuiteV1* propertySuite();

// What values a parameter type carries: `count` numbers per key (0: no value), whole
// numbers or not, or one string; `supported` is false for types this host lacks.
struct ParamShape {
    int count;
    bool integer;
    bool string;
    bool supported;
};
ParamShape paramShape(const std::string& type);

// Standard contents of each kind of set (defaults of the API).
void defineHostDescriptor(PropertySet& set, const std::vector<std::string>& contexts);
void defineEffectDescriptor(PropertySet& set, const std::string& filePath);
void defineEffectInstance(PropertySet& set, const std::string& context, void* pluginHandle);
void defineClipDescriptor(PropertySet& set, const std::string& name);
void defineClipInstance(PropertySet& set);
void defineParamDescriptor(PropertySet& set, const std::string& type, const std::string& name);

}  // namespace kh::host
