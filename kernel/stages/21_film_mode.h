// Monochrome film modes.
#pragma once

#include "kernel/types.h"

float3 kh_film_mode(float3 c, const KHParams& p);
