// The reference's own error at the sources next to a pixel, for the accuracy
// rule's second term (see tests/kernel/accuracy.h).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kernel/fast/targets.h"
#include "kernel/truth/truth.h"
#include "params/table.h"
#include "tests/kernel/accuracy.h"
#include "tests/kernel/params_fields.h"

namespace kh::test {

namespace spread_detail {

// The snapshot's fields that hold whole numbers (choices and switches, as the
// page declares them): never nudged.
inline bool holdsWholeNumber(const char* name) {
    for (size_t g = 0; g < kParameterGroupCount; ++g)
        for (size_t m = 0; m < kParameterGroups[g].memberCount; ++m) {
            const ParamRow& row = kParameterGroups[g].members[m];
            if (std::strcmp(row.name, name) == 0) return row.kind == ParamKind::Choice || row.kind == ParamKind::Boolean;
        }
    return false;
}

// Every setting of `p` one unit in the last place up or down: up where bit k of
// the field's position is `up`, so that each pattern moves them differently.
inline KHParams nudgedSettings(const KHParams& p, int32_t k, bool up) {
    KHParams q = p;
    int32_t index = 0;
    for (const KHParamsField& field : kKHParamsFields) {
        if (holdsWholeNumber(field.name)) continue;
        for (size_t at = 0; at < field.size; at += sizeof(float), ++index) {
            auto* value = reinterpret_cast<unsigned char*>(&q) + field.offset + at;
            float v;
            std::memcpy(&v, value, sizeof v);
            const bool higher = (((index >> k) & 1) != 0) == up;
            v = std::nextafter(v, higher ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
            std::memcpy(value, &v, sizeof v);
        }
    }
    return q;
}

inline void widen(std::array<double, 3>& spread, const float* reference, const double* truth) {
    for (int32_t c = 0; c < 3; ++c)
        if (std::isfinite(reference[c]) && std::isfinite(truth[c]))
            spread[c] = std::max(spread[c], std::fabs(double(reference[c]) - truth[c]));
}

}  // namespace spread_detail

// Calls `visit(frame, source)` for pixel (x, y) of `f` at each neighbouring
// input: its source `pixel` (RGBA) one unit in the last place up and down on
// each channel in turn, and the snapshot's settings each one unit up or down in a
// few patterns (which reaches a pixel whose colour does not come from its source,
// as in the grey ramp).
template <class Visit>
void forEachNeighbour(const KHFrame& f, const float* pixel, Visit&& visit) {
    using namespace spread_detail;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (int32_t c = 0; c < 3; ++c)
        for (float towards : {kInfinity, -kInfinity}) {
            float nudged[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
            nudged[c] = std::nextafter(nudged[c], towards);
            visit(f, nudged);
        }
    for (int32_t k = 0; k < 3; ++k)
        for (bool up : {true, false}) {
            const KHParams q = nudgedSettings(*f.params, k, up);
            // The plans follow the settings; the pre-pass planes stay the render's.
            KHPrepared prepared = kh_prepare(q, f.picture.width, f.picture.height);
            prepared.linearSource = f.prepared->linearSource;
            prepared.glow.bright = f.prepared->glow.bright;
            prepared.glow.sum = f.prepared->glow.sum;
            KHFrame g = f;
            g.params = &q;
            g.prepared = &prepared;
            visit(g, pixel);
        }
}

// Per channel, the largest distance between the reference and the truth at the
// neighbouring inputs: how far float rounding carries the reference near this
// pixel.
inline std::array<double, 3> referenceSpread(const KHFrame& f, int32_t y, int32_t x, const float* pixel) {
    std::array<double, 3> spread{0.0, 0.0, 0.0};
    forEachNeighbour(f, pixel, [&](const KHFrame& g, const float* source) {
        float reference[4];
        double truth[4];
        kh_grade_run(KHTarget::Scalar, g, y, x, 1, source, reference);
        kh_grade_run_truth(g, y, x, 1, source, truth);
        spread_detail::widen(spread, reference, truth);
    });
    return spread;
}

// Per channel, the largest move of the truth itself from `truth` at the
// neighbouring inputs: where one unit in the last place of a float input moves
// the answer this far, no float evaluation can be expected nearer.
inline std::array<double, 3> truthSpread(const KHFrame& f, int32_t y, int32_t x, const float* pixel, const double* truth) {
    std::array<double, 3> spread{0.0, 0.0, 0.0};
    forEachNeighbour(f, pixel, [&](const KHFrame& g, const float* source) {
        double moved[4];
        kh_grade_run_truth(g, y, x, 1, source, moved);
        for (int32_t c = 0; c < 3; ++c)
            if (std::isfinite(moved[c]) && std::isfinite(truth[c]))
                spread[c] = std::max(spread[c], std::fabs(moved[c] - truth[c]));
    });
    return spread;
}

// The accuracy rule for pixel (x, y) of `f`, `source` its RGBA input: judged on
// the reference's own error first, and where that breaks it, again with the
// reference's error at the neighbouring inputs.
inline Verdict judgeInFrame(const float* fast, const double* truth, const float* reference, const KHFrame& f,
                            int32_t y, int32_t x, const float* source) {
    const Verdict verdict = judgePixel(fast, truth, reference);
    if (verdict.holds) return verdict;
    const std::array<double, 3> spread = referenceSpread(f, y, x, source);
    return judgePixel(fast, truth, reference, 3, spread.data());
}

}  // namespace kh::test
