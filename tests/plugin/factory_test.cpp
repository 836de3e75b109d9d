// Registration and description, as a host sees them through the binary interface.
#include <algorithm>
#include <cstdio>
#include <set>

#include "tests/plugin/plugin_fixture.h"

namespace kh::test {
namespace {

using host::Host;
using host::Options;
using host::Plugin;

// The plug-in must list exactly these two contexts, filter first: the tests below compare whole
// lists in this order. The filter context also stands for both wherever one context is enough.
const char* const kFilter = kOfxImageEffectContextFilter;
const char* const kGeneral = kOfxImageEffectContextGeneral;
// The dash is spelled as its three UTF-8 bytes, so the comparison does not depend on the encoding
// the compiler assumes for this source. A hex escape swallows every hex digit that follows it, so
// the space after the last byte has to stay, or the literal has to be split there.
const char* const kDescription =
    "KestrelHue 2.1 \xE2\x80\x94 grouped colour, light and film controls. Match Input Colour Space to the "
    "encoding entering this effect.";

// Here the plug-in object is built directly instead of through host.open, and no load or describe
// is asked for, so the record is read as the binary hands it out. The count is asked twice because
// a host may do so, and the second answer must match the first.
TEST(Registration, OnePluginAskedTwiceAndItsRecord) {
    Host host;
    Plugin plugin(host, bundlePath());
    EXPECT_EQ(plugin.numberOfPlugins(), 1);
    EXPECT_EQ(plugin.numberOfPlugins(), 1);
    const OfxPlugin& r = plugin.record();
    EXPECT_STREQ(r.pluginApi, "OfxImageEffectPluginAPI");
    EXPECT_EQ(r.apiVersion, 1);
    EXPECT_STREQ(r.pluginIdentifier, "com.kestrelhue.OpenFX");
    EXPECT_EQ(r.pluginVersionMajor, 2u);
    EXPECT_EQ(r.pluginVersionMinor, 2u);
    EXPECT_NE(r.setHost, nullptr);
    EXPECT_NE(r.mainEntry, nullptr);
}

// Compares the whole set of exported names, so one extra visible symbol fails the test just as a
// missing entry point does.
TEST(Registration, ExportsOnlyTheEntryPoints) {
#ifdef _WIN32
    GTEST_SKIP() << "no nm under Windows: the export table is read with objdump (test win64.module_tables)";
#endif
    Host host;
    // The temporary plug-in object lives only to the end of this statement. The path is kept as a
    // string, and nm then reads the file on disk, so nothing needs to stay open.
    const std::string binary = Plugin(host, bundlePath()).binaryPath();
    // The quotes keep a path with spaces as one argument. Error output is merged into the pipe, so
    // whatever nm complains about is read here and not lost on the terminal.
    FILE* nm = popen(("nm -D --defined-only '" + binary + "' 2>&1").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> symbols;
    char line[1024];
    while (fgets(line, sizeof line, nm)) {
        // Each scan width is one less than its buffer, leaving room for the terminating zero. A
        // line such as "0000000000001a40 T OfxGetPlugin" gives all three fields and adds
        // OfxGetPlugin; a line with fewer than three fields is skipped.
        char address[64], type[8], name[900];
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) symbols.insert(name);
    }
    // The exit status is known only after the pipe is closed. It is checked before the names, so a
    // missing or failing nm is reported as such and not as a wrong export list.
    ASSERT_EQ(pclose(nm), 0) << "nm failed on " << binary;
    EXPECT_EQ(symbols, (std::set<std::string>{"OfxGetNumberOfPlugins", "OfxGetPlugin"}));
}

// The describe settings, in the order the plug-in makes them.
const std::vector<std::string> kDescribeOrder = {
    kOfxPropLabel,
    kOfxPropShortLabel,
    kOfxPropLongLabel,
    kOfxImageEffectPluginPropGrouping,
    kOfxPropIcon,
    kOfxPropPluginDescription,
    kOfxImageEffectPropSupportedContexts,
    kOfxImageEffectPropSupportedPixelDepths,
    kOfxImageEffectPluginPropSingleInstance,
    kOfxImageEffectPluginPropHostFrameThreading,
    kOfxImageEffectPropSupportsMultiResolution,
    kOfxImageEffectPropSupportsTiles,
    kOfxImageEffectPropTemporalClipAccess,
    kOfxImageEffectPluginPropFieldRenderTwiceAlways,
    kOfxImageEffectPropSupportsMultipleClipPARs,
    kOfxImageEffectPropMetalRenderSupported,
    kOfxImageEffectPropNoSpatialAwareness,
};

// Reduces the write log to each property's first appearance, in order. A property with several
// values can be logged once per value, so label, icon, icon, contexts becomes label, icon,
// contexts. The linear search keeps the order, which a sorted set would lose.
std::vector<std::string> firstWrites(const host::PropertySet& set) {
    std::vector<std::string> out;
    for (const auto& name : set.writes())
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    return out;
}

// The same values are required of the plug-in's own descriptor and of both context descriptors, so
// a setting that reaches only one of them fails. The order of writes is checked on the plug-in's
// own descriptor alone.
TEST(Describe, EverySettingAsTheHostHoldsIt) {
    Host host;
    auto plugin = host.open(bundlePath());
    for (const host::PropertySet* d : {&plugin->descriptor(), &plugin->contextDescriptor(kFilter),
                                       &plugin->contextDescriptor(kGeneral)}) {
        SCOPED_TRACE(d->what());
        for (const char* label : {kOfxPropLabel, kOfxPropShortLabel, kOfxPropLongLabel})
            EXPECT_EQ(d->getString(label), "KestrelHue") << label;
        EXPECT_EQ(d->getString(kOfxImageEffectPluginPropGrouping), "KestrelHue");
        // OpenFX gives the icon property two slots, the SVG file first and the PNG file second, so
        // the position of the file name matters as much as its text.
        EXPECT_EQ(d->strings(kOfxPropIcon), (std::vector<std::string>{"", "KestrelHue-logo.png"}));
        EXPECT_EQ(d->getString(kOfxPropPluginDescription), kDescription);
        EXPECT_EQ(d->strings(kOfxImageEffectPropSupportedContexts), (std::vector<std::string>{kFilter, kGeneral}));
        EXPECT_EQ(d->strings(kOfxImageEffectPropSupportedPixelDepths),
                  (std::vector<std::string>{kOfxBitDepthFloat}));
        // These are integer properties, each compared as a whole list, so a second value would
        // fail as well as a nonzero one.
        for (const char* off :
             {kOfxImageEffectPluginPropSingleInstance, kOfxImageEffectPluginPropHostFrameThreading,
              kOfxImageEffectPropSupportsMultiResolution, kOfxImageEffectPropSupportsTiles,
              kOfxImageEffectPropTemporalClipAccess, kOfxImageEffectPluginPropFieldRenderTwiceAlways,
              kOfxImageEffectPropSupportsMultipleClipPARs})
            EXPECT_EQ(d->ints(off), std::vector<int>{0}) << off;
        // Unlike the switches above, these two are string properties in OpenFX, so "false" is
        // compared as text.
        EXPECT_EQ(d->getString(kOfxImageEffectPropMetalRenderSupported), "false");
        EXPECT_EQ(d->getString(kOfxImageEffectPropNoSpatialAwareness), "false");
        // Left at the API defaults.
        EXPECT_EQ(d->getString(kOfxImageEffectPluginRenderThreadSafety), kOfxImageEffectRenderInstanceSafe);
    }
    // Written explicitly and in order, so no setting passes by the host's default alone;
    // nothing else is written, the version property included.
    EXPECT_EQ(firstWrites(plugin->descriptor()), kDescribeOrder);
}

TEST(Describe, TwoClipsInEveryContext) {
    Host host;
    auto plugin = host.open(bundlePath());
    EXPECT_EQ(plugin->contexts(), (std::vector<std::string>{kFilter, kGeneral}));
    for (const auto& context : plugin->contexts()) {
        EXPECT_EQ(plugin->clipNames(context), (std::vector<std::string>{"Source", "Output"})) << context;
        for (const auto& clip : plugin->clipNames(context)) {
            SCOPED_TRACE(context + " " + clip);
            const host::PropertySet& c = plugin->clipDescriptor(context, clip);
            EXPECT_EQ(c.strings(kOfxImageEffectPropSupportedComponents),
                      (std::vector<std::string>{kOfxImageComponentRGBA}));
            EXPECT_EQ(c.ints(kOfxImageEffectPropSupportsTiles), std::vector<int>{0});
            // These two are read but never written by the plug-in, as the list of writes below
            // proves, so the zeros are what the host holds by default.
            EXPECT_EQ(c.getInt(kOfxImageClipPropOptional), 0);
            EXPECT_EQ(c.getInt(kOfxImageClipPropIsMask), 0);
            EXPECT_EQ(firstWrites(c), (std::vector<std::string>{kOfxImageEffectPropSupportedComponents,
                                                                kOfxImageEffectPropSupportsTiles}));
        }
    }
}

// One line per parameter with its name, kind and parent, in the plug-in's order. Comparing two
// summaries therefore catches a moved, retyped or regrouped parameter, but not a changed range or
// default.
std::vector<std::string> paramSummary(const Plugin& plugin, const std::string& context) {
    std::vector<std::string> out;
    for (const auto& p : plugin.parameters(context)) out.push_back(p.name + " " + p.kind + " " + p.parent);
    return out;
}

// The general context of the restricted host is compared with the filter context of the full host,
// and the full host's two contexts with each other, so all three must have the same parameters.
TEST(Describe, AHostWithOnlyTheGeneralContextGetsTheSameEffect) {
    Host full;
    auto both = full.open(bundlePath());
    Options options;
    options.contexts = {kGeneral};
    Host generalOnly(options);
    auto general = generalOnly.open(bundlePath());
    EXPECT_EQ(general->contexts(), std::vector<std::string>{kGeneral});
    EXPECT_EQ(general->clipNames(kGeneral), both->clipNames(kFilter));
    EXPECT_EQ(paramSummary(*general, kGeneral), paramSummary(*both, kFilter));
    EXPECT_EQ(paramSummary(*both, kGeneral), paramSummary(*both, kFilter));
    EXPECT_NO_THROW(general->createInstance(kGeneral));
}

// Neither context offered here is among the two the plug-in supports, so there is nothing left to
// describe and opening must throw.
TEST(Describe, AHostWithNoCommonContextCannotUseIt) {
    Options options;
    options.contexts = {kOfxImageEffectContextGenerator, kOfxImageEffectContextTransition};
    Host host(options);
    EXPECT_THROW(host.open(bundlePath()), host::Error);
}

// A host that lacks a property refuses it; only the icon may be refused, and the two
// settings OpenFX 1.5 added may be unknown to an older host.
struct Refusal {
    const char* property;
    bool inContext;  // refused while describing in context (a clip setting)
    bool tolerated;
    OfxStatus status = kOfxStatErrUnknown;
};

class DescribeRefusal : public ::testing::TestWithParam<Refusal> {};

// Load, describe and describe in context are called one by one, in that order, so that the status
// of each action can be seen; host.open would run them as one step.
TEST_P(DescribeRefusal, FailsTheActionLoudlyUnlessTheHostMayLackIt) {
    const Refusal r = GetParam();
    Options options;
    options.refusedProperties = {r.property};
    options.refusalStatus = r.status;
    Host host(options);
    Plugin plugin(host, bundlePath());
    ASSERT_EQ(plugin.load(), kOfxStatOK);
    const OfxStatus described = plugin.describe();
    // Describing in context is tried only after a successful describe; otherwise it takes over the
    // failure. With the clip components refused, for instance, describe returns OK and the refusal
    // first shows here.
    const OfxStatus inContext = described == kOfxStatOK ? plugin.describeInContext(kFilter) : described;
    if (r.tolerated) {
        EXPECT_EQ(described, kOfxStatOK);
        EXPECT_EQ(inContext, kOfxStatOK);
        // Converted to a string so that the text is compared: two equal literals need not share an
        // address.
        if (std::string(r.property) == kOfxPropIcon) {
            EXPECT_EQ(plugin.descriptor().strings(kOfxPropIcon), (std::vector<std::string>{"", ""}));
        }
        // In the describe order the description comes right after the icon, so finding it here
        // shows that a refused icon did not end the action early.
        EXPECT_EQ(plugin.descriptor().getString(kOfxPropPluginDescription), kDescription);
    } else {
        // The host's own status must come back unchanged, not replaced by a general failure.
        EXPECT_EQ(r.inContext ? inContext : described, host.options().refusalStatus);
    }
}

// The Metal and spatial awareness settings appear twice. Refused as unknown they are tolerated,
// but refused with a value error they must fail, since such a host does know the property.
INSTANTIATE_TEST_SUITE_P(
    EverySetting, DescribeRefusal,
    ::testing::Values(Refusal{kOfxPropIcon, false, true}, Refusal{kOfxPropLabel, false, false},
                      Refusal{kOfxPropShortLabel, false, false}, Refusal{kOfxPropLongLabel, false, false},
                      Refusal{kOfxImageEffectPluginPropGrouping, false, false},
                      Refusal{kOfxPropPluginDescription, false, false},
                      Refusal{kOfxImageEffectPropSupportedContexts, false, false},
                      Refusal{kOfxImageEffectPropSupportedPixelDepths, false, false},
                      Refusal{kOfxImageEffectPluginPropSingleInstance, false, false},
                      Refusal{kOfxImageEffectPluginPropHostFrameThreading, false, false},
                      Refusal{kOfxImageEffectPropSupportsMultiResolution, false, false},
                      Refusal{kOfxImageEffectPropSupportsTiles, false, false},
                      Refusal{kOfxImageEffectPropTemporalClipAccess, false, false},
                      Refusal{kOfxImageEffectPluginPropFieldRenderTwiceAlways, false, false},
                      Refusal{kOfxImageEffectPropSupportsMultipleClipPARs, false, false},
                      Refusal{kOfxImageEffectPropMetalRenderSupported, false, true},
                      Refusal{kOfxImageEffectPropNoSpatialAwareness, false, true},
                      Refusal{kOfxImageEffectPropMetalRenderSupported, false, false, kOfxStatErrValue},
                      Refusal{kOfxImageEffectPropNoSpatialAwareness, false, false, kOfxStatErrValue},
                      Refusal{kOfxImageEffectPropSupportedComponents, true, false}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
        // GoogleTest needs a unique name for each case. The suffix separates the two cases of a
        // property that is listed with both statuses.
        std::string name = std::string(info.param.property) + (info.param.status == kOfxStatErrUnknown ? "" : "Value");
        // Only letters, digits and underscores are allowed in a case name, so every character that
        // is not a letter or digit is dropped.
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }), name.end());
        return name;
    });

