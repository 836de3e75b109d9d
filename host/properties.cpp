/*
 * Keeps named, typed lists of values, serves them to plug-ins through the OpenFX property suite,
 * and fills the standard sets for a host, effects, clips and parameters. A suite call enters
 * through a function in a static table, turns its handle into a PropertySet and ends in a suite
 * method that answers with a status code; host code calls the typed getters and setters, which
 * throw Error instead. Both routes work on the same map under one mutex per set. A property must
 * be defined before either route can use it, because setting does not create one. The define
 * functions at the end establish which names exist, their types, how many values they take and
 * whether the plug-in may write them.
 */
#include "host/properties.h"

#include <cfloat>
#include <climits>
#include <cstring>

#include "host/error.h"
#include "host/host.h"

namespace kh::host {

namespace {

// Serves the type mismatch message in find. The return after the switch covers a value outside the
// enumeration.
const char* typeName(PropType t) {
    switch (t) {
        case PropType::Int: return "int";
        case PropType::Double: return "double";
        case PropType::String: return "string";
        case PropType::Pointer: return "pointer";
    }
    return "?";
}

}  // namespace

// Counts the values held now, which can differ from the declared dimension: a property of variable
// dimension reports however many were last stored. Only the vector matching `type` is in use, so
// the others need no look.
int PropertySet::Property::size() const {
    switch (type) {
        case PropType::Int: return static_cast<int>(ints.size());
        case PropType::Double: return static_cast<int>(doubles.size());
        case PropType::String: return static_cast<int>(strings.size());
        case PropType::Pointer: return static_cast<int>(pointers.size());
    }
    return 0;
}

// Growth pads with zero, an empty string or null, and shrinking drops values from the end. The
// defaults are left alone, so suiteReset can still bring back the original count.
void PropertySet::Property::resize(int n) {
    switch (type) {
        case PropType::Int: ints.resize(n, 0); break;
        case PropType::Double: doubles.resize(n, 0.0); break;
        case PropType::String: strings.resize(n); break;
        case PropType::Pointer: pointers.resize(n, nullptr); break;
    }
}

// `what` names the set in the text of thrown errors. The host is kept for its options, and both
// places that read them test the pointer first.
PropertySet::PropertySet(Host* host, std::string what)
    : Handle(detail::Kind::PropertySet), host_(host), what_(std::move(what)) {}

// The copy gets a Handle of its own rather than a copy of the source's. Values, defaults and
// access carry over, but the log of writes does not.
PropertySet::PropertySet(const PropertySet& other)
    : Handle(detail::Kind::PropertySet), host_(other.host_), what_(other.what_) {
    // The source is locked before its map is read, which is why props_ is assigned in the body and
    // not in the initializer list.
    std::lock_guard<std::recursive_mutex> lock(other.mutex_);
    props_ = other.props_;
}

// The expected kind goes along with the handle, since parameters and other host objects travel as
// handles too. The suite functions below answer a null result with kOfxStatErrBadHandle.
PropertySet* PropertySet::from(OfxPropertySetHandle handle) {
    return detail::fromHandle<PropertySet>(handle, detail::Kind::PropertySet);
}

// Stores the values twice, as the current ones and as the defaults that suiteReset restores. A
// dimension of 0 means any number of values; otherwise pass exactly `dimension` of them, because
// suiteSetN fills a fixed property without resizing it. Defining a name again replaces the old
// property whole, with its type, access and defaults.
void PropertySet::defineInt(const std::string& name, int dimension, std::vector<int> values, Access access) {
    // The initializers are positional: after type, dimension and access come a pair of vectors
    // each for ints, doubles, strings and pointers. A new member in Property has to be matched in
    // all four define functions.
    Property p{PropType::Int, dimension, access, values, values, {}, {}, {}, {}, {}, {}};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    props_[name] = std::move(p);
}

void PropertySet::defineDouble(const std::string& name, int dimension, std::vector<double> values,
                               Access access) {
    Property p{PropType::Double, dimension, access, {}, {}, values, values, {}, {}, {}, {}};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    props_[name] = std::move(p);
}

void PropertySet::defineString(const std::string& name, int dimension, std::vector<std::string> values,
                               Access access) {
    Property p{PropType::String, dimension, access, {}, {}, {}, {}, values, values, {}, {}};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    props_[name] = std::move(p);
}

void PropertySet::definePointer(const std::string& name, int dimension, std::vector<void*> values,
                                Access access) {
    Property p{PropType::Pointer, dimension, access, {}, {}, {}, {}, {}, {}, values, values};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    props_[name] = std::move(p);
}

// Takes no lock itself, so the caller must hold mutex_ for as long as it uses the returned
// reference. A missing name and a wrong type carry the same status and differ only in the message.
const PropertySet::Property& PropertySet::find(const std::string& name, PropType type) const {
    auto it = props_.find(name);
    if (it == props_.end()) throw Error(what_ + " has no property " + name, kOfxStatErrUnknown);
    if (it->second.type != type)
        throw Error(what_ + ": " + name + " is of type " + typeName(it->second.type) + ", not " + typeName(type),
                    kOfxStatErrUnknown);
    return it->second;
}

// Reuses the const lookup and its errors. Casting const away is legitimate because this overload
// runs only on a non-const set.
PropertySet::Property& PropertySet::find(const std::string& name, PropType type) {
    return const_cast<Property&>(static_cast<const PropertySet*>(this)->find(name, type));
}

bool PropertySet::has(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return props_.count(name) != 0;
}

PropType PropertySet::type(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = props_.find(name);
    if (it == props_.end()) throw Error(what_ + " has no property " + name, kOfxStatErrUnknown);
    return it->second.type;
}

// Gives the number of values held now, not the declared dimension, so a variable property with no
// values answers 0.
int PropertySet::dimension(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = props_.find(name);
    if (it == props_.end()) throw Error(what_ + " has no property " + name, kOfxStatErrUnknown);
    return it->second.size();
}

namespace {
// Turns a bad index into an Error with its own status; `what` and `name` serve only the message.
// The result refers into the vector, so the getters copy it out before their lock is released.
template <typename V>
const typename V::value_type& at(const V& values, int index, const std::string& what, const std::string& name) {
    if (index < 0 || index >= static_cast<int>(values.size()))
        throw Error(what + ": " + name + " has no index " + std::to_string(index), kOfxStatErrBadIndex);
    return values[index];
}
}  // namespace

// The typed getters are the host's view: they look at neither access nor hidden(), so the host can
// read a property that suiteGet denies to the plug-in.
int PropertySet::getInt(const std::string& name, int index) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return at(find(name, PropType::Int).ints, index, what_, name);
}
double PropertySet::getDouble(const std::string& name, int index) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return at(find(name, PropType::Double).doubles, index, what_, name);
}
// Returns a copy made under the lock, unlike suiteGet, which hands out a pointer into the stored
// string.
std::string PropertySet::getString(const std::string& name, int index) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return at(find(name, PropType::String).strings, index, what_, name);
}
void* PropertySet::getPointer(const std::string& name, int index) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return at(find(name, PropType::Pointer).pointers, index, what_, name);
}
std::vector<int> PropertySet::ints(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return find(name, PropType::Int).ints;
}
std::vector<double> PropertySet::doubles(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return find(name, PropType::Double).doubles;
}
std::vector<std::string> PropertySet::strings(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return find(name, PropType::String).strings;
}
// The host's setters replace the whole list whatever the access, so HostOnly does not bind them.
// They leave the defaults as defined and add nothing to writes_, which records the plug-in's
// changes only. The property must already exist with this type, or find throws.
void PropertySet::setInt(const std::string& name, std::vector<int> values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    find(name, PropType::Int).ints = std::move(values);
}
void PropertySet::setDouble(const std::string& name, std::vector<double> values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    find(name, PropType::Double).doubles = std::move(values);
}
void PropertySet::setString(const std::string& name, std::vector<std::string> values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    find(name, PropType::String).strings = std::move(values);
}
void PropertySet::setPointer(const std::string& name, std::vector<void*> values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    find(name, PropType::Pointer).pointers = std::move(values);
}

