// The golden frames' test chart, drawn in code: the layout is described in
// make_chart.cpp, which writes it as input.exr. Programs that cannot read EXR
// (the Windows render comparison) draw it from here.
#pragma once

#include <cmath>

namespace kh::golden {

constexpr int kWidth = 96;
constexpr int kHeight = 54;

struct Rgb {
    float r, g, b;
};

// Twelve patches a row, eight pixels wide.
inline const Rgb kNaturalPatches[12] = {
    {0.92f, 0.74f, 0.62f},  // light skin
    {0.78f, 0.55f, 0.42f},  // medium skin
    {0.50f, 0.32f, 0.22f},  // dark skin
    {0.30f, 0.52f, 0.18f},  // foliage
    {0.55f, 0.62f, 0.25f},  // olive foliage
    {0.35f, 0.58f, 0.90f},  // sky
    {0.62f, 0.76f, 0.95f},  // pale sky
    {0.12f, 0.30f, 0.62f},  // deep sky
    {0.95f, 0.55f, 0.10f},  // orange
    {0.50f, 0.25f, 0.65f},  // purple
    {0.42f, 0.28f, 0.15f},  // brown
    {0.10f, 0.50f, 0.50f},  // teal
};
inline const Rgb kTechnicalPatches[12] = {
    {1.0f, 0.0f, 0.0f},     {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  // primaries
    {0.0f, 1.0f, 1.0f},     {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f},  // secondaries
    {1.0f, 1.0f, 1.0f},     {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f},  // white, black, mid grey
    {-0.2f, 0.3f, 1.1f},                                             // outside the gamut
    {1.5f, 1.35f, 1.2f},                                             // warm super-white
    {0.04f, 0.035f, 0.03f},                                          // deep shadow
};

// Hue in [0, 1), saturation and value in [0, 1].
inline Rgb hsv(float h, float s, float v) {
    const float h6 = h * 6.0f;
    const int sector = static_cast<int>(h6);
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

inline Rgb chart(int x, int y) {
    if (y < 8) {
        const float g = -0.05f + 1.15f * static_cast<float>(x) / static_cast<float>(kWidth - 1);
        return {g, g, g};
    }
    if (y < 16) return kNaturalPatches[x / 8];
    if (y < 24) return kTechnicalPatches[x / 8];
    if (x < 64) {
        const float s = 1.0f - 0.8f * static_cast<float>(y - 24) / 29.0f;
        return hsv(static_cast<float>(x) / 64.0f, s, 0.85f);
    }
    if (x == 90 && y == 28) return {6.0f, 6.0f, 6.0f};
    const float dx = static_cast<float>(x - 80), dy = static_cast<float>(y - 40);
    const float spot = 3.2f * expf(-(dx * dx + dy * dy) / (2.0f * 2.5f * 2.5f));
    return {0.08f + spot, 0.07f + spot, 0.09f + spot * 0.9f};
}

}  // namespace kh::golden
