/*
 * Implements the parameters of an OpenFX host: values that are constant or keyed over time, the
 * sets that own them, and the C function table a plug-in calls. A call turns its opaque handle
 * back into an object, answers kOfxStatErrBadHandle if that fails, and usually passes on to a
 * suite method that does the work. Descriptors are defined first and then copied into instances,
 * and only instances answer value and key calls from the suite. A mutex in each parameter guards
 * its constant, string and keys.
 */
#include "host/params.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>

#include "host/error.h"
#include "host/host.h"

namespace kh::host {

namespace {

// What a plug-in may still change on a parameter instance.
const std::vector<std::string> kInstanceWritable = {
    kOfxPropLabel,         kOfxPropShortLabel, kOfxPropLongLabel,         kOfxParamPropHint,
    kOfxParamPropSecret,   kOfxParamPropEnabled, kOfxParamPropDataPtr,    kOfxParamPropEvaluateOnChange,
    kOfxParamPropDisplayMin, kOfxParamPropDisplayMax, kOfxParamPropChoiceOption, kOfxPropIcon,
};

// Stream formatting keeps messages short: 0.5 prints as 0.5, where std::to_string would give
// 0.500000.
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

// Makes a descriptor. Its default lives only in the properties; a value is first stored when the
// copy constructor makes an instance of it.
Param::Param(Host* host, const std::string& type, const std::string& name)
    : Handle(detail::Kind::Param),
      type_(type),
      name_(name),
      shape_(paramShape(type)),
      instance_(false),
      props_(host, "parameter " + name) {
    defineParamDescriptor(props_, type, name);
}

// Copies the description but not the value or keys of d, so an instance starts at its default
// property with no animation. With instance false the copy stays a descriptor.
Param::Param(const Param& d, bool instance)
    : Handle(detail::Kind::Param),
      type_(d.type_),
      name_(d.name_),
      shape_(d.shape_),
      instance_(instance),
      props_(d.props_) {
    if (!instance_) return;
    // The type has to be written before the freeze, because kOfxPropType is not in the list of
    // properties that stay writable.
    props_.setString(kOfxPropType, {kOfxTypeParameterInstance});
    props_.freeze(kInstanceWritable);
    if (shape_.string) {
        string_ = props_.getString(kOfxParamPropDefault);
    } else if (shape_.count > 0) {
        // Integer defaults are widened to double, which holds an int exactly. Keys, constants and
        // clamping can then share one representation, and shape_.integer decides how a value is
        // read back.
        if (shape_.integer) {
            for (int v : props_.ints(kOfxParamPropDefault)) static_.push_back(v);
        } else {
            static_ = props_.doubles(kOfxParamPropDefault);
        }
    }
}

Param* Param::from(OfxParamHandle handle) { return detail::fromHandle<Param>(handle, detail::Kind::Param); }

bool Param::animates() const { return props_.has(kOfxParamPropAnimates) && props_.getInt(kOfxParamPropAnimates); }

// The caller must hold mutex_. Outside the keys the nearest key's value holds. With keys 0 at time
// 10 and 5 at time 20, time 5 gives 0, time 25 gives 5, and time 12 gives f = 0.2 and so 1.0; a
// whole-number type would still give 0 there.
std::vector<double> Param::valueAtLocked(double time) const {
    if (keys_.empty()) return static_;
    // Finds the first key not earlier than the time. The end and begin cases are handled before
    // std::prev is used for interpolation, since the first key has no predecessor.
    auto after = keys_.lower_bound(time);
    if (after == keys_.end()) return std::prev(after)->second;
    if (after->first == time || after == keys_.begin()) return after->second;
    auto before = std::prev(after);
    // Whole-number types hold the earlier key; the others interpolate linearly.
    if (shape_.integer) return before->second;
    // Map keys are distinct and after is the later one, so the divisor is above zero.
    const double f = (time - before->first) / (after->first - before->first);
    std::vector<double> out(before->second.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = before->second[i] + f * (after->second[i] - before->second[i]);
    return out;
}

std::vector<double> Param::valueAt(double time) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return valueAtLocked(time);
}

std::string Param::stringValue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return string_;
}

std::vector<double> Param::keyTimes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> out;
    for (const auto& kv : keys_) out.push_back(kv.first);
    return out;
}

