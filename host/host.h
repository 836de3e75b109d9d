// KestrelHue's test host: a small OpenFX host that loads a bundle through the real
// binary interface, supplies the suites and drives the actions, so tests and the
// command-line renderer see the plug-in exactly as a host application does.
#pragma once

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/error.h"
#include "host/image.h"
#include "host/lean.h"
#include "host/params.h"
#include "host/properties.h"
#include "ofx/openfx.h"

namespace kh::host {

class Module;
class Plugin;
class Instance;
class Effect;
class Clip;

// What the host offers and how it behaves; change it between actions, not during one.
struct Options {
    unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    // Non-zero: the multi-thread suite answers every multiThread call with this status.
    OfxStatus multiThreadError = kOfxStatOK;
    // As a host whose threads share their cores with other work: index 0 of each
    // multiThread call starts only once every other index has returned.
    bool lateFirstThread = false;
    // From the (N+1)-th abort question of a render of one instance on, the host asks to
    // stop; -1 never.
    long abortAfterRows = -1;
    // While the application sets this (for example on Ctrl-C), every abort question answers yes.
    const std::atomic<bool>* abortFlag = nullptr;
    bool offerMessageSuite = true;
    std::set<std::string> withheldSuites;  // fetchSuite answers NULL for these names
    // The plug-in's writes of these properties are refused with `refusalStatus`.
    std::set<std::string> refusedProperties;
    OfxStatus refusalStatus = kOfxStatErrUnknown;
    std::vector<std::string> contexts = {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral,
                                         kOfxImageEffectContextGenerator, kOfxImageEffectContextTransition};
    bool describeTwice = false;  // some hosts send Describe twice on the same descriptor
    // As editing hosts do: a frame of the same source pixels, parameter values and
    // window is shown from the cache instead of rendered, unless the effect's clip
    // preferences say that its output varies from frame to frame.
    bool cacheFrames = false;
    OfxStatus messageReply = kOfxStatOK;
    // Optional features the host lacks (host/lean.h): Lean::everythingOff() for a lean host.
    Lean lean;
    // Non-zero: the memory suite answers every allocation with this status.
    OfxStatus memoryError = kOfxStatOK;
    // Non-zero: the image effect suite answers every image memory allocation with this
    // status (kOfxStatErrMissingHostFeature plays a host without image memory).
    OfxStatus imageMemoryError = kOfxStatOK;
    // Bytes of freed image memory kept for reuse, as hosts keep image memory in pools;
    // 0 keeps none. Enough for the working buffers of a 4K frame.
    size_t imageMemoryPool = size_t(512) << 20;
};

struct Message {
    std::string type, id, text;
    bool persistent = false;
};

// What the host saw, for tests. Accumulates until resetTrace().
struct Trace {
    std::vector<std::string> actions;
    std::vector<std::string> suitesFetched;
    std::map<std::string, int> imagesFetched, imagesReleased;  // by clip name
    std::vector<double> fetchTimes;
    int badReleases = 0;
    std::vector<unsigned> multiThreadCalls;  // nThreads of each call
    long abortQuestions = 0;
    std::map<int, long> abortQuestionsByThread;  // by spawned thread index; -1 off the spawned threads
    int framesFromCache = 0;                     // renders answered from Options::cacheFrames
    long abortQuestionsOnActionThread = 0;       // asked on the thread that delivered the action
    int memoryAllocations = 0;                   // blocks the memory suite handed out
    int imageMemoryAllocations = 0;              // blocks the image effect suite handed out
    int imageMemoryPooled = 0;                   // of those, blocks reused from the pool
    int imageMemoryFrees = 0;                    // blocks given back
    int imageMemoryUnbalanced = 0;               // frees of a locked block, unlocks of an unlocked one
};

// Image memory given back, kept for reuse: a block of the same size goes out again.
class ImagePool {
public:
    struct Free {
        void operator()(unsigned char* bytes) const noexcept;
    };
    using Block = std::unique_ptr<unsigned char[], Free>;

