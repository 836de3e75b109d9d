#include "kernel/stages/19_foliage_sky.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"

namespace {

// What a foliage style adds to the sliders; exposure and contrast are never styled.
struct FoliageStyle {
    float hueDegrees;     // added to "Foliage Hue Degrees"
    float saturationMul;  // multiplies "Foliage Saturation"
    float depth;          // added to "Foliage Depth"
};

// Rows in the option order of "Foliage Style".
constexpr FoliageStyle kFoliageStyles[kFoliageCount] = {
    {0.0f, 1.0f, 0.0f},      // "Neutral"
    {-5.0f, 1.12f, 0.2f},    // "Lush"
    {-20.0f, 0.75f, 0.12f},  // "Olive"
    {-55.0f, 0.88f, 0.15f},  // "Autumn"
    {-35.0f, 0.55f, 0.1f},   // "Dry Summer"
};

}  // namespace

KHFoliageAmounts kh_foliage_amounts(const KHParams& p) {
    // Unknown styles add nothing.
    const bool known = p.folPreset >= 0 && p.folPreset < kFoliageCount;
    const FoliageStyle style = known ? kFoliageStyles[p.folPreset] : kFoliageStyles[kFoliageNeutral];
    return KHFoliageAmounts{p.folHue + style.hueDegrees, p.folSat * style.saturationMul, p.folDepth + style.depth};
}


