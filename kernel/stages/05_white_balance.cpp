#include "kernel/stages/05_white_balance.h"

#include <cmath>

// Temperature and tint as per-channel exposure offsets: positive temp warms
// (red up, blue down), positive tint moves towards magenta (green down).
float3 kh_white_balance(float3 c, const KHParams& p) {
    if (p.temp == 0.0f && p.tint == 0.0f) return c;
    return float3{c.x * exp2f(0.14f * p.temp + 0.06f * p.tint), c.y * exp2f(-0.12f * p.tint),
                  c.z * exp2f(-0.14f * p.temp + 0.06f * p.tint)};
}
