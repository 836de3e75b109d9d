// Fixed-seed samples for the kernel tests: snapshots drawn over the whole page
// (in range, or anywhere a host or a stored project could put them), source
// pixels, image sizes and frame numbers, a stand-in film-stock block and the
// decoded copy of a source that the render driver makes. Shared, so that every
// test that compares whole-kernel results meets the same kind of cases.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/colour.h"
#include "kernel/frame.h"
#include "params/table.h"
#include "resources/resources.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/kernel/params_fields.h"
#include "tests/random.h"

namespace kh::test {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDenormal = std::numeric_limits<float>::denorm_min();

// One parameter of the page with its place in the snapshot.
struct Knob {
    const ParamRow* row;
    size_t offset;
};

inline std::vector<Knob> pageKnobs() {
    std::vector<Knob> knobs;
    for (size_t g = 0; g < kParameterGroupCount; ++g)
        for (size_t m = 0; m < kParameterGroups[g].memberCount; ++m) {
            const ParamRow& row = kParameterGroups[g].members[m];
            for (const KHParamsField& f : kKHParamsFields)
                if (std::strcmp(f.name, row.name) == 0) knobs.push_back(Knob{&row, f.offset});
        }
    return knobs;
}

// How far a case strays from what the page allows.
enum class Spread {
    InRange,  // every value on the page, every pixel a finite, ordinary value
    Wild,     // out-of-range and non-finite values, unknown options, special pixels
};

inline float wildFloat(Random& rng, double lo, double hi) {
    const float specials[] = {kNaN,       -kNaN,        kInf,     -kInf,   3.0e38f, -3.0e38f, 1.0e30f,  -1.0e30f,
                              -0.0f,      kDenormal,    -kDenormal, 1.0e-30f, 65504.0f, -1.0f,  1.0e9f,   -1.0e9f};
    if (rng.chance(0.5)) return rng.pick(specials);
    // Just past either end of the range, or far beyond it.
    const double span = hi > lo ? hi - lo : 1.0;
    const double beyond = span * (rng.chance(0.5) ? rng.unit() * 0.5 : 1.0 + rng.unit() * 1000.0);
    return static_cast<float>(rng.chance(0.5) ? lo - beyond : hi + beyond);
}

inline int32_t wildIndex(Random& rng, int32_t count) {
    const int32_t specials[] = {-1, -2, count, count + 1, 1000, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    return rng.pick(specials);
}

inline float inRangeFloat(Random& rng, double lo, double hi) {
    // The ends of a range are where divisions and logarithms meet their limits.
    if (rng.chance(0.15)) return static_cast<float>(rng.chance(0.5) ? lo : hi);
    return static_cast<float>(lo + (hi - lo) * rng.unit());
}

// A snapshot with each parameter at its default, in range, or (for a wild case) anywhere.
inline KHParams randomParams(Random& rng, const std::vector<Knob>& knobs, Spread spread) {
    KHParams p = neutralParams();
    auto* base = reinterpret_cast<unsigned char*>(&p);
    // The parameters that joined the page after these samples were first drawn
    // take their values from a generator of their own: every earlier case is
    // drawn as it always was, with them on top.
    Random later = rng.fork(0x466C6D4D6F74ull);
    // Most knobs stay at their default, so that single stages and their neighbours
    // are met on their own as well as all at once.
    const double moved = rng.pick({0.08, 0.25, 0.6, 1.0});
    const double wildShare = spread == Spread::Wild ? rng.pick({0.05, 0.2, 0.5}) : 0.0;
    for (const Knob& k : knobs) {
        Random& draw = k.offset >= offsetof(KHParams, printerRed) ? later : rng;
        if (!draw.chance(moved)) continue;
        const bool wild = draw.chance(wildShare);
        const ParamRow& r = *k.row;
        switch (r.kind) {
            case ParamKind::Choice: {
                const auto count = static_cast<int32_t>(r.optionCount);
                const int32_t v = wild ? wildIndex(draw, count) : draw.below(count);
                std::memcpy(base + k.offset, &v, sizeof v);
                break;
            }
            case ParamKind::Boolean: {
                const int32_t v = wild ? draw.pick({2, -1, INT32_MIN, INT32_MAX}) : draw.below(2);
                std::memcpy(base + k.offset, &v, sizeof v);
                break;
            }
            case ParamKind::Double: {
                const float v = wild ? wildFloat(draw, r.min, r.max) : inRangeFloat(draw, r.min, r.max);
                std::memcpy(base + k.offset, &v, sizeof v);
                break;
            }
            case ParamKind::Colour: {
                float v[3];
                for (float& c : v) c = wild && draw.chance(0.5) ? wildFloat(draw, 0.0, 1.0) : inRangeFloat(draw, 0.0, 1.0);
                std::memcpy(base + k.offset, v, sizeof v);
                break;
            }
        }
    }
    // Bypass and a closed master are tested on their own below.
    if (spread == Spread::InRange) {
        p.bypass = 0;
        if (p.master <= 0.0f) p.master = 0.5f;
    }
    return p;
}

// The source values a case may meet. In range: ordinary encoded values, with the
// signed zeros and subnormals that real footage holds.
inline float randomPixel(Random& rng, Spread spread) {
    if (spread == Spread::Wild && rng.chance(0.35))
        return rng.pick({kNaN, -kNaN, kInf, -kInf, 3.0e38f, -3.0e38f, 1.0e30f, -1.0e30f, 1.0e9f, -1.0e9f, 65504.0f});
    if (rng.chance(0.1)) return rng.pick({0.0f, -0.0f, kDenormal, -kDenormal, 1.0e-30f, 1.0f});
    return static_cast<float>(-0.1 + 1.6 * rng.unit());
}

struct Size {
    int32_t width, height;
};
constexpr Size kSizes[] = {{1, 1}, {1, 2}, {2, 1}, {1, 37}, {37, 1}, {1, 4000}, {4000, 1}, {3, 3}, {64, 36}, {17, 240}};

// One image per size and spread, filled once from the generator.
struct Source {
    Size size;
    Spread spread;
    TestImage image;
};

inline std::vector<Source> randomSources(Random& rng) {
    std::vector<Source> sources;
    for (Spread spread : {Spread::InRange, Spread::Wild})
        for (const Size& s : kSizes) {
            Source src{s, spread, TestImage(s.width, s.height, float3{0.0f, 0.0f, 0.0f})};
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x)
                    src.image.set(x, y, float3{randomPixel(rng, spread), randomPixel(rng, spread),
                                               randomPixel(rng, spread)});
            sources.push_back(std::move(src));
        }
    return sources;
}

// Sixteen tables that undo the stock shaper, each with its own small colour
// cast: a block of the real size whose answers stay near the input.
inline const std::vector<float>& neutralishBlock() {
    static const std::vector<float> block = [] {
        std::vector<float> b(kStockFloats);
        float linear[kStockGrid];
        for (int32_t i = 0; i < kStockGrid; ++i)
            linear[i] = kh_di_decode(static_cast<float>(i) / 64.0f * 0.85f - 0.05f);
        size_t n = 0;
        for (int32_t t = 0; t < kStockTables; ++t) {
            const float cast[3] = {1.0f + 0.01f * t, 1.0f, 1.0f - 0.01f * t};
            for (int32_t bi = 0; bi < kStockGrid; ++bi)
                for (int32_t gi = 0; gi < kStockGrid; ++gi)
                    for (int32_t ri = 0; ri < kStockGrid; ++ri) {
                        b[n++] = linear[ri] * cast[0];
                        b[n++] = linear[gi] * cast[1];
                        b[n++] = linear[bi] * cast[2];
                    }
        }
        return b;
    }();
    return block;
}

// The case in words: image, position, frame, source pixel and every knob off its default.
inline std::string describe(const KHParams& p, const std::vector<Knob>& knobs, const Source& s, int32_t x, int32_t y,
                     int32_t frame, bool stocks) {
    std::ostringstream out;
    out.precision(9);
    const float3 c = s.image.pixel(x, y);
    out << s.size.width << "x" << s.size.height << (s.spread == Spread::Wild ? " wild" : " in-range") << " at (" << x
        << ", " << y << ") frame " << frame << (stocks ? " with" : " without") << " stocks; source " << c.x << " "
        << c.y << " " << c.z << ";";
    const KHParams n = neutralParams();
    for (const Knob& k : knobs) {
        const bool colour = k.row->kind == ParamKind::Colour;
        const size_t bytes = colour ? sizeof(float3) : 4;
        const auto* a = reinterpret_cast<const unsigned char*>(&p) + k.offset;
        if (std::memcmp(a, reinterpret_cast<const unsigned char*>(&n) + k.offset, bytes) == 0) continue;
        out << " " << k.row->name << "=";
        for (size_t i = 0; i < bytes; i += 4) {
            if (i) out << ",";
            if (k.row->kind == ParamKind::Choice || k.row->kind == ParamKind::Boolean) {
                int32_t v;
                std::memcpy(&v, a + i, 4);
                out << v;
            } else {
                float v;
                std::memcpy(&v, a + i, 4);
                out << v;
            }
        }
    }
    return out.str();
}

// A decoded copy of the whole source, as the render driver makes for the lens and the glow.
struct LinearCopy {
    std::vector<float> rows;
    KHSource view;
};

inline LinearCopy linearCopy(const TestImage& image, int32_t space) {
    LinearCopy copy;
    copy.rows.resize(static_cast<size_t>(image.width) * image.height * 4);
    const KHSource src{image.view(0), image.view(1), image.view(2)};
    for (int32_t y = 0; y < image.height; ++y)
        kh_decode_row(src, y, space, copy.rows.data() + static_cast<size_t>(y) * image.width * 4);
    const float* rows = copy.rows.data();
    const int32_t w = image.width, h = image.height;
    copy.view = KHSource{KHTex{rows, 4 * w, 0, w, h}, KHTex{rows, 4 * w, 1, w, h}, KHTex{rows, 4 * w, 2, w, h}, true};
    return copy;
}

// Frame numbers a render may meet besides ordinary ones: the ends of the range.
inline constexpr int32_t kFrames[] = {0, 1, -1, 12, 86400, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};

}  // namespace kh::test
