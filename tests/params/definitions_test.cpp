// The page as a host sees it after describe-in-context: children, groups,
// labels, defaults, ranges, options, hints, and the exact properties written.
#include <algorithm>
#include <map>

#include "tests/params/params_fixture.h"

namespace kh::test {
namespace {

// Checks the parameter page that the built bundle describes to a host against tables written out
// by hand here. One host and one plug-in are opened for the whole Page suite and their descriptors
// are copied into a static list. The tests then only read that list, looking descriptors up by
// name or walking them in definition order. The group table drives the order, parent, open-state
// and curve checks, while hints, defaults, ranges and options have tables of their own. The last
// page test compares the raw sequence of property writes, and a separate test opens its own host
// to compare the contexts. A parameter added to the plug-in has to be entered in the group table
// and in the totals.
struct GroupExpect {
    const char* name;
    const char* label;
    bool open;
    // The parameters inside the group in page order, without the group's own name, which is added
    // when the expected sequence is built.
    std::vector<std::string> members;
};

// The page in definition order.
const std::vector<GroupExpect> kGroups = {
    {"group_looks", "Looks and Presets", true,
     {"look", "film", "negativeStock", "printStock", "folPreset", "splitPreset", "splitColourMode", "filmMode", "lens",
      "view", "splitShadowColour", "splitHighColour", "lookMix", "master", "bypass"}},
    {"group_movie", "Movie Looks", false, {"movieLook", "movieMix"}},
    {"group_light", "Light", true,
     {"exposure", "contrast", "highlightStops", "shadowStops", "whites", "blacks", "rangeOn", "rangeWidth", "pivot",
      "shoulder", "blackLift"}},
    {"group_curves", "Curves - Master and RGB", false,
     {"curvePreset", "curveMix", "curveMasterBlack", "curveMasterShadow", "curveMasterMid", "curveMasterHighlight",
      "curveMasterWhite", "curveRedBlack", "curveRedShadow", "curveRedMid", "curveRedHighlight", "curveRedWhite",
      "curveGreenBlack", "curveGreenShadow", "curveGreenMid", "curveGreenHighlight", "curveGreenWhite",
      "curveBlueBlack", "curveBlueShadow", "curveBlueMid", "curveBlueHighlight", "curveBlueWhite"}},
    {"group_balance", "White Balance", false, {"temp", "tint"}},
    {"group_linear", "Linear Colour", false, {"colourResponse", "colourRed", "colourGreen", "colourBlue"}},
    {"group_density", "Density", false,
     {"densityOn", "density", "densRed", "densYellow", "densGreen", "densCyan", "densBlue", "densMagenta"}},
    {"group_skin", "Skin Tones", false,
     {"skinOn", "skinRadiance", "skinRosy", "skinEven", "skinSat", "skinPop", "skinHue", "skinWidth", "skinProtect",
      "skinMix"}},
    {"group_saturation", "Saturation", false, {"saturation", "vibrance"}},
    {"group_nature", "Foliage and Sky", false,
     {"folExposure", "folSat", "folDepth", "folHue", "folContrast", "skyExposure", "skySat", "skyHue"}},
    {"group_split", "Split Toning", false,
     {"splitOn", "splitStrength", "shadowHue", "shadowTone", "highHue", "highTone", "splitBalance", "splitSoftness",
      "splitMix"}},
    {"group_film", "Film Character", false,
     {"filmMix", "stockExposure", "modeMix", "grain", "grainSize", "grainChroma", "halation", "bloom", "diffusion",
      "radius", "threshold", "vignette", "printerRed", "printerGreen", "printerBlue"}},
    {"group_glow", "Glow", false, {"glowOpacity", "glowColour", "glowRadius", "glowThreshold"}},
    {"group_dust", "Dust Particles", false,
     {"dustAmount", "dustOpacity", "dustSize", "dustSpeed", "dustSeed", "dustColour"}},
    {"group_motion", "Film Motion", false, {"weave", "weaveSpeed", "motionSeed", "flicker"}},
    {"group_setup", "Colour Setup", false, {"space", "outputSpace"}},
};

// Shared by all 22 members of the curve group, the preset and the mix included. The group
// descriptor itself sits at the top level and is expected to have no hint.
const char* const kCurveHint =
    "Five editable output points at inputs 0, 0.25, 0.5, 0.75, 1. Presets add tonal shaping before the custom "
    "Master and RGB curves. Identity points preserve the signal.";

// Every hint of the page but the curve group's; every other parameter has none.
const std::map<std::string, std::string> kHints = {
    {"kestrelhueAbout", "Open the KestrelHue brand and version panel."},
    {"negativeStock", "LUT-baked chromavault negative and print responses. Stock shaper has a bounded domain."},
    {"lookMix", "100% equals 1. Values above 1 extrapolate the look for stronger results."},
    {"movieLook", "Original cinematic grades inspired by genres; not official film or studio LUTs."},
    {"exposure", "Scene-linear exposure in stops."},
    {"highlightStops",
     "Smooth highlight-zone exposure, -100 to +100. Independent implementation, not Adobe processing."},
    {"shadowStops", "Smooth shadow-zone exposure, -100 to +100."},
    {"whites", "Upper highlight-zone exposure; does not recover clipped source data."},
    {"blacks", "Deep shadow-zone exposure; does not remove camera noise."},
    {"colourResponse",
     "Linear light applies saturation around luminance after decoding, then re-encodes. Legacy retains the "
     "previous perceptual response."},
    {"skinProtect",
     "Protects skin chroma with a luminance-preserving additive correction, avoiding division at zero."},
    {"grain", "Animated procedural grain. Zero disables it."},
    {"radius", "Spatial radius at 1080 pixels high; scales with render size."},
    {"glowRadius", "Highlight bloom radius in pixels at 1080p, scaled to render height."},
    {"dustSpeed",
     "Zero freezes particles. Animation uses timeline frame and seed, making repeated renders deterministic."},
    {"space",
     "Set to the actual signal entering this node: a display encoding, DaVinci Intermediate, camera log with its "
     "gamut, ACES or linear. Camera footage needs no conversion before it."},
    {"outputSpace",
     "The encoding the result is written in, by default the input's. Another encoding converts: Master Blend then "
     "mixes with the source converted into it, so at 0 the effect shows the converted source; only Bypass passes the "
     "source through untouched. Diagnostic views are shown in it too."},
    {"printerRed", "points of printer light; +1 is 0.025 log exposure (1/12 stop)"},
    {"printerGreen", "points of printer light; +1 is 0.025 log exposure (1/12 stop)"},
    {"printerBlue", "points of printer light; +1 is 0.025 log exposure (1/12 stop)"},
    {"weave",
     "Gate weave in pixels at 1080 lines, half as much vertically. Grain and dust move with the picture; the "
     "vignette stays."},
    {"flicker", "Exposure breathing from frame to frame, at most this many stops."},
};

// The descriptors of one describe pass, shared by the suite. The framework builds a fresh Page
// object for each test, so everything that must outlive a single test is static. Tests must leave
// the list unchanged, because the ones that run later read the same entries.
class Page : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        host_ = new host::Host();
        // Ownership passes to the raw static pointer here and ends in TearDownTestSuite. The
        // plug-in stays open for the whole suite.
        plugin_ = host_->open(KH_TEST_BUNDLE).release();
        // The entries keep the order in which the plug-in defined them, which the order test
        // relies on. The list is complete before the first test runs, so references returned by
        // param() are not invalidated by later growth.
        for (host::ParamInfo& p : plugin_->parameters()) params_.push_back(std::move(p));
    }
    static void TearDownTestSuite() {
        // The plug-in goes before the host that opened it, the same order in which the members of
        // Loaded are destroyed.
        delete plugin_;
        delete host_;
        params_.clear();
    }
    // A linear search by script name that returns a reference into the shared list.
    static const host::ParamInfo& param(const std::string& name) {
        for (const host::ParamInfo& p : params_)
            if (p.name == name) return p;
        // An unknown name raises an exception that carries the name, so the running test fails
        // with it and there is no null result for callers to check.
        throw std::runtime_error("no parameter " + name);
    }
    // The page is itself an entry of the list, with kind "page". Loops over the list that concern
    // only real parameters therefore have to skip it.
    static const host::ParamInfo& page() { return param("Controls"); }

