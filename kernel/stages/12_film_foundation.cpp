#include "kernel/stages/12_film_foundation.h"

#include "kernel/colour.h"
#include "kernel/hue.h"
#include "kernel/options.h"
#include "resources/lut.h"

int32_t kh_stock_table(int32_t negativeStock, int32_t printStock) {
    if (negativeStock <= kNegativeOff || negativeStock >= kNegativeCount) return -1;
    if (printStock < kPrint2383 || printStock >= kPrintCount) return -1;
    return 2 * (negativeStock - 1) + printStock;
}
