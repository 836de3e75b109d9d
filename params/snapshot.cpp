// The per-frame snapshot: every value parameter read once, at the action's time.
#include <cstring>

#include "plugin/kestrelhue.h"

namespace {

// Reads one parameter by script name and kind at a fixed time. Nothing is
// kept: every read goes to the host, so an animated value is always current.
class SnapshotReader {
public:
    // Borrows the effect and fixes the time, so no read can be made at a different time from the
    // others. The effect has to outlive the reader, which holds as long as the reader stays a
    // local of KestrelHue::parameters.
    SnapshotReader(OFX::ImageEffect& effect, double time) : effect_(effect), time_(time) {}

    // Returns the row index of the option list, which equals the kernel's constant. The fetched
    // pointer is used directly, so the name must belong to a parameter defined with this kind.
    int32_t choice(const char* name) const {
        int value = 0;
        effect_.fetchChoiceParam(name)->getValueAtTime(time_, value);
        return value;
    }
    // Gives exactly 1 or 0 as a 32-bit integer, so switches travel in the record like choices.
    int32_t boolean(const char* name) const {
        bool value = false;
        effect_.fetchBooleanParam(name)->getValueAtTime(time_, value);
        return value ? 1 : 0;
    }
    // Hosts deliver doubles and the kernel takes floats. Curve defaults such as 0.25 and 0.5
    // survive exactly; 0.18 becomes the nearest float.
    float number(const char* name) const {
        double value = 0.0;
        effect_.fetchDoubleParam(name)->getValueAtTime(time_, value);
        return static_cast<float>(value);
    }
    // One call fetches all three components, so they belong to the same moment of an animated
    // colour.
    float3 colour(const char* name) const {
        double r = 0.0, g = 0.0, b = 0.0;
        effect_.fetchRGBParam(name)->getValueAtTime(time_, r, g, b);
        return float3{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    }

private:
    // A reference and not a copy, so reads go through the instance being rendered.
    OFX::ImageEffect& effect_;
    // Kept as a double so that fractional times are passed on without rounding.
    double time_;
};

}  // namespace

// Fields in record order. Values arrive in user units, unclamped: each kernel
// stage scales its own.
KHParams KestrelHue::parameters(double time) {
    KHParams p;
    std::memset(&p, 0, sizeof p);
    const SnapshotReader read(*this, time);
    p.space = read.choice("space");
    p.look = read.choice("look");
    p.lookMix = read.number("lookMix");
    p.master = read.number("master");
    p.exposure = read.number("exposure");
    p.temp = read.number("temp");
    p.tint = read.number("tint");
    p.contrast = read.number("contrast");
    p.pivot = read.number("pivot");
    p.saturation = read.number("saturation");
    p.vibrance = read.number("vibrance");
    p.rangeOn = read.boolean("rangeOn");
    p.shadowStops = read.number("shadowStops");
    p.highlightStops = read.number("highlightStops");
    p.rangeWidth = read.number("rangeWidth");
    p.shoulder = read.number("shoulder");
    p.blackLift = read.number("blackLift");
    p.film = read.choice("film");
    p.filmMix = read.number("filmMix");
    p.negativeStock = read.choice("negativeStock");
    p.printStock = read.choice("printStock");
    p.stockExposure = read.number("stockExposure");
    p.densityOn = read.boolean("densityOn");
    p.density = read.number("density");
    p.densRed = read.number("densRed");
    p.densYellow = read.number("densYellow");
    p.densGreen = read.number("densGreen");
    p.densCyan = read.number("densCyan");
    p.densBlue = read.number("densBlue");
    p.densMagenta = read.number("densMagenta");
    p.skinOn = read.boolean("skinOn");
    p.skinRadiance = read.number("skinRadiance");
    p.skinRosy = read.number("skinRosy");
    p.skinEven = read.number("skinEven");
    p.skinSat = read.number("skinSat");
    p.skinPop = read.number("skinPop");
    p.skinHue = read.number("skinHue");
    p.skinWidth = read.number("skinWidth");
    p.skinProtect = read.number("skinProtect");
    p.skinMix = read.number("skinMix");
    p.folPreset = read.choice("folPreset");
    p.folExposure = read.number("folExposure");
    p.folSat = read.number("folSat");
    p.folDepth = read.number("folDepth");
    p.folHue = read.number("folHue");
    p.folContrast = read.number("folContrast");
    p.skyExposure = read.number("skyExposure");
    p.skySat = read.number("skySat");
    p.skyHue = read.number("skyHue");
    p.splitOn = read.boolean("splitOn");
    p.splitPreset = read.choice("splitPreset");
    p.splitStrength = read.number("splitStrength");
    p.splitColourMode = read.choice("splitColourMode");
    p.splitShadowColour = read.colour("splitShadowColour");
    p.splitHighColour = read.colour("splitHighColour");
    p.shadowHue = read.number("shadowHue");
    p.shadowTone = read.number("shadowTone");
    p.highHue = read.number("highHue");
    p.highTone = read.number("highTone");
    p.splitBalance = read.number("splitBalance");
    p.splitSoftness = read.number("splitSoftness");
    p.splitMix = read.number("splitMix");
    p.filmMode = read.choice("filmMode");
    p.modeMix = read.number("modeMix");
    p.lens = read.choice("lens");
    p.diffusion = read.number("diffusion");
    p.bloom = read.number("bloom");
    p.halation = read.number("halation");
    p.radius = read.number("radius");
    p.threshold = read.number("threshold");
    p.vignette = read.number("vignette");
    p.grain = read.number("grain");
    p.grainSize = read.number("grainSize");
    p.grainChroma = read.number("grainChroma");
    p.view = read.choice("view");
    p.bypass = read.boolean("bypass");
    p.whites = read.number("whites");
    p.blacks = read.number("blacks");
    p.movieLook = read.choice("movieLook");
    p.movieMix = read.number("movieMix");
    p.colourResponse = read.choice("colourResponse");
    p.colourRed = read.number("colourRed");
    p.colourGreen = read.number("colourGreen");
    p.colourBlue = read.number("colourBlue");
    p.curvePreset = read.choice("curvePreset");
    p.curveMix = read.number("curveMix");
    p.curveMasterBlack = read.number("curveMasterBlack");
    p.curveMasterShadow = read.number("curveMasterShadow");
    p.curveMasterMid = read.number("curveMasterMid");
    p.curveMasterHighlight = read.number("curveMasterHighlight");
    p.curveMasterWhite = read.number("curveMasterWhite");
    p.curveRedBlack = read.number("curveRedBlack");
    p.curveRedShadow = read.number("curveRedShadow");
    p.curveRedMid = read.number("curveRedMid");
    p.curveRedHighlight = read.number("curveRedHighlight");
    p.curveRedWhite = read.number("curveRedWhite");
    p.curveGreenBlack = read.number("curveGreenBlack");
    p.curveGreenShadow = read.number("curveGreenShadow");
    p.curveGreenMid = read.number("curveGreenMid");
    p.curveGreenHighlight = read.number("curveGreenHighlight");
    p.curveGreenWhite = read.number("curveGreenWhite");
    p.curveBlueBlack = read.number("curveBlueBlack");
    p.curveBlueShadow = read.number("curveBlueShadow");
    p.curveBlueMid = read.number("curveBlueMid");
    p.curveBlueHighlight = read.number("curveBlueHighlight");
    p.curveBlueWhite = read.number("curveBlueWhite");
    p.glowOpacity = read.number("glowOpacity");
    p.glowRadius = read.number("glowRadius");
    p.glowThreshold = read.number("glowThreshold");
    p.glowColour = read.colour("glowColour");
    p.dustAmount = read.number("dustAmount");
    p.dustOpacity = read.number("dustOpacity");
    p.dustSize = read.number("dustSize");
    p.dustSpeed = read.number("dustSpeed");
    p.dustSeed = read.number("dustSeed");
    p.dustColour = read.colour("dustColour");
    p.printerRed = read.number("printerRed");
    p.printerGreen = read.number("printerGreen");
    p.printerBlue = read.number("printerBlue");
    p.weave = read.number("weave");
    p.weaveSpeed = read.number("weaveSpeed");
    p.motionSeed = read.number("motionSeed");
    p.flicker = read.number("flicker");
    p.outputSpace = read.choice("outputSpace");
    return p;
}