    static host::Host* host_;
    static host::Plugin* plugin_;
    static std::vector<host::ParamInfo> params_;
};
// Static members need these definitions outside the class. They stay null or empty until
// SetUpTestSuite fills them.
host::Host* Page::host_ = nullptr;
host::Plugin* Page::plugin_ = nullptr;
std::vector<host::ParamInfo> Page::params_;

// Flattens the group table into one list of names and compares it twice: with the children of the
// page, and with the order in which the parameters were defined.
TEST_F(Page, HoldsTheButtonThenEachGroupFollowedByItsMembers) {
    std::vector<std::string> expected = {"kestrelhueAbout"};
    for (const GroupExpect& g : kGroups) {
        expected.push_back(g.name);
        expected.insert(expected.end(), g.members.begin(), g.members.end());
    }
    // One button, 16 groups and 124 members make 141. This checks the table itself, so a name
    // dropped from both the table and the plug-in still fails. The same number is the count of
    // page child writes further down.
    ASSERT_EQ(expected.size(), 141u);
    EXPECT_EQ(page().children, expected);
    // Definition order is page order, and nothing is defined that is not on the page.
    std::vector<std::string> defined;
    // The page is left out because it cannot be its own child. Groups and the button stay in, as
    // they are children like any other.
    for (const host::ParamInfo& p : params_)
        if (p.kind != "page") defined.push_back(p.name);
    EXPECT_EQ(defined, expected);
    // The page descriptor is defined before anything that is placed on it.
    EXPECT_EQ(params_.front().name, "Controls");
}

