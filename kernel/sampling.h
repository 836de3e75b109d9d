// Float to integer conversion for sample offsets and lattice cells.
#pragma once

#include <cstdint>

// Truncates towards zero like a plain cast, but without undefined behaviour:
// NaN gives 0 and magnitudes are held within 2^30, far beyond any image, frame
// or lattice the kernel meets, so adding a pixel position cannot overflow.
inline int32_t kh_to_int(float v) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (!(v == v)) return 0;
    if (v > kLimit) return static_cast<int32_t>(kLimit);
    if (v < -kLimit) return -static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(v);
}
