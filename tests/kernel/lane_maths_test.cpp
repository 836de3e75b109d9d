// The fast path's pow, exp2 and log2 against the same functions in double, on
// every fast target this CPU runs: close in the last places over the whole float
// range, and the special values exactly as the C library gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "kernel/fast/targets.h"
#include "tests/kernel/pre_pass.h"

namespace {

using kh::test::fastTargets;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every 4099th float bit pattern from the smallest subnormal to the largest float:
// all exponents, and mantissas of every shape.
std::vector<float> positiveFloats() {
    std::vector<float> v;
    for (uint32_t bits = 1; bits < 0x7f800000u; bits += 4099u) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v.push_back(f);
    }
    for (float f : {1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 0.5f, 2.0f, 0.18f,
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::denorm_min()})
        v.push_back(f);
    return v;
}

std::vector<float> run(KHTarget target, KHMathsOp op, const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out(a.size());
    kh_maths_run(target, op, static_cast<int32_t>(a.size()), a.data(), b.data(), out.data());
    return out;
}

// Relative error of a float result against the double one, where the double
// result is a normal float; 0 where both are the same class beyond that range.
double relativeError(float got, double want) {
    if (std::fabs(want) > std::numeric_limits<float>::max()) return std::isinf(got) ? 0.0 : 1.0;
    if (std::fabs(want) < std::numeric_limits<float>::min()) return std::fabs(got) < 2.4e-38f ? 0.0 : 1.0;
    return std::fabs(double(got) - want) / std::fabs(want);
}

TEST(LaneMaths, PowExp2AndLog2StayWithinAFewUnitsInTheLastPlace) {
    const auto targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    const std::vector<float> positive = positiveFloats();
    for (KHTarget target : targets) {
        SCOPED_TRACE(kh_target_name(target));
        for (float e : {2.4f, 0.41666666f, -0.8f, 3.7f, 0.5f, -2.0f, 0.01f}) {
            const std::vector<float> exponents(positive.size(), e);
            // The curves' power of a base of 0 or more, which takes the encodings'
            // exponents from tables on some targets, is held to the same bound.
            std::vector<std::pair<const char*, std::vector<float>>> powers = {
                {"pow", run(target, KHMathsOp::Pow, positive, exponents)}};
            if (e > 0.0f) powers.push_back({"curve pow", run(target, KHMathsOp::PowPositive, positive, exponents)});
            for (const auto& [name, got] : powers) {
                double worst = 0.0;
                for (size_t i = 0; i < positive.size(); ++i) {
                    const double want = std::pow(double(positive[i]), double(e));
                    // A result near 2^100 carries the rounding of an exponent near 100.
                    const double allowed = 3e-7 + 6e-8 * std::fabs(std::log2(want)) / 16.0;
                    const double err = relativeError(got[i], want);
                    worst = std::max(worst, err / allowed);
                    ASSERT_LE(err, allowed) << name << "(" << positive[i] << ", " << e << ") = " << got[i]
                                            << ", want " << want;
                }
                RecordProperty(std::string(name) + "_" + std::to_string(e), std::to_string(worst));
            }
        }

        std::vector<float> exponents;
        for (float y = -160.0f; y <= 140.0f; y += 0.0137f) exponents.push_back(y);
        const std::vector<float> twos = run(target, KHMathsOp::Exp2, exponents, exponents);
        for (size_t i = 0; i < exponents.size(); ++i)
            ASSERT_LE(relativeError(twos[i], std::exp2(double(exponents[i]))), 2.5e-7) << "exp2(" << exponents[i] << ")";

        const std::vector<float> logs = run(target, KHMathsOp::Log2, positive, positive);
        for (size_t i = 0; i < positive.size(); ++i) {
            const double want = std::log2(double(positive[i]));
            ASSERT_LE(std::fabs(double(logs[i]) - want), 1.2e-7 * std::max(1.0, std::fabs(want)))
                << "log2(" << positive[i] << ")";
        }
    }
}