std::vector<std::string> PropertySet::names() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& kv : props_) out.push_back(kv.first);
    return out;
}

// Closes the set to the plug-in except for the names given. Only properties present at the time of
// the call are affected; one defined later has the access given in its own definition.
void PropertySet::freeze(const std::vector<std::string>& stillWritable) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The blanket pass has to come first, or it would close the exceptions again.
    for (auto& kv : props_) kv.second.access = Access::HostOnly;
    for (const auto& name : stillWritable) {
        auto it = props_.find(name);
        // Names the set lacks are skipped. A listed property becomes writable even if it was
        // HostOnly before the call.
        if (it != props_.end()) it->second.access = Access::Plugin;
    }
}

// Returns a copy of the log in call order. Each successful suiteSet, suiteSetN or suiteReset adds
// one name, so repeated writes show up repeatedly, while an array write counts once however many
// values it carries.
std::vector<std::string> PropertySet::writes() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return writes_;
}

// ---- The suite's side ------------------------------------------------------------

OfxStatus PropertySet::writable(const char* name, PropType type, Property*& out) {
    // Decides whether the plug-in may write a property, and sets `out` only when the answer is
    // kOfxStatOK. The caller must hold mutex_ here and while using `out`. The null test comes
    // first because the lookups below build a std::string from the name.
    if (!name) return kOfxStatErrUnknown;
    // A refusal by the host's options is tested before existence, type and access, so a refused
    // name gets the configured status even if the set has no such property.
    if (host_ && host_->options().refusedProperties.count(name)) return host_->options().refusalStatus;
    auto it = props_.find(name);
    // A type mismatch has no code of its own; like the reference host library we answer ErrUnknown.
    if (it == props_.end() || it->second.type != type) return kOfxStatErrUnknown;
    if (it->second.access == Access::HostOnly) return kOfxStatErrValue;
    out = &it->second;
    return kOfxStatOK;
}

