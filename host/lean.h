// The optional parts of the OpenFX API, in one table, and a lean host that switches
// them off one by one or all at once. A feature that is off is answered as hosts
// built on the OpenFX host support library answer for what they do not implement:
// a NULL suite, kOfxStatErrMissingHostFeature from a suite call, or
// kOfxStatErrUnknown for a property.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

namespace kh::host {

enum class Feature {
    ParamKeys,       // parameter key queries and key times
    MessageSuite,    // messages to the user
    ProgressSuite,   // progress bars
    ThreadCounts,    // the multi-thread suite's CPU count and thread index
    MemorySuite,     // host memory
    TimeLineSuite,   // the time line
    HostProperties,  // host descriptor properties that are optional or came after 1.0
    ClipProperties,  // clip properties beyond depth, components and connection
};
constexpr size_t kFeatureCount = size_t(Feature::ClipProperties) + 1;

struct OptionalFeature {
    Feature feature;
    const char* name;     // for test names and messages
    const char* suite;    // the suite fetchSuite withholds while the feature is off, or NULL
    std::vector<std::string> calls;       // suite members that answer kOfxStatErrMissingHostFeature
    std::vector<std::string> properties;  // properties the plug-in cannot read (kOfxStatErrUnknown)
};

// Every optional feature the test host has, in the order of Feature.
const std::vector<OptionalFeature>& optionalFeatures();
const OptionalFeature& optionalFeature(Feature feature);

// Which optional features the host lacks; by default none.
class Lean {
public:
    static Lean everythingOff();
    Lean& off(Feature feature);
    Lean& on(Feature feature);
    bool isOff(Feature feature) const;
    bool any() const { return off_.any(); }

    // fetchSuite answers NULL for this suite.
    bool withholds(const std::string& suite) const;
    // This suite member answers kOfxStatErrMissingHostFeature.
    bool refuses(const std::string& call) const;
    // The plug-in's reads of this property of a set that `feature` governs answer kOfxStatErrUnknown.
    bool hides(Feature feature, const std::string& property) const;

private:
    std::bitset<kFeatureCount> off_;
};

}  // namespace kh::host
