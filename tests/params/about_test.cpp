// The about button: the exact name opens the box, through the host's message
// suite on this platform, once per press; nothing else opens it.
#include "tests/params/params_fixture.h"

namespace kh::test {
namespace {

const char* const kAboutText =
    "KestrelHue 2.1.1 \xE2\x80\x94 Windows Preview\n"
    "\n"
    "Colour \xE2\x80\xA2 Light \xE2\x80\xA2 Film\n"
    "\n"
    "Curves, film styles, movie looks, glow and animated dust.\n"
    "Windows x64 CPU rendering.";

// The instance-changed action for any name, also one the page does not define.
OfxStatus changed(Loaded& l, const std::string& name, const std::string& reason = kOfxChangeUserEdited) {
    host::PropertySet in(l.host.get(), "instance changed arguments");
    const host::Access R = host::Access::HostOnly;
    in.defineString(kOfxPropType, 1, {kOfxTypeParameter}, R);
    in.defineString(kOfxPropName, 1, {name}, R);
    in.defineString(kOfxPropChangeReason, 1, {reason}, R);
    in.defineDouble(kOfxPropTime, 1, {0.0}, R);
    in.defineDouble(kOfxImageEffectPropRenderScale, 2, {1.0, 1.0}, R);
    return l.plugin->call(kOfxActionInstanceChanged, l.instance->handle(), &in, nullptr);
}

TEST(About, EachPressShowsTheBoxOnce) {
    Loaded l = load();
    l.host->clearMessages();
    ASSERT_EQ(l.instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    ASSERT_EQ(l.instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    const std::vector<host::Message> shown = l.host->messages();
    ASSERT_EQ(shown.size(), 2u);
    for (const host::Message& m : shown) {
        EXPECT_EQ(m.type, kOfxMessageMessage);
        EXPECT_EQ(m.id, "About KestrelHue");
        EXPECT_EQ(m.text, kAboutText);
        EXPECT_FALSE(m.persistent);
    }
}

TEST(About, NoOtherNameShowsAnything) {
    Loaded l = load();
    l.host->clearMessages();
    for (const char* name : {"kestrelhueAboutX", "kestrelhueAbou", "KestrelhueAbout", "kestrelhueabout",
                             " kestrelhueAbout", "exposure", "group_looks", "Controls", ""})
        EXPECT_EQ(changed(l, name), kOfxStatOK) << '"' << name << '"';
    l.instance->setValue("bypass", 1.0);
    EXPECT_EQ(l.instance->changed("bypass"), kOfxStatOK);
    EXPECT_TRUE(l.host->messages().empty());
}

TEST(About, AHostWithoutAMessageSuiteGetsNothingAndNoError) {
    host::Options options;
    options.offerMessageSuite = false;
    Loaded l = load(KH_TEST_BUNDLE, options);
    EXPECT_EQ(l.instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    EXPECT_TRUE(l.host->messages().empty());
}

}  // namespace
}  // namespace kh::test
