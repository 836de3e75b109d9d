/*
 * Drives an OpenFX image effect from the host's side: it loads the binary, has the effect describe
 * itself, creates instances and sends them render, identity and change actions. Every action goes
 * through Host::call, which notes it in the trace and sets the per-thread state that tells which
 * host and time the thread is serving. Arguments and results travel in property sets built for the
 * call. A plug-in must be opened before instances can be made from its context descriptors; on the
 * way down the instances go first, then the unload action, then the module. Messages, trace and
 * live images are guarded by the host's mutex.
 */
#include "host/host.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

#include "host/effect.h"
#include "host/module.h"

namespace kh::host {

std::string statusName(OfxStatus status) {
    static const std::map<OfxStatus, const char*> names = {
        {kOfxStatOK, "kOfxStatOK"},
        {kOfxStatFailed, "kOfxStatFailed"},
        {kOfxStatErrFatal, "kOfxStatErrFatal"},
        {kOfxStatErrUnknown, "kOfxStatErrUnknown"},
        {kOfxStatErrMissingHostFeature, "kOfxStatErrMissingHostFeature"},
        {kOfxStatErrUnsupported, "kOfxStatErrUnsupported"},
        {kOfxStatErrExists, "kOfxStatErrExists"},
        {kOfxStatErrFormat, "kOfxStatErrFormat"},
        {kOfxStatErrMemory, "kOfxStatErrMemory"},
        {kOfxStatErrBadHandle, "kOfxStatErrBadHandle"},
        {kOfxStatErrBadIndex, "kOfxStatErrBadIndex"},
        {kOfxStatErrValue, "kOfxStatErrValue"},
        {kOfxStatReplyYes, "kOfxStatReplyYes"},
        {kOfxStatReplyNo, "kOfxStatReplyNo"},
        {kOfxStatReplyDefault, "kOfxStatReplyDefault"},
    };
    // A code outside the table keeps its number: 77 reads "status (77)".
    auto it = names.find(status);
    return std::string(it == names.end() ? "status" : it->second) + " (" + std::to_string(status) + ")";
}

namespace {

// A default reply means the plug-in left the action to the host, which is no failure for most of
// the calls here. Where a real answer is needed, as for describe and render, the callers compare
// with kOfxStatOK instead.
bool succeeded(OfxStatus st) { return st == kOfxStatOK || st == kOfxStatReplyDefault; }

// The callback behind ofxHost_.fetchSuite. It gets no Host, only a property set handle, so it
// finds the host through the set; the set must be that host's own descriptor, and another set of
// the same host gets nullptr.
const void* fetchSuite(OfxPropertySetHandle hostHandle, const char* name, int version) {
    PropertySet* set = PropertySet::from(hostHandle);
    Host* host = set ? set->host() : nullptr;
    if (!host || !name || &host->descriptor() != set) return nullptr;
    // Noted before any refusal, so the trace also shows requests for suites that are withheld or
    // unknown.
    host->record([&](Trace& t) { t.suitesFetched.push_back(std::string(name) + " " + std::to_string(version)); });
    const Options& o = host->options();
    // Withholding goes by name alone, whatever the version, and looks to the plug-in just like a
    // suite the host does not know.
    if (o.withheldSuites.count(name) || o.lean.withholds(name)) return nullptr;
    const std::string n = name;
    if (n == kOfxPropertySuite && version == 1) return propertySuite();
    if (n == kOfxImageEffectSuite && version == 1) return imageEffectSuite();
    if (n == kOfxParameterSuite && version == 1) return parameterSuite();
    if (n == kOfxMemorySuite && version == 1) return memorySuite();
    if (n == kOfxMultiThreadSuite && version == 1) return multiThreadSuite();
    // Version 2 begins with version 1's member, so one table answers both.
    if (n == kOfxMessageSuite && (version == 1 || version == 2) && o.offerMessageSuite) return messageSuite();
    if (n == kOfxProgressSuite && version == 1) return progressSuiteV1();
    if (n == kOfxProgressSuite && version == 2) return progressSuiteV2();
    if (n == kOfxTimeLineSuite && version == 1) return timeLineSuite();
    return nullptr;
}

// A fresh argument set: the host fills `in` sets, the plug-in writes `out` sets.
std::unique_ptr<PropertySet> argSet(Host* host, const char* what) {
    return std::make_unique<PropertySet>(host, what);
}

}  // namespace

// ---- Host ------------------------------------------------------------------------------

Host::Host(Options options) : options_(std::move(options)), descriptor_(this, "host descriptor") {
    defineHostDescriptor(descriptor_, options_.contexts);
    descriptor_.governedBy(Feature::HostProperties);
    // The C struct holds a raw handle to a member of this object, so the Host has to stay at its
    // address and outlive each plug-in that was given the struct.
    ofxHost_.host = descriptor_.handle();
    ofxHost_.fetchSuite = fetchSuite;
}

Host::~Host() = default;

// The constructor loads the binary and checks its record; open() then sends the first actions. If
// open() throws, the plug-in is destroyed here, with an unload action when its load had succeeded.
std::unique_ptr<Plugin> Host::open(const std::string& bundlePath, int index) {
    auto plugin = std::make_unique<Plugin>(*this, bundlePath, index);
    plugin->open();
    return plugin;
}

// A copy taken under the lock, so the caller can walk it while other threads add messages.
std::vector<Message> Host::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void Host::clearMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

Trace Host::trace() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return trace_;
}

