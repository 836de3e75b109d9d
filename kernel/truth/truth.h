// The truth: the chain of kernel/grade.h run over double lanes, for tests and
// measurements only (it is not linked into the plug-in). It reads the same
// frame as the reference: the source, the prepared record and the pre-pass
// planes, all of them float; only what is worked out per pixel is double.
#pragma once

#include <cstdint>

#include "kernel/frame.h"
#include "kernel/types.h"

// Grades `count` pixels of image-relative row y from x on; `in` is an RGBA row
// (four floats a pixel) starting at that pixel, `out` four doubles a pixel:
// red, green and blue as graded, alpha copied.
void kh_grade_run_truth(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in, double* out);

// One pixel at image-relative (x, y) from a source colour given in double.
KHRgb<double> kh_grade_truth(const KHFrame& f, const KHRgb<double>& source, int32_t x, int32_t y);

// The pre-pass runs in double: `count` RGBA pixels decoded from `space` into
// (red, green, blue, 0), and their glowing part, one double each.
void kh_decode_run_truth(int32_t space, int32_t count, const float* in, double* out);
void kh_glow_bright_run_truth(int32_t space, float threshold, int32_t count, const float* in, double* out);
