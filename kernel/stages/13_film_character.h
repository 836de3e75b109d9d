// Film characters: the film recipe.
#pragma once

#include <cstdint>

#include "kernel/recipe.h"
#include "kernel/types.h"

// The recipe of a "Film Foundation" option from "Warm Print" on; positions past
// the last option use the last row.
KHRecipe kh_film_recipe(int32_t film);

float3 kh_film_character(float3 c, const KHParams& p);