// An empty parent means the top level. The button and the groups must all sit there, so no group
// is nested in another.
TEST_F(Page, GroupsAreFlatWithTheirMembersCountsAndOpenStates) {
    EXPECT_EQ(param("kestrelhueAbout").parent, "");
    EXPECT_EQ(param("kestrelhueAbout").kind, "pushbutton");
    for (const GroupExpect& g : kGroups) {
        const host::ParamInfo& group = param(g.name);
        EXPECT_EQ(group.kind, "group") << g.name;
        EXPECT_EQ(group.parent, "") << g.name;
        EXPECT_EQ(group.label, g.label) << g.name;
        EXPECT_EQ(group.open, g.open) << g.name;
        size_t members = 0;
        // Each match adds 1. The count finds a parameter that has this group as its parent but is
        // not in the table, which the loop over the listed members below could not notice.
        for (const host::ParamInfo& p : params_) members += p.parent == g.name;
        EXPECT_EQ(members, g.members.size()) << g.name;
        for (const std::string& m : g.members) EXPECT_EQ(param(m).parent, g.name) << m;
    }
}

// The button is the one control whose short label differs from its label. Everywhere else the
// three texts must be equal.
TEST_F(Page, OnlyTheButtonHasDifferingLabelTexts) {
    const host::ParamInfo& button = param("kestrelhueAbout");
    EXPECT_EQ(button.label, "About KestrelHue");
    EXPECT_EQ(button.shortLabel, "KestrelHue");
    EXPECT_EQ(button.longLabel, "About KestrelHue");
    // Stops the test here when the size is wrong, because the next two lines index the vector.
    ASSERT_EQ(button.icon.size(), 2u);
    // The first icon entry is the SVG file and the second the PNG file. An empty first entry means
    // that only the PNG is named.
    EXPECT_EQ(button.icon[0], "");
    EXPECT_EQ(button.icon[1], "KestrelHue-logo.png");
    for (const host::ParamInfo& p : params_) {
        // The page is skipped because no labels are written on it, and the button because its
        // three texts were checked above.
        if (p.kind == "page" || p.kind == "pushbutton") continue;
        EXPECT_EQ(p.shortLabel, p.label) << p.name;
        EXPECT_EQ(p.longLabel, p.label) << p.name;
    }
    // Labels that read differently from their script names.
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"negativeStock", "Film Foundation - Kodak Negative"}, {"splitShadowColour", "Split Toning - Shadow Colour"},
        {"view", "Diagnostics"},
        {"highlightStops", "Highlights"},
        {"shadowStops", "Shadows"},
        {"curveGreenHighlight", "Green Highlight"},
        {"colourResponse", "Saturation Processing"},
        {"skinProtect", "Protect Skin From Look"},
        {"folPreset", "Foliage Style"},
        {"stockExposure", "Film Foundation - Exposure Stops"},
        {"threshold", "Glow Threshold Linear"},
        {"radius", "Lens Radius at 1080"},
        {"dustSpeed", "Dust Motion"},
        {"printerGreen", "Printer Green"},
        {"weaveSpeed", "Weave Speed"},
        {"motionSeed", "Motion Seed"},
        {"space", "Input Colour Space"},
        {"outputSpace", "Output Colour Space"},
    };
    // Only a sample of labels is listed. These are mostly names that cannot be derived from the
    // script name, such as "view" shown as "Diagnostics".
    for (const auto& [name, label] : labels) EXPECT_EQ(param(name).label, label) << name;
}

