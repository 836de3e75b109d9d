// Preset, master and channel curves.
#pragma once

#include "kernel/curve.h"
#include "kernel/types.h"

// The five points of one curve.
struct KHCurvePoints {
    float p0, p1, p2, p3, p4;
};

// Whether any curve moves a value; without one every value, infinities and NaN
// included, passes untouched.
bool kh_curves_active(const KHParams& p);

// Preset, then master, then the channel's own curve, blended from the channel's input.
template <class L>
L kh_curves_channel(L x, int32_t preset, const KHCurvePoints& master, const KHCurvePoints& own, float mix) {
    L y = kh_curve_preset(x, preset);
    y = kh_curve(y, master.p0, master.p1, master.p2, master.p3, master.p4);
    y = kh_curve(y, own.p0, own.p1, own.p2, own.p3, own.p4);
    return x + (y - x) * L(mix);
}

template <class L>
KHRgb<L> kh_curves(KHRgb<L> c, const KHParams& p) {
    if (!kh_curves_active(p)) return c;
    const KHCurvePoints master{p.curveMasterBlack, p.curveMasterShadow, p.curveMasterMid, p.curveMasterHighlight,
                               p.curveMasterWhite};
    const KHCurvePoints red{p.curveRedBlack, p.curveRedShadow, p.curveRedMid, p.curveRedHighlight, p.curveRedWhite};
    const KHCurvePoints green{p.curveGreenBlack, p.curveGreenShadow, p.curveGreenMid, p.curveGreenHighlight,
                              p.curveGreenWhite};
    const KHCurvePoints blue{p.curveBlueBlack, p.curveBlueShadow, p.curveBlueMid, p.curveBlueHighlight,
                             p.curveBlueWhite};
    return KHRgb<L>{kh_curves_channel(c.x, p.curvePreset, master, red, p.curveMix),
                    kh_curves_channel(c.y, p.curvePreset, master, green, p.curveMix),
                    kh_curves_channel(c.z, p.curvePreset, master, blue, p.curveMix)};
}