void Host::resetTrace() {
    std::lock_guard<std::mutex> lock(mutex_);
    trace_ = Trace();
}

void Host::addMessage(Message m) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(m));
}

void Host::registerImage(PropertySet* image, Clip* clip) {
    std::lock_guard<std::mutex> lock(mutex_);
    liveImages_[image] = clip;
}

// Returns the clip the image was registered for, or nullptr when it is not on the live list, so a
// second release of the same handle can be told from the first. The pointer is only compared, not
// followed, so a stale one does no harm at this point.
Clip* Host::releaseImage(PropertySet* image) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = liveImages_.find(image);
    if (it == liveImages_.end()) return nullptr;
    Clip* clip = it->second;
    liveImages_.erase(it);
    return clip;
}

// 0 when this thread is in no action, or in one of another host.
double Host::currentTime() const {
    const detail::ThreadState& t = detail::thisThread();
    return t.host == this && t.actionDepth > 0 ? t.actionTime : 0.0;
}

// False on threads the multi-thread suite spawned, whose index is 0 or more, even though they work
// for an action.
bool Host::isActionThread() const {
    const detail::ThreadState& t = detail::thisThread();
    return t.host == this && t.actionDepth > 0 && t.spawnedIndex < 0;
}

OfxStatus Host::call(OfxPluginEntryPoint* entry, const char* action, const void* handle, PropertySet* in,
                     PropertySet* out, double time) {
    record([&](Trace& t) { t.actions.push_back(action); });
    detail::ThreadState& self = detail::thisThread();
    // Actions can nest, when something the plug-in does inside one makes the host send another.
    // Saving the whole state and putting it back gives the outer action its own time and depth
    // again.
    const detail::ThreadState saved = self;
    self.host = this;
    // Depth counts this host's nested actions: a second one inside the first gets 2, but one
    // entered from another host's action starts at 1.
    self.actionDepth = saved.host == this ? saved.actionDepth + 1 : 1;
    self.actionTime = time;
    const OfxStatus st = entry(action, handle, in ? in->handle() : nullptr, out ? out->handle() : nullptr);
    self = saved;
    return st;
}

// ---- Plugin ------------------------------------------------------------------------------

Plugin::Plugin(Host& host, const std::string& bundlePath, int index)
    // Paths are UTF-8 on every platform; Windows' narrow path forms would use the ANSI code page.
    : host_(host),
      bundlePath_(std::filesystem::absolute(std::filesystem::u8path(bundlePath)).lexically_normal().u8string()) {
    while (bundlePath_.size() > 1 && (bundlePath_.back() == '/' || bundlePath_.back() == '\\')) bundlePath_.pop_back();
    module_ = std::make_unique<Module>(Module::binaryInBundle(bundlePath_));
    // Load order of the API: OfxSetHost if offered, then the plug-in records, then setHost.
    if (auto setHost = reinterpret_cast<OfxSetHostFn>(module_->symbol("OfxSetHost"))) {
        // Only kOfxStatFailed turns the binary down; with any other status loading goes on.
        if (setHost(host_.ofxHost()) == kOfxStatFailed) throw Error(binaryPath() + " asks to be skipped");
    }
    auto count = reinterpret_cast<OfxGetNumberOfPluginsFn>(module_->symbol("OfxGetNumberOfPlugins"));
    auto get = reinterpret_cast<OfxGetPluginFn>(module_->symbol("OfxGetPlugin"));
    if (!count || !get) throw Error(binaryPath() + " does not export OfxGetNumberOfPlugins and OfxGetPlugin");
    const int n = count();
    if (index < 0 || index >= n)
        throw Error(binaryPath() + " has " + std::to_string(n) + " plug-ins, no index " + std::to_string(index));
    // The record is the plug-in's own memory, so it can be used only while module_ stays loaded.
    record_ = get(index);
    // The order of the tests matters: each pointer is tested for null before it is followed,
    // pluginApi before strcmp reads it. A missing mainEntry is refused here because all later
    // actions are sent through it.
    if (!record_ || !record_->pluginApi || std::strcmp(record_->pluginApi, kOfxImageEffectPluginApi) != 0 ||
        record_->apiVersion != kOfxImageEffectPluginApiVersion || !record_->mainEntry)
        throw Error(binaryPath() + ": plug-in " + std::to_string(index) + " is not an image effect of API 1");
    if (record_->setHost) record_->setHost(const_cast<OfxHost*>(host_.ofxHost()));
    descriptor_ = std::make_unique<Effect>(&host_, bundlePath_);
}

