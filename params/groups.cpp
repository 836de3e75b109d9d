// Every control of the page "Controls", group by group, in page order.
// Script names, kinds and option orders are stored by hosts in their projects:
// never rename, retype or reorder a row; the option lists are checked against
// the kernel's option constants at compile time.
#include "kernel/colour.h"
#include "kernel/options.h"
#include "params/table.h"

namespace {

// ---- Options -------------------------------------------------------------

constexpr ParamOption kLookOptions[] = {
    {kLookNeutral, "Neutral - No Look"},
    {kLookFilmSoftNegative, "Film - Soft Negative"},
    {kLookFilmWarmPrint, "Film - Warm Print"},
    {kLookFilmCoolPrint, "Film - Cool Print"},
    {kLookFilmCreamFinish, "Film - Cream Finish"},
    {kLookFilmDaylightStory, "Film - Daylight Story"},
    {kLookFilmTungstenNight, "Film - Tungsten Night"},
    {kLookFilmMutedRose, "Film - Muted Rose"},
    {kLookFilmSilverContrast, "Film - Silver Contrast"},
    {kLookCommercialCleanStudio, "Commercial - Clean Studio"},
    {kLookCommercialBeautySoft, "Commercial - Beauty Soft"},
    {kLookCommercialCrispProduct, "Commercial - Crisp Product"},
    {kLookCommercialWarmLifestyle, "Commercial - Warm Lifestyle"},
    {kLookCommercialCoolEditorial, "Commercial - Cool Editorial"},
    {kLookCommercialRichFood, "Commercial - Rich Food"},
    {kLookCommercialSoftPortrait, "Commercial - Soft Portrait"},
    {kLookCommercialNightColour, "Commercial - Night Colour"},
    {kLookAtmosphereCornfieldGold, "Atmosphere - Cornfield Gold"},
    {kLookAtmosphereConcreteDusk, "Atmosphere - Concrete Dusk"},
    {kLookAtmosphereRainyCity, "Atmosphere - Rainy City"},
    {kLookAtmosphereDesertSun, "Atmosphere - Desert Sun"},
    {kLookAtmosphereForestHaze, "Atmosphere - Forest Haze"},
    {kLookAtmosphereBlueHour, "Atmosphere - Blue Hour"},
    {kLookAtmosphereCandlelight, "Atmosphere - Candlelight"},
    {kLookAtmospherePaleWinter, "Atmosphere - Pale Winter"},
    {kLookStylizedCopperTeal, "Stylized - Copper Teal"},
    {kLookStylizedAmberNoir, "Stylized - Amber Noir"},
    {kLookStylizedRoseChrome, "Stylized - Rose Chrome"},
    {kLookStylizedArcticCyan, "Stylized - Arctic Cyan"},
    {kLookStylizedAutumnCopper, "Stylized - Autumn Copper"},
    {kLookStylizedRetroFade, "Stylized - Retro Fade"},
    {kLookStylizedDeepEmerald, "Stylized - Deep Emerald"},
    {kLookStylizedNeonViolet, "Stylized - Neon Violet"},
    {kLookMonoNeutralSilver, "Mono - Neutral Silver"},
    {kLookMonoHardSilver, "Mono - Hard Silver"},
    {kLookMonoSoftPaper, "Mono - Soft Paper"},
    {kLookMonoWarmSelenium, "Mono - Warm Selenium"},
    {kLookMonoCoolSteel, "Mono - Cool Steel"},
    {kLookMonoSepiaArchive, "Mono - Sepia Archive"},
    {kLookMonoFadedNewsprint, "Mono - Faded Newsprint"},
    {kLookMonoNoirNight, "Mono - Noir Night"},
};
// defineValue appends the texts in list order and passes no constant to the host, so a choice
// reaches the plug-in as a position: a row's constant has to equal its place in the list.
// kLookNeutral stands at 0, and five families of eight follow, starting at 1, 9, 17, 25 and 33. A
// look slipped into the middle of a family would move every later one, so a saved 9 would no
// longer mean the first commercial look.
static_assert(optionsInOrder(kLookOptions, kLookCount), "Look options out of order");

// Rows pair the kernel's constant with the menu text. The text may be reworded without changing
// what a saved project selects, while the position may not: Cool Print is entry 4 because Neutral
// and the three warm prints come before it.
constexpr ParamOption kFilmOptions[] = {
    {kFilmNeutral, "Neutral"},
    {kFilmWarmPrint, "Warm Print"},
    {kFilmWarmPrintSoft, "Warm Print Soft"},
    {kFilmWarmPrintSofter, "Warm Print Softer"},
    {kFilmCoolPrint, "Cool Print"},
    {kFilmCoolPrintSoft, "Cool Print Soft"},
    {kFilmCoolPrintSofter, "Cool Print Softer"},
    {kFilmDaylightNegative, "Daylight Negative"},
    {kFilmTungstenNegative, "Tungsten Negative"},
    {kFilmSoftPortraitNegative, "Soft Portrait Negative"},
    {kFilmGoldenConsumer200, "Golden Consumer 200"},
    {kFilmCoolTungsten800, "Cool Tungsten 800"},
    {kFilmVividSlide, "Vivid Slide"},
    {kFilmFadedInstant, "Faded Instant"},
    {kFilmSilverHalideMono, "Silver Halide Mono"},
    {kFilmMutedCinemaNegative, "Muted Cinema Negative"},
    {kFilmWarmSuper8, "Warm Super 8"},
};
// Seventeen entries, 0 to 16. A new film belongs after Warm Super 8, together with its constant,
// so that the positions already saved keep their meaning.
static_assert(optionsInOrder(kFilmOptions, kFilmCount), "Film options out of order");

// Off takes place 0 and is the default of "negativeStock", so a new instance starts with no
// negative chosen. The stocks follow from 1, which makes Portra 160 entry 5.
constexpr ParamOption kNegativeStockOptions[] = {
    {kNegativeOff, "Off"},
    {kNegativeVision3_50D, "Vision3 50D"},
    {kNegativeVision3_250D, "Vision3 250D"},
    {kNegativeVision3_200T, "Vision3 200T"},
    {kNegativeVision3_500T, "Vision3 500T"},
    {kNegativePortra160, "Portra 160"},
    {kNegativePortra400, "Portra 400"},
    {kNegativePortra800, "Portra 800"},
    {kNegativeEktar100, "Ektar 100"},
};
static_assert(optionsInOrder(kNegativeStockOptions, kNegativeCount), "Negative stock options out of order");

// Unlike the negative list this one has no Off entry, so one of the two prints is selected at all
// times, 2383 at first. Putting an Off in front would turn a saved 0 from 2383 into Off.
constexpr ParamOption kPrintStockOptions[] = {
    {kPrint2383, "2383"},
    {kPrint2393, "2393"},
};
// With two entries a swap would be easy to miss by eye: the menu would still look complete, yet a
// project saved with 2393 would come back as 2383.
static_assert(optionsInOrder(kPrintStockOptions, kPrintCount), "Print stock options out of order");

// The order runs across each line and then down: Neutral 0, Lush 1, Olive 2, Autumn 3, Dry Summer
// 4. Reformatting into other columns is harmless as long as that sequence stays.
constexpr ParamOption kFoliageOptions[] = {
    {kFoliageNeutral, "Neutral"}, {kFoliageLush, "Lush"},          {kFoliageOlive, "Olive"},
    {kFoliageAutumn, "Autumn"},   {kFoliageDrySummer, "Dry Summer"},
};
static_assert(optionsInOrder(kFoliageOptions, kFoliageCount), "Foliage options out of order");

// Custom is entry 0 and the default. The controls for a custom split are spread over two groups:
// the colour mode and the two pickers are in kLooks, the hue and amount sliders in kSplit.
constexpr ParamOption kSplitPresetOptions[] = {
    {kSplitCustom, "Custom"},
    {kSplitTealAmber, "Teal and Amber"},
    {kSplitBlueGold, "Blue and Gold"},
    {kSplitPlumCream, "Plum and Cream"},
    {kSplitEmeraldRose, "Emerald and Rose"},
    {kSplitCyanCoral, "Cyan and Coral"},
    {kSplitWarmSepia, "Warm Sepia"},
    {kSplitCoolSilver, "Cool Silver"},
};
static_assert(optionsInOrder(kSplitPresetOptions, kSplitPresetCount), "Split preset options out of order");

// Names the two sources for custom split colours: the sliders "shadowHue" and "highHue" of kSplit,
// or the pickers "splitShadowColour" and "splitHighColour" of kLooks. All four are defined
// whatever the mode, because defineValue has no step that hides or disables a parameter.
constexpr ParamOption kSplitColourModeOptions[] = {
    {kSplitColoursHueSliders, "Hue Sliders"},
    {kSplitColoursPickers, "Colour Pickers"},
};
static_assert(optionsInOrder(kSplitColourModeOptions, kSplitColourModeCount), "Split colour options out of order");

// A separate choice from the film list, with its own default and its own blend, "modeMix" in
// kFilm. Silver Monochrome here and Silver Halide Mono among the films are therefore two
// independent settings.
constexpr ParamOption kFilmModeOptions[] = {
    {kFilmModeColour, "Colour"},
    {kFilmModeSilverMono, "Silver Monochrome"},
    {kFilmModeBlueSensitiveMono, "Blue Sensitive Mono"},
    {kFilmModeTwoColour, "Two Colour"},
};
static_assert(optionsInOrder(kFilmModeOptions, kFilmModeCount), "Film mode options out of order");

// The menu sits in kLooks, while the sliders for halation, bloom, diffusion and radius are rows of
// kFilm. Neutral is entry 0 and the default.
constexpr ParamOption kLensOptions[] = {
    {kLensNeutral, "Neutral"},
    {kLensSoftBloom, "Soft Bloom"},
    {kLensWarmVintage, "Warm Vintage"},
};
static_assert(optionsInOrder(kLensOptions, kLensCount), "Lens options out of order");

// Normal has to remain the default, since the other entries put a comparison, a matte or a
// measuring picture in place of the plain result. The choice is an ordinary parameter, so a view
// left switched on is what the host receives from a render too.
constexpr ParamOption kViewOptions[] = {
    {kViewNormal, "Normal"},
    {kViewSplitBeforeAfter, "Split Before After"},
    {kViewSkinMatte, "Skin Matte"},
    {kViewFoliageMatte, "Foliage Matte"},
    {kViewSkyMatte, "Sky Matte"},
    {kViewGreyRamp, "Grey Ramp"},
    {kViewExposureZones, "Exposure Zones"},
};
static_assert(optionsInOrder(kViewOptions, kViewCount), "Diagnostics options out of order");

// None is entry 0 and the default of "movieLook". This list is independent of kLookOptions: it has
// its own parameter, its own amount and its own group, so a look and a movie look can both be
// selected.
constexpr ParamOption kMovieLookOptions[] = {
    {kMovieNone, "None"},
    {kMovieDesertEpic, "Desert Epic"},
    {kMovieNeonNoir, "Neon Noir"},
    {kMovieEmeraldThriller, "Emerald Thriller"},
    {kMovieGoldenRomance, "Golden Romance"},
    {kMovieArcticDrama, "Arctic Drama"},
    {kMovieSilverScreen, "Silver Screen"},
    {kMovieFadedRoadMovie, "Faded Road Movie"},
    {kMovieAmberSciFi, "Amber Sci-Fi"},
};
static_assert(optionsInOrder(kMovieLookOptions, kMovieCount), "Movie look options out of order");

// The older response keeps place 0 although the newer one is the default. Moving Linear light to
// the front would make projects that saved 0 for the legacy response switch to the other one.
constexpr ParamOption kColourResponseOptions[] = {
    {kResponseLegacyPerceptual, "Legacy perceptual"},
    {kResponseLinearLight, "Linear light"},
};
static_assert(optionsInOrder(kColourResponseOptions, kResponseCount), "Saturation processing options out of order");

// Entry 0 is labelled for both of its uses: it adds no shaping of its own, and the custom points
// of kCurves then give the whole curve. With the points at their defaults as well, the signal is
// preserved.
constexpr ParamOption kCurvePresetOptions[] = {
    {kCurveIdentity, "Custom / Identity"},
    {kCurveGentleS, "Gentle S"},
    {kCurveStrongS, "Strong S"},
    {kCurveLiftedFilm, "Lifted Film"},
    {kCurveSoftHighlights, "Soft Highlights"},
    {kCurveMatteContrast, "Matte Contrast"},
};
static_assert(optionsInOrder(kCurvePresetOptions, kCurvePresetCount), "Curve preset options out of order");

// These texts serve two menus, as kOutputSpaceOptions takes its own from here by index. The array
// has to be constexpr for that, because the output list is a constant expression as well.
// Rewording an entry changes both menus together.
constexpr ParamOption kSpaceOptions[] = {
    {kSpaceRec709Gamma24, "Rec.709 Gamma 2.4"},
    {kSpaceSRGB, "sRGB"},
    {kSpaceDaVinciIntermediate, "DaVinci Wide Gamut / Intermediate"},
    {kSpaceLinearRec709, "Linear Rec.709"},
    {kSpaceArriLogC3, "ARRI LogC3 (EI 800) / AWG3"},
    {kSpaceArriLogC4, "ARRI LogC4 / AWG4"},
    {kSpaceSonySLog3Cine, "Sony S-Log3 / S-Gamut3.Cine"},
    {kSpaceSonySLog3, "Sony S-Log3 / S-Gamut3"},
    {kSpacePanasonicVLog, "Panasonic V-Log / V-Gamut"},
    {kSpaceCanonLog3, "Canon Log 3 / Cinema Gamut"},
    {kSpaceRedLog3G10, "RED Log3G10 / REDWideGamutRGB"},
    {kSpaceACEScct, "ACEScct (AP1)"},
    {kSpaceACEScg, "ACEScg (linear AP1)"},
};
// More than the host's menu rests on this order: kOutputSpaceOptions looks texts up as
// kSpaceOptions[constant]. If two rows were swapped, those lookups would return the name of
// another encoding, so the check stands before the list that depends on it.
static_assert(optionsInOrder(kSpaceOptions, kSpaceCount), "Input colour space options out of order");

// "Same as Input", then every input encoding one place on (see kh_output_space),
// named as the input encoding it writes.
constexpr ParamOption kOutputSpaceOptions[] = {
    {kOutputSameAsInput, "Same as Input"},
    {kSpaceRec709Gamma24 + 1, kSpaceOptions[kSpaceRec709Gamma24].text},
    {kSpaceSRGB + 1, kSpaceOptions[kSpaceSRGB].text},
    {kSpaceDaVinciIntermediate + 1, kSpaceOptions[kSpaceDaVinciIntermediate].text},
    {kSpaceLinearRec709 + 1, kSpaceOptions[kSpaceLinearRec709].text},
    {kSpaceArriLogC3 + 1, kSpaceOptions[kSpaceArriLogC3].text},
    {kSpaceArriLogC4 + 1, kSpaceOptions[kSpaceArriLogC4].text},
    {kSpaceSonySLog3Cine + 1, kSpaceOptions[kSpaceSonySLog3Cine].text},
    {kSpaceSonySLog3 + 1, kSpaceOptions[kSpaceSonySLog3].text},
    {kSpacePanasonicVLog + 1, kSpaceOptions[kSpacePanasonicVLog].text},
    {kSpaceCanonLog3 + 1, kSpaceOptions[kSpaceCanonLog3].text},
    {kSpaceRedLog3G10 + 1, kSpaceOptions[kSpaceRedLog3G10].text},
    {kSpaceACEScct + 1, kSpaceOptions[kSpaceACEScct].text},
    {kSpaceACEScg + 1, kSpaceOptions[kSpaceACEScg].text},
};
// Output values are one above the input ones, since 0 is taken by Same as Input: sRGB is 1 as
// input and 2 as output, and ACEScg is 12 and 13. The 13 input encodings thus give 14 rows here. A
// new input encoding needs its own row in this list as well, or it could be read but not chosen
// for writing.
static_assert(optionsInOrder(kOutputSpaceOptions, kOutputSpaceCount), "Output colour space options out of order");

// ---- Groups --------------------------------------------------------------
// Columns: script name, label, default, then for doubles min, max, increment,
// and last the hint where there is one.

constexpr ParamRow kLooks[] = {
    choiceParam("look", "Look", kLookOptions, kLookNeutral),
    choiceParam("film", "Film Foundation", kFilmOptions, kFilmNeutral),
    choiceParam("negativeStock", "Film Foundation - Kodak Negative", kNegativeStockOptions, kNegativeOff,
                "LUT-baked chromavault negative and print responses. Stock shaper has a bounded domain."),
    choiceParam("printStock", "Film Foundation - Kodak Print", kPrintStockOptions, kPrint2383),
    choiceParam("folPreset", "Foliage Style", kFoliageOptions, kFoliageNeutral),
    choiceParam("splitPreset", "Split Toning - Preset", kSplitPresetOptions, kSplitCustom),
    choiceParam("splitColourMode", "Split Toning - Custom Colours", kSplitColourModeOptions, kSplitColoursHueSliders),
    choiceParam("filmMode", "Film Mode", kFilmModeOptions, kFilmModeColour),
    choiceParam("lens", "Lens Style", kLensOptions, kLensNeutral),
    choiceParam("view", "Diagnostics", kViewOptions, kViewNormal),
    colourParam("splitShadowColour", "Split Toning - Shadow Colour", 0.1, 0.55, 0.65),
    colourParam("splitHighColour", "Split Toning - Highlight Colour", 1, 0.6, 0.2),
    doubleParam("lookMix", "Look Blend", 1, 0, 2, 0.01,
                "100% equals 1. Values above 1 extrapolate the look for stronger results."),
    doubleParam("master", "Master Blend", 1, 0, 1, 0.01),
    booleanParam("bypass", "Bypass", false),
};

// The amount starts at 1, so picking a movie look shows it at full strength at once, and with None
// as the default nothing is graded before that. The amount ends at 1, whereas "lookMix" goes on to
// 2 to extrapolate.
constexpr ParamRow kMovie[] = {
    choiceParam("movieLook", "Movie Look", kMovieLookOptions, kMovieNone,
                "Original cinematic grades inspired by genres; not official film or studio LUTs."),
    doubleParam("movieMix", "Movie Look Amount", 1, 0, 1, 0.01),
};

// Units differ from row to row. "exposure" and "rangeWidth" are in stops, so +8 on exposure is a
// factor of 256. "highlightStops" and "shadowStops" run from -100 to 100 in spite of their script
// names, which must stay as they are because projects store them. "pivot" is a linear value with a
// default of 0.18, middle grey, and its minimum of 0.04 keeps it above zero.
constexpr ParamRow kLight[] = {
    doubleParam("exposure", "Exposure", 0, -8, 8, 0.01, "Scene-linear exposure in stops."),
    doubleParam("contrast", "Contrast", 0, -100, 100, 1),
    doubleParam("highlightStops", "Highlights", 0, -100, 100, 1,
                "Smooth highlight-zone exposure, -100 to +100. Independent implementation, not Adobe processing."),
    doubleParam("shadowStops", "Shadows", 0, -100, 100, 1, "Smooth shadow-zone exposure, -100 to +100."),
    doubleParam("whites", "Whites", 0, -100, 100, 1,
                "Upper highlight-zone exposure; does not recover clipped source data."),
    doubleParam("blacks", "Blacks", 0, -100, 100, 1, "Deep shadow-zone exposure; does not remove camera noise."),
    booleanParam("rangeOn", "Enable Tonal Range", true),
    doubleParam("rangeWidth", "Range Softness Stops", 2.5, 0.5, 5, 0.01),
    doubleParam("pivot", "Pivot Linear", 0.18, 0.04, 0.5, 0.001),
    doubleParam("shoulder", "Highlight Rolloff", 0, 0, 1, 0.01),
    doubleParam("blackLift", "Black Lift", 0, -0.05, 0.1, 0.001),
};

// Every member of the curve group carries this one hint.
constexpr const char* kCurveHint =
    "Five editable output points at inputs 0, 0.25, 0.5, 0.75, 1. Presets add tonal shaping before the custom "
    "Master and RGB curves. Identity points preserve the signal.";

// A point is the curve's output at its input, so each default is that input.
constexpr ParamRow kCurves[] = {
    choiceParam("curvePreset", "Curve Preset", kCurvePresetOptions, kCurveIdentity, kCurveHint),
    doubleParam("curveMix", "Curve Amount", 1, 0, 1, 0.01, kCurveHint),
    doubleParam("curveMasterBlack", "Master Black", 0, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveMasterShadow", "Master Shadow", 0.25, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveMasterMid", "Master Mid", 0.5, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveMasterHighlight", "Master Highlight", 0.75, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveMasterWhite", "Master White", 1, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveRedBlack", "Red Black", 0, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveRedShadow", "Red Shadow", 0.25, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveRedMid", "Red Mid", 0.5, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveRedHighlight", "Red Highlight", 0.75, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveRedWhite", "Red White", 1, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveGreenBlack", "Green Black", 0, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveGreenShadow", "Green Shadow", 0.25, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveGreenMid", "Green Mid", 0.5, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveGreenHighlight", "Green Highlight", 0.75, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveGreenWhite", "Green White", 1, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveBlueBlack", "Blue Black", 0, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveBlueShadow", "Blue Shadow", 0.25, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveBlueMid", "Blue Mid", 0.5, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveBlueHighlight", "Blue Highlight", 0.75, -0.5, 1.5, 0.01, kCurveHint),
    doubleParam("curveBlueWhite", "Blue White", 1, -0.5, 1.5, 0.01, kCurveHint),
};

// Both sliders are centred on 0. defineValue hands the same minimum and maximum to the hard range
// and the display range, so the slider's travel from -2 to 2 is also the whole permitted range;
// widening one of these rows widens both.
constexpr ParamRow kBalance[] = {
    doubleParam("temp", "Temperature", 0, -2, 2, 0.01),
    doubleParam("tint", "Tint", 0, -2, 2, 0.01),
};

// The one choice on the page whose default is not its first entry: kResponseLinearLight is
// position 1, which defineValue passes to setDefault as an int. Default and option order are thus
// separate decisions, and changing the default does not require reordering kColourResponseOptions.
constexpr ParamRow kLinear[] = {
    choiceParam("colourResponse", "Saturation Processing", kColourResponseOptions, kResponseLinearLight,
                "Linear light applies saturation around luminance after decoding, then re-encodes. Legacy retains "
                "the previous perceptual response."),
    doubleParam("colourRed", "Red Colour", 0, -1, 1, 0.01),
    doubleParam("colourGreen", "Green Colour", 0, -1, 1, 0.01),
    doubleParam("colourBlue", "Blue Colour", 0, -1, 1, 0.01),
};

// The switch starts on while all amounts start at 0. defineValue reads a boolean's default as
// defaults[0] != 0.0, so true arrives there as a non-zero number. The six colour rows follow the
// hue circle from red to magenta, and each reaches 1.5 either way, half the span of the global
// density.
constexpr ParamRow kDensity[] = {
    booleanParam("densityOn", "Enable Density", true),
    doubleParam("density", "Global Density", 0, -3, 3, 0.01),
    doubleParam("densRed", "Red Density", 0, -1.5, 1.5, 0.01),
    doubleParam("densYellow", "Yellow Density", 0, -1.5, 1.5, 0.01),
    doubleParam("densGreen", "Green Density", 0, -1.5, 1.5, 0.01),
    doubleParam("densCyan", "Cyan Density", 0, -1.5, 1.5, 0.01),
    doubleParam("densBlue", "Blue Density", 0, -1.5, 1.5, 0.01),
    doubleParam("densMagenta", "Magenta Density", 0, -1.5, 1.5, 0.01),
};

// Zero is not the resting value throughout: "skinSat" rests at 1, and three rows start at working
// settings, "skinWidth" at 0.075, "skinProtect" at 0.6 and "skinMix" at 1. The width cannot go
// below 0.025, so it never becomes zero. The rotation is in degrees, up to 30 either way in steps
// of 0.1.
constexpr ParamRow kSkin[] = {
    booleanParam("skinOn", "Enable Skin", true),
    doubleParam("skinRadiance", "Radiant Skin", 0, 0, 2, 0.01),
    doubleParam("skinRosy", "Rosy Skin", 0, 0, 1, 0.01),
    doubleParam("skinEven", "Even Skin", 0, 0, 1, 0.01),
    doubleParam("skinSat", "Skin Saturation", 1, 0, 2, 0.01),
    doubleParam("skinPop", "Skin Pop", 0, 0, 2, 0.01),
    doubleParam("skinHue", "Skin Rotation Degrees", 0, -30, 30, 0.1),
    doubleParam("skinWidth", "Skin Hue Width", 0.075, 0.025, 0.18, 0.001),
    doubleParam("skinProtect", "Protect Skin From Look", 0.6, 0, 1, 0.01,
                "Protects skin chroma with a luminance-preserving additive correction, avoiding division at zero."),
    doubleParam("skinMix", "Skin Blend", 1, 0, 1, 0.01),
};

// The two rest at different values. Saturation is centred on 1 and can go down to 0 or up to 3,
// while vibrance is an offset around 0. Code that resets or compares these rows has to use each
// row's default, not a common zero.
constexpr ParamRow kSaturation[] = {
    doubleParam("saturation", "Saturation", 1, 0, 3, 0.01),
    doubleParam("vibrance", "Vibrance", 0, -1, 1, 0.01),
};

// Foliage comes first, then sky; the foliage style itself is "folPreset" in kLooks. Saturation and
// contrast rest at 1, the other rows at 0. The exposures are in stops, so 2 means four times the
// light and -2 a quarter. Hue may turn 90 degrees either way for foliage but only 45 for sky.
constexpr ParamRow kNature[] = {
    doubleParam("folExposure", "Foliage Exposure Stops", 0, -2, 2, 0.01),
    doubleParam("folSat", "Foliage Saturation", 1, 0, 2, 0.01),
    doubleParam("folDepth", "Foliage Depth", 0, -1, 1, 0.01),
    doubleParam("folHue", "Foliage Hue Degrees", 0, -90, 90, 0.1),
    doubleParam("folContrast", "Foliage Contrast", 1, 0.5, 1.8, 0.01),
    doubleParam("skyExposure", "Sky Exposure Stops", 0, -2, 2, 0.01),
    doubleParam("skySat", "Sky Saturation", 1, 0, 2, 0.01),
    doubleParam("skyHue", "Sky Hue Degrees", 0, -45, 45, 0.1),
};

// Split toning is enabled with strength and blend at 1, but both tone amounts start at 0, so the
// default hues of 210 and 40 are prepared without any amount behind them. The hues cover a full
// circle, which makes 0 and 360 the same hue. Softness stops at 0.25 and so does not reach zero.
constexpr ParamRow kSplit[] = {
    booleanParam("splitOn", "Split Toning - Enable", true),
    doubleParam("splitStrength", "Split Toning - Strength", 1, 0, 4, 0.01),
    doubleParam("shadowHue", "Shadow Tone Hue", 210, 0, 360, 1),
    doubleParam("shadowTone", "Shadow Tone Amount", 0, 0, 0.3, 0.001),
    doubleParam("highHue", "Highlight Tone Hue", 40, 0, 360, 1),
    doubleParam("highTone", "Highlight Tone Amount", 0, 0, 0.3, 0.001),
    doubleParam("splitBalance", "Split Toning - Balance", 0, -1, 1, 0.01),
    doubleParam("splitSoftness", "Split Toning - Softness", 1, 0.25, 2, 0.01),
    doubleParam("splitMix", "Split Toning - Blend", 1, 0, 1, 0.01),
};

// One text for the three printer rows, so the channels cannot drift apart in wording. A stop is
// about 0.301 in log exposure, and 0.025 / 0.301 is about 1/12. The rows' limit of 24 points is
// therefore 24 * 0.025 = 0.6 log exposure, or about two stops either way.
constexpr const char* kPrinterPointsHint = "points of printer light; +1 is 0.025 log exposure (1/12 stop)";

// Several rows belong to choices made in kLooks: "filmMix" to the film, "stockExposure" to the
// film foundation and "modeMix" to the film mode. The blends start at 1 and the effect amounts,
// from grain to vignette, at 0. Sizes labelled "at 1080" are relative to the render height, so a
// lens radius of 8 covers 16 pixels at 2160 lines and 4 at 540, and a proxy render keeps the same
// look.
constexpr ParamRow kFilm[] = {
    doubleParam("filmMix", "Film Blend", 1, 0, 1, 0.01),
    doubleParam("stockExposure", "Film Foundation - Exposure Stops", 0, -3, 3, 0.1),
    doubleParam("modeMix", "Film Mode Blend", 1, 0, 1, 0.01),
    doubleParam("grain", "Grain Amount", 0, 0, 2, 0.01, "Animated procedural grain. Zero disables it."),
    doubleParam("grainSize", "Grain Size at 1080", 1.2, 0.5, 4, 0.1),
    doubleParam("grainChroma", "Grain Colour", 0.15, 0, 1, 0.01),
    doubleParam("halation", "Halation Amount", 0, 0, 2, 0.01),
    doubleParam("bloom", "Bloom Amount", 0, 0, 2, 0.01),
    doubleParam("diffusion", "Diffusion Amount", 0, 0, 1, 0.01),
    doubleParam("radius", "Lens Radius at 1080", 8, 1, 32, 0.5,
                "Spatial radius at 1080 pixels high; scales with render size."),
    doubleParam("threshold", "Glow Threshold Linear", 0.7, 0.1, 4, 0.01),
    doubleParam("vignette", "Vignette Stops", 0, 0, 2, 0.01),
    doubleParam("printerRed", "Printer Red", 0, -24, 24, 1, kPrinterPointsHint),
    doubleParam("printerGreen", "Printer Green", 0, -24, 24, 1, kPrinterPointsHint),
    doubleParam("printerBlue", "Printer Blue", 0, -24, 24, 1, kPrinterPointsHint),
};

// A glow apart from the "bloom" of kFilm, with its own radius, threshold and colour, and off at
// the start through an opacity of 0. A radius of 24 at 1080 lines becomes 48 at 2160. The colour
// row carries three default components and nothing else, because defineValue sets neither a range
// nor a hint for a colour.
constexpr ParamRow kGlow[] = {
    doubleParam("glowOpacity", "Glow Opacity", 0, 0, 1, 0.01),
    colourParam("glowColour", "Glow Colour", 1, 0.8, 0.55),
    doubleParam("glowRadius", "Glow Radius", 24, 1, 180, 0.01,
                "Highlight bloom radius in pixels at 1080p, scaled to render height."),
    doubleParam("glowThreshold", "Glow Threshold", 0.6, 0, 4, 0.01),
};

// "dustAmount" starts at 0, while opacity, size, speed and colour already hold usable values, so
// raising that one slider is enough to begin. The particles must depend on the timeline frame and
// the seed alone, as the hint promises; otherwise frames rendered out of order or a second time
// would not match.
constexpr ParamRow kDust[] = {
    doubleParam("dustAmount", "Dust Amount", 0, 0, 1, 0.01),
    doubleParam("dustOpacity", "Dust Opacity", 0.5, 0, 1, 0.01),
    doubleParam("dustSize", "Dust Size", 1, 0.25, 5, 0.01),
    doubleParam("dustSpeed", "Dust Motion", 1, 0, 3, 0.01,
                "Zero freezes particles. Animation uses timeline frame and seed, making repeated renders "
                "deterministic."),
    doubleParam("dustSeed", "Dust Seed", 1, 0, 999, 0.01),
    colourParam("dustColour", "Dust Colour", 0.85, 0.8, 0.68),
};

// The seed is a double like the dust's, and only its whole part counts.
constexpr ParamRow kMotion[] = {
    doubleParam("weave", "Weave", 0, 0, 4, 0.01,
                "Gate weave in pixels at 1080 lines, half as much vertically. Grain and dust move with the picture; "
                "the vignette stays."),
    doubleParam("weaveSpeed", "Weave Speed", 1, 0.1, 4, 0.01),
    doubleParam("motionSeed", "Motion Seed", 1, 0, 999, 1),
    doubleParam("flicker", "Flicker", 0, 0, 0.5, 0.01,
                "Exposure breathing from frame to frame, at most this many stops."),
};

// The defaults read and write Rec.709 Gamma 2.4. Because the output default is Same as Input and
// not a fixed encoding, changing the input alone moves the output with it: with the input set to
// ARRI LogC3 the result is LogC3 too, until an output encoding is picked.
constexpr ParamRow kSetup[] = {
    choiceParam("space", "Input Colour Space", kSpaceOptions, kSpaceRec709Gamma24,
                "Set to the actual signal entering this node: a display encoding, DaVinci Intermediate, camera log "
                "with its gamut, ACES or linear. Camera footage needs no conversion before it."),
    choiceParam("outputSpace", "Output Colour Space", kOutputSpaceOptions, kOutputSameAsInput,
                "The encoding the result is written in, by default the input's. Another encoding converts: Master "
                "Blend then mixes with the source converted into it, so at 0 the effect shows the converted source; "
                "only Bypass passes the source through untouched. Diagnostic views are shown in it too."),
};

}  // namespace