// Hosts that differ: some describe twice, some offer no message suite.
TEST(Lifecycle, HostsThatDifferStillLoadAndRender) {
    // Each host departs from the default options in one respect only, so a failure points to that
    // difference; the trace gives its index.
    std::vector<Options> hosts(3);
    hosts[0].describeTwice = true;
    hosts[1].offerMessageSuite = false;
    hosts[2].withheldSuites = {kOfxMultiThreadSuite};
    for (size_t i = 0; i < hosts.size(); ++i) {
        SCOPED_TRACE(i);
        Loaded l = load(hosts[i]);
        Image source = picture({0, 0, 64, 32});
        Image output = blank({0, 0, 64, 32});
        EXPECT_EQ(l.instance->render(request(&source, &output)), kOfxStatOK);
        // An OK status alone would not show that the frame was written, so every row of the output
        // is checked as well.
        for (int y = 0; y < 32; ++y) EXPECT_EQ(untouchedInRow(output, y), 0) << y;
    }
}

// Some hosts create, render and destroy an instance for every frame.
TEST(Lifecycle, AnInstancePerFrameGivesTheSameFrames) {
    // The host and the plug-in stay open across the frames; only the instance is made anew, so
    // state left behind in the module by an earlier instance would show as a different frame.
    Host host;
    auto plugin = host.open(bundlePath());
    Image source = picture({0, 0, 48, 20});
    std::vector<unsigned char> first;
    for (int frame = 0; frame < 4; ++frame) {
        auto instance = plugin->createInstance();
        Image output = blank({0, 0, 48, 20});
        ASSERT_EQ(instance->render(request(&source, &output)), kOfxStatOK);
        // Destroyed explicitly so that the status of the action can be checked.
        EXPECT_EQ(instance->destroy(), kOfxStatOK);
        // The first frame is the reference and trivially equals itself; the three after it must
        // match its storage byte for byte.
        if (frame == 0) first = output.storage();
        EXPECT_EQ(output.storage(), first) << frame;
    }
}

}  // namespace
}  // namespace kh::test
