// The support layer's fallbacks where a host lacks an optional feature: key
// counts and host memory, against fake suites that answer each status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "ofx/effect.h"
#include "ofx/exception.h"
#include "ofx/memory.h"
#include "tests/ofx/fake_suites.h"

namespace {

// Runs the support layer's key counting and memory allocation against host suites built here from
// lambdas. Those lambdas capture nothing, so they take their answers from the globals gKeys,
// gMemory and gImage and record what they were asked in the latter two. Each test installs the
// fakes, points entries of hostSuites() at a local suite and walks a table of cases, setting the
// global before the calls it governs. Blocks live in an inner scope, so the checks after it see
// what their deleters gave back.
class TestEffect : public OFX::ImageEffect {
public:
    explicit TestEffect(OfxImageEffectHandle h) : OFX::ImageEffect(h) {}
    void render(const OFX::RenderArguments&) override {}
};

// One parameter whose key count the host answers with `keyStatus`.
struct KeyHost {
    OfxStatus keyStatus = kOfxStatOK;
    // Reaches the caller only while keyStatus is kOfxStatOK.
    unsigned keys = 0;
    fake::FakeProps param;
};
KeyHost gKeys;

// The suite is a function-local static, so the address stored in hostSuites() stays valid after
// the return. Members not assigned here stay null from `s{}`, so code under test may call only the
// two that are set.
const OfxParameterSuiteV1& keySuite() {
    static const OfxParameterSuiteV1 suite = [] {
        OfxParameterSuiteV1 s{};
        // Any parameter name is accepted and gets the same handle, so the "grain" used by the test
        // has no meaning of its own.
        s.paramGetHandle = [](OfxParamSetHandle, const char*, OfxParamHandle* h, OfxPropertySetHandle* props) {
            *h = reinterpret_cast<OfxParamHandle>(&gKeys);
            if (props) *props = gKeys.param.handle();
            return kOfxStatOK;
        };
        s.paramGetNumKeys = [](OfxParamHandle, unsigned* n) {
            // On a refusal `*n` is left untouched, so the caller cannot take its count from there
            // and has to supply the zero itself.
            if (gKeys.keyStatus == kOfxStatOK) *n = gKeys.keys;
            return gKeys.keyStatus;
        };
        return s;
    }();
    return suite;
}

// The first three fields are what the host answers, the last two what the effect must report from
// them.
struct Keys {
    OfxStatus status;
    unsigned keys;
    int isAnimating;  // -1: the host does not say
    unsigned counted;
    bool animated;
};

// Two rows show the rule: a count of 3 means animated though the property says 0, while a refused
// count with the property at 1 gives 0 keys and still means animated.
TEST(KeyCount, AHostThatCannotCountKeysMeansNoneAndItsAnimationStateDecides) {
    const Keys cases[] = {
        {kOfxStatOK, 3, 0, 3, true},
        {kOfxStatOK, 0, 1, 0, false},  // the count, where there is one, wins
        {kOfxStatErrMissingHostFeature, 0, -1, 0, false},
        {kOfxStatErrMissingHostFeature, 0, 1, 0, true},
        {kOfxStatErrUnsupported, 0, 0, 0, false},
        {kOfxStatErrUnknown, 0, 1, 0, true},
    };
    fake::install();
    OFX::Private::hostSuites().parameter = &keySuite();
    // Declared before `instance`, which holds its address as a handle, so it is destroyed after
    // it.
    fake::Effect effect;
    TestEffect instance(reinterpret_cast<OfxImageEffectHandle>(&effect));
    for (const Keys& k : cases) {
        SCOPED_TRACE(std::string(OFX::statusName(k.status)) + " isAnimating " + std::to_string(k.isAnimating));
        gKeys.keyStatus = k.status;
        gKeys.keys = k.keys;
        // Without this the 1 set by the second case would still be there in the third, where the
        // property has to be absent.
        gKeys.param.ints.clear();
        if (k.isAnimating >= 0) gKeys.param.ints[kOfxParamPropIsAnimating] = {k.isAnimating};
        EXPECT_EQ(instance.getNumKeys("grain"), k.counted);
        EXPECT_EQ(instance.isAnimated("grain"), k.animated);
    }
    // Any other refusal is a failure of the action.
    gKeys.keyStatus = kOfxStatErrBadHandle;
    // The property still holds 1 from the last case, so isAnimated() has an answer at hand and
    // must throw all the same.
    EXPECT_THROW(instance.getNumKeys("grain"), OFX::Exception::Suite);
    EXPECT_THROW(instance.isAnimated("grain"), OFX::Exception::Suite);
}

// A memory suite that answers `status`, and hands out `misalign` bytes past a malloc'd block.
struct MemoryHost {
    OfxStatus status = kOfxStatOK;
    // With 4, a block that malloc aligned to 16 bytes is handed out at an address that is no
    // multiple of 16.
    size_t misalign = 0;
    // Holds the pointers as handed out, offset included, not those malloc returned.
    std::set<void*> live;
    int frees = 0;
};
MemoryHost gMemory;

// The two lambdas fill the struct by position, so they must stay in the order allocate, free.
const OfxMemorySuiteV1& memorySuite() {
    static const OfxMemorySuiteV1 suite = {
        [](void*, size_t n, void** data) {
            if (gMemory.status != kOfxStatOK) return gMemory.status;
            *data = static_cast<char*>(std::malloc(n + 16)) + gMemory.misalign;
            gMemory.live.insert(*data);
            return kOfxStatOK;
        },
        [](void* data) {
            // A pointer this suite did not hand out, or one already returned, is refused here and
            // never reaches std::free.
            if (!gMemory.live.erase(data)) return kOfxStatErrBadHandle;
            // Takes the offset off again to get malloc's own pointer, so `misalign` must not
            // change while a block is live.
            std::free(static_cast<char*>(data) - gMemory.misalign);
            ++gMemory.frees;
            return kOfxStatOK;
        }};
    return suite;
}

struct Allocation {
    const char* what;
    // False leaves the memory entry of the suite table null.
    bool suite;
    OfxStatus status;
    size_t misalign;
    OFX::MemoryOrigin origin;
};

TEST(HostMemory, FromTheSuiteWhereItGivesAlignedMemoryElseFromTheHeap) {
    const Allocation cases[] = {
        {"suite", true, kOfxStatOK, 0, OFX::MemoryOrigin::MemorySuite},
        {"no suite", false, kOfxStatOK, 0, OFX::MemoryOrigin::Heap},
        {"refused", true, kOfxStatErrMemory, 0, OFX::MemoryOrigin::Heap},
        {"lacking", true, kOfxStatErrMissingHostFeature, 0, OFX::MemoryOrigin::Heap},
        {"misaligned", true, kOfxStatOK, 4, OFX::MemoryOrigin::Heap},
    };
    for (const Allocation& a : cases) {
        SCOPED_TRACE(a.what);
        fake::install();
        OFX::Private::hostSuites().memory = a.suite ? &memorySuite() : nullptr;
        // Replacing the whole state is possible only because the previous case's block has already
        // been released at the end of its scope.
        gMemory = MemoryHost{a.status, a.misalign, {}, 0};
        {
            OFX::Memory<float> block = OFX::allocate<float>(nullptr, 1000, 4);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 16, 0u);
            // The last of 1000 x 4 floats, so a block sized for 1000 alone would be overrun here.
            block[3999] = 1.0f;
            const bool fromHost = a.origin == OFX::MemoryOrigin::MemorySuite;
            EXPECT_EQ(block.get_deleter().origin, a.origin);
            EXPECT_EQ(gMemory.live.size(), fromHost ? 1u : 0u);  // a misaligned block went back at once
        }
        EXPECT_TRUE(gMemory.live.empty());
        // The misaligned case counts one free as well: the suite did allocate, and its block was
        // returned before the heap was used.
        EXPECT_EQ(gMemory.frees, a.suite && a.status == kOfxStatOK ? 1 : 0);
    }
    // A size that does not fit a size_t is no memory, not a short block.
    EXPECT_EQ(OFX::allocate<float>(nullptr, SIZE_MAX / 8, 4), nullptr);
    OFX::Private::hostSuites().memory = nullptr;
}

