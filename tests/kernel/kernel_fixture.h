// Small fixtures for kernel tests: a default snapshot and a tiny RGBA image.
#pragma once

#include <cstring>
#include <vector>

#include "kernel/frame.h"
#include "kernel/types.h"

// The snapshot of a new instance: every parameter at its default.
inline KHParams neutralParams() {
    KHParams p;
    // Zeroing comes first because the assignments below name only the fields whose default isn't
    // zero; run later, it would wipe them. A field not listed here, such as exposure, view or
    // bypass, therefore starts at 0.
    std::memset(&p, 0, sizeof p);
    p.lookMix = 1.0f;
    p.master = 1.0f;
    p.pivot = 0.18f;
    p.saturation = 1.0f;
    p.rangeOn = 1;
    p.rangeWidth = 2.5f;
    p.filmMix = 1.0f;
    p.densityOn = 1;
    p.skinOn = 1;
    p.skinSat = 1.0f;
    p.skinWidth = 0.075f;
    p.skinProtect = 0.6f;
    p.skinMix = 1.0f;
    p.folSat = 1.0f;
    p.folContrast = 1.0f;
    p.skySat = 1.0f;
    p.splitOn = 1;
    p.splitStrength = 1.0f;
    p.splitShadowColour = float3{0.1f, 0.55f, 0.65f};
    p.splitHighColour = float3{1.0f, 0.6f, 0.2f};
    p.shadowHue = 210.0f;
    p.highHue = 40.0f;
    p.splitSoftness = 1.0f;
    p.splitMix = 1.0f;
    p.modeMix = 1.0f;
    p.radius = 8.0f;
    p.threshold = 0.7f;
    p.grainSize = 1.2f;
    p.grainChroma = 0.15f;
    p.movieMix = 1.0f;
    p.colourResponse = 1;
    p.curveMix = 1.0f;
    const float points[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    // These point into p itself, so the loop below writes the snapshot's own fields. Each of the
    // four curves gets the same evenly spaced points, from 0 at black to 1 at white.
    float* curves[4][5] = {
        {&p.curveMasterBlack, &p.curveMasterShadow, &p.curveMasterMid, &p.curveMasterHighlight, &p.curveMasterWhite},
        {&p.curveRedBlack, &p.curveRedShadow, &p.curveRedMid, &p.curveRedHighlight, &p.curveRedWhite},
        {&p.curveGreenBlack, &p.curveGreenShadow, &p.curveGreenMid, &p.curveGreenHighlight, &p.curveGreenWhite},
        {&p.curveBlueBlack, &p.curveBlueShadow, &p.curveBlueMid, &p.curveBlueHighlight, &p.curveBlueWhite}};
    for (auto& curve : curves)
        for (int i = 0; i < 5; ++i) *curve[i] = points[i];
    p.glowRadius = 24.0f;
    p.glowThreshold = 0.6f;
    p.glowColour = float3{1.0f, 0.8f, 0.55f};
    // The amount, dustAmount, stays at zero, as do grain and vignette, so a test has to raise it
    // itself.
    p.dustOpacity = 0.5f;
    p.dustSize = 1.0f;
    p.dustSpeed = 1.0f;
    p.dustSeed = 1.0f;
    p.dustColour = float3{0.85f, 0.8f, 0.68f};
    p.weaveSpeed = 1.0f;
    p.motionSeed = 1.0f;
    return p;
}

// Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while a NaN equals another with the
// same bits.
inline bool sameBits(float3 a, float3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A width x height RGBA float image filled with one colour (alpha 1), rows bottom-up.
struct TestImage {
    int32_t width, height;
    std::vector<float> pixels;

    TestImage(int32_t w, int32_t h, float3 fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) set(x, y, fill);
    }
    void set(int32_t x, int32_t y, float3 c) {
        // Widening y first keeps the product out of 32-bit arithmetic. In an image 4 wide, pixel
        // (1, 1) starts at float (1 * 4 + 1) * 4 = 20. Coordinates must lie inside the image, as
        // nothing checks them.
        float* px = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        px[0] = c.x;
        px[1] = c.y;
        px[2] = c.z;
        px[3] = 1.0f;
    }
    float3 pixel(int32_t x, int32_t y) const {
        const float* px = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return float3{px[0], px[1], px[2]};
    }
    // The row stride counts floats, not pixels: 16 for a width of 4. The view points into pixels,
    // so the image must outlive it.
    KHTex view(int32_t channel) const { return KHTex{pixels.data(), width * 4, channel, width, height}; }
    float3 transform(int32_t x, int32_t y, const KHParams& p, const float* stocks = nullptr, int32_t frame = 0) const {
        // Prepared afresh on each call, so a test may change p between calls.
        const KHPrepared prep = kh_prepare(p, width, height);
        // The leading :: reaches the kernel's function, which this member's name would otherwise
        // hide.
        return ::transform(width, height, x, y, view(0), view(1), view(2), p, stocks, frame, prep);
    }
};
