// The fast path: the chain of kernel/grade.h compiled for several instruction
// sets, one translation unit each (kernel/fast/run.cpp), and the choice of the
// widest one this CPU runs. The scalar target is the reference itself.
#pragma once

#include <cstdint>

#include "kernel/frame.h"

enum class KHTarget : int32_t { Scalar = 0, SSE41, AVX2, AVX512 };

// Every target compiled into this build, narrowest first.
constexpr KHTarget kKHTargets[] = {KHTarget::Scalar, KHTarget::SSE41, KHTarget::AVX2, KHTarget::AVX512};

const char* kh_target_name(KHTarget target);
// True when this build carries the target and this CPU and OS run it.
bool kh_target_runs(KHTarget target);
// The widest target that runs here; KH_TARGET=scalar|sse41|avx2|avx512 in the
// environment picks a narrower one (never a wider one than runs).
KHTarget kh_best_target();

// True when the fast targets may address every pixel the frame reads with
// 32-bit offsets; otherwise the frame is rendered on the scalar target.
bool kh_fits_fast_path(const KHFrame& f);

// Grades `count` pixels of image-relative row y from x on; `in` and `out` are
// RGBA rows (four floats a pixel) starting at that pixel; alpha is copied.
void kh_grade_run(KHTarget target, const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in,
                  float* out);

// Decodes `count` RGBA pixels from `space` into (red, green, blue, 0).
void kh_decode_run(KHTarget target, int32_t space, int32_t count, const float* in, float* out);

// The glowing part of `count` RGBA pixels encoded in `space` (max(luma - threshold, 0)
// of the linear colour), one float each.
void kh_glow_bright_run(KHTarget target, int32_t space, float threshold, int32_t count, const float* in, float* out);

// The lane maths the chain spends its time in, over plain arrays, for tests:
// out[i] = pow(a[i], b[i]), exp2(a[i]) or log2(a[i]) on `target`; PowPositive
// is the curves' power of a base of 0 or more to the positive exponent b[0],
// Turn the remainder of a[i] over 360 that the hue rotation takes.
enum class KHMathsOp : int32_t { Pow, PowPositive, Exp2, Log2, Turn };
void kh_maths_run(KHTarget target, KHMathsOp op, int32_t count, const float* a, const float* b, float* out);

// The film-stock sampler kh_lut over plain arrays, for tests and benchmarks:
// `count` samples of table `table` of `block`, red, green and blue inputs at
// in, in + count and in + 2 count, outputs laid out the same way in out.
void kh_lut_run(KHTarget target, const float* block, int32_t table, int32_t count, const float* in, float* out);

// The film foundation's table coordinate of `count` working-encoded values, for
// tests: on a fast target from the shaper's table (which must be ready), on the
// scalar one by the reference chain at stock exposure `stops`.
void kh_stock_coordinate_run(KHTarget target, const KHStockShaper& shaper, float stops, int32_t count,
                             const float* in, float* out);

// The glow's grid summed in two passes of nine (see KHGlowTaps): `across` from
// one row of `width` glowing parts; then, over the rows `across` holds around
// row y, `count` sums from column x on, each written over its pixel's glowing
// part in `row`.
void kh_glow_across_run(KHTarget target, const KHGlowTaps& taps, int32_t width, const float* bright, float* across);
void kh_glow_down_run(KHTarget target, const KHGlowTaps& taps, const KHPlane& across, int32_t y, int32_t x,
                      int32_t count, float* row);