// Values are compared as exact doubles, with one entry per component, so a colour has three. A
// default that had passed through float would fail: 0.18f widened to double is about 0.180000007,
// not 0.18.
TEST_F(Page, DefaultsThatAreNeitherTheFirstOptionNorZeroOrOne) {
    const std::map<std::string, std::vector<double>> defaults = {
        {"colourResponse", {1}},   {"pivot", {0.18}},           {"rangeWidth", {2.5}},
        {"skinWidth", {0.075}},    {"skinProtect", {0.6}},      {"shadowHue", {210}},
        {"highHue", {40}},         {"grainSize", {1.2}},        {"grainChroma", {0.15}},
        {"radius", {8}},           {"threshold", {0.7}},        {"glowRadius", {24}},
        {"glowThreshold", {0.6}},  {"dustOpacity", {0.5}},      {"curveRedShadow", {0.25}},
        {"weaveSpeed", {1}},       {"motionSeed", {1}},
        {"curveBlueMid", {0.5}},   {"curveMasterHighlight", {0.75}},
        {"splitShadowColour", {0.1, 0.55, 0.65}}, {"splitHighColour", {1, 0.6, 0.2}},
        {"glowColour", {1, 0.8, 0.55}},           {"dustColour", {0.85, 0.8, 0.68}},
        // Switches that start on, and the one that starts off.
        {"rangeOn", {1}}, {"densityOn", {1}}, {"skinOn", {1}}, {"splitOn", {1}}, {"bypass", {0}},
    };
    for (const auto& [name, values] : defaults) EXPECT_EQ(param(name).defaults, values) << name;
    for (const host::ParamInfo& p : params_) {
        // Every other choice starts on its first option. "colourResponse" starts on index 1,
        // "Linear light", and is checked in the table above.
        if (p.kind != "choice" || p.name == "colourResponse") continue;
        EXPECT_EQ(p.defaults, std::vector<double>{0}) << p.name;
    }
}

