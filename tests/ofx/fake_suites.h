// A minimal in-process stand-in for a host's suites, enough to drive the
// support layer without loading a module. Property sets are FakeProps objects
// whose address is the handle.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ofx/openfx.h"
#include "ofx/suites.h"

namespace fake {

// Values are kept apart by type, so one name can exist in several maps at once. The handle is the
// object's address, so the object must stay in place while a handle is in use; a copy is an
// independent set with its own handle.
struct FakeProps {
    std::map<std::string, std::vector<std::string>> strings;
    std::map<std::string, std::vector<int>> ints;
    std::map<std::string, std::vector<double>> doubles;
    std::map<std::string, std::vector<void*>> pointers;

    OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
};

inline FakeProps* props(OfxPropertySetHandle h) { return reinterpret_cast<FakeProps*>(h); }

// An unknown name and a bad index give different errors, and on either one the output is left
// untouched.
template <class T>
OfxStatus get(std::map<std::string, std::vector<T>>& m, const char* name, int index, T* value) {
    auto it = m.find(name);
    if (it == m.end()) return kOfxStatErrUnknown;
    if (index < 0 || index >= int(it->second.size())) return kOfxStatErrBadIndex;
    *value = it->second[size_t(index)];
    return kOfxStatOK;
}

template <class T>
OfxStatus set(std::map<std::string, std::vector<T>>& m, const char* name, int index, T value) {
    std::vector<T>& v = m[name];
    // An index equal to the size appends, so lists grow one entry at a time without gaps: with two
    // entries, index 2 adds a third and index 3 is refused.
    if (index < 0 || index > int(v.size())) return kOfxStatErrBadIndex;
    if (index == int(v.size())) v.push_back(value); else v[size_t(index)] = value;
    return kOfxStatOK;
}

// The object behind an OfxImageEffectHandle; the image effect suite casts the handle straight back
// to it.
struct Effect {
    FakeProps props;
    // Atomic, since render bands on several threads may ask about an abort at the same time.
    std::atomic<int> abortCalls{0};
    int abortFromCall = -1;  // abort() answers 1 from this call on; -1 never
};

// Settings that tests use to steer the fake suites, together with records of what the suites were
// asked to do.
struct Host {
    std::atomic<int> releasedImages{0};
    unsigned int cpus = 1;
    OfxStatus cpuCountStatus = kOfxStatOK;
    OfxStatus multiThreadStatus = kOfxStatOK;
    std::atomic<unsigned int> lastThreadCount{0};
    std::vector<std::string> messages;
};

// One instance for the whole process. The suite functions are plain C function pointers and cannot
// capture state, so they reach it through here.
inline Host& host() {
    static Host h;
    return h;
}

inline const OfxPropertySuiteV1& propertySuite() {
    static const OfxPropertySuiteV1 suite = [] {
        // Zeroed first and then filled by member name, so any function not assigned below is a
        // null pointer.
        OfxPropertySuiteV1 s{};
        s.propSetPointer = [](OfxPropertySetHandle h, const char* p, int i, void* v) { return set(props(h)->pointers, p, i, v); };
        s.propSetString = [](OfxPropertySetHandle h, const char* p, int i, const char* v) {
            return set(props(h)->strings, p, i, std::string(v));
        };
        s.propSetDouble = [](OfxPropertySetHandle h, const char* p, int i, double v) { return set(props(h)->doubles, p, i, v); };
        s.propSetInt = [](OfxPropertySetHandle h, const char* p, int i, int v) { return set(props(h)->ints, p, i, v); };
        s.propGetPointer = [](OfxPropertySetHandle h, const char* p, int i, void** v) { return get(props(h)->pointers, p, i, v); };
        // Written out because the caller wants a char pointer, not a std::string. The pointer
        // leads into the stored string and holds only until that value is changed or removed.
        s.propGetString = [](OfxPropertySetHandle h, const char* p, int i, char** v) {
            auto it = props(h)->strings.find(p);
            if (it == props(h)->strings.end()) return kOfxStatErrUnknown;
            if (i < 0 || i >= int(it->second.size())) return kOfxStatErrBadIndex;
            *v = const_cast<char*>(it->second[size_t(i)].c_str());
            return kOfxStatOK;
        };
        s.propGetDouble = [](OfxPropertySetHandle h, const char* p, int i, double* v) { return get(props(h)->doubles, p, i, v); };
        s.propGetInt = [](OfxPropertySetHandle h, const char* p, int i, int* v) { return get(props(h)->ints, p, i, v); };
        // The maps are searched in a fixed order, and a name found in none of them counts as 0
        // entries with an OK status, unlike the getters, which report an error.
        s.propGetDimension = [](OfxPropertySetHandle h, const char* p, int* count) {
            FakeProps* f = props(h);
            if (f->strings.count(p)) *count = int(f->strings[p].size());
            else if (f->ints.count(p)) *count = int(f->ints[p].size());
            else if (f->doubles.count(p)) *count = int(f->doubles[p].size());
            else if (f->pointers.count(p)) *count = int(f->pointers[p].size());
            else *count = 0;
            return kOfxStatOK;
        };
        return s;
    }();
    return suite;
}

inline const OfxImageEffectSuiteV1& imageEffectSuite() {
    static const OfxImageEffectSuiteV1 suite = [] {
        // Only the four functions below exist. A test that needs another, such as clipGetHandle,
        // must copy the suite and fill it in.
        OfxImageEffectSuiteV1 s{};
        s.getPropertySet = [](OfxImageEffectHandle h, OfxPropertySetHandle* p) {
            *p = reinterpret_cast<Effect*>(h)->props.handle();
            return kOfxStatOK;
        };
        // The parameter set handle is the effect handle under another type. It can be stored and
        // passed on, but the fake parameter suite has no functions to use it with.
        s.getParamSet = [](OfxImageEffectHandle h, OfxParamSetHandle* p) {
            *p = reinterpret_cast<OfxParamSetHandle>(h);
            return kOfxStatOK;
        };
        // Nothing is freed; the count lets a test check that each fetched image was given back.
        s.clipReleaseImage = [](OfxPropertySetHandle) {
            ++host().releasedImages;
            return kOfxStatOK;
        };
        s.abort = [](OfxImageEffectHandle h) {
            Effect* e = reinterpret_cast<Effect*>(h);
            // The number before the increment is compared, so calls count from 0: with
            // abortFromCall = 2 the first two calls answer 0 and the third answers 1.
            const int call = e->abortCalls++;
            return e->abortFromCall >= 0 && call >= e->abortFromCall ? 1 : 0;
        };
        return s;
    }();
    return suite;
}

inline const OfxParameterSuiteV1& parameterSuite() {
    // Every function is null. The suite is there so that a lookup finds a non-null pointer.
    static const OfxParameterSuiteV1 suite{};
    return suite;
}

// Real threads, one per band, as a host would run them.
inline const OfxMultiThreadSuiteV1& multiThreadSuite() {
    static const OfxMultiThreadSuiteV1 suite = [] {
        OfxMultiThreadSuiteV1 s{};
        s.multiThread = [](OfxThreadFunctionV1 func, unsigned int n, void* arg) {
            // Stored before the status check, so the requested thread count can be read even when
            // the call is set to fail.
            host().lastThreadCount = n;
            if (host().multiThreadStatus != kOfxStatOK) return host().multiThreadStatus;
            std::vector<std::thread> threads;
            // Captures by value, so each thread keeps its own index while the loop moves on.
            for (unsigned int i = 0; i < n; ++i) threads.emplace_back([=] { func(i, n, arg); });
            // All threads must finish before the return, because the caller may release what arg
            // points to straight afterwards.
            for (auto& t : threads) t.join();
            return kOfxStatOK;
        };
        s.multiThreadNumCPUs = [](unsigned int* n) {
            if (host().cpuCountStatus != kOfxStatOK) return host().cpuCountStatus;
            *n = host().cpus;
            return kOfxStatOK;
        };
        return s;
    }();
    return suite;
}

inline OfxStatus recordMessage(void*, const char* type, const char*, const char* format, ...) {
    // The variable arguments are ignored, which makes the format string itself visible to the
    // tests.
    host().messages.push_back(std::string(type) + "|" + format);
    return kOfxStatOK;
}

inline const OfxMessageSuiteV1& messageSuite() {
    static const OfxMessageSuiteV1 suite{&recordMessage};
    return suite;
}

inline OfxHost& ofxHost() {
    static FakeProps hostProps;
    // The lambda captures nothing, as it must to convert to the host's C function pointer. Suites
    // are matched on both name and version, and anything else gives null.
    static OfxHost h{hostProps.handle(), [](OfxPropertySetHandle, const char* name, int version) -> const void* {
                         const std::string n = name;
                         if (n == kOfxPropertySuite && version == 1) return &propertySuite();
                         if (n == kOfxImageEffectSuite && version == 1) return &imageEffectSuite();
                         if (n == kOfxParameterSuite && version == 1) return &parameterSuite();
                         if (n == kOfxMultiThreadSuite && version == 1) return &multiThreadSuite();
                         if (n == kOfxMessageSuite && version == 1) return &messageSuite();
                         return nullptr;
                     }};
    return h;
}

// Installs the fake suites as if the host had loaded the plug-in.
inline void install(bool withMultiThread = true) {
    OFX::Private::HostSuites& s = OFX::Private::hostSuites();
    // Starts from an empty record, so a suite that an earlier test replaced or set to null does
    // not survive into the next one.
    s = OFX::Private::HostSuites{};
    s.host = &ofxHost();
    s.property = &propertySuite();
    s.imageEffect = &imageEffectSuite();
    s.parameter = &parameterSuite();
    // Null stands for a host that offers no multi-thread suite.
    s.multiThread = withMultiThread ? &multiThreadSuite() : nullptr;
    s.message = &messageSuite();
    host().releasedImages = 0;
    host().cpus = 1;
    host().multiThreadStatus = kOfxStatOK;
    host().lastThreadCount = 0;
    host().messages.clear();
}

// A float RGBA image of the given bounds over `pixels`, rows upwards.
inline void describeImage(FakeProps& image, std::vector<float>& pixels, OfxRectI bounds) {
    // The upper bounds are exclusive: x1 = 1 and x2 = 3 make a width of 2.
    const int width = bounds.x2 - bounds.x1;
    const int height = bounds.y2 - bounds.y1;
    pixels.assign(size_t(width) * size_t(height) * 4, 0.0f);
    // Taken after the assign, which may move the storage. Resizing the vector later would leave
    // the image with a stale pointer.
    image.pointers[kOfxImagePropData] = {pixels.data()};
    image.ints[kOfxImagePropBounds] = {bounds.x1, bounds.y1, bounds.x2, bounds.y2};
    // Four channels of four bytes make 16 bytes a pixel, so a width of 2 gives 32. Rows are packed
    // without padding.
    image.ints[kOfxImagePropRowBytes] = {width * 16};
    image.strings[kOfxImageEffectPropPixelDepth] = {kOfxBitDepthFloat};
    image.strings[kOfxImageEffectPropComponents] = {kOfxImageComponentRGBA};
}

}  // namespace fake
