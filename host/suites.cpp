// The image-effect, memory, multi-thread, message, progress and time-line suites.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "host/effect.h"
#include "host/host.h"

namespace kh::host {

namespace detail {
// Answers the calls a plug-in makes through the image-effect, memory, multi-thread, message,
// progress and time-line suites. A typical entry turns an opaque handle back into a host object of
// the expected kind, gives a status code for a bad handle or a null result pointer, and does its
// work, often noting it in the host's trace. Calls that carry no effect handle find their host
// through the state returned here, one per thread, so it has to name a host before plug-in code
// runs; multiThread fills it in for the threads it starts. Blocks of image memory pass between
// imageMemoryAlloc, imageMemoryFree and the pool at the end.
ThreadState& thisThread() {
    static thread_local ThreadState state;
    return state;
}
}  // namespace detail

// ---- Effects and clips ---------------------------------------------------------------

Clip::Clip(Host* host, const std::string& n, Effect* e)
    : Handle(detail::Kind::Clip), name(n), props(host, "clip " + n), effect(e), instance(false) {
    defineClipDescriptor(props, n);
}

// An instance's clip starts from the properties of its descriptor, with whatever the plug-in set
// there, and the instance properties are defined on top of them.
Clip::Clip(const Clip& d, Effect* e)
    : Handle(detail::Kind::Clip), name(d.name), props(d.props), effect(e), instance(true) {
    defineClipInstance(props);
    props.governedBy(Feature::ClipProperties);
}

Clip* Clip::from(OfxImageClipHandle handle) { return detail::fromHandle<Clip>(handle, detail::Kind::Clip); }

Effect::Effect(Host* h, const std::string& filePath)
    : Handle(detail::Kind::Effect),
      host(h),
      instance(false),
      props(h, "effect descriptor"),
      params(h, &props, true) {
    defineEffectDescriptor(props, filePath);
}

// Makes the descriptor for one context. Properties and parameters are copied from the base
// descriptor, but its clips are not: the list starts empty and clipDefine fills it.
Effect::Effect(const Effect& d, const std::string& ctx)
    : Handle(detail::Kind::Effect),
      host(d.host),
      context(ctx),
      instance(false),
      props(d.props),
      params(d.params, &props, true) {}  // parameters defined in Describe belong to every context

// Makes an instance from a context descriptor. Unlike the context copy it starts with a fresh
// property set, and every clip of the descriptor is copied into a new one that belongs to this
// instance. The unnamed bool only takes part in choosing the overload; its value is not read.
Effect::Effect(const Effect& d, void* pluginHandle, bool)
    : Handle(detail::Kind::Effect),
      host(d.host),
      context(d.context),
      instance(true),
      props(d.host, "effect instance"),
      params(d.params, &props) {
    defineEffectInstance(props, context, pluginHandle);
    for (const auto& c : d.clips) clips.push_back(std::make_unique<Clip>(*c, this));
}

Effect* Effect::from(OfxImageEffectHandle handle) {
    return detail::fromHandle<Effect>(handle, detail::Kind::Effect);
}

// Names are compared exactly. The effect keeps ownership of the clip returned, whose address
// survives growth of the list because each clip is allocated on its own.
Clip* Effect::findClip(const std::string& name) const {
    for (const auto& c : clips)
        if (c->name == name) return c.get();
    return nullptr;
}

namespace {

// The host behind an effect handle, or the one delivering an action on this thread.
Host* hostOf(void* handle) {
    if (Effect* e = Effect::from(static_cast<OfxImageEffectHandle>(handle))) return e->host;
    // This can be null, on a thread whose state names no host, so callers that accept any handle
    // test the result.
    return detail::thisThread().host;
}

// A suite member that a lean host lacks answers kOfxStatErrMissingHostFeature.
bool lacksCall(const char* call) {
    const Host* host = detail::thisThread().host;
    // With no host on the thread nothing counts as refused, and the caller goes on with its
    // defaults.
    return host && host->options().lean.refuses(call);
}

// ---- Image effect suite ----------------------------------------------------------------

OfxStatus getPropertySet(OfxImageEffectHandle ie, OfxPropertySetHandle* props) {
    Effect* e = Effect::from(ie);
    if (!e) return kOfxStatErrBadHandle;
    if (!props) return kOfxStatErrValue;
    *props = e->props.handle();
    return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle ie, OfxParamSetHandle* set) {
    Effect* e = Effect::from(ie);
    if (!e) return kOfxStatErrBadHandle;
    if (!set) return kOfxStatErrValue;
    *set = e->params.handle();
    return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle ie, const char* name, OfxPropertySetHandle* props) {
    Effect* e = Effect::from(ie);
    // Clips are defined on a context descriptor, during describe-in-context only.
    if (!e || e->instance || !e->definingClips) return kOfxStatErrBadHandle;
    if (!name || !*name) return kOfxStatErrValue;
    // findClip returns the first match, so a second clip of the same name could never be reached.
    if (e->findClip(name)) return kOfxStatErrExists;
    e->clips.push_back(std::make_unique<Clip>(e->host, name, e));
    // The property handle is optional. It stays valid while further clips are defined, since the
    // list holds pointers and not the clips themselves.
    if (props) *props = e->clips.back()->props.handle();
    return kOfxStatOK;
}

// Works on instances only; a descriptor is answered as a bad handle. The name is looked up before
// the result pointer is checked, so an unknown or null name gives kOfxStatErrUnknown even when
// `clip` is null too.
OfxStatus clipGetHandle(OfxImageEffectHandle ie, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* props) {
    Effect* e = Effect::from(ie);
    if (!e || !e->instance) return kOfxStatErrBadHandle;
    Clip* c = name ? e->findClip(name) : nullptr;
    if (!c) return kOfxStatErrUnknown;
    if (!clip) return kOfxStatErrValue;
    *clip = c->handle();
    if (props) *props = c->props.handle();
    return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* props) {
    Clip* c = Clip::from(clip);
    if (!c) return kOfxStatErrBadHandle;
    if (!props) return kOfxStatErrValue;
    *props = c->props.handle();
    return kOfxStatOK;
}

// Describes one image to the plug-in, with each property read-only for it. The set holds the
// address of the pixels and no copy, so the image has to outlive the set. The bounds may be
// replaced by reportedBounds, while the data pointer and row bytes still come from the image
// itself.
void addImageProperties(PropertySet& s, Image& img, const double scale[2]) {
    const Access R = Access::HostOnly;
    const OfxRectI b = img.reportedBounds.value_or(img.bounds());
    const OfxRectI r = img.regionOfDefinition;
    s.defineString(kOfxPropType, 1, {kOfxTypeImage}, R);
    s.defineString(kOfxImageEffectPropPixelDepth, 1, {img.depthName()}, R);
    s.defineString(kOfxImageEffectPropComponents, 1, {img.componentsName()}, R);
    s.defineString(kOfxImageEffectPropPreMultiplication, 1, {img.premultiplication}, R);
    s.defineDouble(kOfxImageEffectPropRenderScale, 2, {scale[0], scale[1]}, R);
    s.defineDouble(kOfxImagePropPixelAspectRatio, 1, {img.pixelAspectRatio}, R);
    // An image marked withoutData keeps all its other properties and shows a null data pointer.
    s.definePointer(kOfxImagePropData, 1, {img.withoutData ? nullptr : img.data()}, R);
    s.defineInt(kOfxImagePropBounds, 4, {b.x1, b.y1, b.x2, b.y2}, R);
    s.defineInt(kOfxImagePropRegionOfDefinition, 4, {r.x1, r.y1, r.x2, r.y2}, R);
    s.defineInt(kOfxImagePropRowBytes, 1, {img.rowBytes()}, R);
    s.defineString(kOfxImagePropField, 1, {img.field}, R);
    s.defineString(kOfxImagePropUniqueIdentifier, 1, {img.uniqueIdentifier}, R);
}

// Hands out the clip's current image whatever the time asked for; the time is only recorded, and
// the region argument is ignored. Each call builds a new property set, so two fetches of one clip
// give two handles, each with its own release.
OfxStatus clipGetImage(OfxImageClipHandle clip, OfxTime time, const OfxRectD*, OfxPropertySetHandle* image) {
    Clip* c = Clip::from(clip);
    if (!c || !c->instance) return kOfxStatErrBadHandle;
    if (!image) return kOfxStatErrValue;
    Host* host = c->props.host();
    host->record([&](Trace& t) {
        // The time is noted even when the clip has no image and the call fails; the per-clip count
        // below rises only for a fetch that has one, to be set against imagesReleased.
        t.fetchTimes.push_back(time);
        if (c->image) ++t.imagesFetched[c->name];
    });
    if (!c->image) return kOfxStatFailed;  // nothing at that time
    auto set = std::make_unique<PropertySet>(host, "image of clip " + c->name);
    addImageProperties(*set, *c->image, c->renderScale);
    *image = set->handle();
    // Registration comes before the move, after which `set` is null. The address stays the same
    // once the clip owns the set, and clipReleaseImage uses it to get back to the clip.
    host->registerImage(set.get(), c);
    c->fetched.push_back(std::move(set));
    return kOfxStatOK;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle image) {
    PropertySet* s = PropertySet::from(image);
    // A handle that is no property set cannot name its host, so the thread's host is used to count
    // the bad release.
    Host* host = s ? s->host() : detail::thisThread().host;
    if (!host) return kOfxStatErrBadHandle;
    // Null covers both a handle that is no property set and a set the host does not give a clip
    // for; either is counted as a bad release.
    Clip* c = s ? host->releaseImage(s) : nullptr;
    if (!c) {
        host->record([](Trace& t) { ++t.badReleases; });
        return kOfxStatErrBadHandle;
    }
    host->record([&](Trace& t) { ++t.imagesReleased[c->name]; });
    return kOfxStatOK;
}

OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle clip, OfxTime, OfxRectD* bounds) {
    Clip* c = Clip::from(clip);
    if (!c || !c->instance) return kOfxStatErrBadHandle;
    if (!bounds) return kOfxStatErrValue;
    // The image's region is in pixels at the render's scale; the clip's answer is
    // in canonical coordinates, as every host gives it: unscaled, pixels widened
    // by their aspect ratio.
    const OfxRectI r = c->image ? c->image->regionOfDefinition : OfxRectI{0, 0, 0, 0};
    // Without an image the answer is an empty region at the origin and still kOfxStatOK.
    const double par = c->image ? c->image->pixelAspectRatio : 1.0;
    // With a pixel aspect ratio of 2 and a render scale of 0.5 both ways, sx is 4 and sy is 2, so
    // a region of 960 by 540 pixels becomes 3840 by 1080. Both scales must be non-zero.
    const double sx = par / c->renderScale[0], sy = 1.0 / c->renderScale[1];
    *bounds = OfxRectD{r.x1 * sx, r.y1 * sy, r.x2 * sx, r.y2 * sy};
    return kOfxStatOK;
}

// Returns a plain yes or no and not a status, so a bad handle or a descriptor gets 0, which means
// carry on.
int abortQuestion(OfxImageEffectHandle ie) {
    Effect* e = Effect::from(ie);
    if (!e || !e->instance) return 0;
    Host* host = e->host;
    detail::ThreadState& self = detail::thisThread();
    if (self.spawnedIndex >= 0) {
        // A worker counts in its own thread state, without a call to the host; multiThread adds
        // the sum to the trace when the worker's function returns. Other threads are recorded at
        // once, under the key -1.
        ++self.abortQuestions;
    } else {
        const bool onAction = host->isActionThread();
        host->record([&](Trace& t) {
            ++t.abortQuestions;
            ++t.abortQuestionsByThread[-1];
            if (onAction) ++t.abortQuestionsOnActionThread;
        });
    }
    const long n = ++e->abortQuestions;
    const long limit = host->options().abortAfterRows;
    const std::atomic<bool>* flag = host->options().abortFlag;
    // With a limit of 3 the first three questions get 0 and the fourth gets 1; a limit of 0 aborts
    // from the first, and a negative one turns the count off. The application's flag aborts
    // whatever the limit says.
    return (limit >= 0 && n > limit) || (flag && flag->load()) ? 1 : 0;
}

// What an image memory handle points to. It is allocated by imageMemoryAlloc and belongs to the
// plug-in until imageMemoryFree deletes it.
struct ImageMemory : detail::Handle {
    ImageMemory(Host* h, size_t n, ImagePool::Block b)
        : Handle(detail::Kind::ImageMemory), host(h), size(n), bytes(std::move(b)) {}
    Host* host;  // whose pool the block goes back to, if any
    size_t size;
    ImagePool::Block bytes;  // not cleared, as a pooled block holds what it last held
    // Locks not yet undone, guarded by `mutex`; an unlock too many leaves it at 0.
    int locks = 0;
    std::mutex mutex;
};

OfxStatus imageMemoryAlloc(OfxImageEffectHandle ie, size_t n, OfxImageMemoryHandle* memory) {
    if (!memory) return kOfxStatErrValue;
    Host* host = hostOf(ie);
    if (host && host->options().imageMemoryError) return host->options().imageMemoryError;
    // A request for 0 bytes becomes 1, so that success always comes with a real block. The
    // adjusted size is the one stored, and the pool later matches on it.
    const size_t size = n ? n : 1;
    ImagePool::Block bytes = host ? host->imagePool().take(size) : nullptr;
    // This has to be worked out before the fallback below fills `bytes`, or a fresh block would be
    // counted as pooled.
    const bool pooled = bytes != nullptr;
    if (!pooled) bytes = ImagePool::allocate(size);
    if (!bytes) return kOfxStatErrMemory;
    // If the handle object cannot be allocated, the block is freed by its own deleter, and the
    // exception becomes a status before it can reach the plug-in's call.
    try {
        auto* m = new ImageMemory(host, size, std::move(bytes));
        *memory = reinterpret_cast<OfxImageMemoryHandle>(static_cast<detail::Handle*>(m));
    } catch (const std::bad_alloc&) {
        return kOfxStatErrMemory;
    }
    if (host)
        host->record([&](Trace& t) {
            ++t.imageMemoryAllocations;
            if (pooled) ++t.imageMemoryPooled;
        });
    return kOfxStatOK;
}

OfxStatus imageMemoryFree(OfxImageMemoryHandle memory) {
    auto* m = detail::fromHandle<ImageMemory>(memory, detail::Kind::ImageMemory);
    if (!m) return kOfxStatErrBadHandle;
    // A block freed while locked is still in use somewhere: the pool hands it out
    // again all the same, so that such a fault shows in the pixels too.
    if (Host* host = m->host) {
        bool locked = false;
        {
            // The inner scope lets go of the mutex before `delete m` destroys it.
            std::lock_guard<std::mutex> lock(m->mutex);
            locked = m->locks > 0;
        }
        host->record([&](Trace& t) {
            ++t.imageMemoryFrees;
            if (locked) ++t.imageMemoryUnbalanced;
        });
        // The block is moved out first, so the delete below does not free it a second time.
        // Without a host this is skipped and the delete frees the block.
        host->imagePool().give(m->size, std::move(m->bytes), host->options().imageMemoryPool);
    }
    delete m;
    return kOfxStatOK;
}

OfxStatus imageMemoryLock(OfxImageMemoryHandle memory, void** ptr) {
    auto* m = detail::fromHandle<ImageMemory>(memory, detail::Kind::ImageMemory);
    if (!m) return kOfxStatErrBadHandle;
    if (!ptr) return kOfxStatErrValue;
    std::lock_guard<std::mutex> lock(m->mutex);
    // A lock is a count and does not exclude anyone: further locks succeed and get the same
    // address, as the block does not move.
    ++m->locks;
    *ptr = m->bytes.get();
    return kOfxStatOK;
}

OfxStatus imageMemoryUnlock(OfxImageMemoryHandle memory) {
    auto* m = detail::fromHandle<ImageMemory>(memory, detail::Kind::ImageMemory);
    if (!m) return kOfxStatErrBadHandle;
    std::lock_guard<std::mutex> lock(m->mutex);
    // An unlock without a matching lock is only noted in the trace; the plug-in still gets
    // kOfxStatOK.
    if (m->locks > 0) {
        --m->locks;
    } else if (m->host) {
        m->host->record([](Trace& t) { ++t.imageMemoryUnbalanced; });
    }
    return kOfxStatOK;
}

// The entries are matched to the suite's members by position. imageMemoryFree and
// imageMemoryUnlock have the same signature, so swapping them would still compile.
const OfxImageEffectSuiteV1 kImageEffectSuite = {
    getPropertySet, getParamSet,      clipDefine,       clipGetHandle,     clipGetPropertySet,
    clipGetImage,   clipReleaseImage, clipGetRegionOfDefinition, abortQuestion, imageMemoryAlloc,
    imageMemoryFree, imageMemoryLock, imageMemoryUnlock,
};

// ---- Memory suite -------------------------------------------------------------------------

std::mutex gMemoryMutex;
// Every address memoryAlloc has given out and memoryFree has not yet taken back, for all hosts in
// the process, guarded by gMemoryMutex.
std::set<void*> gMemoryBlocks;

OfxStatus memoryAlloc(void* handle, size_t n, void** data) {
    if (!data) return kOfxStatErrValue;
    Host* host = hostOf(handle);
    if (host && host->options().memoryError) return host->options().memoryError;
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    void* p = std::malloc(n ? n : 1);
    if (!p) return kOfxStatErrMemory;
    {
        std::lock_guard<std::mutex> lock(gMemoryMutex);
        gMemoryBlocks.insert(p);
    }
    if (host) host->record([](Trace& t) { ++t.memoryAllocations; });
    *data = p;
    return kOfxStatOK;
}

OfxStatus memoryFree(void* data) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    // Only an address still in the set reaches free. Null is never entered, so freeing it gives
    // kOfxStatErrBadHandle, as does an address from elsewhere or one already freed and not given
    // out again.
    if (!gMemoryBlocks.erase(data)) return kOfxStatErrBadHandle;
    std::free(data);
    return kOfxStatOK;
}