// `value` points at the value whatever the type, so for a string it is the address of a char
// pointer. Every check comes before the first change, so a refused call leaves both the property
// and the log as they were.
OfxStatus PropertySet::suiteSet(const char* name, PropType type, int index, const void* value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Property* p = nullptr;
    // Relies on kOfxStatOK being 0: any other status is true and is returned at once.
    if (OfxStatus st = writable(name, type, p)) return st;
    if (type == PropType::String && !*static_cast<const char* const*>(value)) return kOfxStatErrValue;
    const int size = p->size();
    if (index < 0) return kOfxStatErrBadIndex;
    // A fixed property accepts indices below its dimension; a variable one also accepts the index
    // just past its end, which appends. With dimension 2, index 1 is accepted and 2 refused; with
    // dimension 0 and three values held, index 3 appends and 4 is refused, so no gap can arise.
    if (p->dimension > 0 ? index >= p->dimension : index > size) return kOfxStatErrBadIndex;
    // For a variable property this is the append, growing it by one element. For a fixed one it
    // matters only if fewer values than the dimension are held.
    if (index >= size) p->resize(index + 1);
    switch (type) {
        case PropType::Int: p->ints[index] = *static_cast<const int*>(value); break;
        case PropType::Double: p->doubles[index] = *static_cast<const double*>(value); break;
        // The characters are copied into the std::string, so the plug-in's buffer need not outlive
        // the call.
        case PropType::String: p->strings[index] = *static_cast<const char* const*>(value); break;
        case PropType::Pointer: p->pointers[index] = *static_cast<void* const*>(value); break;
    }
    writes_.emplace_back(name);
    return kOfxStatOK;
}

// Writes values from index 0 on, after checking everything, so that an error leaves no
// half-written list.
OfxStatus PropertySet::suiteSetN(const char* name, PropType type, int count, const void* values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Property* p = nullptr;
    if (OfxStatus st = writable(name, type, p)) return st;
    // Fewer values than a fixed dimension are allowed, and the rest keep what they had: a count of
    // 1 on a property of dimension 2 changes only the first. A variable property has no upper
    // limit.
    if (count < 0 || (p->dimension > 0 && count > p->dimension)) return kOfxStatErrBadIndex;
    // A null array is accepted when the count is 0. That empties a variable property and leaves a
    // fixed one unchanged, yet both are logged as writes.
    if (count > 0 && !values) return kOfxStatErrValue;
    // All the string pointers are tested before any is stored; a null found in the middle of the
    // copying loop would come too late to leave the property untouched.
    if (type == PropType::String)
        for (int i = 0; i < count; ++i)
            if (!static_cast<const char* const*>(values)[i]) return kOfxStatErrValue;
    // A variable-dimension property becomes exactly the values given.
    if (p->dimension == 0) p->resize(count);
    for (int i = 0; i < count; ++i) {
        switch (type) {
            case PropType::Int: p->ints[i] = static_cast<const int*>(values)[i]; break;
            case PropType::Double: p->doubles[i] = static_cast<const double*>(values)[i]; break;
            case PropType::String: p->strings[i] = static_cast<const char* const*>(values)[i]; break;
            case PropType::Pointer: p->pointers[i] = static_cast<void* const*>(values)[i]; break;
        }
    }
    writes_.emplace_back(name);
    return kOfxStatOK;
}

// Tells whether the host's lean options withhold a name from the plug-in's reads. Without a
// governing value or a host nothing is hidden. The caller holds mutex_.
bool PropertySet::hidden(const char* name) const {
    return governedBy_ && host_ && host_->options().lean.hides(*governedBy_, name);
}

OfxStatus PropertySet::suiteGet(const char* name, PropType type, int index, void* value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A hidden property gives the same answer as one that does not exist, so the plug-in cannot
    // tell the two apart.
    if (!name || hidden(name)) return kOfxStatErrUnknown;
    auto it = props_.find(name);
    if (it == props_.end() || it->second.type != type) return kOfxStatErrUnknown;
    Property& p = it->second;
    if (!value) return kOfxStatErrValue;
    if (index < 0 || index >= p.size()) return kOfxStatErrBadIndex;
    switch (type) {
        case PropType::Int: *static_cast<int*>(value) = p.ints[index]; break;
        case PropType::Double: *static_cast<double*>(value) = p.doubles[index]; break;
        // The plug-in receives a pointer into the stored string, not a copy. It must not free or
        // alter it, and the pointer holds only until the property is next changed or the set goes
        // away.
        case PropType::String: *static_cast<char**>(value) = const_cast<char*>(p.strings[index].c_str()); break;
        case PropType::Pointer: *static_cast<void**>(value) = p.pointers[index]; break;
    }
    return kOfxStatOK;
}

OfxStatus PropertySet::suiteGetN(const char* name, PropType type, int count, void* values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!name || hidden(name)) return kOfxStatErrUnknown;
    auto it = props_.find(name);
    if (it == props_.end() || it->second.type != type) return kOfxStatErrUnknown;
    Property& p = it->second;
    // Stricter than some hosts, which copy what exists: asking for more is the caller's fault.
    if (count < 0 || count > p.size()) return kOfxStatErrBadIndex;
    // A count of 0 succeeds even with a null array, since nothing is copied.
    if (count > 0 && !values) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i) {
        switch (type) {
            case PropType::Int: static_cast<int*>(values)[i] = p.ints[i]; break;
            case PropType::Double: static_cast<double*>(values)[i] = p.doubles[i]; break;
            case PropType::String: static_cast<char**>(values)[i] = const_cast<char*>(p.strings[i].c_str()); break;
            case PropType::Pointer: static_cast<void**>(values)[i] = p.pointers[i]; break;
        }
    }
    return kOfxStatOK;
}

