#include "kernel/stages/22_curves.h"

#include "kernel/curve.h"

namespace {

struct Points {
    float p0, p1, p2, p3, p4;
};

float apply(float x, const Points& c) { return kh_curve(x, c.p0, c.p1, c.p2, c.p3, c.p4); }

// Preset, then master, then the channel's own curve, blended from the channel's input.
float channel(float x, int32_t preset, const Points& master, const Points& own, float mix) {
    float y = kh_curve_preset(x, preset);
    y = apply(y, master);
    y = apply(y, own);
    return x + (y - x) * mix;
}

// Out of line, so that the identity test of kh_curves stays a few compares.
[[gnu::noinline]] float3 applyCurves(float3 c, const KHParams& p) {
    const Points master{p.curveMasterBlack, p.curveMasterShadow, p.curveMasterMid, p.curveMasterHighlight,
                        p.curveMasterWhite};
    const Points red{p.curveRedBlack, p.curveRedShadow, p.curveRedMid, p.curveRedHighlight, p.curveRedWhite};
    const Points green{p.curveGreenBlack, p.curveGreenShadow, p.curveGreenMid, p.curveGreenHighlight,
                       p.curveGreenWhite};
    const Points blue{p.curveBlueBlack, p.curveBlueShadow, p.curveBlueMid, p.curveBlueHighlight, p.curveBlueWhite};
    return float3{channel(c.x, p.curvePreset, master, red, p.curveMix),
                  channel(c.y, p.curvePreset, master, green, p.curveMix),
                  channel(c.z, p.curvePreset, master, blue, p.curveMix)};
}

bool isIdentity(float p0, float p1, float p2, float p3, float p4) {
    return p0 == 0.0f && p1 == 0.25f && p2 == 0.5f && p3 == 0.75f && p4 == 1.0f;
}

}  // namespace

float3 kh_curves(float3 c, const KHParams& p) {
    if (!(p.curveMix > 0.0f)) return c;
    // No curve anywhere: pass every value, infinities and NaN included, untouched.
    if (!kh_curve_preset_shapes(p.curvePreset) &&
        isIdentity(p.curveMasterBlack, p.curveMasterShadow, p.curveMasterMid, p.curveMasterHighlight,
                   p.curveMasterWhite) &&
        isIdentity(p.curveRedBlack, p.curveRedShadow, p.curveRedMid, p.curveRedHighlight, p.curveRedWhite) &&
        isIdentity(p.curveGreenBlack, p.curveGreenShadow, p.curveGreenMid, p.curveGreenHighlight,
                   p.curveGreenWhite) &&
        isIdentity(p.curveBlueBlack, p.curveBlueShadow, p.curveBlueMid, p.curveBlueHighlight, p.curveBlueWhite))
        return c;
    return applyCurves(c, p);
}

