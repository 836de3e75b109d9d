#include "kernel/stages/12_film_foundation.h"

#include <cmath>

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "resources/lut.h"

namespace {

// The shaped domain covers log values -0.05 to 0.8 (linear about -0.0048 to 15.08).
constexpr float kShapeOffset = 0.05f;
constexpr float kShapeSpan = 0.85f;

}  // namespace

int32_t kh_stock_table(int32_t negativeStock, int32_t printStock) {
    if (negativeStock <= kNegativeOff || negativeStock >= kNegativeCount) return -1;
    if (printStock < kPrint2383 || printStock >= kPrintCount) return -1;
    return 2 * (negativeStock - 1) + printStock;
}

float kh_stock_shape(float linear) {
    const float u = (kh_di_encode(linear) + kShapeOffset) / kShapeSpan;
    return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
}

float3 kh_film_foundation(float3 c, const float* stocks, const KHParams& p) {
    if (p.negativeStock <= kNegativeOff || p.filmMix <= 0.0f) return c;

    const float exposure = exp2f(p.stockExposure);
    const float3 l = kh_working_decode(c);
    float3 S = kh_scale(l, exposure);

    // A pair outside the tables keeps the exposed colour: only the stock exposure acts.
    const int32_t table = kh_stock_table(p.negativeStock, p.printStock);
    if (table >= 0 && stocks != nullptr)
        S = kh_lut(stocks, table, kh_stock_shape(S.x), kh_stock_shape(S.y), kh_stock_shape(S.z));

    const float3 F = kh_working_encode(S);
    return kh_blend(c, F, p.filmMix);
}
