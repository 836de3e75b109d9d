// Every field of the snapshot record by name, in record order, for tests that set
// or compare a field by the script name of its parameter.
#pragma once

#include <cstddef>

#include "kernel/types.h"

// Describes the settings record as a table of names, byte offsets and sizes, so that test code can
// loop over settings without naming them in code. A user finds an entry by its name or walks the
// table, then copies bytes at the offset into or out of a KHParams. The entry carries no type, so
// the user must know whether the bytes are floats or whole numbers; reference_spread.h asks the
// page's parameter table for that.
struct KHParamsField {
    const char* name;
    size_t offset, size;
};

// One token supplies the name, offset and size, so the three cannot disagree, and a misspelt or
// removed field stops the build.
#define KH_FIELD(f) KHParamsField{#f, offsetof(KHParams, f), sizeof(KHParams::f)}
// Order matters to nudgedSettings, which numbers the floats as it walks the table and picks each
// one's direction from that number. A field of several floats, such as a colour, is one entry but
// takes several numbers.
inline constexpr KHParamsField kKHParamsFields[] = {
    KH_FIELD(space), KH_FIELD(look), KH_FIELD(lookMix), KH_FIELD(master), KH_FIELD(exposure), KH_FIELD(temp),
    KH_FIELD(tint), KH_FIELD(contrast), KH_FIELD(pivot), KH_FIELD(saturation), KH_FIELD(vibrance),
    KH_FIELD(rangeOn), KH_FIELD(shadowStops), KH_FIELD(highlightStops), KH_FIELD(rangeWidth), KH_FIELD(shoulder),
    KH_FIELD(blackLift), KH_FIELD(film), KH_FIELD(filmMix), KH_FIELD(negativeStock), KH_FIELD(printStock),
    KH_FIELD(stockExposure), KH_FIELD(densityOn), KH_FIELD(density), KH_FIELD(densRed), KH_FIELD(densYellow),
    KH_FIELD(densGreen), KH_FIELD(densCyan), KH_FIELD(densBlue), KH_FIELD(densMagenta), KH_FIELD(skinOn),
    KH_FIELD(skinRadiance), KH_FIELD(skinRosy), KH_FIELD(skinEven), KH_FIELD(skinSat), KH_FIELD(skinPop),
    KH_FIELD(skinHue), KH_FIELD(skinWidth), KH_FIELD(skinProtect), KH_FIELD(skinMix), KH_FIELD(folPreset),
    KH_FIELD(folExposure), KH_FIELD(folSat), KH_FIELD(folDepth), KH_FIELD(folHue), KH_FIELD(folContrast),
    KH_FIELD(skyExposure), KH_FIELD(skySat), KH_FIELD(skyHue), KH_FIELD(splitOn), KH_FIELD(splitPreset),
    KH_FIELD(splitStrength), KH_FIELD(splitColourMode), KH_FIELD(splitShadowColour), KH_FIELD(splitHighColour),
    KH_FIELD(shadowHue), KH_FIELD(shadowTone), KH_FIELD(highHue), KH_FIELD(highTone), KH_FIELD(splitBalance),
    KH_FIELD(splitSoftness), KH_FIELD(splitMix), KH_FIELD(filmMode), KH_FIELD(modeMix), KH_FIELD(lens),
    KH_FIELD(diffusion), KH_FIELD(bloom), KH_FIELD(halation), KH_FIELD(radius), KH_FIELD(threshold),
    KH_FIELD(vignette), KH_FIELD(grain), KH_FIELD(grainSize), KH_FIELD(grainChroma), KH_FIELD(view),
    KH_FIELD(bypass), KH_FIELD(whites), KH_FIELD(blacks), KH_FIELD(movieLook), KH_FIELD(movieMix),
    KH_FIELD(colourResponse), KH_FIELD(colourRed), KH_FIELD(colourGreen), KH_FIELD(colourBlue),
    KH_FIELD(curvePreset), KH_FIELD(curveMix), KH_FIELD(curveMasterBlack), KH_FIELD(curveMasterShadow),
    KH_FIELD(curveMasterMid), KH_FIELD(curveMasterHighlight), KH_FIELD(curveMasterWhite), KH_FIELD(curveRedBlack),
    KH_FIELD(curveRedShadow), KH_FIELD(curveRedMid), KH_FIELD(curveRedHighlight), KH_FIELD(curveRedWhite),
    KH_FIELD(curveGreenBlack), KH_FIELD(curveGreenShadow), KH_FIELD(curveGreenMid), KH_FIELD(curveGreenHighlight),
    KH_FIELD(curveGreenWhite), KH_FIELD(curveBlueBlack), KH_FIELD(curveBlueShadow), KH_FIELD(curveBlueMid),
    KH_FIELD(curveBlueHighlight), KH_FIELD(curveBlueWhite), KH_FIELD(glowOpacity), KH_FIELD(glowRadius),
    KH_FIELD(glowThreshold), KH_FIELD(glowColour), KH_FIELD(dustAmount), KH_FIELD(dustOpacity), KH_FIELD(dustSize),
    KH_FIELD(dustSpeed), KH_FIELD(dustSeed), KH_FIELD(dustColour), KH_FIELD(printerRed), KH_FIELD(printerGreen),
    KH_FIELD(printerBlue), KH_FIELD(weave), KH_FIELD(weaveSpeed), KH_FIELD(motionSeed), KH_FIELD(flicker),
    KH_FIELD(outputSpace),
};
#undef KH_FIELD

// Counts table entries, not members of KHParams. A new parameter needs its entry and this number
// changed together, and robustness_test.cpp also compares the entry count with the page's
// parameter rows.
static_assert(sizeof(kKHParamsFields) / sizeof(kKHParamsFields[0]) == 124, "one entry per parameter");