// Returns an empty string for an acceptable value and a message otherwise. Neither set nor
// suiteSet calls it: set stores what it is given, and suiteSet clamps instead of refusing.
std::string Param::check(const std::vector<double>& v) const {
    if (shape_.string || shape_.count == 0) return name_ + " has no numeric value";
    // The count is settled first because the choice and boolean branches read v[0] without looking
    // at the size.
    if (static_cast<int>(v.size()) != shape_.count)
        return name_ + " takes " + std::to_string(shape_.count) + " value(s), not " + std::to_string(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (shape_.integer && !(std::floor(v[i]) == v[i]))
            return name_ + " takes whole numbers, not " + number(v[i]);
    }
    if (type_ == kOfxParamTypeChoice) {
        const int n = props_.dimension(kOfxParamPropChoiceOption);
        // Written as a negated condition so that NaN, which fails both comparisons, is refused;
        // the range test below does the same. With three options 2 passes and 3 does not.
        if (!(v[0] >= 0 && v[0] < n))
            return name_ + ": option " + number(v[0]) + " does not exist (0 to " + std::to_string(n - 1) + ")";
        return "";
    }
    if (type_ == kOfxParamTypeBoolean) {
        if (v[0] != 0 && v[0] != 1) return name_ + " is a boolean (0 or 1), not " + number(v[0]);
        return "";
    }
    // A type without a minimum property has no range to enforce, so a value of the right count
    // passes.
    if (!props_.has(kOfxParamPropMin)) return "";
    for (size_t i = 0; i < v.size(); ++i) {
        double lo, hi;
        if (shape_.integer) {
            lo = props_.getInt(kOfxParamPropMin, int(i));
            hi = props_.getInt(kOfxParamPropMax, int(i));
        } else {
            lo = props_.getDouble(kOfxParamPropMin, int(i));
            hi = props_.getDouble(kOfxParamPropMax, int(i));
        }
        if (!(v[i] >= lo && v[i] <= hi))
            return name_ + ": " + number(v[i]) + " is outside the range " + number(lo) + " to " + number(hi);
    }
    return "";
}

// Expects as many values as the shape has, as suiteSet supplies. With three options a choice of 7
// becomes 2 and -1 becomes 0; with no options the outer max still yields 0.
std::vector<double> Param::clamp(std::vector<double> v) const {
    if (type_ == kOfxParamTypeChoice) {
        const int n = props_.dimension(kOfxParamPropChoiceOption);
        v[0] = std::max(0.0, std::min(v[0], double(n - 1)));
    } else if (type_ == kOfxParamTypeBoolean) {
        v[0] = v[0] != 0 ? 1 : 0;
    } else if (props_.has(kOfxParamPropMin)) {
        for (size_t i = 0; i < v.size(); ++i) {
            const double lo = shape_.integer ? props_.getInt(kOfxParamPropMin, int(i))
                                             : props_.getDouble(kOfxParamPropMin, int(i));
            const double hi = shape_.integer ? props_.getInt(kOfxParamPropMax, int(i))
                                             : props_.getDouble(kOfxParamPropMax, int(i));
            // The argument order settles NaN: std::min(v[i], hi) keeps it because hi < NaN is
            // false, and std::max(lo, NaN) then returns lo, so NaN ends at the minimum.
            v[i] = std::max(lo, std::min(v[i], hi));
        }
    }
    return v;
}

// A time adds a key, or replaces the one at exactly that time. Without a time, or on a parameter
// that does not animate, the value becomes the constant and the whole animation is dropped.
void Param::set(const std::vector<double>& values, const double* time) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (time && animates()) {
        keys_[*time] = values;
    } else {
        keys_.clear();
        static_ = values;
    }
    keysChanged();
}

// Call this after each change to keys_, with mutex_ held. It does not lock by itself, since its
// callers already hold the mutex and std::mutex is not recursive.
void Param::keysChanged() {
    // Hosts keep the instance's animation state beside its keys.
    if (instance_ && props_.has(kOfxParamPropIsAnimating))
        props_.setInt(kOfxParamPropIsAnimating, {keys_.empty() ? 0 : 1});
}

void Param::setString(const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    string_ = value;
}

// ---- Suite work --------------------------------------------------------------------

