/*
 * Picks the widest instruction set this CPU runs and sends each run of pixels or values to the
 * build of the chain compiled for it. A caller asks kh_best_target once, checks a frame with
 * kh_fits_fast_path, then passes the target to the run functions, each of which is a switch over
 * it. Those functions repeat neither check: a target the CPU lacks would execute instructions it
 * does not know. A target without a case of its own takes the scalar route.
 */
#include "kernel/fast/targets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/grade.h"

// One pair per compiled target, from kernel/fast/run.cpp.
#define KH_DECLARE_TARGET(name)                                                                                  \
    void kh_grade_run_##name(const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in, float* out); \
    void kh_decode_run_##name(int32_t space, int32_t count, const float* in, float* out);                         \
    void kh_glow_bright_run_##name(int32_t space, float threshold, int32_t count, const float* in, float* out); \
    void kh_maths_run_##name(KHMathsOp op, int32_t count, const float* a, const float* b, float* out);           \
    void kh_lut_run_##name(const float* block, int32_t table, int32_t count, const float* in, float* out);       \
    void kh_stock_coordinate_run_##name(const KHStockShaper& shaper, int32_t count, const float* in, float* out); \
    void kh_glow_across_run_##name(const KHGlowTaps& taps, int32_t width, const float* bright, float* across);   \
    void kh_glow_down_run_##name(const KHGlowTaps& taps, const KHPlane& across, int32_t y, int32_t x, int32_t count, \
                                 float* row);
// The suffixes must match the KH_FAST_NAME each build of run.cpp is given, and the parameter types
// its definitions, or the program does not link.
KH_DECLARE_TARGET(sse41)
KH_DECLARE_TARGET(avx2)
KH_DECLARE_TARGET(avx512)

const char* kh_target_name(KHTarget target) {
    switch (target) {
        case KHTarget::SSE41: return "sse41";
        case KHTarget::AVX2: return "avx2";
        case KHTarget::AVX512: return "avx512";
        default: return "scalar";
    }
}

bool kh_target_runs(KHTarget target) {
    switch (target) {
        case KHTarget::Scalar: return true;
#if defined(__x86_64__) || defined(_M_X64)
        case KHTarget::SSE41: return __builtin_cpu_supports("sse4.1");
        // FMA has a CPU feature flag of its own, so AVX2 support alone does not prove it.
        case KHTarget::AVX2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case KHTarget::AVX512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
#endif
        // Off x86-64 the vector cases above are compiled out and land here, which leaves scalar as
        // the only target that runs.
        default: return false;
    }
}

KHTarget kh_best_target() {
    // Worked out on the first call and kept, with the initialisation guarded by the language
    // against concurrent first calls; a later change of KH_TARGET has no effect.
    static const KHTarget best = [] {
        KHTarget widest = KHTarget::Scalar;
        // The list runs from narrowest to widest, so the last target that passes is the widest.
        for (KHTarget t : kKHTargets)
            if (kh_target_runs(t)) widest = t;
        // A narrower target on request, for measurements and tests.
        if (const char* asked = std::getenv("KH_TARGET")) {
            // Widths are compared by enum value, so the values must keep rising with width. Asking
            // for avx512 (3) where AVX2 (2) is the widest matches the name but fails the
            // comparison, and like an unknown name falls through to the widest.
            for (KHTarget t : kKHTargets)
                if (std::strcmp(asked, kh_target_name(t)) == 0 && static_cast<int32_t>(t) <= static_cast<int32_t>(widest))
                    return t;
        }
        return widest;
    }();
    return best;
}

namespace {

// The largest float offset that a read of this view can reach from its data pointer.
bool fits(const KHSource& s) {
    if (!s.r.data) return true;
    // Computed in 64 bits because the product itself can pass the 32-bit limit: 30000 rows with a
    // stride of 120000 floats reach 3.6 billion and are refused, while 20000 rows of 80000 reach
    // about 1.6 billion and fit. A negative stride, for rows stored bottom up, counts by its size.
    const int64_t reach = int64_t(s.height()) * (s.r.stride < 0 ? -int64_t(s.r.stride) : int64_t(s.r.stride)) +
                          int64_t(s.width()) * s.r.step + 4;
    return reach < INT32_MAX;
}

}  // namespace

// The glow's planes are tested along with the two sources, and one view too large refuses the
// whole frame.
bool kh_fits_fast_path(const KHFrame& f) {
    const auto fitsPlane = [](const KHPlane& p) {
        return int64_t(p.height) * int64_t(p.stride) + int64_t(p.width) < INT32_MAX;
    };
    return fits(f.source) && fits(f.prepared->linearSource) && fitsPlane(f.prepared->glow.bright) &&
           fitsPlane(f.prepared->glow.sum);
}

void kh_grade_run(KHTarget target, const KHFrame& f, int32_t y, int32_t x, int32_t count, const float* in,
                  float* out) {
    switch (target) {
        case KHTarget::SSE41: return kh_grade_run_sse41(f, y, x, count, in, out);
        case KHTarget::AVX2: return kh_grade_run_avx2(f, y, x, count, in, out);
        case KHTarget::AVX512: return kh_grade_run_avx512(f, y, x, count, in, out);
        default: return kh_grade_run<float>(f, y, x, count, in, out);
    }
}