// Puts back the values given when the property was defined, and counts as a write in the log.
OfxStatus PropertySet::suiteReset(const char* name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!name) return kOfxStatErrUnknown;
    auto it = props_.find(name);
    if (it == props_.end()) return kOfxStatErrUnknown;
    Property& p = it->second;
    if (p.access == Access::HostOnly) return kOfxStatErrValue;
    // All four lists are restored without a switch because the three that do not match the type
    // are empty in both copies. The count returns too: a variable property defined empty and then
    // given three values goes back to none.
    p.ints = p.defaultInts;
    p.doubles = p.defaultDoubles;
    p.strings = p.defaultStrings;
    p.pointers = p.defaultPointers;
    writes_.emplace_back(name);
    return kOfxStatOK;
}

// Answers with the current number of values, which is what a caller needs to size its array for
// suiteGetN. No type is asked for, so any visible property qualifies.
OfxStatus PropertySet::suiteDimension(const char* name, int* count) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!name || hidden(name)) return kOfxStatErrUnknown;
    auto it = props_.find(name);
    if (it == props_.end()) return kOfxStatErrUnknown;
    if (!count) return kOfxStatErrValue;
    *count = it->second.size();
    return kOfxStatOK;
}

// ---- The suite ---------------------------------------------------------------------

namespace {

// Adapts one typed entry of the C table to suiteSet. The value arrives as an argument, and passing
// its address lets all types share a `const void*`; for strings this gives the pointer to a char
// pointer that suiteSet expects.
template <PropType T, typename V>
OfxStatus setOne(OfxPropertySetHandle h, const char* name, int index, V value) {
    PropertySet* ps = PropertySet::from(h);
    return ps ? ps->suiteSet(name, T, index, &value) : kOfxStatErrBadHandle;
}
// Here `values` is already a pointer to the first element, so it is passed on as it is, without
// taking its address.
template <PropType T, typename V>
OfxStatus setMany(OfxPropertySetHandle h, const char* name, int count, V values) {
    PropertySet* ps = PropertySet::from(h);
    return ps ? ps->suiteSetN(name, T, count, values) : kOfxStatErrBadHandle;
}
// `value` is the caller's own output pointer, and suiteGet writes through it after casting it back
// to the type T stands for.
template <PropType T, typename V>
OfxStatus getOne(OfxPropertySetHandle h, const char* name, int index, V value) {
    PropertySet* ps = PropertySet::from(h);
    return ps ? ps->suiteGet(name, T, index, value) : kOfxStatErrBadHandle;
}
template <PropType T, typename V>
OfxStatus getMany(OfxPropertySetHandle h, const char* name, int count, V values) {
    PropertySet* ps = PropertySet::from(h);
    return ps ? ps->suiteGetN(name, T, count, values) : kOfxStatErrBadHandle;
}

OfxStatus propReset(OfxPropertySetHandle h, const char* name) {
    PropertySet* ps = PropertySet::from(h);
    return ps ? ps->suiteReset(name) : kOfxStatErrBadHandle;
}
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* name, int* count) {
    PropertySet* ps = PropertySet::from(h);
    return ps ? ps->suiteDimension(name, count) : kOfxStatErrBadHandle;
}

// The entries are positional and must follow the member order of OfxPropertySuiteV1: set, setN,
// get and getN, each for pointer, string, double and int, then reset and dimension. T and V must
// agree in each entry, because beyond the templates the value travels as void* and the compiler
// can no longer catch a mismatch.
const OfxPropertySuiteV1 kPropertySuite = {
    setOne<PropType::Pointer, void*>,
    setOne<PropType::String, const char*>,
    setOne<PropType::Double, double>,
    setOne<PropType::Int, int>,
    setMany<PropType::Pointer, void* const*>,
    setMany<PropType::String, const char* const*>,
    setMany<PropType::Double, const double*>,
    setMany<PropType::Int, const int*>,
    getOne<PropType::Pointer, void**>,
    getOne<PropType::String, char**>,
    getOne<PropType::Double, double*>,
    getOne<PropType::Int, int*>,
    getMany<PropType::Pointer, void**>,
    getMany<PropType::String, char**>,
    getMany<PropType::Double, double*>,
    getMany<PropType::Int, int*>,
    propReset,
    propGetDimension,
};

}  // namespace

// The table is static and constant, so the pointer stays good for as long as the host module is
// loaded.
const OfxPropertySuiteV1* propertySuite() { return &kPropertySuite; }

// ---- Standard sets -------------------------------------------------------------------

