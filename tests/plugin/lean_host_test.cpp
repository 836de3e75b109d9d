// The effect in hosts that lack optional features (host/lean.h): every action still
// succeeds, with the result of its fallback, and renders the same pixels.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/param_text.h"
#include "cli/values.h"
#include "tests/golden/chart.h"
#include "tests/plugin/plugin_fixture.h"

namespace fs = std::filesystem;

namespace kh::test {
namespace {

using host::Feature;
using host::Lean;

host::Options hostWith(Lean lean) {
    host::Options o;
    o.cpus = 16;  // several bands where the host has threads
    o.lean = lean;
    return o;
}

host::Options fullHost() { return hostWith(Lean()); }
host::Options leanHost() { return hostWith(Lean::everythingOff()); }
host::Options without(Feature feature) { return hostWith(Lean().off(feature)); }

void setEverythingOn(host::Instance& instance) {
    for (const auto& [name, value] : kEverythingOn) instance.setValue(name, value);
}

// Every property of a set as text, pointers as set or not: descriptions compare as text.
std::string text(const host::PropertySet& set) {
    std::ostringstream out;
    for (const std::string& name : set.names()) {
        out << name << " =";
        switch (set.type(name)) {
            case host::PropType::Int:
                for (int v : set.ints(name)) out << " " << v;
                break;
            case host::PropType::Double:
                for (double v : set.doubles(name)) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, " %.17g", v);
                    out << buf;
                }
                break;
            case host::PropType::String:
                for (const std::string& v : set.strings(name)) out << " \"" << v << "\"";
                break;
            case host::PropType::Pointer:
                for (int i = 0; i < set.dimension(name); ++i) out << (set.getPointer(name, i) ? " set" : " null");
                break;
        }
        out << "\n";
    }
    return out.str();
}

std::string description(const host::Plugin& plugin) {
    std::string all = text(plugin.descriptor());
    for (const std::string& context : plugin.contexts()) {
        all += context + "\n" + text(plugin.contextDescriptor(context));
        for (const std::string& clip : plugin.clipNames(context)) all += text(plugin.clipDescriptor(context, clip));
        for (const host::ParamInfo& p : plugin.parameters(context))
            if (p.props) all += text(*p.props);
    }
    return all;
}

// A premultiplied source, so that the pre-pass needs its memory whatever the encoding.
Image premultipliedPicture(OfxRectI bounds) {
    Image img = picture(bounds);
    for (int y = bounds.y1; y < bounds.y2; ++y)
        for (int x = bounds.x1; x < bounds.x2; ++x) {
            float* p = img.floatPixel(x, y);
            for (int c = 0; c < 3; ++c) p[c] *= p[3];
        }
    img.premultiplication = kOfxImagePreMultiplied;
    return img;
}

// The render every row compares: every stage on, a premultiplied source, frame 3.
std::vector<unsigned char> renderEverything(Loaded& l) {
    setEverythingOn(*l.instance);
    const OfxRectI bounds{0, 0, 512, 256};
    Image source = premultipliedPicture(bounds);
    Image output = blank(bounds);
    EXPECT_EQ(l.instance->render(request(&source, &output, 3)), kOfxStatOK);
    expectAllReleased(l.host->trace());
    EXPECT_EQ(l.instance->clipPreferences().outputPremultiplication, kOfxImagePreMultiplied);
    return output.storage();
}

bool fetched(const host::Trace& t, const std::string& suite) {
    return std::any_of(t.suitesFetched.begin(), t.suitesFetched.end(),
                       [&](const std::string& s) { return s.rfind(suite + " ", 0) == 0; });
}

