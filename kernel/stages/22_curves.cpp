/*
 * Decides whether the curves change anything and works out their segments ahead of the pixels,
 * which then only evaluate them. Slot 0 holds the preset, 1 the master and 2 to 4 red, green and
 * blue. kh_curves passes 2, 3 and 4 as the channel's own slot, so the row order here must match
 * those numbers.
 */
#include "kernel/stages/22_curves.h"

bool kh_curves_active(const KHParams& p) {
    // Written as a negated test so that a NaN mix also counts as inactive.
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

KHCurvePlan kh_curves_plan(const KHParams& p) {
    KHCurvePlan plan{};
    plan.active = kh_curves_active(p);
    plan.mix = p.curveMix;
    const float points[5][5] = {
        {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},  // the preset's, filled in below
        {p.curveMasterBlack, p.curveMasterShadow, p.curveMasterMid, p.curveMasterHighlight, p.curveMasterWhite},
        {p.curveRedBlack, p.curveRedShadow, p.curveRedMid, p.curveRedHighlight, p.curveRedWhite},
        {p.curveGreenBlack, p.curveGreenShadow, p.curveGreenMid, p.curveGreenHighlight, p.curveGreenWhite},
        {p.curveBlueBlack, p.curveBlueShadow, p.curveBlueMid, p.curveBlueHighlight, p.curveBlueWhite},
    };
    plan.shapes[0] = kh_curve_preset_shapes(p.curvePreset);
    // The table's rows begin at kCurveGentleS, hence the shifted index, which is formed only for a
    // preset that shapes.
    if (plan.shapes[0]) plan.curves[0] = kh_curve_segments(kCurvePresetPoints[p.curvePreset - kCurveGentleS]);
    for (int k = 1; k < 5; ++k) {
        const float* q = points[k];
        plan.shapes[k] = !kh_curve_is_identity(q[0], q[1], q[2], q[3], q[4]);
        // An identity curve keeps its zeroed segments; the flag makes kh_curves_channel skip them.
        if (plan.shapes[k]) plan.curves[k] = kh_curve_segments(q);
    }
    return plan;
}
