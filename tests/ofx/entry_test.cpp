// The exported entry points and the main entry's dispatch: the registry, the
// action replies and how exceptions become status codes.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "ofx/exception.h"
#include "ofx/factory.h"
#include "ofx/message.h"
#include "tests/ofx/fake_suites.h"

extern "C" int OfxGetNumberOfPlugins(void);
extern "C" OfxPlugin* OfxGetPlugin(int nth);

namespace {

// What the next action on the test factory or its instance does.
std::function<void()> gAction = [] {};
// Counts calls of getPluginIDs over the whole process, not per test. The registry test expects 1
// however many tests have asked for the plug-in before it.
int gHookCalls = 0;

class TestEffect : public OFX::ImageEffect {
public:
    // The constructor and destructor keep a running balance, so a leaked instance leaves the count
    // above 0 and a second deletion takes it below.
    explicit TestEffect(OfxImageEffectHandle h) : OFX::ImageEffect(h) { ++alive; }
    ~TestEffect() override { --alive; }
    void render(const OFX::RenderArguments& args) override {
        lastWindow = args.renderWindow;
        gAction();
    }
    // Negative times mean "not an identity"; any other time names the Source clip one frame later.
    // The shift by one lets a test tell a time written by the effect from the time passed in.
    bool isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& clip, double& time) override {
        if (args.time < 0) return false;
        clip = fetchClip("Source");
        time = args.time + 1;
        return true;
    }
    void changedParam(const OFX::InstanceChangedArgs&, const std::string& name) override { changed.push_back(name); }

    static int alive;
    // Static, because the support layer owns the instance and the tests hold no pointer through
    // which to read a member.
    static std::vector<std::string> changed;
    OfxRectI lastWindow{};
};
int TestEffect::alive = 0;
std::vector<std::string> TestEffect::changed;

class TestFactory : public OFX::PluginFactoryHelper<TestFactory> {
public:
    TestFactory() : OFX::PluginFactoryHelper<TestFactory>("org.example.Test", 3, 7) {}
    void load() override { gAction(); }
    void describe(OFX::ImageEffectDescriptor&) override { gAction(); }
    void describeInContext(OFX::ImageEffectDescriptor&, OFX::ContextEnum) override { gAction(); }
    // The action runs before the allocation, so an action that throws means no TestEffect was ever
    // constructed.
    OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) override {
        gAction();
        return new TestEffect(handle);
    }
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::install();
        // The action is a global and would otherwise carry over from the previous test, where it
        // may still throw.
        gAction = [] {};
        plugin = OfxGetPlugin(0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // plug-in pointer without checking it.
        ASSERT_NE(plugin, nullptr);
        plugin->setHost(&fake::ofxHost());
        effect.props.strings[kOfxImageEffectPropContext] = {kOfxImageEffectContextFilter};
        // The slot must exist and hold null. The fake getter answers kOfxStatErrUnknown for a name
        // it has never seen, which is a different reply from "there is no instance yet".
        effect.props.pointers[kOfxPropInstanceData] = {nullptr};
    }

    // The same fake effect serves as the handle for every action, so it plays the descriptor in
    // describe and the instance in render. Its instance data is what carries an instance from one
    // call to the next.
    OfxStatus call(const char* action, OfxPropertySetHandle in = nullptr, OfxPropertySetHandle out = nullptr) {
        return plugin->mainEntry(action, &effect, in, out);
    }

    OfxPlugin* plugin = nullptr;
    fake::Effect effect;
};

}  // namespace

namespace OFX {
namespace Plugin {
void getPluginIDs(std::vector<PluginFactory*>& ids) {
    // Static, because the registry is handed a bare pointer and goes on using the factory after
    // this function returns.
    static TestFactory factory;
    ++gHookCalls;
    ids.push_back(&factory);
}
}  // namespace Plugin
}  // namespace OFX

TEST(Registry, OnePluginRecordAskedForOnce) {
    EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
    EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
    EXPECT_EQ(gHookCalls, 1);
    OfxPlugin* p = OfxGetPlugin(0);
    ASSERT_NE(p, nullptr);
    // The record has a stable address: asking again returns the same one, not a fresh copy.
    EXPECT_EQ(p, OfxGetPlugin(0));
    EXPECT_STREQ(p->pluginApi, "OfxImageEffectPluginAPI");
    EXPECT_EQ(p->apiVersion, 1);
    EXPECT_STREQ(p->pluginIdentifier, "org.example.Test");
    EXPECT_EQ(p->pluginVersionMajor, 3u);
    EXPECT_EQ(p->pluginVersionMinor, 7u);
    EXPECT_NE(p->setHost, nullptr);
    EXPECT_NE(p->mainEntry, nullptr);
    // With one plug-in only index 0 is valid. One past the end and a negative index both give
    // null.
    EXPECT_EQ(OfxGetPlugin(1), nullptr);
    EXPECT_EQ(OfxGetPlugin(-1), nullptr);
}