// At the defaults and with every stage on, each action a host sends succeeds.
TEST(LeanHost, EveryActionSucceedsAtTheDefaultsAndWithEveryStageOn) {
    host::Host host(leanHost());
    std::unique_ptr<host::Plugin> plugin = host.open(bundlePath());  // load, describe, describe in context
    EXPECT_EQ(plugin->contexts(), (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
    for (bool everything : {false, true}) {
        SCOPED_TRACE(everything ? "every stage on" : "defaults");
        std::unique_ptr<host::Instance> instance = plugin->createInstance();  // and its clip preferences
        if (everything) setEverythingOn(*instance);
        EXPECT_EQ(instance->askClipPreferences(), kOfxStatOK);
        EXPECT_EQ(instance->clipPreferences().frameVarying, everything);
        const OfxRectI bounds{0, 0, 300, 200};
        const host::Identity identity = instance->isIdentity(3, bounds);
        EXPECT_EQ(identity.status, kOfxStatReplyDefault);
        Image source = picture(bounds);
        Image output = blank(bounds);
        EXPECT_EQ(instance->render(request(&source, &output, 3)), kOfxStatOK);
        for (int y = bounds.y1; y < bounds.y2; ++y) ASSERT_EQ(untouchedInRow(output, y), 0) << "row " << y;
#ifndef _WIN32  // on Windows the about box is a system one
        EXPECT_EQ(instance->pressButton("kestrelhueAbout"), kOfxStatOK);
#endif
        EXPECT_EQ(instance->destroy(), kOfxStatOK);
    }
    EXPECT_TRUE(host.messages().empty());
}

// The golden chart, as the renderer reads input.exr: the top row of the file at the top.
Image chart() {
    using namespace kh::golden;
    Image img(OfxRectI{0, 0, kWidth, kHeight});
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = golden::chart(x, row);
            float* p = img.floatPixel(x, kHeight - 1 - row);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 1.0f;
        }
    img.premultiplication = kOfxImageOpaque;
    return img;
}

// The first line of a case may name its frame ("# frame N"); none reads another picture.
double caseFrame(const fs::path& params) {
    std::ifstream in(params);
    std::string first;
    std::getline(in, first);
    int frame = 0;
    return std::sscanf(first.c_str(), "# frame %d", &frame) == 1 ? frame : 0;
}

TEST(LeanHost, EveryGoldenCaseRendersToTheSameBitsAsTheFullHost) {
    std::vector<fs::path> cases;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::u8path(KH_GOLDEN_DIR)))
        if (e.is_directory() && fs::exists(e.path() / "params.txt")) cases.push_back(e.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_GE(cases.size(), 40u);

    // One host after the other: the module holds the suites of the host that loaded it last.
    Image source = chart();
    std::map<fs::path, std::vector<unsigned char>> renders[2];
    for (bool isLean : {false, true}) {
        host::Host host(isLean ? leanHost() : fullHost());
        std::unique_ptr<host::Plugin> plugin = host.open(bundlePath());
        for (const fs::path& c : cases) {
            SCOPED_TRACE(c.filename().u8string());
            std::unique_ptr<host::Instance> instance = plugin->createInstance();
            for (const auto& [name, value] : cli::readPresetFile((c / "params.txt").u8string()))
                cli::setParam(*instance, name, value);
            Image output = blank(source.bounds());
            ASSERT_EQ(instance->render(request(&source, &output, caseFrame(c / "params.txt"))), kOfxStatOK);
            EXPECT_EQ(instance->destroy(), kOfxStatOK);
            renders[isLean][c] = output.storage();
        }
    }
    for (const fs::path& c : cases) EXPECT_TRUE(renders[0][c] == renders[1][c]) << c.filename().u8string();
}

// One row per optional feature, switched off alone: the action that uses it
// succeeds, gives what its fallback gives, and the render is the full host's.
// The lean host goes first and is gone before the full one loads the module: the
// suites a module holds are those of the host that loaded it last.
struct Row {
    Feature feature;
    // Checks one host, lean or full; returns what must be the same in both.
    std::string (*check)(Loaded& l, bool lean);
};

std::string keysUncounted(Loaded& l, bool) {
    std::unique_ptr<host::Instance> instance = l.plugin->createInstance();
    EXPECT_FALSE(instance->clipPreferences().frameVarying) << "defaults";
    // No grain at the time the question is asked, but keys that bring it in.
    instance->setValueAtTime("grain", 0, {0.0});
    instance->setValueAtTime("grain", 10, {0.5});
    EXPECT_EQ(instance->askClipPreferences(), kOfxStatOK);
    EXPECT_TRUE(instance->clipPreferences().frameVarying) << "the host still says the grain animates";
    return "";
}

std::string noMessages(Loaded& l, bool lean) {
#ifndef _WIN32  // on Windows the about box is a system one
    l.host->clearMessages();
    EXPECT_EQ(l.instance->pressButton("kestrelhueAbout"), kOfxStatOK);
    EXPECT_EQ(l.host->messages().size(), lean ? 0u : 1u);
#else
    (void)l;
    (void)lean;
#endif
    return "";
}

// The effect asks for neither suite, so a host without it loses nothing.
std::string unused(Loaded& l, bool lean, const char* suite) {
    if (!lean) {
        EXPECT_FALSE(fetched(l.host->trace(), suite)) << suite;
    }
    return "";
}
std::string noProgress(Loaded& l, bool lean) { return unused(l, lean, kOfxProgressSuite); }
std::string noTimeLine(Loaded& l, bool lean) { return unused(l, lean, kOfxTimeLineSuite); }

std::string oneCpu(Loaded& l, bool lean) {
    const host::Trace t = l.host->trace();
    EXPECT_EQ(t.multiThreadCalls.empty(), lean);
    EXPECT_GT(t.abortQuestions, 0);
    if (lean) {
        EXPECT_EQ(t.abortQuestionsOnActionThread, t.abortQuestions);
    }
    return "";
}

