#include "kernel/stages/22_curves.h"

bool kh_curves_active(const KHParams& p) {
    if (!(p.curveMix > 0.0f)) return false;
    return kh_curve_preset_shapes(p.curvePreset) ||
           !kh_curve_is_identity(p.curveMasterBlack, p.curveMasterShadow, p.curveMasterMid, p.curveMasterHighlight,
                                 p.curveMasterWhite) ||
           !kh_curve_is_identity(p.curveRedBlack, p.curveRedShadow, p.curveRedMid, p.curveRedHighlight,
                                 p.curveRedWhite) ||
           !kh_curve_is_identity(p.curveGreenBlack, p.curveGreenShadow, p.curveGreenMid, p.curveGreenHighlight,
                                 p.curveGreenWhite) ||
           !kh_curve_is_identity(p.curveBlueBlack, p.curveBlueShadow, p.curveBlueMid, p.curveBlueHighlight,
                                 p.curveBlueWhite);
}
