#include "kernel/recipe.h"

#include <cmath>

float3 kh_tint_colour(float degrees) {
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    const float h6 = 6.0f * (degrees / 360.0f);
    return float3{clamp01(std::fabs(h6 - 3.0f) - 1.0f), clamp01(2.0f - std::fabs(h6 - 2.0f)),
                  clamp01(2.0f - std::fabs(h6 - 4.0f))};
}
