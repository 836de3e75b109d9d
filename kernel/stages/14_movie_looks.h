// Movie looks: eight genre grades.
#pragma once

#include <cstdint>

#include "kernel/recipe.h"
#include "kernel/types.h"

// The recipe of a "Movie Look" option from "Desert Epic" on; positions past the
// last option use the last row.
KHRecipe kh_movie_recipe(int32_t movieLook);

float3 kh_movie_looks(float3 c, const KHParams& p);
