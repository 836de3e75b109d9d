// The objects behind image-effect and clip handles: descriptors as the plug-in
// describes them, and instances built from those descriptors.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/handle.h"
#include "host/image.h"
#include "host/params.h"
#include "host/properties.h"

namespace kh::host {

class Host;
class Effect;

class Clip : public detail::Handle {
public:
    Clip(Host* host, const std::string& name, Effect* effect);  // a descriptor
    Clip(const Clip& descriptor, Effect* instance);             // an instance of it

    std::string name;
    PropertySet props;
    Effect* effect;
    bool instance;
    Image* image = nullptr;  // what clipGetImage delivers during the current action
    double renderScale[2] = {1.0, 1.0};
    std::vector<std::unique_ptr<PropertySet>> fetched;  // this action's image handles

    OfxImageClipHandle handle() { return reinterpret_cast<OfxImageClipHandle>(static_cast<Handle*>(this)); }
    static Clip* from(OfxImageClipHandle handle);
};

class Effect : public detail::Handle {
public:
    Effect(Host* host, const std::string& filePath);             // the plug-in's descriptor
    Effect(const Effect& describe, const std::string& context);  // a describe-in-context descriptor
    Effect(const Effect& contextDescriptor, void* pluginHandle, bool);  // an instance

    Host* host;
    std::string context;
    bool instance;
    bool definingClips = false;
    PropertySet props;
    ParamSet params;
    std::vector<std::unique_ptr<Clip>> clips;
    std::atomic<long> abortQuestions{0};  // of the current render

    Clip* findClip(const std::string& name) const;

    OfxImageEffectHandle handle() {
        return reinterpret_cast<OfxImageEffectHandle>(static_cast<Handle*>(this));
    }
    static Effect* from(OfxImageEffectHandle handle);
};

const OfxImageEffectSuiteV1* imageEffectSuite();
const OfxMemorySuiteV1* memorySuite();
const OfxMultiThreadSuiteV1* multiThreadSuite();
const OfxMessageSuiteV2* messageSuite();
const OfxProgressSuiteV1* progressSuiteV1();
const OfxProgressSuiteV2* progressSuiteV2();
const OfxTimeLineSuiteV1* timeLineSuite();

}  // namespace kh::host

namespace kh::host::detail {

// Per-thread state of the host: who is delivering an action on this thread, at what
// time, and which spawned thread of the multi-thread suite this is (-1 for none).
struct ThreadState {
    Host* host = nullptr;
    int actionDepth = 0;
    double actionTime = 0;
    int spawnedIndex = -1;
    // A spawned thread's abort questions, added to the trace when the thread ends:
    // a lock per question would have the threads queue for it.
    long abortQuestions = 0;
};
ThreadState& thisThread();

}  // namespace kh::host::detail