void defineHostDescriptor(PropertySet& s, const std::vector<std::string>& contexts) {
    // Passed to every definition here: the plug-in can read what the host offers but cannot change
    // it.
    const Access R = Access::HostOnly;
    s.defineString(kOfxPropType, 1, {kOfxTypeImageEffectHost}, R);
    // Versions use dimension 0 because the number of parts may vary: this one has two, the host's
    // own below has three.
    s.defineInt(kOfxPropAPIVersion, 0, {1, 5}, R);
    s.defineString(kOfxPropName, 1, {"com.kestrelhue.TestHost"}, R);
    s.defineString(kOfxPropLabel, 1, {"KestrelHue test host"}, R);
    s.defineInt(kOfxPropVersion, 0, {1, 0, 0}, R);
    s.defineString(kOfxPropVersionLabel, 1, {"1.0"}, R);
    s.defineInt(kOfxImageEffectHostPropIsBackground, 1, {1}, R);
    s.defineInt(kOfxImageEffectPropSupportsOverlays, 1, {0}, R);
    s.defineInt(kOfxImageEffectPropSupportsMultiResolution, 1, {1}, R);
    s.defineInt(kOfxImageEffectPropSupportsTiles, 1, {1}, R);
    s.defineInt(kOfxImageEffectPropTemporalClipAccess, 1, {1}, R);
    s.defineString(kOfxImageEffectPropSupportedComponents, 0,
                   {kOfxImageComponentRGBA, kOfxImageComponentRGB, kOfxImageComponentAlpha}, R);
    // The contexts come from the caller, so different hosts can offer different ones while the
    // rest of the description stays the same.
    s.defineString(kOfxImageEffectPropSupportedContexts, 0, contexts, R);
    s.defineString(kOfxImageEffectPropSupportedPixelDepths, 0,
                   {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthHalf, kOfxBitDepthFloat}, R);
    s.defineInt(kOfxImageEffectPropSupportsMultipleClipDepths, 1, {0}, R);
    s.defineInt(kOfxImageEffectPropSupportsMultipleClipPARs, 1, {0}, R);
    s.defineInt(kOfxImageEffectPropSetableFrameRate, 1, {0}, R);
    s.defineInt(kOfxImageEffectPropSetableFielding, 1, {0}, R);
    s.defineInt(kOfxImageEffectInstancePropSequentialRender, 1, {2}, R);
    s.defineInt(kOfxParamHostPropSupportsCustomInteract, 1, {0}, R);
    s.defineInt(kOfxParamHostPropSupportsStringAnimation, 1, {0}, R);
    // Choices and booleans are offered as able to animate, but defineParamDescriptor starts them
    // with animation off, so a plug-in has to turn it on for each parameter.
    s.defineInt(kOfxParamHostPropSupportsChoiceAnimation, 1, {1}, R);
    s.defineInt(kOfxParamHostPropSupportsBooleanAnimation, 1, {1}, R);
    s.defineInt(kOfxParamHostPropSupportsCustomAnimation, 1, {0}, R);
    s.defineInt(kOfxParamHostPropSupportsParametricAnimation, 1, {0}, R);
    s.defineInt(kOfxParamHostPropSupportsStrChoice, 1, {0}, R);
    s.defineInt(kOfxParamHostPropSupportsStrChoiceAnimation, 1, {0}, R);
    // By the standard, -1 means that there is no limit on the number of parameters.
    s.defineInt(kOfxParamHostPropMaxParameters, 1, {-1}, R);
    s.defineInt(kOfxParamHostPropMaxPages, 1, {-1}, R);
    s.defineInt(kOfxParamHostPropPageRowColumnCount, 2, {1, 1000}, R);
    s.definePointer(kOfxPropHostOSHandle, 1, {nullptr}, R);
    // These capabilities are the strings "true" and "false", not integers, so they must be defined
    // and read as strings. All GPU routes are declined, which leaves the CPU rendering announced
    // below.
    for (const char* gpu : {kOfxImageEffectPropOpenGLRenderSupported, kOfxImageEffectPropCudaRenderSupported,
                            kOfxImageEffectPropCudaStreamSupported, kOfxImageEffectPropMetalRenderSupported,
                            kOfxImageEffectPropOpenCLRenderSupported, kOfxImageEffectPropOpenCLSupported})
        s.defineString(gpu, 1, {"false"}, R);
    s.defineString(kOfxImageEffectPropCPURenderSupported, 1, {"true"}, R);
    s.defineInt(kOfxImageEffectPropRenderQualityDraft, 1, {0}, R);
    s.defineString(kOfxImageEffectHostPropNativeOrigin, 1, {kOfxHostNativeOriginBottomLeft}, R);
}

