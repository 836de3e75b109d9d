// Highlight roll-off and black lift.
#pragma once

#include "kernel/colour.h"
#include "kernel/types.h"

// A shoulder above 0 or any black lift other than 0 (NaN included).
inline bool kh_rolloff_runs(const KHParams& p) { return !(!(p.shoulder > 0.0f) && p.blackLift == 0.0f); }

// Compresses the luma above the knee with slope 1 at the knee (one ratio for
// all channels, so hue and relative chroma are kept), then adds a black lift
// that fades out towards the rolled luma 0.65.
template <class L>
KHRgb<L> kh_rolloff(KHRgb<L> c, const KHParams& p) {
    constexpr float kKnee = 0.65f;
    constexpr float kSpan = 0.35f;
    constexpr float kLiftFade = 0.65f;
    constexpr float kLumaGuard = 1e-6f;
    if (!kh_rolloff_runs(p)) return c;

    const L Y = kh_luma(c);
    L Yc = Y;
    if (p.shoulder > 0.0f) {
        const L t = kh_div(Y - L(kKnee), kSpan);
        Yc = kh_select(Y > L(kKnee), (L(kSpan) * t) / (L(p.shoulder) * t + L(1.0f)) + L(kKnee), Y);
    }
    const L ratio = Yc / Y;
    c = kh_select(kh_abs(Y) > L(kLumaGuard), KHRgb<L>{c.x * ratio, c.y * ratio, c.z * ratio}, c);

    // A NaN luma fails the comparison and counts as 0: the full lift.
    L s = kh_div(kh_select(Yc > L(0.0f), Yc, L(0.0f)), kLiftFade);
    s = kh_select(s > L(1.0f), L(1.0f), s);
    const L lift = L(p.blackLift) * (L(1.0f) - kh_smoothstep(s));
    return KHRgb<L>{c.x + lift, c.y + lift, c.z + lift};
}
