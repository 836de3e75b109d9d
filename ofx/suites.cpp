/*
 * Keeps the host pointer and the suites obtained from it in one shared object. setHost must run
 * before fetchSuites, which fills the pointers that the accessors at the end hand out.
 */
#include "ofx/suites.h"

#include "ofx/exception.h"

namespace OFX {
namespace Private {

HostSuites& hostSuites() {
    // Built on first use, so it does not depend on the order of static initialization.
    static HostSuites suites;
    return suites;
}

void setHost(OfxHost* host) { hostSuites().host = host; }

namespace {
template <class T>
const T* fetch(OfxHost* host, const char* name, int version) {
    return static_cast<const T*>(host->fetchSuite(host->host, name, version));
}
}  // namespace

void fetchSuites() {
    HostSuites& s = hostSuites();
    OfxHost* host = s.host;
    if (!host || !host->fetchSuite) throw Exception::Suite(kOfxStatFailed);
    s.property = fetch<OfxPropertySuiteV1>(host, kOfxPropertySuite, 1);
    s.imageEffect = fetch<OfxImageEffectSuiteV1>(host, kOfxImageEffectSuite, 1);
    s.parameter = fetch<OfxParameterSuiteV1>(host, kOfxParameterSuite, 1);
    s.memory = fetch<OfxMemorySuiteV1>(host, kOfxMemorySuite, 1);
    s.multiThread = fetch<OfxMultiThreadSuiteV1>(host, kOfxMultiThreadSuite, 1);
    s.message = fetch<OfxMessageSuiteV1>(host, kOfxMessageSuite, 2);
    // Falls back to version 1 when the host lacks version 2; both are handled through the V1
    // struct.
    if (!s.message) s.message = fetch<OfxMessageSuiteV1>(host, kOfxMessageSuite, 1);
    // Memory, multi-thread and message suites may stay null, so their users must test for that.
    if (!s.property || !s.imageEffect || !s.parameter) throw Exception::Suite(kOfxStatFailed);
}

namespace {
template <class T>
const T& required(const T* suite) {
    if (!suite) throw Exception::Suite(kOfxStatErrMissingHostFeature);
    return *suite;
}
}  // namespace

const OfxPropertySuiteV1& propertySuite() { return required(hostSuites().property); }
const OfxImageEffectSuiteV1& imageEffectSuite() { return required(hostSuites().imageEffect); }
const OfxParameterSuiteV1& parameterSuite() { return required(hostSuites().parameter); }

}  // namespace Private
}  // namespace OFX
