/*
 * Checks that printer lights act as a gain on each channel in linear light, where one point
 * multiplies its channel by 10^0.025. The first two tests call the stage directly, with no points
 * and then with single and mixed points. The last runs whole images through the full chain twice,
 * once with twelve red points and once with the equal linear red gain, and expects the same
 * picture under several grades.
 */
#include "kernel/stages/08_printer_lights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/kernel/samples.h"

namespace {

using namespace kh::test;

TEST(PrinterLights, NoPointsLeaveEveryColourAsItIs) {
    const KHParams p = neutralParams();
    // Compared by bits, so that a NaN can match itself and a lost sign on zero or a flushed
    // subnormal would show.
    for (const float3& c : {float3{0.18f, 0.5f, 1.0f}, float3{-0.5f, 1e30f, kDenormal}, float3{kNaN, -kInf, -0.0f}})
        EXPECT_TRUE(sameBits(kh_printer_lights(c, p), c));
}

TEST(PrinterLights, APointIsAFortiethOfADecadeOnItsChannelAndPlusIsTowardsIt) {
    struct Case {
        float red, green, blue;
    };
    // The expected gains run from 10^-0.6 = 0.251 for -24 points to 10^0.6 = 3.98 for 24, and 3.5
    // shows that fractions of a point count.
    const Case cases[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 24}, {-24, 12, 3.5f}};
    const float3 grey{0.18f, 0.18f, 0.18f};
    for (const Case& c : cases) {
        KHParams p = neutralParams();
        p.printerRed = c.red;
        p.printerGreen = c.green;
        p.printerBlue = c.blue;
        const float3 out = kh_printer_lights(grey, p);
        // The tolerance is scaled by the expected gain, which makes it a relative error of 2e-7 at
        // either end of the range.
        EXPECT_NEAR(out.x / 0.18f, std::pow(10.0, 0.025 * c.red), 2e-7 * std::pow(10.0, 0.025 * c.red)) << c.red;
        EXPECT_NEAR(out.y / 0.18f, std::pow(10.0, 0.025 * c.green), 2e-7 * std::pow(10.0, 0.025 * c.green));
        EXPECT_NEAR(out.z / 0.18f, std::pow(10.0, 0.025 * c.blue), 2e-7 * std::pow(10.0, 0.025 * c.blue));
    }
}

// Twelve red points are the red channel times 10^0.3 in linear light just before
// the hand-over, which the linear colour gain is too: the whole chain after it
// (a look, a film stock, a film character, curves) takes the two alike.
TEST(PrinterLights, TwelveRedPointsGradeAsRedTimesTenToThePointThreeBeforeTheHandOver) {
    // Twelve points at 0.025 each make the exponent 0.3, a gain of about 1.995.
    const float gain = static_cast<float>(std::pow(10.0, 0.3));
    TestImage image(24, 8, float3{0.0f, 0.0f, 0.0f});
    // Red rises from 0.03 to 0.95 along a row while blue falls from 0.9 to 0.21, and green climbs
    // from row to row, so the chain meets many different hues.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.set(x, y, float3{0.03f + 0.04f * x, 0.05f + 0.11f * y, 0.9f - 0.03f * x});
    struct Setting {
        const char* name;
        void (*set)(KHParams&);
    };
    const Setting settings[] = {
        {"alone", [](KHParams&) {}},
        {"a stock and a look",
         [](KHParams& p) {
             p.negativeStock = 2;
             p.printStock = 1;
             p.look = kLookFilmWarmPrint;
         }},
        {"film character, curves, saturation, linear light",
         [](KHParams& p) {
             p.film = kFilmVividSlide;
             p.curvePreset = 2;
             p.saturation = 1.3f;
             p.space = kSpaceLinearRec709;
         }},
    };
    float worst = 0.0f;
    for (const Setting& s : settings) {
        // Both sets get the same setting, so they differ only in how red is raised.
        KHParams points = neutralParams(), multiplied = neutralParams();
        s.set(points);
        s.set(multiplied);
        points.printerRed = 12.0f;
        // colourRed is an offset from a gain of 1, so about 0.995 here doubles red almost exactly.
        multiplied.colourRed = gain - 1.0f;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                const float3 a = image.transform(x, y, points, neutralishBlock().data());
                const float3 b = image.transform(x, y, multiplied, neutralishBlock().data());
                const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
                for (int c = 0; c < 3; ++c) {
                    // Absolute up to 1 and relative above it: 4.000002 against 4 counts as 5e-7
                    // and passes.
                    const float error = std::fabs(pa[c] - pb[c]) / std::max(1.0f, std::fabs(pb[c]));
                    worst = std::max(worst, error);
                    EXPECT_LE(error, 1e-6f) << s.name << " at " << x << "," << y << " channel " << c;
                }
            }
        // Redder, as a console's key makes it.
        const float3 plain = image.transform(4, 4, [&] {
            // The same setting without points, so that the comparison below sees the points alone.
            KHParams p = neutralParams();
            s.set(p);
            return p;
        }(), neutralishBlock().data());
        const float3 red = image.transform(4, 4, points, neutralishBlock().data());
        // The source pixel is 0.19, 0.49, 0.78, with less red than green, so the check is that the
        // difference grows, not that it is positive.
        EXPECT_GT(red.x - red.y, plain.x - plain.y) << s.name;
    }
    // Printed on success too, to show how much of the 1e-6 limit is used.
    std::printf("twelve red points against red x 10^0.3: largest difference %.3g\n", worst);
}

}  // namespace
