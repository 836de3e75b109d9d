/*
 * Gives the dust cell hash a plain 32-bit scalar entry point.
 */
#include "kernel/stages/24_dust.h"

uint32_t kh_dust_hash(uint32_t n) { return kh_dust_hash_lanes(n); }
