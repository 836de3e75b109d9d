// A small random generator of our own (splitmix64), so that fixed-seed samples in
// the tests are the same with every standard library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kh::test {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    bool chance(double p) { return unit() < p; }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) { return items[next() % N]; }
    // A generator of its own that starts from this one's state without taking a
    // number from it, so that this one's sequence stays as it was.
    Random fork(uint64_t salt) const { return Random(state_ ^ salt); }

private:
    uint64_t state_;
};

}  // namespace kh::test