// Image memory that answers `allocStatus` and `lockStatus`, locks to `misalign` bytes
// past a malloc'd block, and counts what a plug-in must keep balanced.
struct ImageMemoryHost {
    // The test fills this struct by position, so the order of the members matters.
    OfxStatus allocStatus = kOfxStatOK, lockStatus = kOfxStatOK;
    size_t misalign = 0;
    std::map<void*, int> live;  // block: locks held
    // `freedLocked` counts blocks that were freed while a lock was still held.
    int locks = 0, unlocks = 0, freedLocked = 0;
};
ImageMemoryHost gImage;

// The fake image effect suite with image memory; without `lock` when `complete` is false.
OfxImageEffectSuiteV1 imageMemorySuite(bool complete) {
    // Starting from a copy of the fake suite keeps its other calls working. The result is returned
    // by value, so the caller must keep it alive while hostSuites() points to it.
    OfxImageEffectSuiteV1 s = fake::imageEffectSuite();
    s.imageMemoryAlloc = [](OfxImageEffectHandle, size_t n, OfxImageMemoryHandle* h) {
        if (gImage.allocStatus != kOfxStatOK) return gImage.allocStatus;
        // The 16 spare bytes leave room for the offset that locking adds.
        void* block = std::malloc(n + 16);
        gImage.live[block] = 0;
        *h = reinterpret_cast<OfxImageMemoryHandle>(block);
        return kOfxStatOK;
    };
    s.imageMemoryFree = [](OfxImageMemoryHandle h) {
        auto it = gImage.live.find(h);
        if (it == gImage.live.end()) return kOfxStatErrBadHandle;
        // The comparison adds 1 when the lock count is not zero.
        gImage.freedLocked += it->second != 0;
        gImage.live.erase(it);
        // The handle is malloc's own pointer, since the offset is applied only when locking;
        // nothing has to be subtracted as in memorySuite().
        std::free(h);
        return kOfxStatOK;
    };
    s.imageMemoryLock = [](OfxImageMemoryHandle h, void** data) {
        // A refused lock changes no count, so an unlock after it would upset the balance checked
        // below.
        if (gImage.lockStatus != kOfxStatOK) return gImage.lockStatus;
        ++gImage.live.at(h);
        ++gImage.locks;
        *data = reinterpret_cast<char*>(h) + gImage.misalign;
        return kOfxStatOK;
    };
    s.imageMemoryUnlock = [](OfxImageMemoryHandle h) {
        --gImage.live.at(h);
        ++gImage.unlocks;
        return kOfxStatOK;
    };
    // Taking away one call of the four checks that a partial set is treated as no image memory at
    // all.
    if (!complete) s.imageMemoryLock = nullptr;
    return s;
}

