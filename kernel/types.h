// Plain value types shared by the render driver and the pixel kernel.
#pragma once

#include <cstdint>

// One colour: red, green, blue, each a lane (see kernel/lane.h): one 32-bit
// float on the scalar path, a run of pixels' values on the fast path.
template <class L>
struct KHRgb {
    L x, y, z;
};

using float3 = KHRgb<float>;

inline float3 make_float3(float r, float g, float b) { return float3{r, g, b}; }

// Read-only view of one channel of the source image. Rows count upwards as in
// OpenFX; `stride` is in floats and is negative when the host keeps the rows
// top-down in memory.
struct KHTex {
    const float* data;
    int32_t stride;
    int32_t channel;
    int32_t width;
    int32_t height;
    // Floats from one pixel of a row to the next: 4 in an RGBA image, 1 in a
    // plane of one channel.
    int32_t step = 4;

    // Edge-clamped read: a sample outside the image repeats the nearest edge pixel.
    float at(int32_t x, int32_t y) const {
        x = x < 0 ? 0 : (x > width - 1 ? width - 1 : x);
        y = y < 0 ? 0 : (y > height - 1 ? height - 1 : y);
        return data[static_cast<intptr_t>(y) * stride + static_cast<intptr_t>(x) * step + channel];
    }
};

// The picture's frame (its display window) and where the image the effect is
// given lies in it, in pixels. The stages that measure the picture (vignette,
// grain, dust, the grey ramp, the split view, every radius given at 1080 lines)
// take positions and sizes in the frame, so that a data window smaller or
// larger than the frame, or moving from frame to frame, shows the same picture;
// pixels are read in the image. Image pixel (x, y) is frame pixel (x + x0, y + y0).
struct KHPictureFrame {
    int32_t width, height;
    int32_t x0, y0;
};

// An image that covers its frame exactly.
inline KHPictureFrame kh_whole_picture(int32_t width, int32_t height) { return KHPictureFrame{width, height, 0, 0}; }

// Per-frame snapshot of every value parameter, in user units. Field order is
// fixed (it is not the page order); choices hold the 0-based option index,
// booleans 1 or 0.
struct KHParams {
    int32_t space;
    int32_t look;
    float lookMix;
    float master;
    float exposure;
    float temp;
    float tint;
    float contrast;
    float pivot;
    float saturation;
    float vibrance;
    int32_t rangeOn;
    float shadowStops;
    float highlightStops;
    float rangeWidth;
    float shoulder;
    float blackLift;
    int32_t film;
    float filmMix;
    int32_t negativeStock;
    int32_t printStock;
    float stockExposure;
    int32_t densityOn;
    float density;
    float densRed;
    float densYellow;
    float densGreen;
    float densCyan;
    float densBlue;
    float densMagenta;
    int32_t skinOn;
    float skinRadiance;
    float skinRosy;
    float skinEven;
    float skinSat;
    float skinPop;
    float skinHue;
    float skinWidth;
    float skinProtect;
    float skinMix;
    int32_t folPreset;
    float folExposure;
    float folSat;
    float folDepth;
    float folHue;
    float folContrast;
    float skyExposure;
    float skySat;
    float skyHue;
    int32_t splitOn;
    int32_t splitPreset;
    float splitStrength;
    int32_t splitColourMode;
    float3 splitShadowColour;
    float3 splitHighColour;
    float shadowHue;
    float shadowTone;
    float highHue;
    float highTone;
    float splitBalance;
    float splitSoftness;
    float splitMix;
    int32_t filmMode;
    float modeMix;
    int32_t lens;
    float diffusion;
    float bloom;
    float halation;
    float radius;
    float threshold;
    float vignette;
    float grain;
    float grainSize;
    float grainChroma;
    int32_t view;
    int32_t bypass;
    float whites;
    float blacks;
    int32_t movieLook;
    float movieMix;
    int32_t colourResponse;
    float colourRed;
    float colourGreen;
    float colourBlue;
    int32_t curvePreset;
    float curveMix;
    float curveMasterBlack;
    float curveMasterShadow;
    float curveMasterMid;
    float curveMasterHighlight;
    float curveMasterWhite;
    float curveRedBlack;
    float curveRedShadow;
    float curveRedMid;
    float curveRedHighlight;
    float curveRedWhite;
    float curveGreenBlack;
    float curveGreenShadow;
    float curveGreenMid;
    float curveGreenHighlight;
    float curveGreenWhite;
    float curveBlueBlack;
    float curveBlueShadow;
    float curveBlueMid;
    float curveBlueHighlight;
    float curveBlueWhite;
    float glowOpacity;
    float glowRadius;
    float glowThreshold;
    float3 glowColour;
    float dustAmount;
    float dustOpacity;
    float dustSize;
    float dustSpeed;
    float dustSeed;
    float3 dustColour;
    // Printer lights, then the film's motion.
    float printerRed;
    float printerGreen;
    float printerBlue;
    float weave;
    float weaveSpeed;
    float motionSeed;
    float flicker;
    // The encoding the result is written in; 0, "Same as Input", is the input's own.
    int32_t outputSpace;
};

// 15 choices + 5 booleans + 100 doubles + 4 colours of three floats.
static_assert(sizeof(KHParams) == (15 + 5 + 100 + 4 * 3) * 4, "KHParams must be a flat record of 32-bit fields");
