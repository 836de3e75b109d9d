// The film's motion: the weave's offsets and the flicker's exposure over long
// runs of frames, and the filter that moves the picture.
#include "kernel/motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "kernel/stages/04_exposure.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Holds the picture offset, the flicker and the resampling helpers to numeric bounds instead of
// stored results. The weave and flicker tests ask for a frame's value directly, with no state
// carried over from the frame before, so repeated calls must agree exactly and any frame can be
// asked for first. Long runs then bound the largest step and require a minimum peak, which a
// constant zero would fail. The filter tests work on hand-filled axes: weights are computed from a
// fraction first, then used to combine four taps, while row and reach lookups depend on the
// whole-pixel cell.
KHParams weaving(float weave, float speed, float seed) {
    KHParams p = neutralParams();
    p.weave = weave;
    p.weaveSpeed = speed;
    p.motionSeed = seed;
    return p;
}

// Compares the axes byte by byte, so -0.0 and 0.0 count as different, a NaN matches an identical
// NaN, and any padding in the axis record takes part too.
bool sameWeave(const KHWeave& a, const KHWeave& b) {
    return a.moves == b.moves && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

TEST(Weave, OffsetsStayWithinTheAmountChangeSmoothlyAndRepeatExactly) {
    struct Case {
        float weave, speed, seed;
        int32_t height, firstFrame;
        float largestStep;  // of the amount, from frame to frame
    };
    // At speed 1 a weave, not a jitter; faster speeds may step further.
    const Case cases[] = {
        {4.0f, 1.0f, 1.0f, 1080, 0, 0.4f},       {1.0f, 1.0f, 17.0f, 2160, -500, 0.4f},
        {2.5f, 0.1f, 999.0f, 1080, 86000, 0.04f}, {4.0f, 4.0f, 0.0f, 720, 2147482000, 2.0f},
        {0.01f, 1.0f, 5.0f, 1080, -2147483647, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weave " << c.weave << " speed " << c.speed << " seed " << c.seed);
        const KHParams p = weaving(c.weave, c.speed, c.seed);
        // The weave setting is in pixels of a 1080-line picture and scales with height: 4.0 at 720
        // lines allows about 2.67 pixels, and 1.0 at 2160 lines allows 2.
        const float amount = c.weave * static_cast<float>(c.height) / 1080.0f;
        float step = 0.0f, peak = 0.0f;
        double squares = 0.0;
        KHWeave before = kh_weave(p, c.firstFrame, c.height);
        for (int32_t n = 1; n <= 1000; ++n) {
            // The highest frame reached is 2147482000 + 1000 = 2147483000, still below the int32
            // limit of 2147483647, so the cast back keeps the value.
            const int32_t frame = static_cast<int32_t>(int64_t(c.firstFrame) + n);
            const KHWeave w = kh_weave(p, frame, c.height);
            EXPECT_TRUE(w.moves) << frame;
            EXPECT_LE(std::fabs(w.x.offset), amount) << frame;
            // Vertical movement is held to half the horizontal amount, yet the step below is
            // measured for both axes against the full amount.
            EXPECT_LE(std::fabs(w.y.offset), 0.5f * amount) << frame;
            EXPECT_TRUE(sameWeave(w, kh_weave(p, frame, c.height))) << frame;
            step = std::max({step, std::fabs(w.x.offset - before.x.offset), std::fabs(w.y.offset - before.y.offset)});
            peak = std::max(peak, std::fabs(w.x.offset));
            squares += double(w.x.offset) * w.x.offset;
            before = w;
        }
        EXPECT_LE(step, c.largestStep * amount);
        // The amount is met now and then, not only in theory.
        EXPECT_GT(peak, 0.5f * amount);
        std::printf("weave %.2f px speed %.1f: largest step %.4f of the amount, peak %.3f, rms %.3f\n", c.weave,
                    c.speed, step / amount, peak / amount, std::sqrt(squares / 1000.0) / amount);
    }
}

TEST(Weave, DependsOnTheFrameTheSeedsWholePartAndTheSettingsAlone) {
    // Seeds 7.3 and 7.9 share the whole part 7, so these two must match to the bit although four
    // unrelated settings differ.
    const KHParams p = weaving(3.0f, 1.0f, 7.3f);
    KHParams same = weaving(3.0f, 1.0f, 7.9f);
    same.grain = 1.0f;
    same.exposure = 2.0f;
    same.vignette = 1.0f;
    same.flicker = 0.3f;
    EXPECT_TRUE(sameWeave(kh_weave(p, 42, 1080), kh_weave(same, 42, 1080)));
    EXPECT_FALSE(sameWeave(kh_weave(p, 42, 1080), kh_weave(weaving(3.0f, 1.0f, 8.0f), 42, 1080)));
    EXPECT_FALSE(sameWeave(kh_weave(p, 42, 1080), kh_weave(p, 43, 1080)));
    // Seed 7.0 has the same whole part as 7.3, which leaves the speed as the one difference that
    // can change the result.
    EXPECT_FALSE(sameWeave(kh_weave(p, 42, 1080), kh_weave(weaving(3.0f, 1.3f, 7.0f), 42, 1080)));
    // The three motions are streams of their own.
    EXPECT_NE(kh_motion_noise(42, 1.0f, 7.0f, KHMotion::kStreamWeaveX),
              kh_motion_noise(42, 1.0f, 7.0f, KHMotion::kStreamWeaveY));
}

TEST(Weave, StandsStillWhenOffOrWhereTheViewShowsNoPicture) {
    struct Case {
        const char* name;
        void (*set)(KHParams&);
    };
    const Case cases[] = {
        {"no weave", [](KHParams& p) { p.weave = 0.0f; }},
        {"NaN weave", [](KHParams& p) { p.weave = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative weave", [](KHParams& p) { p.weave = -2.0f; }},
        {"bypass", [](KHParams& p) { p.bypass = 1; }},
        {"master 0", [](KHParams& p) { p.master = 0.0f; }},
        {"skin matte", [](KHParams& p) { p.view = kViewSkinMatte; }},
        {"grey ramp", [](KHParams& p) { p.view = kViewGreyRamp; }},
        {"exposure zones", [](KHParams& p) { p.view = kViewExposureZones; }},
        {"no lines", nullptr},
    };
    for (const Case& c : cases) {
        KHParams p = weaving(4.0f, 1.0f, 1.0f);
        if (c.set) c.set(p);
        // The row without a setter keeps a valid weave and passes a height of 0 instead, so it
        // tests the picture size and not a setting.
        EXPECT_FALSE(kh_weave(p, 10, c.set ? 1080 : 0).moves) << c.name;
    }
    KHParams split = weaving(4.0f, 1.0f, 1.0f);
    split.view = kViewSplitBeforeAfter;
    EXPECT_TRUE(kh_weave(split, 10, 1080).moves);
}

TEST(Weave, SettingsNoPageOffersGiveHeldFiniteOffsets) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float weaves[] = {inf, 3e38f, 1e9f};
    const float speeds[] = {nan, inf, -inf, 0.0f, -3.0f, 3e38f};
    const float seeds[] = {nan, -inf, 1e30f, -5.0f};
    for (float weave : weaves)
        for (float speed : speeds)
            for (float seed : seeds)
                for (int32_t frame : {0, 1, INT32_MAX, INT32_MIN}) {
                    const KHWeave w = kh_weave(weaving(weave, speed, seed), frame, 1080);
                    EXPECT_TRUE(std::isfinite(w.x.offset) && std::isfinite(w.y.offset)) << weave << " " << speed;
                    EXPECT_LE(std::fabs(w.x.offset), KHMotion::kOffsetLimit);
                    // The fraction is the position between the two middle taps, so 1 must belong
                    // to the next cell. Float rounding makes this a real edge: for an offset of
                    // -1e-9, subtracting its floor of -1 rounds to exactly 1.0f.
                    EXPECT_GE(w.x.fraction, 0.0f);
                    EXPECT_LT(w.x.fraction, 1.0f);
                }
}

TEST(Flicker, StopsRepeatStayWithinTheAmountAndMoveSmoothly) {
    KHParams p = neutralParams();
    p.flicker = 0.5f;
    p.motionSeed = 3.0f;
    float step = 0.0f, peak = 0.0f, before = kh_flicker_stops(p, 0);
    for (int32_t frame = 1; frame <= 1000; ++frame) {
        const float stops = kh_flicker_stops(p, frame);
        EXPECT_EQ(stops, kh_flicker_stops(p, frame)) << frame;
        EXPECT_LE(std::fabs(stops), 0.5f) << frame;
        step = std::max(step, std::fabs(stops - before));
        peak = std::max(peak, std::fabs(stops));
        before = stops;
    }
    // With an amount of 0.5 the bound is 0.2 stops per frame, the same share of the amount as the
    // weave is allowed at speed 1.
    EXPECT_LE(step, 0.4f * 0.5f);
    EXPECT_GT(peak, 0.25f);
    std::printf("flicker 0.5 stops: largest step %.4f stops, peak %.3f\n", step, peak);
    // Its own sequence, not the weave's.
    EXPECT_NE(kh_flicker_stops(p, 7) / 0.5f, kh_motion_noise(7, 1.0f, 3.0f, KHMotion::kStreamWeaveX));
}

TEST(Flicker, IsAnExposureOfTheFramesStopsAndNothingAtZero) {
    const float3 colours[] = {{0.18f, 0.18f, 0.18f}, {-0.5f, 2.0f, 1e-30f},
                              {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f}};
    KHParams off = neutralParams();
    // The bit comparison lets the NaN colour take part, since NaN is unequal to itself under
    // ordinary comparison.
    for (const float3& c : colours) EXPECT_TRUE(sameBits(kh_flicker(c, off, 12), c));
    off.flicker = -0.3f;  // below the range: no flicker either
    EXPECT_TRUE(sameBits(kh_flicker(colours[0], off, 12), colours[0]));

    KHParams on = neutralParams();
    on.flicker = 0.4f;
    for (int32_t frame : {0, 5, 99}) {
        KHParams exposed = neutralParams();
        // Feeding the frame's stops in as a plain exposure setting means flicker must match the
        // exposure stage to the last bit, not merely come close.
        exposed.exposure = kh_flicker_stops(on, frame);
        for (const float3& c : colours)
            EXPECT_TRUE(sameBits(kh_flicker(c, on, frame), kh_exposure(c, exposed))) << frame;
    }
}

TEST(WeaveFilter, CatmullRomInterpolatesAndCannotRingPastItsMiddleTaps) {
    for (float t : {0.0f, 0.125f, 1.0f / 3.0f, 0.5f, 0.75f, 0.999f}) {
        float w[4];
        kh_catmull_rom(t, w);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 2e-7f) << t;
        // A straight line is reproduced: the sample lies at t past the second tap.
        EXPECT_NEAR(-1.0f * w[0] + 0.0f * w[1] + 1.0f * w[2] + 2.0f * w[3], t, 2e-7f) << t;
    }
    float w0[4];
    // At 0 the weights must be exact, not just within the tolerance used above, so that a
    // whole-pixel move copies pixels without blurring them.
    kh_catmull_rom(0.0f, w0);
    EXPECT_EQ(w0[0], 0.0f);
    EXPECT_EQ(w0[1], 1.0f);
    EXPECT_EQ(w0[2], 0.0f);
    EXPECT_EQ(w0[3], 0.0f);

    KHWeaveAxis axis;
    // At 1/3 the weights are -2/27, 21/27, 9/27 and -1/27. The outer two are negative, so the
    // first call below sums to about -7.4 before it is held to the range of its middle taps.
    axis.fraction = 1.0f / 3.0f;
    kh_catmull_rom(axis.fraction, axis.taps);
    // Beside a highlight the cubic alone would dip below black, and past an edge overshoot it.
    EXPECT_GE(kh_weave_tap(axis, 100.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_LE(kh_weave_tap(axis, 0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_GE(kh_weave_tap(axis, 0.0f, 0.0f, 1.0f, 1.0f), 0.0f);
    // Equal middle taps leave a range of one value: the weighted sum is about 0.315, and the
    // result must still be exactly 0.25.
    EXPECT_EQ(kh_weave_tap(axis, 3.0f, 0.25f, 0.25f, -7.0f), 0.25f);
    // Limiting by comparisons can silently drop a NaN, depending on operand order, so a NaN in a
    // middle tap is required to come through.
    EXPECT_TRUE(std::isnan(kh_weave_tap(axis, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f)));
    // Finite taps at the float range's end whose weighted sum overflows still
    // give a value between the middle two.
    const float largest = std::numeric_limits<float>::max();
    // The signs follow those of the weights, so the terms all add up: 33/27 of the largest float,
    // which is infinity in float. In both rows the middle taps are equal, so just one result
    // passes.
    const float overflowing[][4] = {{-largest, largest, largest, -largest}, {largest, -largest, -largest, largest}};
    for (const auto& t : overflowing) {
        const float v = kh_weave_tap(axis, t[0], t[1], t[2], t[3]);
        EXPECT_TRUE(v >= std::min(t[1], t[2]) && v <= std::max(t[1], t[2])) << t[0] << " " << t[1] << ": " << v;
    }
    // A fraction of 0 is the tap itself, whatever its neighbours hold.
    axis.fraction = 0.0f;
    // The weights must be recomputed whenever the fraction changes, because the axis stores both.
    // Zero weights alone would not be enough here, as 0 times infinity is NaN.
    kh_catmull_rom(0.0f, axis.taps);
    EXPECT_EQ(kh_weave_tap(axis, std::numeric_limits<float>::infinity(), 0.5f, -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()),
              0.5f);
}

TEST(WeaveFilter, ReachAndRowsStayInsideTheImage) {
    KHWeave w;
    // The four rows run from one before to two after the shifted row, each clamped to the image.
    // Row 1 with cell -3 wants -3 to 0 and gets 0 four times; row 9 wants 5 to 8 and needs no
    // clamping.
    w.y.cell = -3;
    int32_t rows[4];
    kh_weave_rows(w, 1, 10, rows);
    EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    kh_weave_rows(w, 9, 10, rows);
    EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{5, 6, 7, 8}));

    struct Case {
        int32_t cell, first, count, size, filmFirst, filmCount;
    };
    // The reach is the span moved by the cell, widened by one before and two after, then clamped.
    // For cell 2 and pixels 3 to 6 of 20 that is 4 to 10, a count of 7. A span moved wholly
    // outside still yields one edge pixel, never an empty range.
    const Case cases[] = {
        {0, 0, 10, 10, 0, 10},  {2, 3, 4, 20, 4, 7},      {-5, 0, 4, 8, 0, 1},
        {1 << 24, 0, 8, 8, 7, 1}, {-(1 << 24), 5, 3, 8, 0, 1}, {0, 2, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        KHWeaveAxis axis;
        axis.cell = c.cell;
        // No case expects -1, so an output left unwritten fails the comparison.
        int32_t first = -1, count = -1;
        kh_weave_reach(axis, c.first, c.count, c.size, first, count);
        EXPECT_EQ(first, c.filmFirst) << c.cell << " " << c.first;
        EXPECT_EQ(count, c.filmCount) << c.cell << " " << c.first;
    }
}

}  // namespace
