// The host's suites answer as the API says: error codes, values per time, threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/effect.h"
#include "host/host.h"

namespace kh::host {
namespace {

TEST(PropertySuite, AnswersWithTheApiStatusCodes) {
    Options options;
    // The set below defines this property all the same, and the suite still answers that it is
    // unknown: the option wins over the definition.
    options.refusedProperties = {"Refused"};
    Host host(options);
    PropertySet set(&host, "test set");
    // The second argument is the dimension: 2 allows the indices 0 and 1, while 0 lets the
    // property grow.
    set.defineInt("Fixed", 2, {1, 2});
    set.defineString("Variable", 0, {"a"});
    set.defineDouble("HostOnly", 1, {0.5}, Access::HostOnly);
    set.defineInt("Refused", 1, {0});
    const OfxPropertySuiteV1& ps = *propertySuite();
    const OfxPropertySetHandle h = set.handle();
    int i = 0;
    double d = 0;
    char* s = nullptr;
    EXPECT_EQ(ps.propSetInt(h, "Fixed", 1, 7), kOfxStatOK);
    EXPECT_EQ(ps.propGetInt(h, "Fixed", 1, &i), kOfxStatOK);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(ps.propSetInt(h, "Fixed", 2, 7), kOfxStatErrBadIndex);
    EXPECT_EQ(ps.propSetInt(h, "Fixed", -1, 7), kOfxStatErrBadIndex);
    EXPECT_EQ(ps.propGetInt(h, "Fixed", 2, &i), kOfxStatErrBadIndex);
    EXPECT_EQ(ps.propSetInt(h, "Missing", 0, 1), kOfxStatErrUnknown);
    EXPECT_EQ(ps.propGetDouble(h, "Fixed", 0, &d), kOfxStatErrUnknown);  // wrong type
    // A host-only property can be read but not written, and the refusal has a status of its own,
    // apart from that of an unknown name.
    EXPECT_EQ(ps.propSetDouble(h, "HostOnly", 0, 1.0), kOfxStatErrValue);
    EXPECT_EQ(ps.propGetDouble(h, "HostOnly", 0, &d), kOfxStatOK);
    EXPECT_EQ(ps.propSetInt(h, "Refused", 0, 1), kOfxStatErrUnknown);
    EXPECT_EQ(ps.propSetInt(nullptr, "Fixed", 0, 1), kOfxStatErrBadHandle);
    // The cast below hands the suite a pointer to a living object of another class, so the suite
    // has to establish the kind of a handle before it uses it as a property set.
    ParamSet notASet(&host, &set, true);  // a live handle of another kind
    EXPECT_EQ(ps.propSetInt(reinterpret_cast<OfxPropertySetHandle>(notASet.handle()), "Fixed", 0, 1),
              kOfxStatErrBadHandle);
    // A variable dimension grows by one at its end, no further.
    EXPECT_EQ(ps.propSetString(h, "Variable", 1, "b"), kOfxStatOK);
    // The dimension is 2 by now, so index 2 would append, while 3 would leave a gap.
    EXPECT_EQ(ps.propSetString(h, "Variable", 3, "d"), kOfxStatErrBadIndex);
    EXPECT_EQ(ps.propGetString(h, "Variable", 1, &s), kOfxStatOK);
    EXPECT_STREQ(s, "b");
    int n = 0;
    EXPECT_EQ(ps.propGetDimension(h, "Variable", &n), kOfxStatOK);
    EXPECT_EQ(n, 2);
    // There is room for two pointers, so the call for three has to fail before it writes a third.
    char* two[2];
    EXPECT_EQ(ps.propGetStringN(h, "Variable", 3, two), kOfxStatErrBadIndex);
    EXPECT_EQ(ps.propReset(h, "Variable"), kOfxStatOK);
    EXPECT_EQ(set.strings("Variable"), std::vector<std::string>{"a"});
    // The list holds the plug-in's writes that succeeded, in order: the one to Fixed, the append
    // to Variable and its reset. The refused writes leave no entry.
    EXPECT_EQ(set.writes(), (std::vector<std::string>{"Fixed", "Variable", "Variable"}));
}

// What a plug-in leaves unset reads as the API's value strings, spelled as real hosts spell them.
TEST(Descriptors, UnsetSettingsHoldTheApiDefaults) {
    Host host;
    PropertySet effect(&host, "effect descriptor");
    defineEffectDescriptor(effect, "Plugins/X.ofx.bundle");
    // The expected strings are spelled out, not taken from the API's macros, so the check covers
    // the very characters a plug-in compares.
    EXPECT_EQ(effect.getString(kOfxImageEffectPluginRenderThreadSafety), "OfxImageEffectRenderInstanceSafe");
    EXPECT_EQ(effect.getString(kOfxImageEffectPropColourManagementStyle), "OfxImageEffectColourManagementNone");
    EXPECT_EQ(effect.getString(kOfxImageEffectPropOpenGLRenderSupported), "false");
    PropertySet clip(&host, "clip descriptor");
    defineClipDescriptor(clip, "Source");
    EXPECT_EQ(clip.getString(kOfxImageClipPropFieldExtraction), "OfxFieldDoubled");
}

// A parameter set defined as a plug-in would, and the instances built from it.
struct Params {
    // Members are built in the order of declaration and destroyed in reverse. Those below take the
    // address of the host or of the effect's properties, so the host has to stay first.
    Host host;
    PropertySet effectProps{&host, "effect"};
    ParamSet descriptor{&host, &effectProps, true};
    std::unique_ptr<ParamSet> instance;

