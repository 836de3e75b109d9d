// The about button: the exact name opens the box once per press, nothing else
// opens it. Linux shows it through the host's message suite; Windows through
// MessageBoxW, captured here in the probe twin of the module instead of a window.
#include <string>
#include <vector>

#include "tests/params/params_fixture.h"

#ifdef _WIN32
#include "plugin/about.h"
#endif

namespace kh::test {
namespace {

const char* const kAboutCaption = "About KestrelHue";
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

// One about box as it was shown: caption and text in UTF-8, and on Windows the
// owner window and the flags of the MessageBoxW call.
struct Shown {
    std::string caption, text;
    const void* owner = nullptr;
    unsigned flags = 0;
};

#ifdef _WIN32
std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<Shown> captured;

int capture(void* owner, const wchar_t* text, const wchar_t* caption, unsigned flags) {
    captured.push_back({utf8(caption), utf8(text), owner, flags});
    return IDOK;
}

// The probe module with its MessageBoxW call captured for the fixture's lifetime.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        install_ = reinterpret_cast<void (*)(AboutBoxCall)>(probe_.symbol("khProbeCaptureAbout"));
        ASSERT_NE(install_, nullptr) << "probe module without khProbeCaptureAbout";
        captured.clear();
        install_(capture);
    }
    void TearDown() override {
        if (install_) install_(nullptr);
    }
    Loaded& loaded() { return probe_.loaded(); }
    std::vector<Shown> shown() const { return captured; }

private:
    Probe probe_;
    void (*install_)(AboutBoxCall) = nullptr;
};
#else
// The shipped module; the box arrives as a message of the host's message suite.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        loaded_ = load();
        loaded_.host->clearMessages();
    }
    Loaded& loaded() { return loaded_; }
    std::vector<Shown> shown() const {
        std::vector<Shown> all;
        for (const host::Message& m : loaded_.host->messages()) {
            EXPECT_EQ(m.type, kOfxMessageMessage);
            EXPECT_FALSE(m.persistent);
            all.push_back({m.id, m.text});
        }
        return all;
    }

private:
    Loaded loaded_;
};
#endif

TEST_F(AboutBox, EachPressShowsTheBoxOnce) {
    ASSERT_EQ(loaded().instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    ASSERT_EQ(loaded().instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    const std::vector<Shown> all = shown();
    ASSERT_EQ(all.size(), 2u);
    for (const Shown& s : all) {
        EXPECT_EQ(s.caption, kAboutCaption);
        // Six lines joined by single line feeds, none after the last.
        EXPECT_EQ(s.text, kAboutText);
#ifdef _WIN32
        EXPECT_EQ(s.owner, nullptr);
        EXPECT_EQ(s.flags, 0x40u) << "MB_OK | MB_ICONINFORMATION";
#endif
    }
}

TEST_F(AboutBox, NoOtherNameShowsAnything) {
    for (const char* name : {"kestrelhueAboutX", "kestrelhueAbou", "KestrelhueAbout", "kestrelhueabout",
                             " kestrelhueAbout", "exposure", "group_looks", "Controls", ""})
        EXPECT_EQ(changed(loaded(), name), kOfxStatOK) << '"' << name << '"';
    loaded().instance->setValue("bypass", 1.0);
    EXPECT_EQ(loaded().instance->changed("bypass"), kOfxStatOK);
    EXPECT_TRUE(shown().empty());
}

#ifndef _WIN32
TEST(About, AHostWithoutAMessageSuiteGetsNothingAndNoError) {
    host::Options options;
    options.offerMessageSuite = false;
    Loaded l = load(KH_TEST_BUNDLE, options);
    EXPECT_EQ(l.instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    EXPECT_TRUE(l.host->messages().empty());
}
#endif

}  // namespace
}  // namespace kh::test