    // Uninitialised bytes aligned to 64, or NULL.
    static Block allocate(size_t bytes);
    // A kept block of `bytes`, or NULL.
    Block take(size_t bytes);
    // Keeps `block` of `bytes` within `budget` bytes in all, the oldest going first;
    // a block larger than the budget is freed.
    void give(size_t bytes, Block block, size_t budget);

private:
    std::mutex mutex_;  // render threads give and take
    std::vector<std::pair<size_t, Block>> blocks_;  // oldest first
    size_t held_ = 0;
};

struct ParamInfo {
    std::string name, type, label, shortLabel, longLabel, hint, parent, scriptName;
    std::string kind;  // "double", "choice", "boolean", "rgb", "group", "page", "pushbutton", ...
    std::vector<double> defaults;
    std::string defaultString;
    std::vector<double> min, max, displayMin, displayMax;
    double increment = 0;
    int digits = 0;
    std::vector<std::string> options;   // choice options in value order
    std::vector<std::string> children;  // page children
    std::vector<std::string> icon;      // [0] SVG, [1] PNG
    bool open = false, animates = false, secret = false, enabled = true;
    const PropertySet* props = nullptr;  // everything else
    static ParamInfo of(const Param& p);
};

struct RenderRequest {
    double time = 0;
    Image* source = nullptr;  // nullptr: the host has no image to give
    Image* output = nullptr;
    std::optional<OfxRectI> window;  // default: the output's bounds
    double renderScale[2] = {1.0, 1.0};
    std::string field = kOfxImageFieldNone;
    bool sequence = true;  // wrap in Begin/EndSequenceRender, as the API requires
    bool interactive = false;
    bool openCL = false, cuda = false, metal = false;
};

// The effect's last answer to the clip preferences action, and how often it was asked.
struct ClipPreferences {
    bool frameVarying = false;
    std::string outputPremultiplication;
    int asked = 0;
};

struct Identity {
    OfxStatus status = kOfxStatReplyDefault;
    bool identity = false;
    std::string clip;
    double time = 0;
};

class Host {
public:
    explicit Host(Options options = Options());
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Options& options() { return options_; }
    const Options& options() const { return options_; }
    PropertySet& descriptor() { return descriptor_; }

    // Loads, describes and describes in every common context; throws Error on failure.
    std::unique_ptr<Plugin> open(const std::string& bundlePath, int index = 0);

    std::vector<Message> messages() const;
    void clearMessages();
    Trace trace() const;
    void resetTrace();

    // The time of the action this thread is delivering (what paramGetValue reads).
    double currentTime() const;

    // ---- used by the suites and the other host classes ----
    const OfxHost* ofxHost() const { return &ofxHost_; }
    OfxStatus call(OfxPluginEntryPoint* entry, const char* action, const void* handle, PropertySet* in,
                   PropertySet* out, double time = 0);
    template <typename F>
    void record(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        f(trace_);
    }
    void addMessage(Message m);
    void registerImage(PropertySet* image, Clip* clip);
    Clip* releaseImage(PropertySet* image);  // nullptr if not a live image
    bool isActionThread() const;
    ImagePool& imagePool() { return imagePool_; }

private:
    Options options_;
    PropertySet descriptor_;
    OfxHost ofxHost_;
    mutable std::mutex mutex_;
    Trace trace_;
    std::vector<Message> messages_;
    std::map<PropertySet*, Clip*> liveImages_;
    ImagePool imagePool_;
};

class Plugin {
public:
    // Opens the binary, calls OfxSetHost if offered, reads plug-in `index` and calls its
    // setHost. Throws Error if the binary or the plug-in cannot be used.
    Plugin(Host& host, const std::string& bundlePath, int index = 0);
    ~Plugin();  // destroys live instances, sends Unload if loaded, closes the binary
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    int numberOfPlugins();  // asks the binary again
    const OfxPlugin& record() const { return *record_; }
    const std::string& bundlePath() const { return bundlePath_; }
    std::string binaryPath() const;
    Host& host() { return host_; }

