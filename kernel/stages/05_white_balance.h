// White balance (temperature and tint), in linear light.
#pragma once

#include "kernel/lane.h"
#include "kernel/types.h"

// Temperature and tint as per-channel exposure offsets: positive temp warms
// (red up, blue down), positive tint moves towards magenta (green down).
inline bool kh_white_balance_runs(const KHParams& p) { return !(p.temp == 0.0f && p.tint == 0.0f); }

// The three channels' gains, worked out once per render.
struct KHWhiteBalanceGains {
    float red, green, blue;
};
inline KHWhiteBalanceGains kh_white_balance_gains(const KHParams& p) {
    return {kh_exp2(0.14f * p.temp + 0.06f * p.tint), kh_exp2(-0.12f * p.tint), kh_exp2(-0.14f * p.temp + 0.06f * p.tint)};
}

template <class L>
KHRgb<L> kh_white_balance(KHRgb<L> c, const KHParams& p, const KHWhiteBalanceGains& g) {
    if (!kh_white_balance_runs(p)) return c;
    return KHRgb<L>{c.x * L(g.red), c.y * L(g.green), c.z * L(g.blue)};
}

template <class L>
KHRgb<L> kh_white_balance(KHRgb<L> c, const KHParams& p) {
    return kh_white_balance(c, p, kh_white_balance_gains(p));
}
