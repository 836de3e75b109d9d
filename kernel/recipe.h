// The look recipe: ten numbers that describe a complete creative grade, and the
// one procedure that applies any of them. Looks, film characters and movie
// looks are tables of these.
#pragma once

#include "kernel/types.h"

struct KHRecipe {
    float contrastPower;        // power on the linear luminance norm about 0.18 grey; 1 = none
    float chromaScale;          // chroma about luma in the working encoding; 0 = monochrome
    float warmth;               // red up, blue down by 0.16 stops per unit
    float shadowTintHue;        // degrees
    float shadowTintAmount;
    float highlightTintHue;     // degrees
    float highlightTintAmount;
    float chromaDensity;        // saturated colours gain chroma and lose brightness
    float lift;                 // added to dark tones
    float rolloff;              // highlight compression above luma 0.65; 0 = off
};

// Leaves a colour unchanged apart from the rounding of the decode/encode pair.
constexpr KHRecipe kNeutralRecipe{1.0f, 1.0f, 0.0f, 210.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Applies the recipe to a working-encoded colour; returns a working-encoded colour.
float3 kh_apply_recipe(float3 colour, KHRecipe recipe);
