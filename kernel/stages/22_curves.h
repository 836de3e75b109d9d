// Preset, master and channel curves.
#pragma once

#include "kernel/curve.h"
#include "kernel/types.h"

// Whether any curve moves a value; without one every value, infinities and NaN
// included, passes untouched.
bool kh_curves_active(const KHParams& p);

// The curves worked out once per render: for each of the preset, master and
// channel curves whether it shapes at all, and its segments.
struct KHCurvePlan {
    bool active;
    float mix;
    bool shapes[5];              // preset, master, red, green, blue
    KHCurveSegments curves[5];
};
KHCurvePlan kh_curves_plan(const KHParams& p);

// Preset, then master, then the channel's own curve, blended from the channel's input.
template <class L>
L kh_curves_channel(L x, const KHCurvePlan& plan, int32_t own) {
    L y = x;
    if (plan.shapes[0]) y = kh_curve_eval(y, plan.curves[0]);
    if (plan.shapes[1]) y = kh_curve_eval(y, plan.curves[1]);
    if (plan.shapes[own]) y = kh_curve_eval(y, plan.curves[own]);
    return x + (y - x) * L(plan.mix);
}

template <class L>
KHRgb<L> kh_curves(KHRgb<L> c, const KHParams& p, const KHCurvePlan& plan) {
    (void)p;
    if (!plan.active) return c;
    return KHRgb<L>{kh_curves_channel(c.x, plan, 2), kh_curves_channel(c.y, plan, 3), kh_curves_channel(c.z, plan, 4)};
}

// The same with the plan worked out on the spot.
template <class L>
KHRgb<L> kh_curves(KHRgb<L> c, const KHParams& p) {
    return kh_curves(c, p, kh_curves_plan(p));
}
