// Option positions of every choice parameter. A choice's stored value is the
// position of the chosen option, so these numbers are what hosts keep in their
// projects: never reorder them, only add at the end. The parameter definitions
// check each option's position against its constant here.
//
// The options of "Input Colour Space" are KHSpace in kernel/colour.h.
#pragma once

#include <cstdint>

// "Look": no look, then five families of eight.
enum KHLook : int32_t {
    kLookNeutral = 0,
    kLookFilmSoftNegative,
    kLookFilmWarmPrint,
    kLookFilmCoolPrint,
    kLookFilmCreamFinish,
    kLookFilmDaylightStory,
    kLookFilmTungstenNight,
    kLookFilmMutedRose,
    kLookFilmSilverContrast,
    kLookCommercialCleanStudio,
    kLookCommercialBeautySoft,
    kLookCommercialCrispProduct,
    kLookCommercialWarmLifestyle,
    kLookCommercialCoolEditorial,
    kLookCommercialRichFood,
    kLookCommercialSoftPortrait,
    kLookCommercialNightColour,
    kLookAtmosphereCornfieldGold,
    kLookAtmosphereConcreteDusk,
    kLookAtmosphereRainyCity,
    kLookAtmosphereDesertSun,
    kLookAtmosphereForestHaze,
    kLookAtmosphereBlueHour,
    kLookAtmosphereCandlelight,
    kLookAtmospherePaleWinter,
    kLookStylizedCopperTeal,
    kLookStylizedAmberNoir,
    kLookStylizedRoseChrome,
    kLookStylizedArcticCyan,
    kLookStylizedAutumnCopper,
    kLookStylizedRetroFade,
    kLookStylizedDeepEmerald,
    kLookStylizedNeonViolet,
    kLookMonoNeutralSilver,
    kLookMonoHardSilver,
    kLookMonoSoftPaper,
    kLookMonoWarmSelenium,
    kLookMonoCoolSteel,
    kLookMonoSepiaArchive,
    kLookMonoFadedNewsprint,
    kLookMonoNoirNight,
    kLookCount
};

// "Film Foundation": the film character recipes.
enum KHFilm : int32_t {
    kFilmNeutral = 0,
    kFilmWarmPrint,
    kFilmWarmPrintSoft,
    kFilmWarmPrintSofter,
    kFilmCoolPrint,
    kFilmCoolPrintSoft,
    kFilmCoolPrintSofter,
    kFilmDaylightNegative,
    kFilmTungstenNegative,
    kFilmSoftPortraitNegative,
    kFilmGoldenConsumer200,
    kFilmCoolTungsten800,
    kFilmVividSlide,
    kFilmFadedInstant,
    kFilmSilverHalideMono,
    kFilmMutedCinemaNegative,
    kFilmWarmSuper8,
    kFilmCount
};

// "Film Foundation - Kodak Negative".
enum KHNegativeStock : int32_t {
    kNegativeOff = 0,
    kNegativeVision3_50D,
    kNegativeVision3_250D,
    kNegativeVision3_200T,
    kNegativeVision3_500T,
    kNegativePortra160,
    kNegativePortra400,
    kNegativePortra800,
    kNegativeEktar100,
    kNegativeCount
};

// "Film Foundation - Kodak Print".
enum KHPrintStock : int32_t {
    kPrint2383 = 0,
    kPrint2393,
    kPrintCount
};

// "Foliage Style".
enum KHFoliagePreset : int32_t {
    kFoliageNeutral = 0,
    kFoliageLush,
    kFoliageOlive,
    kFoliageAutumn,
    kFoliageDrySummer,
    kFoliageCount
};

// "Split Toning - Preset".
enum KHSplitPreset : int32_t {
    kSplitCustom = 0,
    kSplitTealAmber,
    kSplitBlueGold,
    kSplitPlumCream,
    kSplitEmeraldRose,
    kSplitCyanCoral,
    kSplitWarmSepia,
    kSplitCoolSilver,
    kSplitPresetCount
};

// "Split Toning - Custom Colours".
enum KHSplitColourMode : int32_t {
    kSplitColoursHueSliders = 0,
    kSplitColoursPickers,
    kSplitColourModeCount
};

// "Film Mode".
enum KHFilmMode : int32_t {
    kFilmModeColour = 0,
    kFilmModeSilverMono,
    kFilmModeBlueSensitiveMono,
    kFilmModeTwoColour,
    kFilmModeCount
};

// "Lens Style".
enum KHLens : int32_t {
    kLensNeutral = 0,
    kLensSoftBloom,
    kLensWarmVintage,
    kLensCount
};

// "Diagnostics".
enum KHView : int32_t {
    kViewNormal = 0,
    kViewSplitBeforeAfter,
    kViewSkinMatte,
    kViewFoliageMatte,
    kViewSkyMatte,
    kViewGreyRamp,
    kViewExposureZones,
    kViewCount
};

// "Movie Look".
enum KHMovieLook : int32_t {
    kMovieNone = 0,
    kMovieDesertEpic,
    kMovieNeonNoir,
    kMovieEmeraldThriller,
    kMovieGoldenRomance,
    kMovieArcticDrama,
    kMovieSilverScreen,
    kMovieFadedRoadMovie,
    kMovieAmberSciFi,
    kMovieCount
};

// "Saturation Processing".
enum KHColourResponse : int32_t {
    kResponseLegacyPerceptual = 0,
    kResponseLinearLight,
    kResponseCount
};

// "Curve Preset".
enum KHCurvePreset : int32_t {
    kCurveIdentity = 0,
    kCurveGentleS,
    kCurveStrongS,
    kCurveLiftedFilm,
    kCurveSoftHighlights,
    kCurveMatteContrast,
    kCurvePresetCount
};