Plugin::~Plugin() {
    // Walks a copy, because destroy() erases the instance from instances_ and would invalidate the
    // loop's iterator. The objects themselves belong to the callers of createInstance; they are
    // only marked as no longer alive, so their destructors send nothing later.
    for (Instance* i : std::set<Instance*>(instances_)) i->destroy();
    if (loaded_) unload();
    contextDescriptors_.clear();
    descriptor_.reset();
    // Last, because the destroy and unload actions above run code inside this module.
    module_.reset();
}

int Plugin::numberOfPlugins() {
    auto count = reinterpret_cast<OfxGetNumberOfPluginsFn>(module_->symbol("OfxGetNumberOfPlugins"));
    return count();
}

std::string Plugin::binaryPath() const { return Module::binaryInBundle(bundlePath_); }

OfxStatus Plugin::call(const char* action, const void* handle, PropertySet* in, PropertySet* out, double time) {
    return host_.call(record_->mainEntry, action, handle, in, out, time);
}

OfxStatus Plugin::load() {
    const OfxStatus st = call(kOfxActionLoad, nullptr, nullptr, nullptr);
    // Remembered so that the destructor sends unload only after a load that succeeded.
    loaded_ = succeeded(st);
    return st;
}

OfxStatus Plugin::unload() {
    // Cleared before the action, so the destructor does not send a second unload after an explicit
    // one.
    loaded_ = false;
    return call(kOfxActionUnload, nullptr, nullptr, nullptr);
}

OfxStatus Plugin::describe() {
    // Parameters can be defined just for the length of the action; the matching call below closes
    // the set again whatever status came back.
    descriptor_->params.allowDefine(true);
    OfxStatus st = call(kOfxActionDescribe, descriptor_->handle(), nullptr, nullptr);
    // The second round runs on the descriptor the first one filled, and its status replaces the
    // first. It is left out when the first did not return kOfxStatOK.
    if (host_.options().describeTwice && st == kOfxStatOK)
        st = call(kOfxActionDescribe, descriptor_->handle(), nullptr, nullptr);
    descriptor_->params.allowDefine(false);
    return st;
}

OfxStatus Plugin::describeInContext(const std::string& context) {
    // Starts from the plug-in's descriptor as describe() left it, so describe() has to come first.
    // The new descriptor stays local until the action succeeds.
    auto effect = std::make_unique<Effect>(*descriptor_, context);
    auto in = argSet(&host_, "describe-in-context arguments");
    in->defineString(kOfxImageEffectPropContext, 1, {context}, Access::HostOnly);
    effect->definingClips = true;
    effect->params.allowDefine(true);
    const OfxStatus st = call(kOfxImageEffectActionDescribeInContext, effect->handle(), in.get(), nullptr);
    effect->definingClips = false;
    effect->params.allowDefine(false);
    // Keeps at most one descriptor per context: a new one replaces the old and goes to the end of
    // the list. With any other status, a default reply included, the new one is dropped and an
    // earlier one stays.
    if (st == kOfxStatOK) {
        for (auto it = contextDescriptors_.begin(); it != contextDescriptors_.end(); ++it)
            if ((*it)->context == context) {
                contextDescriptors_.erase(it);
                break;
            }
        contextDescriptors_.push_back(std::move(effect));
    }
    return st;
}

void Plugin::open() {
    // Written before load, so that the plug-in finds the offered contexts in place during its very
    // first action.
    host_.descriptor().setString(kOfxImageEffectPropSupportedContexts, host_.options().contexts);
    OfxStatus st = load();
    if (!succeeded(st)) throw Error(binaryPath() + ": load action failed with " + statusName(st), st);
    st = describe();
    if (st != kOfxStatOK) throw Error(binaryPath() + ": describe action failed with " + statusName(st), st);
    int described = 0;
    // Describes the contexts that the effect names and the host offers, in the effect's order.
    // That order matters later, as contextEffect takes the front of the list when no context is
    // named.
    for (const std::string& c : descriptor_->props.strings(kOfxImageEffectPropSupportedContexts)) {
        const auto& offered = host_.options().contexts;
        if (std::find(offered.begin(), offered.end(), c) == offered.end()) continue;
        st = describeInContext(c);
        if (st == kOfxStatErrMissingHostFeature) continue;  // the plug-in declines this context
        if (st != kOfxStatOK)
            throw Error(binaryPath() + ": describe in context " + c + " failed with " + statusName(st), st);
        ++described;
    }
    // Reached with 0 when the two lists share nothing, or when the plug-in declined each shared
    // context; no instance could be created then.
    if (!described) throw Error(binaryPath() + ": no context in common with the host");
}