TEST_F(EntryTest, ExceptionsBecomeStatusCodes) {
    // A suite exception passes its own status through, except kOfxStatOK, which becomes
    // kOfxStatFailed because a throw must not be reported as success. bad_alloc becomes the memory
    // error, and anything else, even a thrown int, becomes kOfxStatFailed.
    const struct {
        const char* what;
        std::function<void()> action;
        OfxStatus status;
    } cases[] = {
        {"suite status", [] { OFX::throwSuiteStatusException(kOfxStatErrUnsupported); }, kOfxStatErrUnsupported},
        {"suite memory", [] { throw OFX::Exception::Suite(kOfxStatErrMemory); }, kOfxStatErrMemory},
        {"suite with OK", [] { throw OFX::Exception::Suite(kOfxStatOK); }, kOfxStatFailed},
        {"bad_alloc", [] { throw std::bad_alloc(); }, kOfxStatErrMemory},
        {"runtime_error", [] { throw std::runtime_error("KestrelHue: no data"); }, kOfxStatFailed},
        {"not an exception class", [] { throw 42; }, kOfxStatFailed},
        {"nothing", [] {}, kOfxStatOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The factory runs this from both load and describe, so each row checks the translation on
        // two separate paths through the main entry.
        gAction = c.action;
        EXPECT_EQ(call(kOfxActionLoad), c.status);
        EXPECT_EQ(call(kOfxActionDescribe), c.status);
    }
}

TEST_F(EntryTest, NonFailureRepliesDoNotThrow) {
    // The three replies are answers rather than errors, so they must pass through like kOfxStatOK
    // although they are different values.
    for (OfxStatus s : {kOfxStatOK, kOfxStatReplyYes, kOfxStatReplyNo, kOfxStatReplyDefault}) {
        EXPECT_NO_THROW(OFX::throwSuiteStatusException(s));
    }
}

TEST_F(EntryTest, LoadFailsWithoutRequiredSuites) {
    // This host answers null for every suite it is asked for.
    OfxHost bare{nullptr, [](OfxPropertySetHandle, const char*, int) -> const void* { return nullptr; }};
    plugin->setHost(&bare);
    EXPECT_EQ(call(kOfxActionLoad), kOfxStatFailed);
    // Loading again with the full host shows that the earlier failure does not stick. It also
    // moves the plug-in off the local host before that goes out of scope.
    plugin->setHost(&fake::ofxHost());
    EXPECT_EQ(call(kOfxActionLoad), kOfxStatOK);
}

TEST_F(EntryTest, InstanceLifecycleAndReplies) {
    ASSERT_EQ(call(kOfxActionLoad), kOfxStatOK);
    // The instance slot still holds null here, and that is reported as a bad handle instead of
    // being followed.
    EXPECT_EQ(call(kOfxImageEffectActionRender), kOfxStatErrBadHandle);  // no instance yet

    ASSERT_EQ(call(kOfxActionCreateInstance), kOfxStatOK);
    EXPECT_EQ(TestEffect::alive, 1);

    fake::FakeProps in, out;
    in.doubles[kOfxPropTime] = {4.0};
    in.doubles[kOfxImageEffectPropRenderScale] = {1.0, 1.0};
    in.ints[kOfxImageEffectPropRenderWindow] = {1, 2, 3, 4};
    in.strings[kOfxImageEffectPropFieldToRender] = {kOfxImageFieldNone};
    EXPECT_EQ(call(kOfxImageEffectActionRender, in.handle()), kOfxStatOK);
    // Exceptions from an instance's own methods are translated just as those from the factory are.
    gAction = [] { OFX::throwSuiteStatusException(kOfxStatFailed); };
    EXPECT_EQ(call(kOfxImageEffectActionRender, in.handle()), kOfxStatFailed);
    gAction = [] {};

    // A host whose render arguments lack the window gets an error, not a guess.
    fake::FakeProps partial = in;
    // The getter now answers kOfxStatErrUnknown for the window, and that status comes back as the
    // result of the action.
    partial.ints.erase(kOfxImageEffectPropRenderWindow);
    EXPECT_EQ(call(kOfxImageEffectActionRender, partial.handle()), kOfxStatErrUnknown);
    // ... while one without the render scale, which the effect does not use, still renders.
    partial = in;
    partial.doubles.erase(kOfxImageEffectPropRenderScale);
    EXPECT_EQ(call(kOfxImageEffectActionRender, partial.handle()), kOfxStatOK);

    out.strings[kOfxPropName] = {""};
    // Seeded with the input time, so the 5.0 expected below can only come from the action writing
    // its reply.
    out.doubles[kOfxPropTime] = {4.0};
    // The fake clip handle is the clip's own property set.
    static OfxImageEffectSuiteV1 withClips = fake::imageEffectSuite();
    // The shared fake suite leaves clipGetHandle null, so fetchClip needs this extended copy. The
    // copy and the clip's properties are static because pointers to them are kept after the calls
    // return.
    withClips.clipGetHandle = [](OfxImageEffectHandle, const char*, OfxImageClipHandle* c, OfxPropertySetHandle* p) {
        static fake::FakeProps clipProps;
        *c = reinterpret_cast<OfxImageClipHandle>(&clipProps);
        *p = clipProps.handle();
        return kOfxStatOK;
    };
    // Replaces the suite for the rest of this test only; install() puts the shared one back in the
    // next SetUp.
    OFX::Private::hostSuites().imageEffect = &withClips;
    EXPECT_EQ(call(kOfxImageEffectActionIsIdentity, in.handle(), out.handle()), kOfxStatOK);
    EXPECT_EQ(out.strings[kOfxPropName][0], "Source");
    EXPECT_EQ(out.doubles[kOfxPropTime][0], 5.0);
    // A negative time makes isIdentity return false, which reaches the host as the default reply
    // and not as an error.
    in.doubles[kOfxPropTime] = {-1.0};
    EXPECT_EQ(call(kOfxImageEffectActionIsIdentity, in.handle(), out.handle()), kOfxStatReplyDefault);

    fake::FakeProps changed;
    changed.strings[kOfxPropType] = {kOfxTypeParameter};
    changed.strings[kOfxPropName] = {"someButton"};
    // Only what the effect needs: the reason, time and scale are left out.
    EXPECT_EQ(call(kOfxActionBeginInstanceChanged, changed.handle()), kOfxStatOK);
    EXPECT_EQ(call(kOfxActionInstanceChanged, changed.handle()), kOfxStatOK);
    EXPECT_EQ(call(kOfxActionEndInstanceChanged, changed.handle()), kOfxStatOK);
    // Exactly one entry: the begin and end actions around the change must not reach changedParam.
    EXPECT_EQ(TestEffect::changed, std::vector<std::string>{"someButton"});

    // Actions the plug-in does not handle, including a name no host defines, leave the host to its
    // default behaviour.
    for (const char* untrapped : {kOfxImageEffectActionGetRegionOfDefinition, kOfxImageEffectActionGetClipPreferences,
                                  kOfxActionPurgeCaches, kOfxImageEffectActionBeginSequenceRender, "NoSuchAction"}) {
        EXPECT_EQ(call(untrapped), kOfxStatReplyDefault) << untrapped;
    }

    EXPECT_EQ(call(kOfxActionDestroyInstance), kOfxStatOK);
    EXPECT_EQ(TestEffect::alive, 0);
    // The slot must be cleared along with the deletion, or a later action would follow a dangling
    // pointer.
    EXPECT_EQ(effect.props.pointers[kOfxPropInstanceData][0], nullptr);
    EXPECT_EQ(call(kOfxActionUnload), kOfxStatOK);
}

TEST_F(EntryTest, FailedCreateLeavesNoInstance) {
    gAction = [] { throw std::bad_alloc(); };
    // createInstance throws before an instance exists, so the slot keeps its null and later
    // actions still see no instance.
    EXPECT_EQ(call(kOfxActionCreateInstance), kOfxStatErrMemory);
    EXPECT_EQ(TestEffect::alive, 0);
    EXPECT_EQ(effect.props.pointers[kOfxPropInstanceData][0], nullptr);
}

TEST_F(EntryTest, HostMessageWithAndWithoutSuite) {
    EXPECT_EQ(OFX::postHostMessage(kOfxMessageMessage, nullptr, "50% grey"), kOfxStatOK);
    ASSERT_EQ(fake::host().messages.size(), 1u);
    // The percent sign in the text would be read as a conversion if the text were passed as the
    // format. The fake records only the type and the format, so "%s" here proves the text went as
    // an argument.
    EXPECT_EQ(fake::host().messages[0], std::string(kOfxMessageMessage) + "|%s");  // the text never is the format
    // The message suite is optional: without it, posting answers with the default reply and does
    // not fail.
    OFX::Private::hostSuites().message = nullptr;
    EXPECT_EQ(OFX::postHostMessage(kOfxMessageMessage, nullptr, "text"), kOfxStatReplyDefault);
}

TEST_F(EntryTest, DescribingTwiceOnOneDescriptorKeepsTheLists) {
    // Both passes write to the same property set through a new descriptor. If the second appended
    // to what the first left, there would be four contexts and two depths.
    for (int pass = 0; pass < 2; ++pass) {
        OFX::ImageEffectDescriptor desc(reinterpret_cast<OfxImageEffectHandle>(&effect));
        desc.addSupportedContext(OFX::eContextFilter);
        desc.addSupportedContext(OFX::eContextGeneral);
        desc.addSupportedBitDepth(OFX::eBitDepthFloat);
    }
    EXPECT_EQ(effect.props.strings[kOfxImageEffectPropSupportedContexts],
              (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
    EXPECT_EQ(effect.props.strings[kOfxImageEffectPropSupportedPixelDepths],
              std::vector<std::string>{kOfxBitDepthFloat});
}