const OfxMemorySuiteV1 kMemorySuite = {memoryAlloc, memoryFree};

// ---- Multi-thread suite -------------------------------------------------------------------

OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int n, void* arg) {
    detail::ThreadState& self = detail::thisThread();
    Host* host = self.host;
    if (!host) return kOfxStatFailed;
    // The index is negative on a thread that multiThread did not start, so this refuses only calls
    // made from inside a worker.
    if (self.spawnedIndex >= 0) return kOfxStatErrExists;  // no nesting
    if (!func) return kOfxStatErrValue;
    host->record([&](Trace& t) { t.multiThreadCalls.push_back(n); });
    // The configured error comes after the trace entry, so a call that is made to fail still shows
    // how many threads were asked for.
    if (OfxStatus st = host->options().multiThreadError) return st;
    std::vector<std::thread> threads;
    const auto spawn = [&](unsigned i) {
        // Captured by copy, because `i` belongs to a call of `spawn` that may have returned before
        // the thread runs.
        threads.emplace_back([=] {
            detail::ThreadState& worker = detail::thisThread();
            // A new thread starts with its own blank state. Without the host, suite calls that
            // carry no effect handle would fail or fall back to defaults in the worker; the index
            // also marks it as spawned.
            worker.host = host;
            worker.spawnedIndex = static_cast<int>(i);
            func(i, n, arg);
            if (worker.abortQuestions > 0)
                host->record([&](Trace& t) {
                    t.abortQuestions += worker.abortQuestions;
                    t.abortQuestionsByThread[static_cast<int>(i)] += worker.abortQuestions;
                });
        });
    };
    // With n = 4 and this option on, threads 1, 2 and 3 run and finish before thread 0 starts.
    // With a single thread there is nothing to reorder.
    const bool late = host->options().lateFirstThread && n > 1;
    OfxStatus status = kOfxStatOK;
    try {
        for (unsigned i = late ? 1 : 0; i < n; ++i) spawn(i);
        if (late) {
            for (auto& t : threads) t.join();
            // The joined threads are removed, since the last loop would otherwise join them again,
            // which throws.
            threads.clear();
            spawn(0);
        }
    } catch (const std::system_error&) {
        // A thread that could not be started fails the call, but those already running are still
        // joined below: destroying a joinable std::thread ends the process.
        status = kOfxStatFailed;
    }
    for (auto& t : threads) t.join();
    return status;
}

