// The frame-varying answer hosts cache by: a picture said not to depend on the
// frame must be the same picture at every frame, and the parameters named as
// the answer's inputs must be all that can change it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "kernel/grade.h"
#include "tests/kernel/samples.h"

namespace kh::test {
namespace {

TEST(FrameDependency, ASteadyAnswerMeansTheSamePictureAtEveryFrame) {
    Random rng(2024);
    const std::vector<Knob> knobs = pageKnobs();
    const TestImage image = [] {
        TestImage img(48, 27, float3{0.0f, 0.0f, 0.0f});
        for (int32_t y = 0; y < img.height; ++y)
            for (int32_t x = 0; x < img.width; ++x)
                img.set(x, y, float3{0.02f * x, 0.035f * y, 0.5f});
        return img;
    }();
    int steady = 0, varying = 0, seenMoving = 0;
    for (int n = 0; n < 300; ++n) {
        KHParams p = randomParams(rng, knobs, Spread::InRange);
        // Grain and dust are rare among the page's parameters; put them on often.
        if (rng.chance(0.3)) p.grain = rng.chance(0.5) ? 0.0f : inRangeFloat(rng, 0.01, 2.0);
        if (rng.chance(0.3)) p.dustAmount = inRangeFloat(rng, 0.2, 1.0);
        if (rng.chance(0.2)) p.dustSpeed = 0.0f;
        bool moved = false;
        for (int32_t y = 0; y < image.height && !moved; y += 2)
            for (int32_t x = 0; x < image.width && !moved; ++x)
                moved = !sameBits(image.transform(x, y, p, neutralishBlock().data(), 0),
                                  image.transform(x, y, p, neutralishBlock().data(), 7));
        if (kh_depends_on_frame(p)) {
            ++varying;
            seenMoving += moved;
        } else {
            ++steady;
            EXPECT_FALSE(moved) << "case " << n << ": said steady, but frames 0 and 7 differ";
        }
    }
    EXPECT_GT(steady, 50);
    EXPECT_GT(varying, 50);
    EXPECT_GT(seenMoving, varying * 3 / 4) << "most varying settings visibly move";
}

// A field off the list that could flip the answer would leave a host holding a
// stale answer after that parameter changed.
TEST(FrameDependency, OnlyTheNamedParametersChangeTheAnswer) {
    std::set<std::string> named(std::begin(kKHFrameDependencyParams), std::end(kKHFrameDependencyParams));
    for (const std::string& name : named) {
        bool isField = false;
        for (const KHParamsField& f : kKHParamsFields) isField |= name == f.name;
        EXPECT_TRUE(isField) << name;
    }
    KHParams grainy = neutralParams(), dusty = neutralParams(), plain = neutralParams();
    grainy.grain = 0.5f;
    dusty.dustAmount = 0.5f;
    const float probes[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 3.0f, 5.0f, 12.0f, kNaN};
    for (const KHParamsField& f : kKHParamsFields) {
        if (named.count(f.name)) continue;
        for (const KHParams* base : {&grainy, &dusty, &plain}) {
            for (float probe : probes) {
                // Each probe as a float and as a whole number, since the record holds both kinds.
                const int32_t whole = std::isnan(probe) ? 0 : static_cast<int32_t>(probe);
                for (int kind = 0; kind < 2; ++kind) {
                    KHParams p = *base;
                    unsigned char* field = reinterpret_cast<unsigned char*>(&p) + f.offset;
                    if (kind == 0) std::memcpy(field, &probe, sizeof probe);
                    else std::memcpy(field, &whole, sizeof whole);
                    EXPECT_EQ(kh_depends_on_frame(p), kh_depends_on_frame(*base)) << f.name << " = " << probe;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kh::test