// Checks the limits and step of sample parameters exactly, then two rules that hold for whole sets
// of parameters.
TEST_F(Page, RangesAndIncrementsOfEveryGroup) {
    struct Range {
        const char* name;
        double min, max, step;
    };
    const Range ranges[] = {
        {"lookMix", 0, 2, 0.01},          {"master", 0, 1, 0.01},          {"movieMix", 0, 1, 0.01},
        {"exposure", -8, 8, 0.01},        {"whites", -100, 100, 1},        {"pivot", 0.04, 0.5, 0.001},
        {"blackLift", -0.05, 0.1, 0.001}, {"curveMix", 0, 1, 0.01},        {"curveBlueWhite", -0.5, 1.5, 0.01},
        {"tint", -2, 2, 0.01},            {"colourGreen", -1, 1, 0.01},    {"density", -3, 3, 0.01},
        {"densCyan", -1.5, 1.5, 0.01},    {"skinWidth", 0.025, 0.18, 0.001}, {"skinHue", -30, 30, 0.1},
        {"saturation", 0, 3, 0.01},       {"folContrast", 0.5, 1.8, 0.01}, {"folHue", -90, 90, 0.1},
        {"skyHue", -45, 45, 0.1},         {"shadowHue", 0, 360, 1},        {"highTone", 0, 0.3, 0.001},
        {"splitSoftness", 0.25, 2, 0.01}, {"stockExposure", -3, 3, 0.1},   {"radius", 1, 32, 0.5},
        {"grainSize", 0.5, 4, 0.1},       {"glowRadius", 1, 180, 0.01},    {"glowThreshold", 0, 4, 0.01},
        {"dustSeed", 0, 999, 0.01},       {"dustSize", 0.25, 5, 0.01},     {"printerRed", -24, 24, 1},
        {"printerBlue", -24, 24, 1},      {"weave", 0, 4, 0.01},           {"weaveSpeed", 0.1, 4, 0.01},
        {"motionSeed", 0, 999, 1},        {"flicker", 0, 0.5, 0.01},
    };
    for (const Range& r : ranges) {
        const host::ParamInfo& p = param(r.name);
        // Limits are stored per component, so a single number is compared as a vector of one
        // element.
        EXPECT_EQ(p.min, std::vector<double>{r.min}) << r.name;
        EXPECT_EQ(p.max, std::vector<double>{r.max}) << r.name;
        EXPECT_EQ(p.increment, r.step) << r.name;
    }
    for (const host::ParamInfo& p : params_) {
        if (p.kind != "double") continue;
        // The display range must equal the hard range for every double, so a slider spans all the
        // values that can be entered. Widening one range means widening the other.
        EXPECT_EQ(p.displayMin, p.min) << p.name;
        EXPECT_EQ(p.displayMax, p.max) << p.name;
    }
    // The twenty curve points share one range.
    for (const std::string& m : kGroups[3].members) {
        // The curve group is taken by its position, index 3, so a group inserted before it in the
        // table would move this loop to the wrong members. Without the preset choice and the mix,
        // which runs from 0 to 1, 20 of the 22 members remain: five points for each of four
        // curves.
        if (m == "curvePreset" || m == "curveMix") continue;
        EXPECT_EQ(param(m).min, std::vector<double>{-0.5}) << m;
        EXPECT_EQ(param(m).max, std::vector<double>{1.5}) << m;
    }
}

// Walks every descriptor, groups and page included. A name without an entry must have an empty
// hint, so a hint added in the plug-in fails here until it is listed.
TEST_F(Page, HintsAreExactlyTheListedTextsWithNoOptionText) {
    size_t curveHints = 0;
    for (const host::ParamInfo& p : params_) {
        // The parent selects the expected text, so the hint map is not consulted for curve
        // parameters.
        if (p.parent == "group_curves") {
            EXPECT_EQ(p.hint, kCurveHint) << p.name;
            ++curveHints;
        } else {
            const auto it = kHints.find(p.name);
            EXPECT_EQ(p.hint, it == kHints.end() ? "" : it->second) << p.name;
        }
    }
    // Confirms that the curve branch ran for the whole group: a preset, a mix and 20 points. With
    // no curve parameters the loop alone would pass.
    EXPECT_EQ(curveHints, 22u);
}

