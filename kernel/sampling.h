// Float to integer conversion for sample offsets and lattice cells.
#pragma once

#include <cstdint>

#include "kernel/lane.h"

// Truncates towards zero like a plain cast, but without undefined behaviour:
// NaN gives 0 and magnitudes are held within 2^30, far beyond any image, frame
// or lattice the kernel meets, so adding a pixel position cannot overflow.
template <class L>
KHInt<L> kh_to_int(L v) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    const L held = kh_select(v > L(kLimit), L(kLimit), kh_select(v < L(-kLimit), L(-kLimit), v));
    return kh_trunc(kh_select(v == v, held, L(0.0f)));
}

// A 32-bit integer mixer with a 24-bit result, in wrap-around arithmetic: the
// grain and the dust hash with their own multipliers and middle shift.
template <class U>
U kh_hash24(U n, uint32_t first, int32_t shift, uint32_t second) {
    n = n ^ (n >> 16);
    n = n * U(first);
    n = n ^ (n >> shift);
    n = n * U(second);
    return (n ^ (n >> 16)) & U(0xFFFFFFu);
}