// Defines what a plug-in finds when it describes an effect. Only the type and the file path are
// marked HostOnly; the others take the default access of the define functions.
void defineEffectDescriptor(PropertySet& s, const std::string& filePath) {
    const Access R = Access::HostOnly;
    s.defineString(kOfxPropType, 1, {kOfxTypeImageEffect}, R);
    s.defineString(kOfxPropLabel, 1, {""});
    s.defineString(kOfxPropShortLabel, 1, {""});
    s.defineString(kOfxPropLongLabel, 1, {""});
    s.defineString(kOfxPropPluginDescription, 1, {""});
    s.defineInt(kOfxPropVersion, 0, {});
    s.defineString(kOfxPropVersionLabel, 1, {""});
    s.defineString(kOfxPropIcon, 2, {"", ""});
    s.defineString(kOfxImageEffectPluginPropGrouping, 1, {""});
    // Contexts and pixel depths start empty with a variable dimension, so a plug-in can append
    // them one at a time at index 0, 1 and so on, or set them all at once.
    s.defineString(kOfxImageEffectPropSupportedContexts, 0, {});
    s.defineString(kOfxImageEffectPropSupportedPixelDepths, 0, {});
    s.defineInt(kOfxImageEffectPluginPropSingleInstance, 1, {0});
    s.defineInt(kOfxImageEffectPluginPropHostFrameThreading, 1, {1});
    s.defineString(kOfxImageEffectPluginRenderThreadSafety, 1, {kOfxImageEffectRenderInstanceSafe});
    s.defineInt(kOfxImageEffectPropSupportsMultiResolution, 1, {1});
    s.defineInt(kOfxImageEffectPropSupportsTiles, 1, {1});
    s.defineInt(kOfxImageEffectPropTemporalClipAccess, 1, {0});
    s.defineInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, 1, {1});
    s.defineInt(kOfxImageEffectPropSupportsMultipleClipDepths, 1, {0});
    s.defineInt(kOfxImageEffectPropSupportsMultipleClipPARs, 1, {0});
    s.defineString(kOfxImageEffectPropClipPreferencesSlaveParam, 0, {});
    s.defineInt(kOfxImageEffectInstancePropSequentialRender, 1, {0});
    s.definePointer(kOfxImageEffectPluginPropOverlayInteractV1, 1, {nullptr});
    s.definePointer(kOfxImageEffectPluginPropOverlayInteractV2, 1, {nullptr});
    // The same names as in the host's descriptor, but here they state what the effect supports,
    // with no GPU route until changed.
    for (const char* gpu : {kOfxImageEffectPropOpenGLRenderSupported, kOfxImageEffectPropCudaRenderSupported,
                            kOfxImageEffectPropCudaStreamSupported, kOfxImageEffectPropMetalRenderSupported,
                            kOfxImageEffectPropOpenCLRenderSupported, kOfxImageEffectPropOpenCLSupported})
        s.defineString(gpu, 1, {"false"});
    s.defineString(kOfxImageEffectPropCPURenderSupported, 1, {"true"});
    s.defineString(kOfxImageEffectPropNoSpatialAwareness, 1, {"false"});
    s.defineString(kOfxImageEffectPropColourManagementStyle, 1, {kOfxImageEffectColourManagementNone});
    s.defineString(kOfxImageEffectPropColourManagementAvailableConfigs, 0, {});
    s.defineString(kOfxPluginPropParamPageOrder, 0, {});
    s.defineInt(kOfxPropParamSetNeedsSyncing, 1, {0});
    s.defineString(kOfxPluginPropFilePath, 1, {filePath}, R);
}

void defineEffectInstance(PropertySet& s, const std::string& context, void* pluginHandle) {
    const Access R = Access::HostOnly;
    s.defineString(kOfxPropType, 1, {kOfxTypeImageEffectInstance}, R);
    s.defineString(kOfxImageEffectPropContext, 1, {context}, R);
    // Starts as null and is left without R, unlike the plug-in handle next to it, which the host
    // alone provides.
    s.definePointer(kOfxPropInstanceData, 1, {nullptr});
    s.definePointer(kOfxImageEffectPropPluginHandle, 1, {pluginHandle}, R);
    // Size and extent are equal and the offset is zero, so the extent covers the project exactly,
    // from (0, 0) to (1920, 1080).
    s.defineDouble(kOfxImageEffectPropProjectSize, 2, {1920, 1080}, R);
    s.defineDouble(kOfxImageEffectPropProjectOffset, 2, {0, 0}, R);
    s.defineDouble(kOfxImageEffectPropProjectExtent, 2, {1920, 1080}, R);
    s.defineDouble(kOfxImageEffectPropProjectPixelAspectRatio, 1, {1.0}, R);
    // 100 frames, in step with the clips' frame range of 0 to 99 in defineClipInstance; change the
    // two together.
    s.defineDouble(kOfxImageEffectInstancePropEffectDuration, 1, {100.0}, R);
    s.defineInt(kOfxImageEffectInstancePropSequentialRender, 1, {0});
    s.defineInt(kOfxImageEffectPropSupportsTiles, 1, {0});
    s.defineString(kOfxImageEffectPropOpenGLRenderSupported, 1, {"false"});
    s.defineDouble(kOfxImageEffectPropFrameRate, 1, {24.0}, R);
    s.defineInt(kOfxPropIsInteractive, 1, {0}, R);
    s.defineInt(kOfxPropParamSetNeedsSyncing, 1, {0});
}

// The clip's name also serves as all three labels until other ones are set. The name itself is
// HostOnly, the labels are not.
void defineClipDescriptor(PropertySet& s, const std::string& name) {
    const Access R = Access::HostOnly;
    s.defineString(kOfxPropType, 1, {kOfxTypeClip}, R);
    s.defineString(kOfxPropName, 1, {name}, R);
    s.defineString(kOfxPropLabel, 1, {name});
    s.defineString(kOfxPropShortLabel, 1, {name});
    s.defineString(kOfxPropLongLabel, 1, {name});
    s.defineString(kOfxImageEffectPropSupportedComponents, 0, {});
    s.defineInt(kOfxImageEffectPropTemporalClipAccess, 1, {0});
    s.defineInt(kOfxImageClipPropOptional, 1, {0});
    s.defineInt(kOfxImageClipPropIsMask, 1, {0});
    s.defineString(kOfxImageClipPropFieldExtraction, 1, {kOfxImageFieldDoubled});
    s.defineInt(kOfxImageEffectPropSupportsTiles, 1, {1});
}

