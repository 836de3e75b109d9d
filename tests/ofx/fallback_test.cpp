// The support layer's fallbacks where a host lacks an optional feature: key
// counts and host memory, against fake suites that answer each status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "ofx/effect.h"
#include "ofx/exception.h"
#include "ofx/memory.h"
#include "tests/ofx/fake_suites.h"

namespace {

class TestEffect : public OFX::ImageEffect {
public:
    explicit TestEffect(OfxImageEffectHandle h) : OFX::ImageEffect(h) {}
    void render(const OFX::RenderArguments&) override {}
};

// One parameter whose key count the host answers with `keyStatus`.
struct KeyHost {
    OfxStatus keyStatus = kOfxStatOK;
    unsigned keys = 0;
    fake::FakeProps param;
};
KeyHost gKeys;

const OfxParameterSuiteV1& keySuite() {
    static const OfxParameterSuiteV1 suite = [] {
        OfxParameterSuiteV1 s{};
        s.paramGetHandle = [](OfxParamSetHandle, const char*, OfxParamHandle* h, OfxPropertySetHandle* props) {
            *h = reinterpret_cast<OfxParamHandle>(&gKeys);
            if (props) *props = gKeys.param.handle();
            return kOfxStatOK;
        };
        s.paramGetNumKeys = [](OfxParamHandle, unsigned* n) {
            if (gKeys.keyStatus == kOfxStatOK) *n = gKeys.keys;
            return gKeys.keyStatus;
        };
        return s;
    }();
    return suite;
}

struct Keys {
    OfxStatus status;
    unsigned keys;
    int isAnimating;  // -1: the host does not say
    unsigned counted;
    bool animated;
};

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
    fake::Effect effect;
    TestEffect instance(reinterpret_cast<OfxImageEffectHandle>(&effect));
    for (const Keys& k : cases) {
        SCOPED_TRACE(std::string(OFX::statusName(k.status)) + " isAnimating " + std::to_string(k.isAnimating));
        gKeys.keyStatus = k.status;
        gKeys.keys = k.keys;
        gKeys.param.ints.clear();
        if (k.isAnimating >= 0) gKeys.param.ints[kOfxParamPropIsAnimating] = {k.isAnimating};
        EXPECT_EQ(instance.getNumKeys("grain"), k.counted);
        EXPECT_EQ(instance.isAnimated("grain"), k.animated);
    }
    // Any other refusal is a failure of the action.
    gKeys.keyStatus = kOfxStatErrBadHandle;
    EXPECT_THROW(instance.getNumKeys("grain"), OFX::Exception::Suite);
    EXPECT_THROW(instance.isAnimated("grain"), OFX::Exception::Suite);
}

// A memory suite that answers `status`, and hands out `misalign` bytes past a malloc'd block.
struct MemoryHost {
    OfxStatus status = kOfxStatOK;
    size_t misalign = 0;
    std::set<void*> live;
    int frees = 0;
};
MemoryHost gMemory;

const OfxMemorySuiteV1& memorySuite() {
    static const OfxMemorySuiteV1 suite = {
        [](void*, size_t n, void** data) {
            if (gMemory.status != kOfxStatOK) return gMemory.status;
            *data = static_cast<char*>(std::malloc(n + 16)) + gMemory.misalign;
            gMemory.live.insert(*data);
            return kOfxStatOK;
        },
        [](void* data) {
            if (!gMemory.live.erase(data)) return kOfxStatErrBadHandle;
            std::free(static_cast<char*>(data) - gMemory.misalign);
            ++gMemory.frees;
            return kOfxStatOK;
        }};
    return suite;
}

struct Allocation {
    const char* what;
    bool suite;
    OfxStatus status;
    size_t misalign;
    bool fromHost;
};

TEST(HostMemory, FromTheSuiteWhereItGivesAlignedMemoryElseFromTheHeap) {
    const Allocation cases[] = {
        {"suite", true, kOfxStatOK, 0, true},
        {"no suite", false, kOfxStatOK, 0, false},
        {"refused", true, kOfxStatErrMemory, 0, false},
        {"lacking", true, kOfxStatErrMissingHostFeature, 0, false},
        {"misaligned", true, kOfxStatOK, 4, false},
    };
    for (const Allocation& a : cases) {
        SCOPED_TRACE(a.what);
        fake::install();
        OFX::Private::hostSuites().memory = a.suite ? &memorySuite() : nullptr;
        gMemory = MemoryHost{a.status, a.misalign, {}, 0};
        {
            OFX::Memory<float> block = OFX::allocate<float>(nullptr, 1000, 4);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 16, 0u);
            block[3999] = 1.0f;
            EXPECT_EQ(block.get_deleter().fromHost, a.fromHost);
            EXPECT_EQ(gMemory.live.size(), a.fromHost ? 1u : 0u);  // a misaligned block went back at once
        }
        EXPECT_TRUE(gMemory.live.empty());
        EXPECT_EQ(gMemory.frees, a.suite && a.status == kOfxStatOK ? 1 : 0);
    }
    // A size that does not fit a size_t is no memory, not a short block.
    EXPECT_EQ(OFX::allocate<float>(nullptr, SIZE_MAX / 8, 4), nullptr);
    OFX::Private::hostSuites().memory = nullptr;
}

}  // namespace