    // Defines a double and a choice through the suite's own calls, between allowDefine(true) and
    // allowDefine(false), then builds the instance from the finished descriptor. The tests below
    // rely on its numbers: amount runs from -1 to 2 with default 0.5, and mode has three options.
    Params() {
        const OfxPropertySuiteV1& ps = *propertySuite();
        descriptor.allowDefine(true);
        OfxPropertySetHandle p;
        EXPECT_EQ(descriptor.suiteDefine(kOfxParamTypeDouble, "amount", &p), kOfxStatOK);
        ps.propSetDouble(p, kOfxParamPropMin, 0, -1.0);
        ps.propSetDouble(p, kOfxParamPropMax, 0, 2.0);
        ps.propSetDouble(p, kOfxParamPropDefault, 0, 0.5);
        EXPECT_EQ(descriptor.suiteDefine(kOfxParamTypeChoice, "mode", &p), kOfxStatOK);
        // The options are one property that grows at its end, so they are written in ascending
        // index. Three of them make 0 to 2 the values mode accepts.
        for (int i = 0; i < 3; ++i) ps.propSetString(p, kOfxParamPropChoiceOption, i, i == 1 ? "Two" : "Other");
        ps.propSetInt(p, kOfxParamPropAnimates, 0, 1);
        // Three refusals with three statuses: a name already taken, a type the API does not know,
        // and a type it knows but this host does not support.
        EXPECT_EQ(descriptor.suiteDefine(kOfxParamTypeChoice, "mode", &p), kOfxStatErrExists);
        EXPECT_EQ(descriptor.suiteDefine("OfxParamTypeNoSuchThing", "x", &p), kOfxStatErrUnknown);
        EXPECT_EQ(descriptor.suiteDefine(kOfxParamTypeParametric, "curve", &p), kOfxStatErrUnsupported);
        descriptor.allowDefine(false);
        instance = std::make_unique<ParamSet>(descriptor, &effectProps);
    }
};

TEST(Parameters, InstancesStartAtTheDefaultAndAnimate) {
    Params s;
    Param& amount = *s.instance->find("amount");
    // Without keys, a parameter reads the same at any time.
    EXPECT_EQ(amount.valueAt(7), std::vector<double>{0.5});
    double t0 = 10, t1 = 20;
    // Two keys, 0 at time 10 and 2 at time 20, make a slope of 0.2 a frame. The reading at 12.5 is
    // then 2.5 x 0.2 = 0.5.
    amount.set({0.0}, &t0);
    amount.set({2.0}, &t1);
    const OfxParameterSuiteV1& suite = *parameterSuite();
    double v = -9;
    EXPECT_EQ(suite.paramGetValueAtTime(amount.handle(), 12.5, &v), kOfxStatOK);
    EXPECT_DOUBLE_EQ(v, 0.5);  // linear between the keys
    EXPECT_EQ(suite.paramGetValueAtTime(amount.handle(), 0.0, &v), kOfxStatOK);
    EXPECT_EQ(v, 0.0);  // before the first key: the first key
    EXPECT_EQ(suite.paramGetValueAtTime(amount.handle(), 99.0, &v), kOfxStatOK);
    EXPECT_EQ(v, 2.0);
    EXPECT_EQ(suite.paramGetIntegral(amount.handle(), 10.0, 20.0, &v), kOfxStatOK);
    // The area under the ramp is a triangle: 10 frames x 2 / 2.
    EXPECT_DOUBLE_EQ(v, 10.0);
    EXPECT_EQ(suite.paramGetDerivative(amount.handle(), 15.0, &v), kOfxStatOK);
    EXPECT_DOUBLE_EQ(v, 0.2);
    // Whole-number kinds hold the earlier key.
    Param& mode = *s.instance->find("mode");
    mode.set({0}, &t0);
    mode.set({2}, &t1);
    // The suite's value calls are variadic, so the compiler does not check the pointer: a choice
    // needs an int here, where amount needs a double.
    int m = -1;
    EXPECT_EQ(suite.paramGetValueAtTime(mode.handle(), 19.0, &m), kOfxStatOK);
    EXPECT_EQ(m, 0);
    // The plug-in's writes stay inside the range; descriptors have no value.
    EXPECT_EQ(suite.paramSetValue(amount.handle(), 5.0), kOfxStatOK);
    // The 5.0 was cut to the maximum of 2, although the call answered OK. The keys gave 0 at time
    // 0, so reading 2 here also shows that the write replaced them.
    EXPECT_EQ(amount.valueAt(0), std::vector<double>{2.0});
    EXPECT_EQ(suite.paramGetValueAtTime(s.descriptor.find("amount")->handle(), 0.0, &v), kOfxStatErrBadHandle);
    // The animation state follows the keys, as hosts keep it: the write above dropped them.
    EXPECT_EQ(amount.props().getInt(kOfxParamPropIsAnimating), 0);
    // Writing to amount leaves the keys of mode alone, so mode still counts as animating until its
    // own keys are deleted.
    EXPECT_EQ(mode.props().getInt(kOfxParamPropIsAnimating), 1);
    EXPECT_EQ(suite.paramDeleteAllKeys(mode.handle()), kOfxStatOK);
    EXPECT_EQ(mode.props().getInt(kOfxParamPropIsAnimating), 0);
}

TEST(Parameters, TheHostChecksKindRangeAndOptions) {
    Params s;
    const Param& amount = *s.instance->find("amount");
    const Param& mode = *s.instance->find("mode");
    // check returns an empty string for a value it accepts and a message otherwise. The maximum
    // itself is inside the range.
    EXPECT_EQ(amount.check({2.0}), "");
    EXPECT_EQ(amount.check({2.5}), "amount: 2.5 is outside the range -1 to 2");
    // Comparisons with NaN are false, so a plain test for below the minimum or above the maximum
    // would let it through.
    EXPECT_NE(amount.check({NAN}), "");
    // Two values for a parameter of one dimension are refused, even though each is in range.
    EXPECT_NE(amount.check({1.0, 1.0}), "");
    EXPECT_EQ(mode.check({2}), "");
    // With three options, 3 is one past the last. A choice also has to be a whole number, hence
    // the refusal of 0.5.
    EXPECT_NE(mode.check({3}), "");
    EXPECT_NE(mode.check({0.5}), "");
}

TEST(Images, NegativeRowBytesAddressTheSamePixels) {
    for (RowOrder order : {RowOrder::BottomUp, RowOrder::TopDown}) {
        // The bounds are x1, y1, x2, y2 with the upper ends left out: 8 pixels across and 4 rows,
        // y from 7 to 10. The final 12 is padding in bytes, so with 16 bytes a pixel a row takes
        // 140.
        Image img({-3, 7, 5, 11}, Depth::Float, Components::RGBA, order, 12);
        EXPECT_EQ(std::abs(img.rowBytes()), 8 * 16 + 12);
        EXPECT_EQ(img.rowBytes() < 0, order == RowOrder::TopDown);
        // data() is the first pixel of the lowest row, y = 7, in both orders. With TopDown that
        // row lies last in memory, and the negative row bytes lead back towards the start.
        auto* base = static_cast<unsigned char*>(img.data());
        for (int y = 7; y < 11; ++y)
            EXPECT_EQ(img.pixel(-3, y), base + (y - 7) * img.rowBytes()) << y;
        EXPECT_EQ(img.pixel(5, 7), nullptr);
        EXPECT_EQ(img.pixel(-3, 11), nullptr);
    }
}

// An image over memory of the caller's addresses that memory in either row order.
TEST(Images, OverTheCallersMemoryAddressItInPlace) {
    std::vector<float> pixels(8 * 4 * 4);
    for (RowOrder order : {RowOrder::BottomUp, RowOrder::TopDown}) {
        Image img = Image::over({-3, 7, 5, 11}, pixels.data(), order);
        // The image holds no storage of its own, so the vector has to outlive it.
        EXPECT_TRUE(img.storage().empty());
        EXPECT_EQ(std::abs(img.rowBytes()), 8 * 16);
        const int firstSlot = order == RowOrder::TopDown ? 3 : 0;
        EXPECT_EQ(img.data(), pixels.data() + firstSlot * 8 * 4);
        // Row 8 is the second from the bottom: slot 1 from the start, or slot 2 when the top row
        // comes first. Pixel (4, 10) below is the last of the top row, hence the 7 pixels of 4
        // floats added to slot 3 or 0.
        EXPECT_EQ(img.pixel(-3, 8), pixels.data() + (order == RowOrder::TopDown ? 2 : 1) * 8 * 4);
        EXPECT_EQ(img.pixel(4, 10), pixels.data() + (order == RowOrder::TopDown ? 0 : 3) * 8 * 4 + 7 * 4);
        EXPECT_EQ(img.pixel(5, 7), nullptr);
    }
}

// A stand-in plug-in entry point that exercises the suites from inside an action.
std::atomic<int> gSpawnedSeen{0};
// The entry point has a fixed signature, so the test passes its state through globals. This one
// points at a set local to the test and is valid only while that test runs.
std::set<unsigned>* gIndices = nullptr;
// The workers insert from several threads at once, and std::set does no locking of its own.
std::mutex gIndicesMutex;
const OfxMultiThreadSuiteV1* gThreads = nullptr;

// Runs once for each index of the multiThread call. It checks what the suite says about its
// thread, tries a nested call and then records its index, so the test can see that no index was
// lost.
void worker(unsigned index, unsigned count, void*) {
    // 99 is no index of this run, so a suite that left the variable untouched would be caught.
    unsigned asked = 99;
    gThreads->multiThreadIndex(&asked);
    EXPECT_EQ(asked, index);
    EXPECT_EQ(count, 6u);
    gSpawnedSeen += gThreads->multiThreadIsSpawnedThread();
    // A nested call is refused. If it ran, this same function would start with a count of 2 and
    // fail the check above.
    EXPECT_EQ(gThreads->multiThread(worker, 2, nullptr), kOfxStatErrExists);
    std::lock_guard<std::mutex> lock(gIndicesMutex);
    gIndices->insert(index);
}

OfxStatus entry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
    unsigned cpus = 0;
    gThreads->multiThreadNumCPUs(&cpus);
    // The CPU count is the number set in the options, not the machine's. Six threads are asked for
    // all the same, and the workers check that the count is not cut to three.
    EXPECT_EQ(cpus, 3u);
    EXPECT_EQ(gThreads->multiThreadIsSpawnedThread(), 0);
    // Passes the suite's own status on, so the result of host.call shows what multiThread
    // answered.
    return gThreads->multiThread(worker, 6, nullptr);
}

TEST(MultiThreadSuite, RunsRealThreadsAndReportsErrorsOnDemand) {
    Options options;
    options.cpus = 3;
    Host host(options);
    const OfxHost* h = host.ofxHost();
    gThreads = static_cast<const OfxMultiThreadSuiteV1*>(h->fetchSuite(h->host, kOfxMultiThreadSuite, 1));
    ASSERT_NE(gThreads, nullptr);
    std::set<unsigned> indices;
    gIndices = &indices;
    // The counter is global, so it is set back before the run it is compared with.
    gSpawnedSeen = 0;
    EXPECT_EQ(host.call(entry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    EXPECT_EQ(indices, (std::set<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(gSpawnedSeen, 6);
    // The option is changed on a living host and governs the next call.
    host.options().multiThreadError = kOfxStatFailed;
    EXPECT_EQ(host.call(entry, "test", nullptr, nullptr, nullptr), kOfxStatFailed);
    // The failed call is recorded beside the good one, but the nested calls for two threads,
    // refused inside the workers, are not.
    EXPECT_EQ(host.trace().multiThreadCalls, (std::vector<unsigned>{6, 6}));
}

// Image memory, fetched from the host and used inside an action, as a plug-in does.
struct ImageBlocks {
    // Each test sets this before it calls the host, since take and give go through it.
    const OfxImageEffectSuiteV1* suite = nullptr;
    struct Block {
        OfxImageMemoryHandle handle = nullptr;
        unsigned char* data = nullptr;
    };
    // n bytes, locked; no handle where the host refuses them.
    Block take(size_t n) {
        Block b;
        // The instance handle is null, so the memory is tied to no effect.
        if (suite->imageMemoryAlloc(nullptr, n, &b.handle) != kOfxStatOK) return Block{};
        void* p = nullptr;
        EXPECT_EQ(suite->imageMemoryLock(b.handle, &p), kOfxStatOK);
        b.data = static_cast<unsigned char*>(p);
        // Every locked block is expected on a 64-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        return b;
    }
    // The unlock has to come first: freeing a block that is still locked is counted as unbalanced.
    void give(Block b) {
        EXPECT_EQ(suite->imageMemoryUnlock(b.handle), kOfxStatOK);
        EXPECT_EQ(suite->imageMemoryFree(b.handle), kOfxStatOK);
    }
};
ImageBlocks gBlocks;
// The body of the action, called by imageEntry. It is a plain function pointer, so the lambdas
// given to it can capture nothing and get the suite through their argument.
void (*gImageBody)(ImageBlocks&) = nullptr;

OfxStatus imageEntry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
    gImageBody(gBlocks);
    return kOfxStatOK;
}

// As hosts keep image memory: a block given back goes out again, as it was left,
// for the same size only, and the pool keeps to its budget, the oldest going first.
TEST(ImageMemory, FreedBlocksArePooledBySizeWithinTheBudget) {
    // Blocks of different sizes are taken and given back against a budget of 3000 bytes, so that
    // the pool fills exactly, refuses a block and drops old ones. The order of the calls decides
    // which blocks are pooled, and the counts at the end depend on it.
    Options options;
    options.imageMemoryPool = 3000;
    Host host(options);
    const OfxHost* h = host.ofxHost();
    gBlocks.suite = static_cast<const OfxImageEffectSuiteV1*>(h->fetchSuite(h->host, kOfxImageEffectSuite, 1));
    gImageBody = [](ImageBlocks& m) {
        ImageBlocks::Block a = m.take(1000);
        // The last of the 1000 bytes is marked, to be found again when the block comes back.
        a.data[999] = 7;
        m.give(a);
        ImageBlocks::Block again = m.take(1000);
        EXPECT_EQ(again.data, a.data);
        EXPECT_EQ(again.data[999], 7) << "not cleared";
        ImageBlocks::Block other = m.take(2000);  // the pool is empty again
        m.give(again);
        m.give(other);  // 1000 + 2000: within the budget
        m.give(m.take(4000));  // over the budget: not kept
        m.give(m.take(4000));  // so new
        // This is the block called other: the 4000s did not push it out.
        ImageBlocks::Block b = m.take(2000);  // pooled
        ImageBlocks::Block c = m.take(2000);  // new
        m.give(b);
        // Keeping c as well would make 1000 + 2000 + 2000 = 5000. Dropping the oldest leaves 4000,
        // still too much, so b goes too and c stays alone with 2000.
        m.give(c);  // the 1000, then b, go to make room
        // Given back, this block brings the pool to 3000, so c is not pushed out and answers the
        // next request for 2000.
        m.give(m.take(1000));  // new
        ImageBlocks::Block last = m.take(2000);
        EXPECT_EQ(last.data, c.data);
        m.give(last);
    };
    EXPECT_EQ(host.call(imageEntry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    host::Trace t = host.trace();
    // All nine takes count as allocations, the three answered from the pool among them: again, b
    // and last. The frees likewise count each block given back, kept or not.
    EXPECT_EQ(t.imageMemoryAllocations, 9);
    EXPECT_EQ(t.imageMemoryPooled, 3);
    EXPECT_EQ(t.imageMemoryFrees, 9);
    EXPECT_EQ(t.imageMemoryUnbalanced, 0);

    // No pool: nothing comes back. A refusing host: no block.
    options.imageMemoryPool = 0;
    Host unpooled(options);
    gImageBody = [](ImageBlocks& m) {
        m.give(m.take(1000));
        m.give(m.take(1000));
    };
    // gBlocks still holds the suite fetched from the first host, yet the calls count on this one:
    // the suite's functions serve the host whose call is running.
    EXPECT_EQ(unpooled.call(imageEntry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    unpooled.options().imageMemoryError = kOfxStatErrMemory;
    gImageBody = [](ImageBlocks& m) {
        OfxImageMemoryHandle handle = nullptr;
        // The suite is called directly because take would turn the status into an empty block.
        EXPECT_EQ(m.suite->imageMemoryAlloc(nullptr, 1000, &handle), kOfxStatErrMemory);
    };
    EXPECT_EQ(unpooled.call(imageEntry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    t = unpooled.trace();
    // The two takes of the first body. The refused request adds nothing.
    EXPECT_EQ(t.imageMemoryAllocations, 2);
    EXPECT_EQ(t.imageMemoryPooled, 0);
}

// A block freed while locked, or unlocked while not, is the plug-in's fault: counted.
TEST(ImageMemory, UnbalancedLocksAreCounted) {
    Host host;
    const OfxHost* h = host.ofxHost();
    gBlocks.suite = static_cast<const OfxImageEffectSuiteV1*>(h->fetchSuite(h->host, kOfxImageEffectSuite, 1));
    gImageBody = [](ImageBlocks& m) {
        ImageBlocks::Block a = m.take(100);
        // The free succeeds in spite of the lock: the fault shows in the trace, not in the status.
        EXPECT_EQ(m.suite->imageMemoryFree(a.handle), kOfxStatOK);  // still locked
        ImageBlocks::Block b = m.take(100);
        m.give(b);
        OfxImageMemoryHandle c = nullptr;
        // ASSERT_EQ returns from the lambda alone, which has to return void for it. The test
        // itself would go on.
        ASSERT_EQ(m.suite->imageMemoryAlloc(nullptr, 100, &c), kOfxStatOK);
        EXPECT_EQ(m.suite->imageMemoryUnlock(c), kOfxStatOK);  // never locked
        EXPECT_EQ(m.suite->imageMemoryFree(c), kOfxStatOK);
    };
    EXPECT_EQ(host.call(imageEntry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    const host::Trace t = host.trace();
    EXPECT_EQ(t.imageMemoryAllocations, 3);
    EXPECT_EQ(t.imageMemoryFrees, 3);
    // One for freeing a while locked and one for unlocking c. The pair of calls on b is balanced
    // and adds none.
    EXPECT_EQ(t.imageMemoryUnbalanced, 2);
}

const OfxMessageSuiteV2* gMessages = nullptr;

// Sends a message with printf-style arguments, which the host has to format itself, and passes the
// suite's status on as the action's.
OfxStatus messageEntry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
    return gMessages->message(nullptr, kOfxMessageError, "kh.test", "value %d of %s", 42, "x");
}

TEST(FetchSuite, OffersTheSixSuitesAndWithholdsOnRequest) {
    Options options;
    options.offerMessageSuite = false;
    Host host(options);
    const OfxHost* h = host.ofxHost();
    for (const char* name : {kOfxPropertySuite, kOfxImageEffectSuite, kOfxParameterSuite, kOfxMemorySuite,
                             kOfxMultiThreadSuite})
        EXPECT_NE(h->fetchSuite(h->host, name, 1), nullptr) << name;
    // A known name is not enough: a version the host does not have gives null.
    EXPECT_EQ(h->fetchSuite(h->host, kOfxPropertySuite, 2), nullptr);
    EXPECT_EQ(h->fetchSuite(h->host, kOfxMessageSuite, 1), nullptr);
    // The option is read at each fetch, so the suite appears without a new host.
    host.options().offerMessageSuite = true;
    gMessages = static_cast<const OfxMessageSuiteV2*>(h->fetchSuite(h->host, kOfxMessageSuite, 2));
    ASSERT_NE(gMessages, nullptr);
    EXPECT_EQ(host.call(messageEntry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    // Has to stop the test on failure, as the lines below index the first message.
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].type, kOfxMessageError);
    EXPECT_EQ(host.messages()[0].id, "kh.test");
    EXPECT_EQ(host.messages()[0].text, "value 42 of x");
}

// The optional suites a render-only host offers: no progress bar to show, no time line to move.
const OfxProgressSuiteV2* gProgress = nullptr;
const OfxTimeLineSuiteV1* gTimeLine = nullptr;
// The handle of the instance that the test builds, kept here for the entry point to pass to both
// suites.
void* gInstance = nullptr;

OfxStatus optionalSuitesEntry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
    double t = -1, first = -1, last = -1;
    EXPECT_EQ(gTimeLine->getTime(gInstance, &t), kOfxStatOK);
    EXPECT_EQ(t, 12.5);  // the time of the action
    EXPECT_EQ(gTimeLine->getTimeBounds(gInstance, &first, &last), kOfxStatOK);
    // The host is built with default options, so 0 to 99 are its default bounds.
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 99.0);
    // The handle is good, so this is a refusal to move the time line, with a different status from
    // the null handle's below.
    EXPECT_EQ(gTimeLine->gotoTime(gInstance, 3.0), kOfxStatFailed);
    EXPECT_EQ(gTimeLine->getTime(nullptr, &t), kOfxStatErrBadHandle);
    EXPECT_EQ(gProgress->progressStart(gInstance, "Analysing", "kh.test"), kOfxStatOK);
    EXPECT_EQ(gProgress->progressUpdate(gInstance, 0.5), kOfxStatOK);
    EXPECT_EQ(gProgress->progressEnd(gInstance), kOfxStatOK);
    EXPECT_EQ(gProgress->progressStart(nullptr, "Analysing", nullptr), kOfxStatErrBadHandle);
    return kOfxStatOK;
}

TEST(FetchSuite, ProgressAndTimeLineAnswerForAnInstance) {
    Host host;
    const OfxHost* h = host.ofxHost();
    gProgress = static_cast<const OfxProgressSuiteV2*>(h->fetchSuite(h->host, kOfxProgressSuite, 2));
    gTimeLine = static_cast<const OfxTimeLineSuiteV1*>(h->fetchSuite(h->host, kOfxTimeLineSuite, 1));
    ASSERT_NE(gProgress, nullptr);
    ASSERT_NE(gTimeLine, nullptr);
    EXPECT_NE(h->fetchSuite(h->host, kOfxProgressSuite, 1), nullptr);
    // An instance is reached in three steps, each built from the one before: the described effect,
    // the effect in a context, the instance. Only the last one's handle goes to the suites.
    Effect described(&host, "Plugins/X.ofx.bundle");
    Effect inContext(described, kOfxImageEffectContextFilter);
    Effect instance(inContext, nullptr, true);
    gInstance = instance.handle();
    // The last argument is the time of the action, which getTime has to give back.
    EXPECT_EQ(host.call(optionalSuitesEntry, "test", nullptr, nullptr, nullptr, 12.5), kOfxStatOK);
}

// A lean host lacks what one row of its table names, answers for it as the row
// says, and lacks nothing else.
const OfxMultiThreadSuiteV1* gLeanThreads = nullptr;
// The calls have to be made inside an action, but the row that judges them is known to the test,
// so the statuses are carried out through these.
OfxStatus gCpuCount = kOfxStatOK, gThreadIndex = kOfxStatOK;

OfxStatus threadCountsEntry(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
    unsigned n = 0;
    gCpuCount = gLeanThreads->multiThreadNumCPUs(&n);
    gThreadIndex = gLeanThreads->multiThreadIndex(&n);
    return kOfxStatOK;
}

class LeanRow : public ::testing::TestWithParam<Feature> {};

TEST_P(LeanRow, LacksWhatItsRowNamesAndNothingElse) {
    const OptionalFeature& row = optionalFeature(GetParam());
    // A table out of step with the enum would test the wrong row, so this ends the test at once.
    ASSERT_EQ(row.feature, GetParam()) << "rows in the order of Feature";
    // Built while nothing is switched off, so the parameters are defined on a full host before the
    // feature goes.
    Params s;
    Host& host = s.host;
    host.options().lean.off(GetParam());
    EXPECT_TRUE(host.options().lean.isOff(GetParam()));
    const auto named = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };

    const OfxHost* h = host.ofxHost();
    const std::vector<std::pair<const char*, int>> suites = {
        {kOfxPropertySuite, 1}, {kOfxImageEffectSuite, 1}, {kOfxParameterSuite, 1}, {kOfxMemorySuite, 1},
        {kOfxMultiThreadSuite, 1}, {kOfxMessageSuite, 2}, {kOfxProgressSuite, 2}, {kOfxTimeLineSuite, 1}};
    for (const auto& [name, version] : suites) {
        // A row may name no suite, and a std::string must not be made from a null pointer.
        const bool withheld = row.suite && std::string(row.suite) == name;
        // Comparing the two booleans checks both directions: the named suite is gone, and the
        // others are still there.
        EXPECT_EQ(h->fetchSuite(h->host, name, version) == nullptr, withheld) << name;
    }

    const OfxParameterSuiteV1& ps = *parameterSuite();
    const OfxParamHandle amount = s.instance->find("amount")->handle();
    unsigned keys = 0;
    double time = 0;
    int index = 0;
    // The calls run as the list is filled. amount has no keys, so some may fail for that reason.
    // Only the missing-feature status is compared, and it has to appear for exactly the calls the
    // row names.
    const std::vector<std::pair<const char*, OfxStatus>> keyCalls = {
        {"paramGetNumKeys", ps.paramGetNumKeys(amount, &keys)},
        {"paramGetKeyTime", ps.paramGetKeyTime(amount, 0, &time)},
        {"paramGetKeyIndex", ps.paramGetKeyIndex(amount, 0.0, 0, &index)},
        {"paramDeleteKey", ps.paramDeleteKey(amount, 0.0)},
        {"paramDeleteAllKeys", ps.paramDeleteAllKeys(amount)}};
    for (const auto& [call, status] : keyCalls)
        EXPECT_EQ(status == kOfxStatErrMissingHostFeature, named(row.calls, call)) << call;
    // Taken directly, not through fetchSuite, which gives null on a row that withholds this suite.
    gLeanThreads = multiThreadSuite();
    EXPECT_EQ(host.call(threadCountsEntry, "test", nullptr, nullptr, nullptr), kOfxStatOK);
    EXPECT_EQ(gCpuCount == kOfxStatErrMissingHostFeature, named(row.calls, "multiThreadNumCPUs"));
    EXPECT_EQ(gThreadIndex == kOfxStatErrMissingHostFeature, named(row.calls, "multiThreadIndex"));

    // Every property the row names is one its kind of set holds; the plug-in reads none of them.
    Clip clipDescriptor(&host, "Source", nullptr);
    Clip clip(clipDescriptor, nullptr);
    // Pairs a feature with the set whose properties it can hide. The loop visits both sets for
    // each row, so hiding something in the wrong set is caught as well.
    const std::vector<std::pair<Feature, PropertySet*>> sets = {{Feature::HostProperties, &host.descriptor()},
                                                                {Feature::ClipProperties, &clip.props}};
    const OfxPropertySuiteV1& props = *propertySuite();
    for (const auto& [governing, set] : sets) {
        const bool rowsSet = governing == GetParam();
        for (const std::string& name : row.properties) EXPECT_TRUE(!rowsSet || set->has(name)) << name;
        for (const std::string& name : set->names()) {
            int n = 0;
            // names() and has() still list a hidden property. The hiding shows in the suite's
            // answer, which is unknown for that name and OK for the rest.
            const bool hidden = rowsSet && named(row.properties, name);
            EXPECT_EQ(props.propGetDimension(set->handle(), name.c_str(), &n), hidden ? kOfxStatErrUnknown : kOfxStatOK)
                << name;
        }
    }
    // A row of another feature that named properties would not be checked by the loop above, so it
    // fails here. Such a feature needs an entry in sets first.
    if (!row.properties.empty()) {
        EXPECT_TRUE(GetParam() == Feature::HostProperties || GetParam() == Feature::ClipProperties);
    }
    host.options().lean.on(GetParam());
    // any() tells whether something is switched off, so on() has undone the off() above
    // completely.
    EXPECT_FALSE(host.options().lean.any());
}

// The values come from the table itself, so a new row is tested without a change here. Its name
// becomes part of the test's name and has to be unique, of letters, digits and underscores, or
// GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(EveryOptionalFeature, LeanRow, ::testing::ValuesIn([] {
                             std::vector<Feature> all;
                             for (const OptionalFeature& f : optionalFeatures()) all.push_back(f.feature);
                             return all;
                         }()),
                         [](const ::testing::TestParamInfo<Feature>& info) {
                             return std::string(optionalFeature(info.param).name);
                         });

TEST(LeanHost, EverythingOffIsEveryRowOff) {
    const Lean lean = Lean::everythingOff();
    // The loop below walks the rows, so it could not notice a feature that has none. Comparing the
    // counts first does.
    ASSERT_EQ(optionalFeatures().size(), kFeatureCount);
    for (const OptionalFeature& f : optionalFeatures()) EXPECT_TRUE(lean.isOff(f.feature)) << f.name;
    EXPECT_FALSE(Lean().any());
}

}  // namespace
}  // namespace kh::host
