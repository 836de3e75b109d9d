/*
 * Runs the kernel's grade, decode and glow templates in double precision, over rows of float RGBA
 * pixels or on one colour.
 */
#include "kernel/truth/truth.h"

#include "kernel/grade.h"

namespace {

// The double lanes of this result make the template calls below deduce double arithmetic. Widening
// a float is exact, so the source enters unchanged; alpha is left to the caller.
KHRgb<double> colourOf(const float* pixel) { return KHRgb<double>{pixel[0], pixel[1], pixel[2]}; }

}  // namespace

void kh_grade_run_truth(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in, double* out) {
    for (int32_t i = 0; i < count; ++i) {
        // Both buffers start at pixel x, so they are indexed by i alone and only the grade's
        // coordinate adds x.
        const KHRgb<double> c = kh_grade(colourOf(in + 4 * i), x + i, y, f);
        double* o = out + 4 * i;
        o[0] = c.x;
        o[1] = c.y;
        o[2] = c.z;
        o[3] = in[4 * i + 3];
    }
}

KHRgb<double> kh_grade_truth(const KHFrame& f, const KHRgb<double>& source, int32_t x, int32_t y) {
    return kh_grade(source, x, y, f);
}

void kh_decode_run_truth(int32_t space, int32_t count, const float* in, double* out) {
    for (int32_t i = 0; i < count; ++i) {
        const KHRgb<double> c = kh_decode(colourOf(in + 4 * i), space);
        out[4 * i + 0] = c.x;
        out[4 * i + 1] = c.y;
        out[4 * i + 2] = c.z;
        out[4 * i + 3] = 0.0;
    }
}

void kh_glow_bright_run_truth(int32_t space, float threshold, int32_t count, const float* in, double* out) {
    // The output is packed: out advances one double a pixel while in advances four floats.
    for (int32_t i = 0; i < count; ++i) out[i] = kh_glow_bright(kh_decode(colourOf(in + 4 * i), space), threshold);
}
