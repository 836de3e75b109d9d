// The host and the suites it supplies, fetched once when the host loads the
// plug-in. Written only by setHost and the load action, which the host sends
// before any other action, and only read afterwards.
#pragma once

#include "ofx/openfx.h"

namespace OFX {
namespace Private {

struct HostSuites {
    OfxHost* host = nullptr;
    const OfxPropertySuiteV1* property = nullptr;
    const OfxImageEffectSuiteV1* imageEffect = nullptr;
    const OfxParameterSuiteV1* parameter = nullptr;
    const OfxMemorySuiteV1* memory = nullptr;            // optional
    const OfxMultiThreadSuiteV1* multiThread = nullptr;  // optional: one CPU without it
    const OfxMessageSuiteV1* message = nullptr;          // optional: V2 starts with V1's member
};

HostSuites& hostSuites();

// The setHost member of the plug-in record: stores the pointer, nothing else.
void setHost(OfxHost* host);

// Fetches the suites from the stored host. Throws Exception::Suite with
// kOfxStatFailed when there is no host or it lacks the property, image-effect
// or parameter suite.
void fetchSuites();

// The required suites; throw kOfxStatErrMissingHostFeature while not fetched.
const OfxPropertySuiteV1& propertySuite();
const OfxImageEffectSuiteV1& imageEffectSuite();
const OfxParameterSuiteV1& parameterSuite();

}  // namespace Private
}  // namespace OFX
