// Split toning of shadows and highlights.
#pragma once

#include "kernel/types.h"

float3 kh_split_toning(float3 c, const KHParams& p);