// The values are script name, label, short label, long label, hint and icon file, the fields
// defineButton reads. It stands outside the unnamed namespace because params/definitions.cpp uses
// it. The button is no member of a group: defineParameters puts it straight on the page, ahead of
// the first group.
const ButtonRow kAboutButton = {"kestrelhueAbout", "About KestrelHue", "KestrelHue", "About KestrelHue",
                                 "Open the KestrelHue brand and version panel.", "KestrelHue-logo.png"};

// Only "Looks and Presets" and "Light" start open.
const GroupRow kParameterGroups[] = {
    groupOf("group_looks", "Looks and Presets", true, kLooks),
    groupOf("group_movie", "Movie Looks", false, kMovie),
    groupOf("group_light", "Light", true, kLight),
    groupOf("group_curves", "Curves - Master and RGB", false, kCurves),
    groupOf("group_balance", "White Balance", false, kBalance),
    groupOf("group_linear", "Linear Colour", false, kLinear),
    groupOf("group_density", "Density", false, kDensity),
    groupOf("group_skin", "Skin Tones", false, kSkin),
    groupOf("group_saturation", "Saturation", false, kSaturation),
    groupOf("group_nature", "Foliage and Sky", false, kNature),
    groupOf("group_split", "Split Toning", false, kSplit),
    groupOf("group_film", "Film Character", false, kFilm),
    groupOf("group_glow", "Glow", false, kGlow),
    groupOf("group_dust", "Dust Particles", false, kDust),
    groupOf("group_motion", "Film Motion", false, kMotion),
    groupOf("group_setup", "Colour Setup", false, kSetup),
};

// Worked out here, where the array's size is known, so that the loop in defineParameters follows
// the table by itself: sixteen groups now, and one more row above needs no other change. As a
// constant expression it is set before any code runs, whatever the order in which source files are
// initialised.
const size_t kParameterGroupCount = sizeof kParameterGroups / sizeof kParameterGroups[0];