TEST(LaneMaths, SpecialValuesAreTheCLibrarys) {
    const auto targets = fastTargets();
    if (targets.empty()) GTEST_SKIP() << "no fast target runs on this CPU";
    const float specials[] = {0.0f, -0.0f, kInf, -kInf, kNaN, -1.0f, -1e-40f, 1e-45f, 1.0f, 3e38f};
    const float exponents[] = {2.4f, -0.8f, 0.41666666f};
    std::vector<float> a, b;
    for (float s : specials)
        for (float e : exponents) {
            a.push_back(s);
            b.push_back(e);
        }
    a.push_back(2.0f);
    b.push_back(kNaN);
    // Exponents a contrast of infinity makes.
    for (float base : {0.5f, 0.9f, 1.0f, 1.2f, 4.0f, 0.0f, kInf})
        for (float e : {kInf, -kInf}) {
            a.push_back(base);
            b.push_back(e);
        }
    // Finite exponents so large that their product with the logarithm leaves the
    // float range: the power is still 0, 1 or infinite as the C library has it.
    for (float base : {1e-30f, 0.1f, 0.5f, 0.75f, 1.0f, 1.2f, 3.0f, 1e30f})
        for (float e : {1e10f, -1e10f, 1e30f, -1e30f, std::numeric_limits<float>::max(),
                        -std::numeric_limits<float>::max()}) {
            a.push_back(base);
            b.push_back(e);
        }
    const auto same = [](float got, float want) {
        if (std::isnan(want)) return std::isnan(got);
        if (std::isinf(want) || want == 0.0f) return got == want;
        return std::fabs(got - want) <= 3e-7f * std::fabs(want) || (std::fabs(want) < 1e-37f && std::fabs(got) < 1e-37f);
    };
    for (KHTarget target : targets) {
        SCOPED_TRACE(kh_target_name(target));
        const std::vector<float> p = run(target, KHMathsOp::Pow, a, b);
        for (float e : {2.4f, 0.41666666f}) {
            const std::vector<float> bases = {0.0f, kInf, kNaN, 1e-45f, 1.0f, 3e38f};
            const std::vector<float> curve = run(target, KHMathsOp::PowPositive, bases, std::vector<float>(6, e));
            for (size_t i = 0; i < bases.size(); ++i)
                EXPECT_TRUE(same(curve[i], powf(bases[i], e))) << "pow(" << bases[i] << ", " << e << ") = " << curve[i];
        }
        const std::vector<float> l = run(target, KHMathsOp::Log2, a, b);
        const std::vector<float> e = run(target, KHMathsOp::Exp2, a, b);
        for (size_t i = 0; i < a.size(); ++i) {
            // The kernel takes powers of non-negative bases only; a negative one is NaN.
            const float wantPow = a[i] < 0.0f ? kNaN : powf(a[i], b[i]);
            EXPECT_TRUE(same(p[i], wantPow)) << "pow(" << a[i] << ", " << b[i] << ") = " << p[i];
            EXPECT_TRUE(same(l[i], log2f(a[i]))) << "log2(" << a[i] << ") = " << l[i];
            EXPECT_TRUE(same(e[i], exp2f(a[i]))) << "exp2(" << a[i] << ") = " << e[i];
        }
    }
}

// The hue rotation takes whole turns off an angle before its sin and cos: on
// every target exactly what fmodf gives, so that a stored angle of any size
// rotates as the reference rotates it, and an angle within a turn is untouched.
TEST(LaneMaths, TurnsComeOffAnglesExactlyAsFmodfTakesThem) {
    std::vector<float> a = {0.0f, -0.0f, 359.99997f, -359.99997f, 360.0f, -360.0f, 720.0f, 1e-30f, -30.0f,
                            16777215.0f, 16777216.0f, -16777217.0f, 1e9f, -1e9f, 3.4e38f, kInf, -kInf, kNaN};
    for (float v : positiveFloats()) {
        if (v > 1e-3f && v < 1e12f) {
            a.push_back(v);
            a.push_back(-v);
        }
    }
    std::vector<KHTarget> targets = fastTargets();
    targets.push_back(KHTarget::Scalar);
    for (KHTarget target : targets) {
        SCOPED_TRACE(kh_target_name(target));
        const std::vector<float> r = run(target, KHMathsOp::Turn, a, a);
        for (size_t i = 0; i < a.size(); ++i) {
            const float want = fmodf(a[i], 360.0f);
            if (std::isnan(want)) {
                ASSERT_TRUE(std::isnan(r[i])) << a[i];
                continue;
            }
            uint32_t got, expected;
            std::memcpy(&got, &r[i], 4);
            std::memcpy(&expected, &want, 4);
            ASSERT_EQ(got, expected) << "fmod(" << a[i] << ", 360) = " << r[i] << ", not " << want;
        }
    }
}

}  // namespace