// The value of a choice is the index of its option, so order matters as much as wording. For
// "space", 3 means "Linear Rec.709"; an option inserted before it would give that stored 3 another
// meaning.
TEST_F(Page, ChoicesListTheirOptionsInStoredOrder) {
    struct Choice {
        const char* name;
        size_t count;
        const char *first, *last;
    };
    const Choice choices[] = {
        {"look", 41, "Neutral - No Look", "Mono - Noir Night"},
        {"film", 17, "Neutral", "Warm Super 8"},
        {"negativeStock", 9, "Off", "Ektar 100"},
        {"printStock", 2, "2383", "2393"},
        {"folPreset", 5, "Neutral", "Dry Summer"},
        {"splitPreset", 8, "Custom", "Cool Silver"},
        {"splitColourMode", 2, "Hue Sliders", "Colour Pickers"},
        {"filmMode", 4, "Colour", "Two Colour"},
        {"lens", 3, "Neutral", "Warm Vintage"},
        {"view", 7, "Normal", "Exposure Zones"},
        {"movieLook", 9, "None", "Amber Sci-Fi"},
        {"colourResponse", 2, "Legacy perceptual", "Linear light"},
        {"curvePreset", 6, "Custom / Identity", "Matte Contrast"},
        {"space", 13, "Rec.709 Gamma 2.4", "ACEScg (linear AP1)"},
        {"outputSpace", 14, "Same as Input", "ACEScg (linear AP1)"},
    };
    size_t choiceCount = 0;
    for (const host::ParamInfo& p : params_) choiceCount += p.kind == "choice";
    // The table must cover every choice on the page, so a new choice parameter fails here until it
    // gets a row.
    EXPECT_EQ(choiceCount, std::size(choices));
    for (const Choice& c : choices) {
        const std::vector<std::string>& options = param(c.name).options;
        // A wrong count ends the test before front() and back() are called, which would be
        // undefined on an empty list.
        ASSERT_EQ(options.size(), c.count) << c.name;
        EXPECT_EQ(options.front(), c.first) << c.name;
        EXPECT_EQ(options.back(), c.last) << c.name;
    }
    // The positions the kernel's frame branches on.
    EXPECT_EQ(param("view").options, (std::vector<std::string>{"Normal", "Split Before After", "Skin Matte",
                                                                "Foliage Matte", "Sky Matte", "Grey Ramp",
                                                                "Exposure Zones"}));
    const std::vector<std::string> encodings = {"Rec.709 Gamma 2.4",
                                                "sRGB",
                                                "DaVinci Wide Gamut / Intermediate",
                                                "Linear Rec.709",
                                                "ARRI LogC3 (EI 800) / AWG3",
                                                "ARRI LogC4 / AWG4",
                                                "Sony S-Log3 / S-Gamut3.Cine",
                                                "Sony S-Log3 / S-Gamut3",
                                                "Panasonic V-Log / V-Gamut",
                                                "Canon Log 3 / Cinema Gamut",
                                                "RED Log3G10 / REDWideGamutRGB",
                                                "ACEScct (AP1)",
                                                "ACEScg (linear AP1)"};
    // The whole list is compared, not just its ends, because two options swapped in the middle
    // would pass the count, first and last checks above.
    EXPECT_EQ(param("space").options, encodings);
    // The output choices: the input's own first, then every input encoding in its order.
    std::vector<std::string> outputs = {"Same as Input"};
    // The extra first entry shifts each encoding by one: "sRGB" is index 1 as input and index 2 as
    // output. An index must therefore not be carried from one parameter to the other unchanged.
    outputs.insert(outputs.end(), encodings.begin(), encodings.end());
    EXPECT_EQ(param("outputSpace").options, outputs);
}