namespace {

// A stored value as the whole number an integer get hands out: truncated, held
// at the int range, NaN as 0, where a plain conversion would be undefined.
int wholeNumber(double v) {
    // NaN has to be caught first, because it fails both comparisons below and would reach the
    // cast. Otherwise 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
    if (std::isnan(v)) return 0;
    if (v <= double(INT_MIN)) return INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

// Reads output pointers from the argument list: one const char** for a string, else one int* or
// double* per component. The time has no effect on strings, which have no keys.
OfxStatus Param::suiteGet(double time, va_list ap) const {
    if (!instance_ || shape_.count == 0) return kOfxStatErrBadHandle;
    if (shape_.string) {
        const char** out = va_arg(ap, const char**);
        if (!out) return kOfxStatErrValue;
        // The plug-in gets a pointer into string_, not a copy to own. The lock covers only the
        // taking of the address, so the pointer is good just until the string next changes.
        std::lock_guard<std::mutex> lock(mutex_);
        *out = string_.c_str();
        return kOfxStatOK;
    }
    // All components are taken in one locked read, so they belong to the same moment even if
    // another thread sets the parameter. A null pointer further along stops the loop with the
    // earlier components already written.
    const std::vector<double> v = valueAt(time);
    for (int i = 0; i < shape_.count; ++i) {
        if (shape_.integer) {
            int* out = va_arg(ap, int*);
            if (!out) return kOfxStatErrValue;
            *out = wholeNumber(v[i]);
        } else {
            double* out = va_arg(ap, double*);
            if (!out) return kOfxStatErrValue;
            *out = v[i];
        }
    }
    return kOfxStatOK;
}

// A null time means a plain set, which also clears the keys. Strings ignore the time and replace
// their single value.
OfxStatus Param::suiteSet(const double* time, va_list ap) {
    if (!instance_ || shape_.count == 0) return kOfxStatErrBadHandle;
    if (shape_.string) {
        const char* in = va_arg(ap, const char*);
        if (!in) return kOfxStatErrValue;
        setString(in);
        return kOfxStatOK;
    }
    std::vector<double> v(shape_.count);
    // va_arg must name the type that was really passed, so integer shapes read int and the others
    // double. A float argument arrives as double through the ellipsis.
    for (int i = 0; i < shape_.count; ++i) v[i] = shape_.integer ? va_arg(ap, int) : va_arg(ap, double);
    // A host keeps what the plug-in writes inside the declared range.
    set(clamp(v), time);
    return kOfxStatOK;
}

OfxStatus Param::suiteDerivative(double time, va_list ap) const {
    if (!instance_ || shape_.count == 0 || shape_.integer || shape_.string) return kOfxStatErrBadHandle;
    std::vector<double> d(shape_.count, 0.0);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // upper_bound skips a key at exactly this time, so a key takes the slope of the segment
        // that follows it. With 0 at time 10 and 5 at time 20 the result is 0.5 from 10 up to, but
        // not at, 20, and 0 elsewhere, where the value is held.
        auto after = keys_.upper_bound(time);
        if (!keys_.empty() && after != keys_.end() && after != keys_.begin()) {
            auto before = std::prev(after);
            for (int i = 0; i < shape_.count; ++i)
                d[i] = (after->second[i] - before->second[i]) / (after->first - before->first);
        }
    }
    for (int i = 0; i < shape_.count; ++i) {
        double* out = va_arg(ap, double*);
        if (!out) return kOfxStatErrValue;
        *out = d[i];
    }
    return kOfxStatOK;
}

// Takes no lock of its own: keyTimes and valueAt each lock mutex_, and holding it here would
// deadlock. With keys 0 at time 0 and 10 at time 10, the integral from 5 to 20 is 37.5 up to the
// last key plus 100 after it, 137.5.
OfxStatus Param::suiteIntegral(double t1, double t2, va_list ap) const {
    if (!instance_ || shape_.count == 0 || shape_.integer || shape_.string) return kOfxStatErrBadHandle;
    // The value is piecewise linear, so the trapezoid rule over the keys is exact.
    std::vector<double> times{t1};
    // Only keys strictly between the limits are added, since the limits are samples themselves.
    for (double k : keyTimes())
        if (k > std::min(t1, t2) && k < std::max(t1, t2)) times.push_back(k);
    times.push_back(t2);
    // Keys come in ascending order, so a backward integral needs the inner ones reversed while t1
    // and t2 stay at the ends. Each step is then negative, and 20 to 5 gives minus the result of 5
    // to 20.
    if (t2 < t1) std::sort(times.begin() + 1, times.end() - 1, std::greater<double>());
    std::vector<double> sum(shape_.count, 0.0);
    for (size_t k = 1; k < times.size(); ++k) {
        const auto a = valueAt(times[k - 1]), b = valueAt(times[k]);
        for (int i = 0; i < shape_.count; ++i) sum[i] += 0.5 * (a[i] + b[i]) * (times[k] - times[k - 1]);
    }
    for (int i = 0; i < shape_.count; ++i) {
        double* out = va_arg(ap, double*);
        if (!out) return kOfxStatErrValue;
        *out = sum[i];
    }
    return kOfxStatOK;
}

OfxStatus Param::suiteNumKeys(unsigned* n) const {
    if (!instance_) return kOfxStatErrBadHandle;
    if (!n) return kOfxStatErrValue;
    std::lock_guard<std::mutex> lock(mutex_);
    *n = static_cast<unsigned>(keys_.size());
    return kOfxStatOK;
}

OfxStatus Param::suiteKeyTime(unsigned nth, double* time) const {
    if (!instance_) return kOfxStatErrBadHandle;
    if (!time) return kOfxStatErrValue;
    std::lock_guard<std::mutex> lock(mutex_);
    // Keys count from 0 in time order. This test keeps std::next from stepping beyond the last
    // key.
    if (nth >= keys_.size()) return kOfxStatErrBadIndex;
    *time = std::next(keys_.begin(), nth)->first;
    return kOfxStatOK;
}

// Direction 0 wants a key at exactly the time, a negative one the nearest earlier key and a
// positive one the nearest later key. With keys at 10, 20 and 30, time 20 gives index 1, 0 and 2
// respectively. When none fits, index is left untouched.
OfxStatus Param::suiteKeyIndex(double time, int direction, int* index) const {
    if (!instance_) return kOfxStatErrBadHandle;
    if (!index) return kOfxStatErrValue;
    std::lock_guard<std::mutex> lock(mutex_);
    int i = 0;
    int found = -1;
    for (const auto& kv : keys_) {
        if (direction == 0 && kv.first == time) found = i;
        // Keys are visited in ascending order, so overwriting ends on the latest earlier key,
        // while the next line must keep its first match.
        if (direction < 0 && kv.first < time) found = i;
        if (direction > 0 && kv.first > time && found < 0) found = i;
        ++i;
    }
    if (found < 0) return kOfxStatFailed;
    *index = found;
    return kOfxStatOK;
}

OfxStatus Param::suiteDeleteKey(double time) {
    if (!instance_) return kOfxStatErrBadHandle;
    std::lock_guard<std::mutex> lock(mutex_);
    // The match is exact, so the time has to equal the stored double, as suiteKeyTime returns it.
    auto it = keys_.find(time);
    if (it == keys_.end()) return kOfxStatErrBadIndex;
    // The last key's value becomes the constant, so the parameter does not jump back to an older
    // one. This must precede the erase, which invalidates the iterator.
    if (keys_.size() == 1) static_ = it->second;
    keys_.erase(it);
    keysChanged();
    return kOfxStatOK;
}

OfxStatus Param::suiteDeleteAllKeys() {
    if (!instance_) return kOfxStatErrBadHandle;
    std::lock_guard<std::mutex> lock(mutex_);
    // With all keys going at once, the earliest key's value is the one kept as the constant, and
    // it has to be read before the clear.
    if (!keys_.empty()) static_ = keys_.begin()->second;
    keys_.clear();
    keysChanged();
    return kOfxStatOK;
}

// Replaces the constant, string and keys with those of the source. The types must match because
// stored values are sized and read by the type's shape.
OfxStatus Param::suiteCopy(const Param& from, double offset, const OfxRangeD* range) {
    if (!instance_ || !from.instance_) return kOfxStatErrBadHandle;
    if (from.type_ != type_) return kOfxStatErrValue;
    // Must come before the lock: a self-copy would lock the same mutex twice, and clearing the
    // keys would empty the source.
    if (&from == this) return kOfxStatOK;
    // Takes both mutexes with deadlock avoidance, so copies running in opposite directions on two
    // threads cannot block each other.
    std::scoped_lock lock(mutex_, from.mutex_);
    static_ = from.static_;
    string_ = from.string_;
    keys_.clear();
    // The range applies to source times, both ends included, before the offset is added. With
    // range 10 to 20 and offset 5, a key at 10 lands at 15 and one at 25 is left out. A null range
    // takes all keys.
    for (const auto& kv : from.keys_)
        if (!range || (kv.first >= range->min && kv.first <= range->max)) keys_[kv.first + offset] = kv.second;
    keysChanged();
    return kOfxStatOK;
}

// ---- Parameter sets ------------------------------------------------------------------

ParamSet::ParamSet(Host* host, PropertySet* effectProps, bool descriptor)
    : Handle(detail::Kind::ParamSet), host_(host), effectProps_(effectProps), descriptor_(descriptor) {}

// Makes a new Param for each one in d, in the same order; they become instances unless this set is
// itself a descriptor. The effect's properties come from the caller, not from d.
ParamSet::ParamSet(const ParamSet& d, PropertySet* effectProps, bool descriptor)
    : Handle(detail::Kind::ParamSet), host_(d.host_), effectProps_(effectProps), descriptor_(descriptor) {
    for (const auto& p : d.params_) {
        params_.push_back(std::make_unique<Param>(*p, !descriptor));
        // The map holds plain pointers into objects that params_ owns. They stay valid as the
        // vector grows, because only the unique_ptrs move.
        byName_[p->name()] = params_.back().get();
    }
}

ParamSet* ParamSet::from(OfxParamSetHandle handle) {
    return detail::fromHandle<ParamSet>(handle, detail::Kind::ParamSet);
}

Param* ParamSet::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

OfxStatus ParamSet::suiteDefine(const char* type, const char* name, OfxPropertySetHandle* props) {
    if (!descriptor_ || !defining_) return kOfxStatErrBadHandle;  // only descriptors, only while describing
    if (!type) return kOfxStatErrUnknown;
    if (!name || !*name) return kOfxStatErrValue;
    const ParamShape shape = paramShape(type);
    if (!shape.supported) {
        // Separates types the standard knows but this host does not offer, which answer
        // kOfxStatErrUnsupported, from names it does not recognise at all.
        const bool known = !std::strcmp(type, kOfxParamTypeParametric) || !std::strcmp(type, kOfxParamTypeBytes);
        return known ? kOfxStatErrUnsupported : kOfxStatErrUnknown;
    }
    // A second definition of a name is refused and the first stays as it was.
    if (byName_.count(name)) return kOfxStatErrExists;
    params_.push_back(std::make_unique<Param>(host_, type, name));
    byName_[name] = params_.back().get();
    if (props) *props = params_.back()->props().handle();
    return kOfxStatOK;
}

// ---- The suite -----------------------------------------------------------------------

namespace {

OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* props) {
    ParamSet* s = ParamSet::from(set);
    return s ? s->suiteDefine(type, name, props) : kOfxStatErrBadHandle;
}

OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* props) {
    ParamSet* s = ParamSet::from(set);
    if (!s) return kOfxStatErrBadHandle;
    // A null name is answered like an unknown one. Both outputs are optional, so a caller can ask
    // for just the handle or just the properties.
    Param* p = name ? s->find(name) : nullptr;
    if (!p) return kOfxStatErrUnknown;
    if (param) *param = p->handle();
    if (props) *props = p->props().handle();
    return kOfxStatOK;
}

OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* props) {
    ParamSet* s = ParamSet::from(set);
    if (!s) return kOfxStatErrBadHandle;
    if (!props) return kOfxStatErrValue;
    *props = s->effectProps()->handle();
    return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* props) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    if (!props) return kOfxStatErrValue;
    *props = p->props().handle();
    return kOfxStatOK;
}

// A parameter whose properties have no host is read at time 0.
double currentTime(const Param& p) { return p.props().host() ? p.props().host()->currentTime() : 0.0; }

OfxStatus paramGetValue(OfxParamHandle param, ...) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    va_list ap;
    va_start(ap, param);
    // The status is kept until after va_end, which must run before the function returns. The other
    // variadic calls follow the same pattern.
    OfxStatus st = p->suiteGet(currentTime(*p), ap);
    va_end(ap);
    return st;
}

OfxStatus paramGetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    va_list ap;
    va_start(ap, time);
    OfxStatus st = p->suiteGet(time, ap);
    va_end(ap);
    return st;
}

OfxStatus paramGetDerivative(OfxParamHandle param, OfxTime time, ...) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    va_list ap;
    va_start(ap, time);
    OfxStatus st = p->suiteDerivative(time, ap);
    va_end(ap);
    return st;
}

OfxStatus paramGetIntegral(OfxParamHandle param, OfxTime time1, OfxTime time2, ...) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    va_list ap;
    va_start(ap, time2);
    OfxStatus st = p->suiteIntegral(time1, time2, ap);
    va_end(ap);
    return st;
}

