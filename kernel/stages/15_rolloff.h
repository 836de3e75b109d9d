// Highlight roll-off and black lift.
#pragma once

#include "kernel/types.h"

float3 kh_rolloff(float3 c, const KHParams& p);