// What the plug-in wrote on each descriptor, in call order: the fixed sequence
// of its kind and nothing else, so every other property keeps the API default.
TEST_F(Page, EachKindWritesExactlyItsPropertiesInOrder) {
    const std::vector<std::string> labels = {kOfxPropLabel, kOfxPropShortLabel, kOfxPropLongLabel};
    // The first list is taken by value, so appending to it leaves the shared label sequence
    // unchanged for the next descriptor.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (const host::ParamInfo& p : params_) {
        std::vector<std::string> expected;
        if (p.kind == "page") {
            // One write is recorded for each child, all under the same property name, hence 141
            // equal entries.
            expected.assign(141, kOfxParamPropPageChild);
        } else if (p.kind == "pushbutton") {
            // The button writes its hint before its icon and writes no parent, so it stays at the
            // top level.
            expected = with(labels, {kOfxParamPropHint, kOfxPropIcon});
        } else if (p.kind == "group") {
            // Groups write no parent and no hint. Nesting a group or giving it a hint would add a
            // write and fail here.
            expected = with(labels, {kOfxParamPropGroupOpen});
        } else {
            // From here on come the value parameters. They all write their parent straight after
            // the labels, followed by what their kind needs.
            expected = with(labels, {kOfxParamPropParent});
            if (p.kind == "double") {
                // A double writes its default first, then the hard range, the display range and
                // the step. With a hint, as "exposure" has, that makes 3 + 1 + 6 + 1 = 11 writes.
                expected = with(expected, {kOfxParamPropDefault, kOfxParamPropMin, kOfxParamPropMax,
                                           kOfxParamPropDisplayMin, kOfxParamPropDisplayMax, kOfxParamPropIncrement});
            } else if (p.kind == "choice") {
                // Options are written one by one, before the default that selects one of them.
                // "printStock" has two options and no hint, so its sequence is 3 labels, the
                // parent, 2 options and the default: 7 writes.
                expected.insert(expected.end(), p.options.size(), kOfxParamPropChoiceOption);
                expected.push_back(kOfxParamPropDefault);
            } else if (p.kind == "boolean") {
                expected.push_back(kOfxParamPropDefault);
            } else if (p.kind == "rgb") {
                // A colour writes its default one component at a time, so the same name appears
                // three times.
                expected.insert(expected.end(), 3, kOfxParamPropDefault);
            } else {
                // A kind without a known sequence is reported by name, and the loop goes on to the
                // remaining parameters.
                ADD_FAILURE() << p.name << " is of unexpected kind " << p.kind;
            }
            // The hint comes last and is written only when there is text. Writing an empty hint
            // would leave the visible value the same but still fail this test.
            if (!p.hint.empty()) expected.push_back(kOfxParamPropHint);
        }
        // Ends the test before the property set is dereferenced in the next line.
        ASSERT_NE(p.props, nullptr);
        EXPECT_EQ(p.props->writes(), expected) << p.name;
    }
}

// Uses its own suite name because the framework does not allow TEST and TEST_F to share one. It
// opens its own host, so the shared list of Page is not involved.
TEST(PageContexts, EveryContextGetsTheSameParameters) {
    host::Host host;
    // The local variable named host does not hide the namespace here, since a name before :: is
    // looked up only among namespaces, types and templates. It is declared before the plug-in and
    // so is destroyed after it.
    std::unique_ptr<host::Plugin> plugin = host.open(KH_TEST_BUNDLE);
    const std::vector<std::string> contexts = plugin->contexts();
    // Fixes both the number and the order of the contexts. It has to stop the test on failure
    // because the final comparison indexes entries 0 and 1.
    ASSERT_EQ(contexts, (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
    // Turns the parameters of one context into one text line each, so two contexts compare as
    // plain string lists and a difference shows the parameter's name.
    auto describe = [&](const std::string& context) {
        std::vector<std::string> lines;
        for (const host::ParamInfo& p : plugin->parameters(context)) {
            std::string line = p.name + "|" + p.kind + "|" + p.label + "|" + p.parent + "|" + p.hint;
            // The text form keeps six decimals, enough to tell the page's defaults apart: 0.075
            // becomes "0.075000".
            for (double d : p.defaults) line += "|" + std::to_string(d);
            for (const std::string& o : p.options) line += "|" + o;
            for (const std::string& c : p.children) line += "|" + c;
            lines.push_back(line);
        }
        return lines;
    };
    // The lines are in definition order, so the same parameters in a different order would also
    // fail.
    EXPECT_EQ(describe(contexts[0]), describe(contexts[1]));
}

}  // namespace
}  // namespace kh::test