const PropertySet& Plugin::descriptor() const { return descriptor_->props; }

std::vector<std::string> Plugin::contexts() const {
    std::vector<std::string> out;
    for (const auto& e : contextDescriptors_) out.push_back(e->context);
    return out;
}

// An empty name selects the first descriptor. The reference holds until the same context is
// described again or the Plugin is destroyed.
const Effect& Plugin::contextEffect(const std::string& context) const {
    if (contextDescriptors_.empty()) throw Error("the plug-in was not described in any context");
    if (context.empty()) return *contextDescriptors_.front();
    for (const auto& e : contextDescriptors_)
        if (e->context == context) return *e;
    throw Error("the plug-in was not described in context " + context);
}

const PropertySet& Plugin::contextDescriptor(const std::string& context) const {
    return contextEffect(context).props;
}

std::vector<std::string> Plugin::clipNames(const std::string& context) const {
    std::vector<std::string> out;
    for (const auto& c : contextEffect(context).clips) out.push_back(c->name);
    return out;
}

const PropertySet& Plugin::clipDescriptor(const std::string& context, const std::string& clip) const {
    const Clip* c = contextEffect(context).findClip(clip);
    if (!c) throw Error("no clip " + clip + " in context " + context);
    return c->props;
}

std::vector<ParamInfo> Plugin::parameters(const std::string& context) const {
    std::vector<ParamInfo> out;
    for (const auto& p : contextEffect(context).params.all()) out.push_back(ParamInfo::of(*p));
    return out;
}

std::unique_ptr<Instance> Plugin::createInstance(const std::string& context) {
    // Passes the context of the descriptor that was found, not the argument, so an empty name is
    // resolved to a real one before the instance is built.
    std::unique_ptr<Instance> instance(new Instance(*this, contextEffect(context).context));
    const OfxStatus st = call(kOfxActionCreateInstance, instance->handle(), nullptr, nullptr);
    if (!succeeded(st)) throw Error(binaryPath() + ": create instance failed with " + statusName(st), st);
    // Set only once the plug-in has accepted the instance: when the create action fails, the
    // destructor must not send a destroy action for something the plug-in never made. If the
    // preferences fail below, the instance is alive and is destroyed in the regular way as the
    // exception leaves.
    instance->alive_ = true;
    instances_.insert(instance.get());

    // Hosts ask for clip preferences once an instance exists.
    const OfxStatus prefs = instance->askClipPreferences();
    if (!succeeded(prefs))
        throw Error(binaryPath() + ": clip preferences failed with " + statusName(prefs), prefs);
    return instance;
}

OfxStatus Instance::askClipPreferences() {
    // Pre-filled with the host's choices, which the effect may change.
    Host& host_ = plugin_->host();
    auto out = argSet(&host_, "clip preferences");
    const Clip* source = effect_->findClip(kOfxImageEffectSimpleSourceClipName);
    // The output is offered the Source clip's own state; an effect without a Source clip starts
    // from unpremultiplied.
    const std::string premultiplication =
        source ? source->props.getString(kOfxImageEffectPropPreMultiplication) : kOfxImageUnPreMultiplied;
    // The keys end in the clip's name, so each clip gets its own components, depth and pixel
    // aspect ratio.
    for (const auto& c : effect_->clips) {
        out->defineString(kOfxImageClipPropComponents_ + c->name, 1, {kOfxImageComponentRGBA});
        out->defineString(kOfxImageClipPropDepth_ + c->name, 1, {kOfxBitDepthFloat});
        out->defineDouble(kOfxImageClipPropPAR_ + c->name, 1, {1.0});
    }
    out->defineDouble(kOfxImageEffectPropFrameRate, 1, {24.0});
    out->defineString(kOfxImageClipPropFieldOrder, 1, {kOfxImageFieldNone});
    out->defineString(kOfxImageEffectPropPreMultiplication, 1, {premultiplication});
    out->defineInt(kOfxImageClipPropContinuousSamples, 1, {0});
    out->defineInt(kOfxImageEffectFrameVarying, 1, {0});
    const OfxStatus st = plugin_->call(kOfxImageEffectActionGetClipPreferences, handle(), nullptr, out.get());
    // A failure leaves preferences_ as the last successful answer set it. After a default reply
    // the values filled in above are read back as the answer.
    if (!succeeded(st)) return st;
    preferences_.frameVarying = out->getInt(kOfxImageEffectFrameVarying) != 0;
    preferences_.outputPremultiplication = out->getString(kOfxImageEffectPropPreMultiplication);
    ++preferences_.asked;
    return st;
}

// ---- Instance ------------------------------------------------------------------------------

