// The forty look presets, with skin protection.
#pragma once

#include <cstdint>

#include "kernel/recipe.h"
#include "kernel/stages/09_masks.h"
#include "kernel/types.h"

// The recipe of a "Look" option; the neutral recipe for "Neutral - No Look" and
// for any position outside the table.
KHRecipe kh_look_recipe(int32_t look);

// True when the look runs and its skin protection reads the skin mask.
bool kh_looks_protects_skin(const KHParams& p);

float3 kh_looks(float3 c, const KHMasks& m, const KHParams& p);