OfxStatus multiThreadNumCPUs(unsigned int* n) {
    Host* host = detail::thisThread().host;
    if (lacksCall("multiThreadNumCPUs")) return kOfxStatErrMissingHostFeature;
    // At least one CPU is reported, also when the option says 0 or the thread has no host.
    if (!n) return kOfxStatErrValue;
    *n = host ? std::max(1u, host->options().cpus) : 1u;
    return kOfxStatOK;
}

OfxStatus multiThreadIndex(unsigned int* index) {
    if (lacksCall("multiThreadIndex")) return kOfxStatErrMissingHostFeature;
    if (!index) return kOfxStatErrValue;
    // A thread that was not spawned has a negative index and answers 0, the same as the first
    // worker; multiThreadIsSpawnedThread tells the two apart.
    const int i = detail::thisThread().spawnedIndex;
    *index = i < 0 ? 0u : static_cast<unsigned>(i);
    return kOfxStatOK;
}

int multiThreadIsSpawnedThread() { return detail::thisThread().spawnedIndex >= 0 ? 1 : 0; }

// The mutex behind a plug-in's handle, alive until mutexDestroy. It is recursive, so the thread
// that holds it may lock it again and must unlock it as many times.
struct Mutex : detail::Handle {
    Mutex() : Handle(detail::Kind::Mutex) {}
    std::recursive_mutex m;
};