Instance::Instance(Plugin& plugin, const std::string& context) : plugin_(&plugin) {
    const Effect& d = plugin.contextEffect(context);
    effect_ = std::make_unique<Effect>(d, plugin.descriptor_->handle(), true);
}

Instance::~Instance() { destroy(); }

// Can be called repeatedly, by the owner, ~Instance or ~Plugin: only the first call on a live
// instance sends the action, later ones return kOfxStatOK. That early return does not touch
// plugin_, which may be gone by then when the Plugin was destroyed before its instance.
OfxStatus Instance::destroy() {
    if (!alive_) return kOfxStatOK;
    alive_ = false;
    plugin_->instances_.erase(this);
    return plugin_->call(kOfxActionDestroyInstance, handle(), nullptr, nullptr);
}

OfxImageEffectHandle Instance::handle() const { return effect_->handle(); }

const std::string& Instance::context() const { return effect_->context; }

const PropertySet& Instance::properties() const { return effect_->props; }

const PropertySet& Instance::clipProperties(const std::string& clip) const {
    const Clip* c = effect_->findClip(clip);
    if (!c) throw Error("no clip " + clip);
    return c->props;
}

Param& Instance::param(const std::string& name) const {
    Param* p = effect_->params.find(name);
    if (!p) throw Error("no parameter named " + name, kOfxStatErrUnknown);
    return *p;
}

std::vector<ParamInfo> Instance::parameters() const {
    std::vector<ParamInfo> out;
    for (const auto& p : effect_->params.all()) out.push_back(ParamInfo::of(*p));
    return out;
}

ParamInfo Instance::parameter(const std::string& name) const { return ParamInfo::of(param(name)); }

void Instance::setValue(const std::string& name, const std::vector<double>& values) {
    Param& p = param(name);
    // `why` is empty when the values fit. Checking comes before setting, so refused values leave
    // the parameter as it was. The change actions are not sent from here; changed() does that.
    const std::string why = p.check(values);
    if (!why.empty()) throw Error(why, kOfxStatErrValue);
    p.set(values, nullptr);
}

void Instance::setValueAtTime(const std::string& name, double time, const std::vector<double>& values) {
    Param& p = param(name);
    const std::string why = p.check(values);
    if (!why.empty()) throw Error(why, kOfxStatErrValue);
    if (!p.props().getInt(kOfxParamPropAnimates)) throw Error(name + " does not animate", kOfxStatErrValue);
    p.set(values, &time);
}

// Skips Param::check, so values it would refuse can still be set. What remains is the test that
// the parameter is numeric and gets as many values as it holds.
void Instance::setValueUnchecked(const std::string& name, const std::vector<double>& values) {
    Param& p = param(name);
    if (p.shape().string || static_cast<int>(values.size()) != p.shape().count)
        throw Error(name + " takes " + std::to_string(p.shape().count) + " value(s)", kOfxStatErrValue);
    p.set(values, nullptr);
}

void Instance::setChoice(const std::string& name, const std::string& option) {
    Param& p = param(name);
    if (p.type() != kOfxParamTypeChoice) throw Error(name + " is not a choice", kOfxStatErrValue);
    const auto options = p.props().strings(kOfxParamPropChoiceOption);
    // The text must match exactly, and the first match wins. A choice is stored by its index,
    // counted from 0, so the third option sets 2.
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == option) return p.set({double(i)}, nullptr);
    std::string list;
    for (const auto& o : options) list += (list.empty() ? "\"" : ", \"") + o + "\"";
    throw Error(name + " has no option \"" + option + "\"; options: " + list, kOfxStatErrValue);
}

void Instance::setString(const std::string& name, const std::string& value) {
    Param& p = param(name);
    if (!p.shape().string) throw Error(name + " is not a string", kOfxStatErrValue);
    p.setString(value);
}

std::vector<double> Instance::value(const std::string& name, double time) const {
    return param(name).valueAt(time);
}

namespace {

// Shared by the render and the sequence arguments, so that all of them announce the same GPU
// modes. OpenGL is off, and queues and streams are null even where a mode is enabled, so the
// effect is handed none by this host.
void addGpuFlags(PropertySet& s, const RenderRequest& r) {
    const Access R = Access::HostOnly;
    s.defineInt(kOfxImageEffectPropOpenGLEnabled, 1, {0}, R);
    s.defineInt(kOfxImageEffectPropOpenCLEnabled, 1, {r.openCL ? 1 : 0}, R);
    s.definePointer(kOfxImageEffectPropOpenCLCommandQueue, 1, {nullptr}, R);
    s.defineInt(kOfxImageEffectPropCudaEnabled, 1, {r.cuda ? 1 : 0}, R);
    s.definePointer(kOfxImageEffectPropCudaStream, 1, {nullptr}, R);
    s.defineInt(kOfxImageEffectPropMetalEnabled, 1, {r.metal ? 1 : 0}, R);
    s.definePointer(kOfxImageEffectPropMetalCommandQueue, 1, {nullptr}, R);
}

}  // namespace

