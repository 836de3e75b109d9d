// The 3840 x 2160 frame and the three settings the frame benchmark renders, shared
// with the accuracy report so that both measure the same pictures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace kh::bench {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr double kPixels = double(kWidth) * double(kHeight);

// ---- The source frame -----------------------------------------------------------------
// Signal values in the effect's default input encoding (Rec.709 gamma 2.4). Built from
// closed formulas and an integer hash, so every run and machine sees the same picture.

inline float hashUnit(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return float(h >> 8) / 16777216.0f;
}

struct Rgb {
    float r, g, b;
};

inline Rgb fromHsv(float hue, float sat, float val) {
    const float h = 6.0f * (hue - std::floor(hue));
    auto channel = [&](float n) {
        const float k = std::fmod(n + h, 6.0f);
        return val - val * sat * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
    };
    return Rgb{channel(5.0f), channel(3.0f), channel(1.0f)};
}

// Patch colours the skin, foliage and sky masks pick up, at several brightnesses.
constexpr Rgb kPatches[] = {
    {0.86f, 0.66f, 0.55f}, {0.74f, 0.52f, 0.40f}, {0.55f, 0.37f, 0.27f}, {0.36f, 0.23f, 0.16f},  // skin
    {0.30f, 0.52f, 0.18f}, {0.18f, 0.36f, 0.12f}, {0.45f, 0.60f, 0.22f}, {0.10f, 0.22f, 0.08f},  // foliage
    {0.42f, 0.62f, 0.88f}, {0.30f, 0.50f, 0.80f}, {0.62f, 0.76f, 0.93f}, {0.20f, 0.35f, 0.62f},  // sky
};
constexpr int kPatchCount = sizeof kPatches / sizeof kPatches[0];

inline Rgb sourcePixel(int x, int y) {
    const float u = (float(x) + 0.5f) / float(kWidth);
    const float v = (float(y) + 0.5f) / float(kHeight);  // 0 at the bottom row

    // A hue sweep across, dark at the bottom to bright at the top, saturation in bands.
    Rgb c = fromHsv(u, 0.2f + 0.7f * std::fabs(std::sin(9.0f * v)), 0.03f + 0.92f * v);

    // A band of skin, foliage and sky patches across the middle.
    if (v > 0.38f && v < 0.62f) {
        const int column = std::min(kPatchCount - 1, int(u * kPatchCount));
        const float shade = 0.75f + 0.5f * (v - 0.38f) / 0.24f;  // darker to brighter within each patch
        const Rgb p = kPatches[column];
        c = Rgb{p.r * shade, p.g * shade, p.b * shade};
    }

    // A grey ramp along the bottom.
    if (v < 0.05f) c = Rgb{u, u, u};

    // Fine texture, so no area is flat.
    const float grain = 1.0f + 0.04f * (hashUnit(uint32_t(x), uint32_t(y)) - 0.5f);
    c = Rgb{c.r * grain, c.g * grain, c.b * grain};

    // Specular points on a grid and a soft bright sun: highlights above the glow and
    // lens thresholds, so those stages have light to spread.
    const int gx = x % 240 - 120, gy = y % 240 - 120;
    if (gx * gx + gy * gy < 14 * 14) c = Rgb{1.0f, 0.98f, 0.92f};
    const float sx = float(x) - 0.8f * kWidth, sy = float(y) - 0.85f * kHeight;
    const float sun = std::exp(-(sx * sx + sy * sy) / (2.0f * 110.0f * 110.0f));
    c = Rgb{c.r + (1.05f - c.r) * sun, c.g + (1.0f - c.g) * sun, c.b + (0.9f - c.b) * sun};
    return c;
}

// ---- The settings ---------------------------------------------------------------------

using Setting = std::function<void(kh::host::Instance&)>;

// (a) a new instance's defaults.
inline void defaults(kh::host::Instance&) {}

// (b) typical.
inline void typical(kh::host::Instance& inst) {
    inst.setChoice("look", "Film - Warm Print");
    inst.setValue("exposure", 0.3);
    inst.setValue("contrast", 15);
    inst.setValue("saturation", 1.1);
    inst.setChoice("negativeStock", "Vision3 250D");
    inst.setChoice("printStock", "2383");
    inst.setValue("filmMix", 0.8);
    inst.setValue("grain", 0.3);
    inst.setValue("vignette", 0.3);
}

// (c) everything: (b) plus nearly every stage at work.
inline void everything(kh::host::Instance& inst) {
    typical(inst);
    // Highlights and shadows only act with the tonal range on, the density, skin and
    // split-toning amounts only with their switches on. All four are on in a new
    // instance; set here so this case keeps its meaning if a default changes.
    inst.setValue("rangeOn", 1);
    inst.setValue("densityOn", 1);
    inst.setValue("skinOn", 1);
    inst.setValue("splitOn", 1);
    inst.setValue("highlightStops", -20);
    inst.setValue("shadowStops", 10);
    inst.setValue("temp", 0.3);
    inst.setValue("vibrance", 0.2);
    inst.setChoice("film", "Warm Print");
    inst.setValue("movieLook", 1);
    inst.setValue("shoulder", 0.4);
    inst.setValue("density", 0.5);
    inst.setValue("skinRadiance", 0.5);
    inst.setValue("folSat", 1.2);
    inst.setValue("skySat", 1.2);
    inst.setValue("shadowTone", 0.1);
    inst.setValue("highTone", 0.1);
    inst.setValue("curvePreset", 1);
    inst.setValue("grain", 0.5);
    inst.setValue("vignette", 0.4);
    inst.setValue("halation", 0.5);
    inst.setValue("bloom", 0.5);
    inst.setValue("diffusion", 0.3);
    inst.setValue("glowOpacity", 0.4);
    inst.setValue("dustAmount", 0.3);
}

struct FrameCase {
    std::string name;
    Setting setting;
};

inline const std::vector<FrameCase>& frameCases() {
    static const std::vector<FrameCase> c = {{"defaults", defaults}, {"typical", typical}, {"everything", everything}};
    return c;
}

}  // namespace kh::bench