// The frame-sized buffers come from image memory, which the image effect suite
// offers either way, so the memory suite is not asked for them.
std::string imageMemory(Loaded& l, bool) {
    const host::Trace t = l.host->trace();
    EXPECT_GT(t.imageMemoryAllocations, 0);
    EXPECT_EQ(t.memoryAllocations, 0);
    return "";
}

std::string sameDescription(Loaded& l, bool) { return description(*l.plugin); }

// The effect cannot read the source clip's premultiplication, so the host's own
// choice for the output stands (the test host pre-fills the source's): asked again
// after the premultiplied source came in, and answered.
std::string hostsPremultiplication(Loaded& l, bool) {
    EXPECT_GE(l.instance->clipPreferences().asked, 2);
    return l.instance->clipPreferences().outputPremultiplication;
}

class LeanRow : public ::testing::TestWithParam<Row> {};

TEST_P(LeanRow, TheActionSucceedsWithTheFallbacksResult) {
    const Row row = GetParam();
    std::vector<unsigned char> pixels[2];
    std::string same[2];
    for (bool lean : {true, false}) {
        SCOPED_TRACE(lean ? "lean" : "full");
        Loaded l = load(lean ? without(row.feature) : fullHost());
        pixels[lean] = renderEverything(l);
        same[lean] = row.check(l, lean);
    }
    EXPECT_TRUE(pixels[0] == pixels[1]);
    EXPECT_EQ(same[0], same[1]);
}

const Row kRows[] = {
    {Feature::ParamKeys, keysUncounted},      {Feature::MessageSuite, noMessages},
    {Feature::ProgressSuite, noProgress},     {Feature::ThreadCounts, oneCpu},
    {Feature::MemorySuite, imageMemory},       {Feature::TimeLineSuite, noTimeLine},
    {Feature::HostProperties, sameDescription}, {Feature::ClipProperties, hostsPremultiplication},
};

INSTANTIATE_TEST_SUITE_P(EveryOptionalFeature, LeanRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(host::optionalFeature(info.param.feature).name);
                         });

TEST(LeanRows, EveryOptionalFeatureHasARow) {
    for (const host::OptionalFeature& f : host::optionalFeatures())
        EXPECT_TRUE(std::any_of(std::begin(kRows), std::end(kRows), [&](const Row& r) { return r.feature == f.feature; }))
            << f.name;
}

// Where the host's image memory or memory suite refuses, the next source gives the
// memory, down to the heap, and the picture is the same bit for bit.
struct MemorySource {
    const char* what;
    OfxStatus imageMemoryError, memoryError;
    bool fromImageMemory, fromMemorySuite;
};

TEST(HostMemory, ARefusedAllocationComesFromTheNextSource) {
    const MemorySource sources[] = {
        {"image memory", kOfxStatOK, kOfxStatOK, true, false},
        {"image memory refused", kOfxStatErrMemory, kOfxStatOK, false, true},
        {"no image memory", kOfxStatErrMissingHostFeature, kOfxStatOK, false, true},
        {"both refused", kOfxStatErrMemory, kOfxStatErrMemory, false, false},
    };
    std::vector<unsigned char> first;
    for (const MemorySource& s : sources) {
        SCOPED_TRACE(s.what);
        host::Options options = fullHost();
        options.imageMemoryError = s.imageMemoryError;
        options.memoryError = s.memoryError;
        Loaded l = load(options);
        const std::vector<unsigned char> pixels = renderEverything(l);
        const host::Trace t = l.host->trace();
        EXPECT_EQ(t.imageMemoryAllocations > 0, s.fromImageMemory);
        EXPECT_EQ(t.memoryAllocations > 0, s.fromMemorySuite);
        if (first.empty()) first = pixels;
        EXPECT_TRUE(pixels == first);
    }
}

// A pooled block holds what the last render left in it: a render that follows
// another is the same as the first render of a new host.
TEST(HostMemory, PooledBlocksHoldNothingARenderReads) {
    std::vector<unsigned char> pixels[2];
    for (bool second : {false, true}) {
        Loaded l = load(fullHost());
        if (second) {
            setEverythingOn(*l.instance);
            l.instance->setValue("glowThreshold", 0.0);
            const OfxRectI bounds{0, 0, 512, 256};
            Image source = picture(bounds);
            Image output = blank(bounds);
            ASSERT_EQ(l.instance->render(request(&source, &output, 5)), kOfxStatOK);
            l.host->resetTrace();
        }
        pixels[second] = renderEverything(l);
        EXPECT_EQ(l.host->trace().imageMemoryPooled > 0, second);
    }
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

}  // namespace
}  // namespace kh::test