    // The actions one by one, returning the plug-in's status.
    OfxStatus load();
    OfxStatus describe();
    OfxStatus describeInContext(const std::string& context);
    OfxStatus unload();
    // load, describe, describe in each context both sides support; throws Error.
    void open();

    const PropertySet& descriptor() const;
    std::vector<std::string> contexts() const;  // described, in the plug-in's order
    const PropertySet& contextDescriptor(const std::string& context) const;
    std::vector<std::string> clipNames(const std::string& context) const;
    const PropertySet& clipDescriptor(const std::string& context, const std::string& clip) const;
    // Parameters in definition order; "" = the first described context.
    std::vector<ParamInfo> parameters(const std::string& context = "") const;

    std::unique_ptr<Instance> createInstance(const std::string& context = "");  // throws Error

    OfxStatus call(const char* action, const void* handle, PropertySet* in, PropertySet* out, double time = 0);

private:
    friend class Instance;
    const Effect& contextEffect(const std::string& context) const;

    Host& host_;
    std::string bundlePath_;
    std::unique_ptr<Module> module_;
    OfxPlugin* record_ = nullptr;
    bool loaded_ = false;
    std::unique_ptr<Effect> descriptor_;
    std::vector<std::unique_ptr<Effect>> contextDescriptors_;
    std::set<Instance*> instances_;
};

class Instance {
public:
    ~Instance();  // sends DestroyInstance unless destroy() did
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const std::string& context() const;
    const PropertySet& properties() const;
    const PropertySet& clipProperties(const std::string& clip) const;

    std::vector<ParamInfo> parameters() const;
    ParamInfo parameter(const std::string& name) const;  // throws Error for an unknown name

    // Values are checked against the described kind, range and options (Error if not).
    void setValue(const std::string& name, const std::vector<double>& values);
    void setValue(const std::string& name, double value) { setValue(name, std::vector<double>{value}); }
    void setValueAtTime(const std::string& name, double time, const std::vector<double>& values);
    void setChoice(const std::string& name, const std::string& option);
    void setString(const std::string& name, const std::string& value);
    // No range check: plays a host that lets anything through.
    void setValueUnchecked(const std::string& name, const std::vector<double>& values);
    std::vector<double> value(const std::string& name, double time = 0) const;

    // A render tells the Source clip the premultiplication of its image and asks
    // for the clip preferences again when that changes, as hosts do for a new input.
    OfxStatus render(const RenderRequest& request);
    // Asked after creation, after a change of a parameter the effect names as a
    // clip-preferences slave, and when the Source's premultiplication changes.
    OfxStatus askClipPreferences();
    const ClipPreferences& clipPreferences() const { return preferences_; }
    Identity isIdentity(double time, const OfxRectI& window);
    // Begin/InstanceChanged/End for a parameter, as after a user edit or a button press.
    OfxStatus changed(const std::string& param, const std::string& reason = kOfxChangeUserEdited,
                      double time = 0);
    OfxStatus pressButton(const std::string& name) { return changed(name); }
    OfxStatus destroy();
    bool alive() const { return alive_; }

    OfxImageEffectHandle handle() const;

private:
    friend class Plugin;
    Instance(Plugin& plugin, const std::string& context);
    Param& param(const std::string& name) const;

    Plugin* plugin_;
    std::unique_ptr<Effect> effect_;
    bool alive_ = false;
    ClipPreferences preferences_;
    std::map<std::string, std::vector<unsigned char>> frameCache_;  // output pixels by what they came from
};

// Loads a bundle through a default host and prints its record, description, clips and
// parameters: a quick look at what a host application will show.
void printDescription(const std::string& bundlePath, std::ostream& out);

}  // namespace kh::host