struct ImageAllocation {
    const char* what;
    bool image;      // allocateImage, else allocate
    bool complete;   // the host offers all four image memory calls
    OfxStatus allocStatus, lockStatus;
    size_t misalign;
    bool memorySuite;
    OFX::MemoryOrigin origin;
};

// The order of preference is image memory, then the memory suite, then the heap.
TEST(HostMemory, ImagesComeFromLockedImageMemoryAndAnyFailureThereFallsThrough) {
    const ImageAllocation cases[] = {
        {"image memory", true, true, kOfxStatOK, kOfxStatOK, 0, true, OFX::MemoryOrigin::ImageMemory},
        {"not an image", false, true, kOfxStatOK, kOfxStatOK, 0, true, OFX::MemoryOrigin::MemorySuite},
        {"no lock call", true, false, kOfxStatOK, kOfxStatOK, 0, true, OFX::MemoryOrigin::MemorySuite},
        {"refused", true, true, kOfxStatErrMemory, kOfxStatOK, 0, true, OFX::MemoryOrigin::MemorySuite},
        {"lock refused", true, true, kOfxStatOK, kOfxStatErrMemory, 0, true, OFX::MemoryOrigin::MemorySuite},
        {"misaligned", true, true, kOfxStatOK, kOfxStatOK, 4, true, OFX::MemoryOrigin::MemorySuite},
        {"refused, no memory suite", true, true, kOfxStatErrMissingHostFeature, kOfxStatOK, 0, false,
         OFX::MemoryOrigin::Heap},
    };
    for (const ImageAllocation& a : cases) {
        SCOPED_TRACE(a.what);
        fake::install();
        // Lives outside the inner scope so that it outlasts `block`, whose release goes through
        // this suite.
        const OfxImageEffectSuiteV1 suite = imageMemorySuite(a.complete);
        OFX::Private::hostSuites().imageEffect = &suite;
        OFX::Private::hostSuites().memory = a.memorySuite ? &memorySuite() : nullptr;
        // The default state has no misalignment, so the "misaligned" case spoils image memory only
        // and the memory suite can serve it.
        gMemory = MemoryHost{};
        gImage = ImageMemoryHost{a.allocStatus, a.lockStatus, a.misalign, {}, 0, 0, 0};
        {
            OFX::Memory<float> block = a.image ? OFX::allocateImage<float>(nullptr, 1000, 4)
                                               : OFX::allocate<float>(nullptr, 1000, 4);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 16, 0u);
            block[3999] = 1.0f;
            EXPECT_EQ(block.get_deleter().origin, a.origin);
            // An unusable block of image memory went back at once, unlocked.
            const bool image = a.origin == OFX::MemoryOrigin::ImageMemory;
            EXPECT_EQ(gImage.live.size(), image ? 1u : 0u);
            // Image memory stays locked for as long as the block lives. In the misaligned case one
            // lock and one unlock cancel out, and in the refused ones neither happened.
            EXPECT_EQ(gImage.locks - gImage.unlocks, image ? 1 : 0);
        }
        EXPECT_TRUE(gImage.live.empty());
        EXPECT_TRUE(gMemory.live.empty());
        EXPECT_EQ(gImage.locks, gImage.unlocks);
        EXPECT_EQ(gImage.freedLocked, 0);
    }
    // The table still points at the last `suite` of the loop, which no longer exists, so every
    // entry is cleared.
    OFX::Private::hostSuites() = OFX::Private::HostSuites{};
}

}  // namespace