OfxStatus Instance::render(const RenderRequest& r) {
    if (!alive_) throw Error("render on a destroyed instance");
    Host& host = plugin_->host();
    const Access R = Access::HostOnly;
    effect_->abortQuestions = 0;

    Clip* source = effect_->findClip(kOfxImageEffectSimpleSourceClipName);
    Clip* output = effect_->findClip(kOfxImageEffectOutputClipName);
    if (source) source->image = r.source;
    if (output) output->image = r.output;
    for (Clip* c : {source, output}) {
        if (!c) continue;
        c->renderScale[0] = r.renderScale[0];
        c->renderScale[1] = r.renderScale[1];
        if (!c->image) continue;
        // The clip is made to describe this render's image, whose depth or components may differ
        // from the last one's. A clip without an image keeps its earlier values.
        c->props.setString(kOfxImageEffectPropPixelDepth, {c->image->depthName()});
        c->props.setString(kOfxImageEffectPropComponents, {c->image->componentsName()});
        c->props.setString(kOfxImageClipPropUnmappedPixelDepth, {c->image->depthName()});
        c->props.setString(kOfxImageClipPropUnmappedComponents, {c->image->componentsName()});
    }
    // Preferences depend on the source's premultiplication, so they are asked again when it
    // differs from what the clip says. This has to come before the cache key is built, which reads
    // preferences_.frameVarying.
    if (source && r.source && source->props.getString(kOfxImageEffectPropPreMultiplication) != r.source->premultiplication) {
        source->props.setString(kOfxImageEffectPropPreMultiplication, {r.source->premultiplication});
        const OfxStatus prefs = askClipPreferences();
        if (!succeeded(prefs)) return prefs;
    }
    const Image* frame = r.output ? r.output : r.source;
    // The first of these that exists: the requested window, the output's bounds, the source's
    // bounds, an empty rectangle.
    const OfxRectI window = r.window ? *r.window : frame ? frame->bounds() : OfxRectI{0, 0, 0, 0};

    // What a caching host keys a frame by: the time only when the effect says it matters.
    std::string cacheKey;
    // The key needs the source's bytes and a hit needs somewhere to copy to, so an image with
    // empty storage bypasses the cache. cacheKey then stays empty, which the end of this method
    // tests.
    if (host.options().cacheFrames && r.source && r.output && !r.source->storage().empty() &&
        !r.output->storage().empty()) {
        const auto add = [&](const void* bytes, size_t n) { cacheKey.append(static_cast<const char*>(bytes), n); };
        // The source by a hash of its bytes: a key must not hold a copy of every frame.
        const std::vector<unsigned char>& pixels = r.source->storage();
        const size_t sourceHash = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
        add(&sourceHash, sizeof sourceHash);
        // Numeric parameters enter with their value at this time, so an animated one changes the
        // key even when the time itself is not part of it.
        for (const auto& p : effect_->params.all()) {
            if (p->shape().string || p->shape().count == 0) continue;
            const std::vector<double> v = p->valueAt(r.time);
            cacheKey += p->name();
            add(v.data(), v.size() * sizeof(double));
        }
        const int box[4] = {window.x1, window.y1, window.x2, window.y2};
        add(box, sizeof box);
        add(r.renderScale, sizeof r.renderScale);
        // Without this, the same source and values at times 1 and 2 give one key, and the second
        // frame comes from the cache.
        if (preferences_.frameVarying) add(&r.time, sizeof r.time);
        const auto cached = frameCache_.find(cacheKey);
        // The key does not hold the output's size, so it is compared here; on a mismatch the frame
        // is rendered and then takes over the entry.
        if (cached != frameCache_.end() && cached->second.size() == r.output->storage().size()) {
            // A hit copies the pixels and returns without sending a sequence or render action.
            r.output->storage() = cached->second;
            host.record([](Trace& t) { ++t.framesFromCache; });
            if (source) source->image = nullptr;
            if (output) output->image = nullptr;
            return kOfxStatOK;
        }
    }

    OfxStatus st = kOfxStatOK;
    auto sequenceArgs = [&](const char* what) {
        auto s = argSet(&host, what);
        // Each request is a sequence of one frame, so the range starts and ends at the same time.
        s->defineDouble(kOfxImageEffectPropFrameRange, 2, {r.time, r.time}, R);
        s->defineDouble(kOfxImageEffectPropFrameStep, 1, {1.0}, R);
        s->defineInt(kOfxPropIsInteractive, 1, {r.interactive ? 1 : 0}, R);
        s->defineDouble(kOfxImageEffectPropRenderScale, 2, {r.renderScale[0], r.renderScale[1]}, R);
        s->defineInt(kOfxImageEffectPropSequentialRenderStatus, 1, {0}, R);
        s->defineInt(kOfxImageEffectPropInteractiveRenderStatus, 1, {r.interactive ? 1 : 0}, R);
        s->defineString(kOfxImageEffectPropNoSpatialAwareness, 1, {"false"}, R);
        addGpuFlags(*s, r);
        return s;
    };
    if (r.sequence) {
        auto in = sequenceArgs("begin sequence render arguments");
        st = plugin_->call(kOfxImageEffectActionBeginSequenceRender, handle(), in.get(), nullptr, r.time);
        // Folds a default reply into kOfxStatOK, so that one comparison below decides whether to
        // render. If begin failed, neither render nor end is sent, but the clean-up still runs.
        st = succeeded(st) ? kOfxStatOK : st;
    }
    if (st == kOfxStatOK) {
        auto in = argSet(&host, "render arguments");
        in->defineDouble(kOfxPropTime, 1, {r.time}, R);
        in->defineString(kOfxImageEffectPropFieldToRender, 1, {r.field}, R);
        in->defineInt(kOfxImageEffectPropRenderWindow, 4, {window.x1, window.y1, window.x2, window.y2}, R);
        in->defineDouble(kOfxImageEffectPropRenderScale, 2, {r.renderScale[0], r.renderScale[1]}, R);
        in->defineInt(kOfxImageEffectPropSequentialRenderStatus, 1, {0}, R);
        in->defineInt(kOfxImageEffectPropInteractiveRenderStatus, 1, {r.interactive ? 1 : 0}, R);
        in->defineInt(kOfxImageEffectPropRenderQualityDraft, 1, {0}, R);
        in->defineString(kOfxImageEffectPropNoSpatialAwareness, 1, {"false"}, R);
        addGpuFlags(*in, r);
        // Render has to answer kOfxStatOK: a default reply is handed to the caller as it is, and
        // the frame is not cached.
        st = plugin_->call(kOfxImageEffectActionRender, handle(), in.get(), nullptr, r.time);
        if (r.sequence) {
            auto end = sequenceArgs("end sequence render arguments");
            const OfxStatus e =
                plugin_->call(kOfxImageEffectActionEndSequenceRender, handle(), end.get(), nullptr, r.time);
            // End is sent even after a failed render, since begin had succeeded. The render's own
            // failure is the one reported; a failing end counts only when the render went well.
            if (st == kOfxStatOK && !succeeded(e)) st = e;
        }
    }
    // Images the plug-in did not release stay counted as fetched-not-released in the trace.
    for (Clip* c : {source, output}) {
        if (!c) continue;
        // Taken off the live list before clear() destroys the sets: otherwise the list would keep
        // addresses of dead sets, which a later image could be given again.
        for (auto& img : c->fetched) host.releaseImage(img.get());
        c->fetched.clear();
        c->image = nullptr;
    }
    // Only a frame rendered with kOfxStatOK is kept, as a later hit would repeat its pixels
    // without asking the effect.
    if (!cacheKey.empty() && st == kOfxStatOK) frameCache_[cacheKey] = r.output->storage();
    return st;
}

