// Preset, master and channel curves.
#pragma once

#include "kernel/types.h"

float3 kh_curves(float3 c, const KHParams& p);