Mutex* mutexFrom(OfxMutexHandle h) { return detail::fromHandle<Mutex>(h, detail::Kind::Mutex); }

OfxStatus mutexCreate(OfxMutexHandle* mutex, int lockCount) {
    if (!mutex) return kOfxStatErrValue;
    auto* m = new Mutex;
    // These locks belong to the creating thread, which alone can undo them: a lockCount of 2 takes
    // two unlocks before another thread gets in. Zero or less leaves the mutex free.
    for (int i = 0; i < lockCount; ++i) m->m.lock();
    *mutex = reinterpret_cast<OfxMutexHandle>(static_cast<detail::Handle*>(m));
    return kOfxStatOK;
}

OfxStatus mutexDestroy(const OfxMutexHandle mutex) {
    Mutex* m = mutexFrom(mutex);
    if (!m) return kOfxStatErrBadHandle;
    // No thread may hold the mutex or wait for it at this point, as std::recursive_mutex requires.
    delete m;
    return kOfxStatOK;
}

OfxStatus mutexLock(const OfxMutexHandle mutex) {
    Mutex* m = mutexFrom(mutex);
    if (!m) return kOfxStatErrBadHandle;
    m->m.lock();
    return kOfxStatOK;
}

OfxStatus mutexUnLock(const OfxMutexHandle mutex) {
    Mutex* m = mutexFrom(mutex);
    if (!m) return kOfxStatErrBadHandle;
    m->m.unlock();
    return kOfxStatOK;
}