Identity Instance::isIdentity(double time, const OfxRectI& window) {
    if (!alive_) throw Error("identity query on a destroyed instance");
    Host& host = plugin_->host();
    const Access R = Access::HostOnly;
    auto in = argSet(&host, "identity arguments");
    in->defineDouble(kOfxPropTime, 1, {time}, R);
    in->defineString(kOfxImageEffectPropFieldToRender, 1, {kOfxImageFieldNone}, R);
    in->defineInt(kOfxImageEffectPropRenderWindow, 4, {window.x1, window.y1, window.x2, window.y2}, R);
    in->defineDouble(kOfxImageEffectPropRenderScale, 2, {1.0, 1.0}, R);
    auto out = argSet(&host, "identity results");
    // Pre-filled with no clip and the time asked for, so an effect that names only a clip passes
    // that clip through at the same time.
    out->defineString(kOfxPropName, 1, {""});
    out->defineDouble(kOfxPropTime, 1, {time});
    Identity id;
    id.status = plugin_->call(kOfxImageEffectActionIsIdentity, handle(), in.get(), out.get(), time);
    // Only kOfxStatOK means the frame passes through. A default reply says that it has to be
    // rendered, and a failure also gives false, so a caller that must tell them apart looks at
    // id.status.
    id.identity = id.status == kOfxStatOK;
    id.clip = out->getString(kOfxPropName);
    id.time = out->getDouble(kOfxPropTime);
    return id;
}