// A clip instance: the descriptor's properties, then what the host knows of the clip.
// The plug-in may no longer write any of them.
void defineClipInstance(PropertySet& s) {
    const Access R = Access::HostOnly;
    // Affects only what the descriptor has already put in the set, so each definition below has to
    // pass R itself.
    s.freeze();
    // Depth and components equal their unmapped counterparts below, so the clip appears as float
    // RGBA with no conversion by the host.
    s.defineString(kOfxImageEffectPropPixelDepth, 1, {kOfxBitDepthFloat}, R);
    s.defineString(kOfxImageEffectPropComponents, 1, {kOfxImageComponentRGBA}, R);
    s.defineString(kOfxImageClipPropUnmappedPixelDepth, 1, {kOfxBitDepthFloat}, R);
    s.defineString(kOfxImageClipPropUnmappedComponents, 1, {kOfxImageComponentRGBA}, R);
    s.defineString(kOfxImageEffectPropPreMultiplication, 1, {kOfxImageUnPreMultiplied}, R);
    s.defineDouble(kOfxImagePropPixelAspectRatio, 1, {1.0}, R);
    s.defineDouble(kOfxImageEffectPropFrameRate, 1, {24.0}, R);
    s.defineDouble(kOfxImageEffectPropUnmappedFrameRate, 1, {24.0}, R);
    // Both ends are included, so 0 to 99 is 100 frames, the effect duration given in
    // defineEffectInstance.
    s.defineDouble(kOfxImageEffectPropFrameRange, 2, {0.0, 99.0}, R);
    s.defineDouble(kOfxImageEffectPropUnmappedFrameRange, 2, {0.0, 99.0}, R);
    s.defineString(kOfxImageClipPropFieldOrder, 1, {kOfxImageFieldNone}, R);
    s.defineInt(kOfxImageClipPropConnected, 1, {1}, R);
    s.defineInt(kOfxImageClipPropContinuousSamples, 1, {0}, R);
}

// Maps a parameter type to the number of its values, whether they are integers, whether they are
// strings, and a last flag that is false only for types not handled here. defineParamDescriptor
// builds on this, so a new type needs an entry here first. Booleans and choices count as single
// integers, a choice being the index of its option.
ParamShape paramShape(const std::string& type) {
    if (type == kOfxParamTypeInteger || type == kOfxParamTypeBoolean || type == kOfxParamTypeChoice)
        return {1, true, false, true};
    if (type == kOfxParamTypeDouble) return {1, false, false, true};
    if (type == kOfxParamTypeRGBA) return {4, false, false, true};
    if (type == kOfxParamTypeRGB) return {3, false, false, true};
    if (type == kOfxParamTypeDouble2D) return {2, false, false, true};
    if (type == kOfxParamTypeDouble3D) return {3, false, false, true};
    if (type == kOfxParamTypeInteger2D) return {2, true, false, true};
    if (type == kOfxParamTypeInteger3D) return {3, true, false, true};
    if (type == kOfxParamTypeString || type == kOfxParamTypeCustom || type == kOfxParamTypeStrChoice)
        return {1, false, true, true};
    // These types carry no value, hence a count of 0; the last flag is what sets them apart from
    // the unhandled types below.
    if (type == kOfxParamTypeGroup || type == kOfxParamTypePage || type == kOfxParamTypePushButton)
        return {0, false, false, true};
    return {0, false, false, false};  // Parametric, Bytes and anything unknown
}

