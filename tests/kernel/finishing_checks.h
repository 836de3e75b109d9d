// Checks shared by the tests of the hue helpers and the finishing stages.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/types.h"

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

inline float3 grey(float v) { return float3{v, v, v}; }

// Absolute difference per channel, naming the channel that failed.
inline ::testing::AssertionResult colourNear(const char* actualExpr, const char* expectedExpr, const char*,
                                             float3 actual, float3 expected, double tolerance) {
    const double a[3] = {actual.x, actual.y, actual.z}, e[3] = {expected.x, expected.y, expected.z};
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << actualExpr << " = (" << a[0] << ", " << a[1] << ", " << a[2] << "), expected " << expectedExpr
                   << " = (" << e[0] << ", " << e[1] << ", " << e[2] << "): channel " << "RGB"[i] << " off by "
                   << std::fabs(a[i] - e[i]) << " > " << tolerance;
    }
    return ::testing::AssertionSuccess();
}
#define EXPECT_COLOUR_NEAR(actual, expected, tolerance) EXPECT_PRED_FORMAT3(colourNear, actual, expected, tolerance)

inline double lumaOf(float3 c) { return 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z; }

// Colour of hue h (fraction of the circle), saturation s and value v; inverse of kh_hsv.
inline float3 fromHsv(double h, double s, double v) {
    const double h6 = 6.0 * (h - std::floor(h));
    const int i = static_cast<int>(h6) % 6;
    const double f = h6 - std::floor(h6);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return float3{static_cast<float>(rgb[i][0]), static_cast<float>(rgb[i][1]), static_cast<float>(rgb[i][2])};
}

// How far the chroma of `after` is turned about the luma axis from that of
// `before`, in degrees; positive in the direction red, yellow, green.
inline double turnDegrees(float3 before, float3 after) {
    const double k[3] = {0.283612251, 0.954089761, 0.0963161066};
    const double Yb = lumaOf(before), Ya = lumaOf(after);
    const double v[3] = {before.x - Yb, before.y - Yb, before.z - Yb};
    const double w[3] = {after.x - Ya, after.y - Ya, after.z - Ya};
    const double cross[3] = {v[1] * w[2] - v[2] * w[1], v[2] * w[0] - v[0] * w[2], v[0] * w[1] - v[1] * w[0]};
    const double sine = k[0] * cross[0] + k[1] * cross[1] + k[2] * cross[2];
    const double cosine = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
    return std::atan2(sine, cosine) * 180.0 / 3.14159265358979323846;
}

// Length of the colour's offset from its own luma.
inline double chromaLength(float3 c) {
    const double Y = lumaOf(c);
    return std::sqrt((c.x - Y) * (c.x - Y) + (c.y - Y) * (c.y - Y) + (c.z - Y) * (c.z - Y));
}