OfxStatus Instance::changed(const std::string& name, const std::string& reason, double time) {
    if (!alive_) throw Error("instance changed on a destroyed instance");
    // Called for its exception alone: an unknown name is refused before any action is sent.
    param(name);
    Host& host = plugin_->host();
    const Access R = Access::HostOnly;
    auto bracket = argSet(&host, "instance changed bracket arguments");
    bracket->defineString(kOfxPropChangeReason, 1, {reason}, R);
    OfxStatus st = plugin_->call(kOfxActionBeginInstanceChanged, handle(), bracket.get(), nullptr, time);
    // When begin is refused, neither the change nor the end is sent. Once it is accepted, end
    // follows whether or not the change succeeded, so that the bracket is closed.
    if (!succeeded(st)) return st;
    auto in = argSet(&host, "instance changed arguments");
    in->defineString(kOfxPropType, 1, {kOfxTypeParameter}, R);
    in->defineString(kOfxPropName, 1, {name}, R);
    in->defineString(kOfxPropChangeReason, 1, {reason}, R);
    in->defineDouble(kOfxPropTime, 1, {time}, R);
    in->defineDouble(kOfxImageEffectPropRenderScale, 2, {1.0, 1.0}, R);
    st = plugin_->call(kOfxActionInstanceChanged, handle(), in.get(), nullptr, time);
    const OfxStatus end = plugin_->call(kOfxActionEndInstanceChanged, handle(), bracket.get(), nullptr, time);
    // The change's own failure takes precedence; a failing end is reported only after a change
    // that went well.
    if (succeeded(st) && !succeeded(end)) st = end;
    const std::vector<std::string> slaves =
        plugin_->contextEffect(context()).props.strings(kOfxImageEffectPropClipPreferencesSlaveParam);
    // The effect's descriptor lists the parameters its clip preferences depend on. They are asked
    // again only after the bracket is closed and all went well, and that answer becomes the
    // result.
    if (succeeded(st) && std::find(slaves.begin(), slaves.end(), name) != slaves.end()) st = askClipPreferences();
    return st;
}

// ---- Parameter information -------------------------------------------------------------------

ParamInfo ParamInfo::of(const Param& p) {
    const PropertySet& s = p.props();
    ParamInfo i;
    // Refers to the parameter's own set, so this pointer is valid only as long as the parameter
    // is.
    i.props = &s;
    i.name = p.name();
    i.type = p.type();
    // The prefix "OfxParamType" is 12 characters long, so "OfxParamTypeDouble" ends up as
    // "double". A type without it is kept whole and lower-cased too.
    i.kind = i.type.rfind("OfxParamType", 0) == 0 ? i.type.substr(12) : i.type;
    for (char& c : i.kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    i.label = s.getString(kOfxPropLabel);
    i.shortLabel = s.getString(kOfxPropShortLabel);
    i.longLabel = s.getString(kOfxPropLongLabel);
    i.hint = s.getString(kOfxParamPropHint);
    i.parent = s.getString(kOfxParamPropParent);
    i.scriptName = s.getString(kOfxParamPropScriptName);
    i.secret = s.getInt(kOfxParamPropSecret) != 0;
    i.enabled = s.getInt(kOfxParamPropEnabled) != 0;
    i.icon = s.strings(kOfxPropIcon);
    // Gives integers and doubles alike as doubles. A missing property, or one of another type,
    // yields an empty list, which keeps "no limit" apart from a limit of 0.
    auto numbers = [&](const char* name) {
        std::vector<double> out;
        if (!s.has(name)) return out;
        if (s.type(name) == PropType::Int)
            for (int v : s.ints(name)) out.push_back(v);
        else if (s.type(name) == PropType::Double)
            out = s.doubles(name);
        return out;
    };
    if (s.has(kOfxParamPropDefault)) {
        // The stored property's type decides, so only one of defaultString and defaults is filled.
        if (s.type(kOfxParamPropDefault) == PropType::String)
            i.defaultString = s.getString(kOfxParamPropDefault);
        else
            i.defaults = numbers(kOfxParamPropDefault);
    }
    i.min = numbers(kOfxParamPropMin);
    i.max = numbers(kOfxParamPropMax);
    i.displayMin = numbers(kOfxParamPropDisplayMin);
    i.displayMax = numbers(kOfxParamPropDisplayMax);
    // From here on the properties exist only for some kinds of parameter; without the test a
    // missing one would be read, with it the member keeps its initial value.
    if (s.has(kOfxParamPropIncrement)) i.increment = s.getDouble(kOfxParamPropIncrement);
    if (s.has(kOfxParamPropDigits)) i.digits = s.getInt(kOfxParamPropDigits);
    if (s.has(kOfxParamPropChoiceOption)) i.options = s.strings(kOfxParamPropChoiceOption);
    if (s.has(kOfxParamPropPageChild)) i.children = s.strings(kOfxParamPropPageChild);
    if (s.has(kOfxParamPropGroupOpen)) i.open = s.getInt(kOfxParamPropGroupOpen) != 0;
    if (s.has(kOfxParamPropAnimates)) i.animates = s.getInt(kOfxParamPropAnimates) != 0;
    return i;
}

}  // namespace kh::host