OfxStatus paramSetValue(OfxParamHandle param, ...) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    va_list ap;
    va_start(ap, param);
    // The null time tells set to replace the whole animation with one constant.
    OfxStatus st = p->suiteSet(nullptr, ap);
    va_end(ap);
    return st;
}

OfxStatus paramSetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    va_list ap;
    va_start(ap, time);
    OfxStatus st = p->suiteSet(&time, ap);
    va_end(ap);
    return st;
}

// A lean host without key queries answers them as hosts without animation do.
bool lacksCall(const Param& p, const char* call) {
    // A parameter without a host refuses nothing.
    const Host* host = p.props().host();
    return host && host->options().lean.refuses(call);
}

OfxStatus paramGetNumKeys(OfxParamHandle param, unsigned int* n) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    // The handle is checked first, so a bad one is reported as such even when the feature is off.
    // The name must match the ParamKeys row in host/lean.cpp letter for letter, or the call would
    // never be refused; the same goes for the four functions below.
    return lacksCall(*p, "paramGetNumKeys") ? kOfxStatErrMissingHostFeature : p->suiteNumKeys(n);
}
OfxStatus paramGetKeyTime(OfxParamHandle param, unsigned int nth, OfxTime* time) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    return lacksCall(*p, "paramGetKeyTime") ? kOfxStatErrMissingHostFeature : p->suiteKeyTime(nth, time);
}
OfxStatus paramGetKeyIndex(OfxParamHandle param, OfxTime time, int direction, int* index) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    return lacksCall(*p, "paramGetKeyIndex") ? kOfxStatErrMissingHostFeature : p->suiteKeyIndex(time, direction, index);
}
OfxStatus paramDeleteKey(OfxParamHandle param, OfxTime time) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    return lacksCall(*p, "paramDeleteKey") ? kOfxStatErrMissingHostFeature : p->suiteDeleteKey(time);
}
OfxStatus paramDeleteAllKeys(OfxParamHandle param) {
    Param* p = Param::from(param);
    if (!p) return kOfxStatErrBadHandle;
    return lacksCall(*p, "paramDeleteAllKeys") ? kOfxStatErrMissingHostFeature : p->suiteDeleteAllKeys();
}
OfxStatus paramCopy(OfxParamHandle to, OfxParamHandle from, OfxTime offset, const OfxRangeD* range) {
    Param* t = Param::from(to);
    Param* f = Param::from(from);
    return t && f ? t->suiteCopy(*f, offset, range) : kOfxStatErrBadHandle;
}
// Edit blocks group nothing here: begin and end only check the handle, and sets take effect at
// once either way.
OfxStatus paramEditBegin(OfxParamSetHandle set, const char*) {
    return ParamSet::from(set) ? kOfxStatOK : kOfxStatErrBadHandle;
}
OfxStatus paramEditEnd(OfxParamSetHandle set) { return ParamSet::from(set) ? kOfxStatOK : kOfxStatErrBadHandle; }

// Entries are matched by position, so they must keep the member order of OfxParameterSuiteV1.
// Several share a signature, such as paramGetValue and paramSetValue, and swapping those would
// compile without complaint.
const OfxParameterSuiteV1 kParameterSuite = {
    paramDefine,      paramGetHandle,   paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
    paramGetValueAtTime, paramGetDerivative, paramGetIntegral, paramSetValue,     paramSetValueAtTime,
    paramGetNumKeys,  paramGetKeyTime,  paramGetKeyIndex,       paramDeleteKey,      paramDeleteAllKeys,
    paramCopy,        paramEditBegin,   paramEditEnd,
};

}  // namespace

const OfxParameterSuiteV1* parameterSuite() { return &kParameterSuite; }

}  // namespace kh::host