OfxStatus mutexTryLock(const OfxMutexHandle mutex) {
    Mutex* m = mutexFrom(mutex);
    if (!m) return kOfxStatErrBadHandle;
    // Since the mutex is recursive, the thread that already holds it can succeed here too, and
    // that adds a lock to undo.
    return m->m.try_lock() ? kOfxStatOK : kOfxStatFailed;
}

const OfxMultiThreadSuiteV1 kMultiThreadSuite = {
    multiThread, multiThreadNumCPUs, multiThreadIndex, multiThreadIsSpawnedThread, mutexCreate,
    mutexDestroy, mutexLock, mutexUnLock, mutexTryLock,
};

// ---- Message suite --------------------------------------------------------------------------

std::string format(const char* fmt, va_list ap) {
    if (!fmt) return "";
    va_list copy;
    // Measuring uses up an argument list, so the first pass reads a copy and leaves `ap` for the
    // second.
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // When the text cannot be formatted, the raw format string stands in for it.
    if (n < 0) return fmt;
    // One byte more than the text, for the terminating null, and cut off again at the end: "%d%%"
    // with 50 measures 3, is written into 4 bytes and comes out as "50%".
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

OfxStatus postMessage(bool persistent, void* handle, const char* type, const char* id, const char* fmt,
                      va_list ap) {
    Host* host = hostOf(handle);
    if (!host) return kOfxStatFailed;
    // A persistent message has to be tied to an effect. A transient one may come with any other
    // handle, as long as the thread has a host.
    if (persistent && !Effect::from(static_cast<OfxImageEffectHandle>(handle))) return kOfxStatErrBadHandle;
    host->addMessage(Message{type ? type : "", id ? id : "", format(fmt, ap), persistent});
    // A transient question is always answered yes, whatever reply the options hold; the message
    // has been stored by then. A persistent message of that type gets the configured reply.
    if (!persistent && type && !std::strcmp(type, kOfxMessageQuestion)) return kOfxStatReplyYes;
    return host->options().messageReply;
}

OfxStatus message(void* handle, const char* type, const char* id, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    OfxStatus st = postMessage(false, handle, type, id, fmt, ap);
    va_end(ap);
    return st;
}

OfxStatus setPersistentMessage(void* handle, const char* type, const char* id, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    OfxStatus st = postMessage(true, handle, type, id, fmt, ap);
    va_end(ap);
    return st;
}

// Only checks the handle; the messages already passed to the host stay recorded.
OfxStatus clearPersistentMessage(void* handle) {
    return Effect::from(static_cast<OfxImageEffectHandle>(handle)) ? kOfxStatOK : kOfxStatErrBadHandle;
}

const OfxMessageSuiteV2 kMessageSuite = {message, setPersistentMessage, clearPersistentMessage};

// ---- Progress and time-line suites -------------------------------------------------------
// A render-only host shows no progress bar and has no time line to move; it checks the
// handles and answers what it knows.

bool isInstance(void* handle) {
    const Effect* e = Effect::from(static_cast<OfxImageEffectHandle>(handle));
    return e && e->instance;
}

OfxStatus progressStartV1(void* instance, const char*) {
    return isInstance(instance) ? kOfxStatOK : kOfxStatErrBadHandle;
}
OfxStatus progressStartV2(void* instance, const char*, const char*) {
    return isInstance(instance) ? kOfxStatOK : kOfxStatErrBadHandle;
}
OfxStatus progressUpdate(void* instance, double) {
    if (!isInstance(instance)) return kOfxStatErrBadHandle;
    // The answer to "go on?": no once the application wants the render stopped.
    const Host* host = hostOf(instance);
    // Only the application's flag decides here: the limit that abortQuestion applies plays no
    // part, and the update does not count as a question.
    const std::atomic<bool>* flag = host ? host->options().abortFlag : nullptr;
    return flag && flag->load() ? kOfxStatReplyNo : kOfxStatOK;
}
OfxStatus progressEnd(void* instance) { return isInstance(instance) ? kOfxStatOK : kOfxStatErrBadHandle; }

const OfxProgressSuiteV1 kProgressSuiteV1 = {progressStartV1, progressUpdate, progressEnd};
const OfxProgressSuiteV2 kProgressSuiteV2 = {progressStartV2, progressUpdate, progressEnd};

OfxStatus getTime(void* instance, double* time) {
    if (!isInstance(instance)) return kOfxStatErrBadHandle;
    if (!time) return kOfxStatErrValue;
    *time = hostOf(instance)->currentTime();
    return kOfxStatOK;
}
// A valid instance is told the move failed, and a bad handle is still reported as such.
OfxStatus gotoTime(void* instance, double) { return isInstance(instance) ? kOfxStatFailed : kOfxStatErrBadHandle; }
OfxStatus getTimeBounds(void* instance, double* first, double* last) {
    if (!isInstance(instance)) return kOfxStatErrBadHandle;
    if (!first || !last) return kOfxStatErrValue;
    // Both bounds are inclusive and start at 0, hence the 1 taken off below: a duration of 100
    // gives 0 to 99.
    const Effect* e = Effect::from(static_cast<OfxImageEffectHandle>(instance));
    *first = 0;
    *last = e->props.getDouble(kOfxImageEffectInstancePropEffectDuration) - 1;
    return kOfxStatOK;
}

const OfxTimeLineSuiteV1 kTimeLineSuite = {getTime, gotoTime, getTimeBounds};

}  // namespace