// Works from the general to the particular: first what every parameter has, then what its type
// adds, with an early return once a type has all it needs. A property added further down therefore
// reaches only the types that get that far.
void defineParamDescriptor(PropertySet& s, const std::string& type, const std::string& name) {
    const Access R = Access::HostOnly;
    const ParamShape shape = paramShape(type);
    const int n = shape.count;
    s.defineString(kOfxPropType, 1, {kOfxTypeParameter}, R);
    s.defineString(kOfxPropName, 1, {name}, R);
    s.defineString(kOfxPropLabel, 1, {name});
    s.defineString(kOfxPropShortLabel, 1, {name});
    s.defineString(kOfxPropLongLabel, 1, {name});
    s.defineString(kOfxParamPropType, 1, {type}, R);
    s.defineString(kOfxParamPropHint, 1, {""});
    s.defineString(kOfxParamPropScriptName, 1, {name});
    s.defineString(kOfxParamPropParent, 1, {""});
    s.defineInt(kOfxParamPropSecret, 1, {0});
    s.defineInt(kOfxParamPropEnabled, 1, {1});
    s.definePointer(kOfxParamPropDataPtr, 1, {nullptr});
    s.defineString(kOfxPropIcon, 2, {"", ""});
    if (type == kOfxParamTypePage) {
        s.defineString(kOfxParamPropPageChild, 0, {});
        return;
    }
    if (type == kOfxParamTypeGroup) {
        s.defineInt(kOfxParamPropGroupOpen, 1, {1});
        return;
    }
    // Types that paramShape does not handle have a count of 0 too, so they also end here with just
    // the common properties.
    if (n == 0) return;  // push button

    // Numbers, positions and colours animate unless told otherwise, while strings, booleans and
    // the kinds of choice do not. The property defined next is only the starting value.
    const bool animatesByDefault =
        !(type == kOfxParamTypeString || type == kOfxParamTypeBoolean || type == kOfxParamTypeChoice ||
          type == kOfxParamTypeCustom || type == kOfxParamTypeStrChoice);
    s.defineInt(kOfxParamPropAnimates, 1, {animatesByDefault ? 1 : 0});
    // Whether keys exist is for the host to report, so this is HostOnly, whereas the property
    // above, which permits animation, is not.
    s.defineInt(kOfxParamPropIsAnimating, 1, {0}, R);
    s.defineInt(kOfxParamPropIsAutoKeying, 1, {0}, R);
    s.defineInt(kOfxParamPropPersistant, 1, {1});
    s.defineInt(kOfxParamPropEvaluateOnChange, 1, {1});
    s.defineInt(kOfxParamPropCanUndo, 1, {1});
    s.defineString(kOfxParamPropCacheInvalidation, 1, {kOfxParamInvalidateValueChange});
    s.defineInt(kOfxParamPropPluginMayWrite, 1, {0});

    // A string parameter holds one value and has no range, so it leaves before the numeric
    // properties below.
    if (shape.string) {
        s.defineString(kOfxParamPropDefault, 1, {""});
        if (type == kOfxParamTypeString) {
            s.defineString(kOfxParamPropStringMode, 1, {kOfxParamStringIsSingleLine});
            s.defineInt(kOfxParamPropStringFilePathExists, 1, {1});
        }
        if (type == kOfxParamTypeStrChoice) {
            s.defineString(kOfxParamPropChoiceOption, 0, {});
            s.defineString(kOfxParamPropChoiceEnum, 0, {});
            s.defineInt(kOfxParamPropChoiceOrder, 0, {});
        }
        return;
    }
    if (shape.integer) {
        // The parentheses matter: `std::vector<int>(n, 0)` makes n zeros, while braces would make
        // the two elements n and 0. For a 3D integer the result is 0, 0, 0.
        s.defineInt(kOfxParamPropDefault, n, std::vector<int>(n, 0));
        // A choice is limited by its list of options, which starts empty, so it gets no minimum or
        // maximum; a boolean gets neither list nor range.
        if (type == kOfxParamTypeChoice) {
            s.defineString(kOfxParamPropChoiceOption, 0, {});
            s.defineInt(kOfxParamPropChoiceOrder, 0, {});
        } else if (type != kOfxParamTypeBoolean) {
            // The full range of int stands for no limit, with one bound for each of the n values.
            for (const char* p : {kOfxParamPropMin, kOfxParamPropDisplayMin})
                s.defineInt(p, n, std::vector<int>(n, INT_MIN));
            for (const char* p : {kOfxParamPropMax, kOfxParamPropDisplayMax})
                s.defineInt(p, n, std::vector<int>(n, INT_MAX));
        }
    } else {
        s.defineDouble(kOfxParamPropDefault, n, std::vector<double>(n, 0.0));
        // The lowest double is -DBL_MAX. DBL_MIN would be wrong here, as it is the smallest
        // positive normal value and would shut out zero and everything negative.
        for (const char* p : {kOfxParamPropMin, kOfxParamPropDisplayMin})
            s.defineDouble(p, n, std::vector<double>(n, -DBL_MAX));
        for (const char* p : {kOfxParamPropMax, kOfxParamPropDisplayMax})
            s.defineDouble(p, n, std::vector<double>(n, DBL_MAX));
        // Colours get a default and a range but no step, digits, double type or coordinate system,
        // which belong to plain numbers and positions.
        if (type != kOfxParamTypeRGB && type != kOfxParamTypeRGBA) {
            s.defineDouble(kOfxParamPropIncrement, 1, {1.0});
            s.defineInt(kOfxParamPropDigits, 1, {2});
            s.defineString(kOfxParamPropDoubleType, 1, {kOfxParamDoubleTypePlain});
            s.defineString(kOfxParamPropDefaultCoordinateSystem, 1, {kOfxParamCoordinatesCanonical});
        }
        if (type == kOfxParamTypeDouble) s.defineInt(kOfxParamPropShowTimeMarker, 1, {0});
    }
    // The labels must number exactly n to fit the dimension: for a 2D type the resize drops "z"
    // and leaves "x" and "y". Three names suffice because RGBA, the only type with four values, is
    // excluded.
    if (n >= 2 && type != kOfxParamTypeRGB && type != kOfxParamTypeRGBA) {
        std::vector<std::string> labels{"x", "y", "z"};
        labels.resize(n);
        s.defineString(kOfxParamPropDimensionLabel, n, labels);
    }
    // Only numeric parameters, including booleans, choices and colours, get this far; groups,
    // pages, push buttons and strings have already returned.
    s.definePointer(kOfxParamPropInteractV1, 1, {nullptr});
    s.defineInt(kOfxParamPropHasHostOverlayHandle, 1, {0}, R);
    s.defineInt(kOfxParamPropUseHostOverlayHandle, 1, {0});
}

}  // namespace kh::host
