// White balance (temperature and tint), in linear light.
#pragma once

#include "kernel/types.h"

float3 kh_white_balance(float3 c, const KHParams& p);