// ---- Image memory pool ---------------------------------------------------------------------

void ImagePool::Free::operator()(unsigned char* bytes) const noexcept {
    ::operator delete[](bytes, std::align_val_t(64));
}

// Returns an empty block instead of throwing when memory runs out. The alignment has to equal the
// one Free passes to operator delete.
ImagePool::Block ImagePool::allocate(size_t bytes) {
    return Block(static_cast<unsigned char*>(::operator new[](bytes, std::align_val_t(64), std::nothrow)));
}

// Gives back a held block of exactly this size, its bytes as they were left, or an empty one. A
// larger block is not used for a smaller request.
ImagePool::Block ImagePool::take(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The newest first: its pages are the likeliest to be resident still.
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it)
        if (it->first == bytes) {
            Block block = std::move(it->second);
            // A reverse iterator's base() is one place past the element it refers to: with `it` on
            // index 1, it.base() is index 2 and std::next(it).base() is index 1.
            blocks_.erase(std::next(it).base());
            held_ -= bytes;
            return block;
        }
    return nullptr;
}

// Takes ownership either way: a block larger than the whole budget is freed on return, so a budget
// of 0 keeps nothing.
void ImagePool::give(size_t bytes, Block block, size_t budget) {
    if (!block || bytes > budget) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts the oldest blocks, at the front, that must go. Holding 40, 30 and 20 with a budget of
    // 100, a new block of 30 would make 120, so the 40 is dropped and 80 remain held. held_ stays
    // the sum of the sizes kept.
    size_t drop = 0;
    while (drop < blocks_.size() && held_ + bytes > budget) held_ -= blocks_[drop++].first;
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(drop));
    blocks_.emplace_back(bytes, std::move(block));
    held_ += bytes;
}

// The suite tables are constants that live as long as the program, so the pointers returned here
// and below need no release.
const OfxImageEffectSuiteV1* imageEffectSuite() { return &kImageEffectSuite; }
const OfxMemorySuiteV1* memorySuite() { return &kMemorySuite; }
const OfxMultiThreadSuiteV1* multiThreadSuite() { return &kMultiThreadSuite; }
const OfxMessageSuiteV2* messageSuite() { return &kMessageSuite; }
const OfxProgressSuiteV1* progressSuiteV1() { return &kProgressSuiteV1; }
const OfxProgressSuiteV2* progressSuiteV2() { return &kProgressSuiteV2; }
const OfxTimeLineSuiteV1* timeLineSuite() { return &kTimeLineSuite; }

}  // namespace kh::host
