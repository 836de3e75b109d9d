// Film characters: the film recipe.
#pragma once

#include "kernel/types.h"

float3 kh_film_character(float3 c, const KHParams& p);
