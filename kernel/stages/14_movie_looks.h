// Movie looks.
#pragma once

#include "kernel/types.h"

float3 kh_movie_looks(float3 c, const KHParams& p);