void kh_decode_run(KHTarget target, int32_t space, int32_t count, const float* in, float* out) {
    switch (target) {
        case KHTarget::SSE41: return kh_decode_run_sse41(space, count, in, out);
        case KHTarget::AVX2: return kh_decode_run_avx2(space, count, in, out);
        case KHTarget::AVX512: return kh_decode_run_avx512(space, count, in, out);
        default: return kh_decode_run_scalar(space, count, in, out);
    }
}

void kh_glow_bright_run(KHTarget target, int32_t space, float threshold, int32_t count, const float* in, float* out) {
    switch (target) {
        case KHTarget::SSE41: return kh_glow_bright_run_sse41(space, threshold, count, in, out);
        case KHTarget::AVX2: return kh_glow_bright_run_avx2(space, threshold, count, in, out);
        case KHTarget::AVX512: return kh_glow_bright_run_avx512(space, threshold, count, in, out);
        default: return kh_glow_bright_run_scalar(space, threshold, count, in, out);
    }
}

// The vector builds load b alongside a for every operation, so b must hold `count` values even
// where the operation ignores them or, as PowPositive does, takes its exponent from b[0] alone.
void kh_maths_run(KHTarget target, KHMathsOp op, int32_t count, const float* a, const float* b, float* out) {
    switch (target) {
        case KHTarget::SSE41: return kh_maths_run_sse41(op, count, a, b, out);
        case KHTarget::AVX2: return kh_maths_run_avx2(op, count, a, b, out);
        case KHTarget::AVX512: return kh_maths_run_avx512(op, count, a, b, out);
        default:
            for (int32_t i = 0; i < count; ++i) {
                switch (op) {
                    case KHMathsOp::Pow: out[i] = kh_pow(a[i], b[i]); break;
                    case KHMathsOp::PowPositive: out[i] = kh_pow_pos(a[i], b[0]); break;
                    case KHMathsOp::Exp2: out[i] = kh_exp2(a[i]); break;
                    case KHMathsOp::Turn: out[i] = kh_fmod(a[i], 360.0f); break;
                    default: out[i] = kh_log2(a[i]);
                }
            }
    }
}

void kh_lut_run(KHTarget target, const float* block, int32_t table, int32_t count, const float* in, float* out) {
    switch (target) {
        case KHTarget::SSE41: return kh_lut_run_sse41(block, table, count, in, out);
        case KHTarget::AVX2: return kh_lut_run_avx2(block, table, count, in, out);
        case KHTarget::AVX512: return kh_lut_run_avx512(block, table, count, in, out);
        default:
            for (int32_t i = 0; i < count; ++i) {
                // The channels lie one after another, not interleaved: with a count of 100, sample
                // 5 reads in[5], in[105] and in[205].
                const float3 c = kh_lut(block, table, in[i], in[count + i], in[2 * count + i]);
                out[i] = c.x;
                out[count + i] = c.y;
                out[2 * count + i] = c.z;
            }
    }
}

void kh_stock_coordinate_run(KHTarget target, const KHStockShaper& shaper, float stops, int32_t count,
                             const float* in, float* out) {
    switch (target) {
        case KHTarget::SSE41: return kh_stock_coordinate_run_sse41(shaper, count, in, out);
        case KHTarget::AVX2: return kh_stock_coordinate_run_avx2(shaper, count, in, out);
        case KHTarget::AVX512: return kh_stock_coordinate_run_avx512(shaper, count, in, out);
        default: {
            // Only this branch reads `stops`, and it leaves the shaper alone; the two routes are
            // comparable only when the shaper was made for the same exposure. One stop doubles the
            // light.
            const float exposure = exp2f(stops);
            for (int32_t i = 0; i < count; ++i) out[i] = kh_stock_shape(kh_working_decode1(in[i]) * exposure);
        }
    }
}

void kh_glow_across_run(KHTarget target, const KHGlowTaps& taps, int32_t width, const float* bright, float* across) {
    switch (target) {
        case KHTarget::SSE41: return kh_glow_across_run_sse41(taps, width, bright, across);
        case KHTarget::AVX2: return kh_glow_across_run_avx2(taps, width, bright, across);
        case KHTarget::AVX512: return kh_glow_across_run_avx512(taps, width, bright, across);
        default: return kh_glow_across_run_scalar(taps, width, bright, across);
    }
}

// The rows of `across` around y must already be filled by kh_glow_across_run. `row` is both input
// and output and starts at column x, so with x at 64, row[0] belongs to column 64.
void kh_glow_down_run(KHTarget target, const KHGlowTaps& taps, const KHPlane& across, int32_t y, int32_t x,
                      int32_t count, float* row) {
    switch (target) {
        case KHTarget::SSE41: return kh_glow_down_run_sse41(taps, across, y, x, count, row);
        case KHTarget::AVX2: return kh_glow_down_run_avx2(taps, across, y, x, count, row);
        case KHTarget::AVX512: return kh_glow_down_run_avx512(taps, across, y, x, count, row);
        default: return kh_glow_down_run_scalar(taps, across, y, x, count, row);
    }
}
