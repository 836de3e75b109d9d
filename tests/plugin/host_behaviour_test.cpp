// What caching and compositing hosts rely on: the frame-varying answer of the
// clip preferences, the parameters that make the host ask again, and the
// premultiplication state of the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kernel/grade.h"
#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

struct VaryingCase {
    const char* name;
    std::function<void(host::Instance&)> set;
    bool varying;
};

TEST(ClipPreferences, FrameVaryingExactlyWhenTheFrameNumberShowsInThePicture) {
    const std::vector<VaryingCase> cases = {
        {"defaults", [](host::Instance&) {}, false},
        {"a look only", [](host::Instance& i) { i.setChoice("look", "Film - Warm Print"); }, false},
        {"grain on", [](host::Instance& i) { i.setValue("grain", 0.3); }, true},
        {"dust on", [](host::Instance& i) { i.setValue("dustAmount", 0.3); }, true},
        {"still dust", [](host::Instance& i) { i.setValue("dustAmount", 0.3); i.setValue("dustSpeed", 0.0); }, false},
        {"grain on with bypass", [](host::Instance& i) { i.setValue("grain", 0.3); i.setValue("bypass", 1.0); }, false},
        {"grain on, master 0", [](host::Instance& i) { i.setValue("grain", 0.3); i.setValue("master", 0.0); }, false},
        {"grain on, skin matte view",
         [](host::Instance& i) { i.setValue("grain", 0.3); i.setChoice("view", "Skin Matte"); }, false},
        {"grain keyed from 0", [](host::Instance& i) {
             i.setValueAtTime("grain", 0, {0.0});
             i.setValueAtTime("grain", 10, {0.4});
         }, true},
    };
    for (const VaryingCase& c : cases) {
        Loaded l = load();
        EXPECT_FALSE(l.instance->clipPreferences().frameVarying) << "a new instance";
        c.set(*l.instance);
        // A host asks again after a change of a slave parameter, here the grain.
        ASSERT_EQ(l.instance->changed("grain"), kOfxStatOK) << c.name;
        EXPECT_EQ(l.instance->clipPreferences().frameVarying, c.varying) << c.name;
        EXPECT_EQ(l.instance->clipPreferences().asked, 2) << c.name;
    }
}

TEST(ClipPreferences, HostsAskAgainForEveryParameterTheAnswerReadsAndNoOther) {
    Loaded l = load();
    const std::vector<std::string> slaves =
        l.plugin->contextDescriptor(l.instance->context()).strings(kOfxImageEffectPropClipPreferencesSlaveParam);
    EXPECT_EQ(std::set<std::string>(slaves.begin(), slaves.end()),
              std::set<std::string>(std::begin(kKHFrameDependencyParams), std::end(kKHFrameDependencyParams)));

    l.instance->setValue("grain", 0.5);
    ASSERT_EQ(l.instance->changed("exposure"), kOfxStatOK);
    EXPECT_EQ(l.instance->clipPreferences().asked, 1) << "exposure cannot change the answer";
    EXPECT_FALSE(l.instance->clipPreferences().frameVarying);
    ASSERT_EQ(l.instance->changed("grain"), kOfxStatOK);
    EXPECT_TRUE(l.instance->clipPreferences().frameVarying);
}

TEST(ClipPreferences, TheOutputKeepsTheSourcesPremultiplication) {
    for (const char* state : {kOfxImageOpaque, kOfxImagePreMultiplied, kOfxImageUnPreMultiplied}) {
        Loaded l = load();
        Image source = picture({0, 0, 8, 4}), output = picture({0, 0, 8, 4});
        source.premultiplication = state;
        host::RenderRequest r;
        r.source = &source;
        r.output = &output;
        ASSERT_EQ(l.instance->render(r), kOfxStatOK) << state;
        EXPECT_EQ(l.instance->clipPreferences().outputPremultiplication, state);
    }
}

}  // namespace
}  // namespace kh::test
