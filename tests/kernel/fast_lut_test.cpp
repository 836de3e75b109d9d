// The fast path's film-stock sampler against the scalar one, on every fast target
// this CPU runs: within a few units in the last place over random cells and over
// every kind of edge input, reading nothing past the end of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "kernel/fast/targets.h"
#include "resources/resources.h"
#include "tests/random.h"
#include "tests/kernel/pre_pass.h"

namespace {

using kh::test::fastTargets;

using kh::test::Random;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kTables = 2;
constexpr size_t kTableFloats = 3 * kStockTableEntries;

// Two tables of pseudo-random values in [0, 4) whose last float is the last
// readable one: the page after it is mapped without access, so that a read past
// the end of the last table faults instead of passing unseen.
class GuardedTables {
public:
    GuardedTables() {
        const size_t bytes = kTables * kTableFloats * sizeof(float);
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
#else
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
        span_ = (bytes + page - 1) / page * page + page;
#ifdef _WIN32
        mapping_ = VirtualAlloc(nullptr, span_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        if (mapping_ != nullptr) VirtualProtect(static_cast<char*>(mapping_) + span_ - page, page, PAGE_NOACCESS, &old);
#else
        mapping_ = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping_ == MAP_FAILED) mapping_ = nullptr;
        if (mapping_ != nullptr) mprotect(static_cast<char*>(mapping_) + span_ - page, page, PROT_NONE);
#endif
        if (mapping_ == nullptr) {
            fallback_.resize(kTables * kTableFloats);
            data_ = fallback_.data();
        } else {
            data_ = reinterpret_cast<float*>(static_cast<char*>(mapping_) + span_ - page - bytes);
        }
        Random rng(0x1a7e5u);
        for (size_t i = 0; i < kTables * kTableFloats; ++i) data_[i] = static_cast<float>(4.0 * rng.unit());
    }
    ~GuardedTables() {
        if (mapping_ == nullptr) return;
#ifdef _WIN32
        VirtualFree(mapping_, 0, MEM_RELEASE);
#else
        munmap(mapping_, span_);
#endif
    }
    GuardedTables(const GuardedTables&) = delete;
    GuardedTables& operator=(const GuardedTables&) = delete;
    const float* data() const { return data_; }

private:
    void* mapping_ = nullptr;
    size_t span_ = 0;
    float* data_ = nullptr;
    std::vector<float> fallback_;
};

// Inputs the clamp and the cell choice treat specially: the ends of the range
// and the floats beside them, grid lines and their neighbours, values outside
// the range, infinities, NaN, subnormals and signed zeros.
std::vector<float> edgeInputs() {
    std::vector<float> v = {0.0f,
                            -0.0f,
                            1.0f,
                            std::nextafter(1.0f, 0.0f),
                            std::nextafter(1.0f, 2.0f),
                            std::nextafter(0.0f, 1.0f),
                            std::numeric_limits<float>::min(),
                            -1e-30f,
                            -0.3f,
                            1.7f,
                            3e38f,
                            -3e38f,
                            kInf,
                            -kInf,
                            kNaN,
                            -kNaN};
    for (int32_t k = 0; k <= 64; ++k) {
        const float line = static_cast<float>(k) / 64.0f;
        v.push_back(line);
        v.push_back(std::nextafter(line, 0.0f));
        v.push_back(std::nextafter(line, 1.0f));
    }
    return v;
}

// Planar samples: red, green and blue of sample i at i, n + i and 2 n + i.
struct Samples {
    std::vector<float> r, g, b;
    void add(float x, float y, float z) {
        r.push_back(x);
        g.push_back(y);
        b.push_back(z);
    }
    std::vector<float> planar() const {
        std::vector<float> p(r);
        p.insert(p.end(), g.begin(), g.end());
        p.insert(p.end(), b.begin(), b.end());
        return p;
    }
};

std::vector<float> sample(KHTarget target, const float* block, int32_t table, const Samples& s) {
    const std::vector<float> in = s.planar();
    std::vector<float> out(in.size());
    kh_lut_run(target, block, table, static_cast<int32_t>(s.r.size()), in.data(), out.data());
    return out;
}

TEST(FastLut, EveryTargetSamplesAsTheScalarSamplerDoes) {
    const auto targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    const GuardedTables tables;
    const std::vector<float> edges = edgeInputs();
    const auto inRange = [](Random& rng) { return static_cast<float>(1.2 * rng.unit() - 0.1); };

    // Each kind of input in its own runs, with a count that leaves a partial batch.
    const struct Kind {
        const char* name;
        std::function<void(Random&, Samples&)> fill;
    } kinds[] = {
        {"random cells, a few inputs outside [0, 1]",
         [&](Random& rng, Samples& s) {
             for (int32_t i = 0; i < 20011; ++i) s.add(inRange(rng), inRange(rng), inRange(rng));
         }},
        {"one edge input, the other two random",
         [&](Random& rng, Samples& s) {
             for (float e : edges)
                 for (int32_t i = 0; i < 7; ++i) {
                     s.add(e, inRange(rng), inRange(rng));
                     s.add(inRange(rng), e, inRange(rng));
                     s.add(inRange(rng), inRange(rng), e);
                 }
         }},
        {"edge inputs in all three",
         [&](Random& rng, Samples& s) {
             const auto edge = [&] { return edges[rng.next() % edges.size()]; };
             for (int32_t i = 0; i < 30011; ++i) {
                 const float x = edge(), y = edge();
                 s.add(x, y, edge());
             }
         }},
    };

    for (KHTarget target : targets) {
        SCOPED_TRACE(kh_target_name(target));
        double worst = 0.0;
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            for (int32_t table = 0; table < kTables; ++table) {
                Random rng(0x5eed0u + static_cast<uint64_t>(table));
                Samples s;
                kind.fill(rng, s);
                const std::vector<float> want = sample(KHTarget::Scalar, tables.data(), table, s);
                const std::vector<float> got = sample(target, tables.data(), table, s);
                const size_t n = s.r.size();
                for (size_t i = 0; i < want.size(); ++i) {
                    const double err = std::fabs(double(got[i]) - double(want[i]));
                    if (want[i] != 0.0f) worst = std::max(worst, err / std::fabs(double(want[i])));
                    ASSERT_LE(err, 1e-6 * std::fabs(double(want[i])) + 1e-7)
                        << "table " << table << ", channel " << i / n << " of (" << s.r[i % n] << ", " << s.g[i % n]
                        << ", " << s.b[i % n] << "): " << got[i] << ", want " << want[i];
                }
            }
        }
        RecordProperty(std::string("worst_relative_") + kh_target_name(target), std::to_string(worst));
    }
}

}  // namespace
