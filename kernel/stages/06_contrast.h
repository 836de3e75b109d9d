// Contrast about the pivot, in linear light.
#pragma once

#include "kernel/types.h"

float3 kh_contrast(float3 c, const KHParams& p);
