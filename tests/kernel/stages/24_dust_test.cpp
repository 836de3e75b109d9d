#include "kernel/stages/24_dust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/kernel/kernel_fixture.h"

namespace {

const float3 kGrey{0.3f, 0.3f, 0.3f};

KHParams dusty() {
    KHParams p = neutralParams();
    p.dustAmount = 1.0f;
    p.dustOpacity = 1.0f;
    return p;
}

float unit(uint32_t key) { return static_cast<float>(kh_dust_hash(key)) * 5.9604645e-08f; }

// The dust of one 1080-line frame over a 200 x 150 window.
std::vector<float3> dustField(const KHParams& p, int32_t frame, int32_t height = 1080) {
    std::vector<float3> out;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) out.push_back(kh_dust(kGrey, x, y, 1920, height, frame, p));
    return out;
}

int32_t differingPixels(const std::vector<float3>& a, const std::vector<float3>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += sameBits(a[i], b[i]) ? 0 : 1;
    return n;
}

int32_t dustedPixels(const std::vector<float3>& a) {
    int32_t n = 0;
    for (const float3& c : a) n += sameBits(c, kGrey) ? 0 : 1;
    return n;
}

TEST(Dust, HashValues) {
    const uint32_t cases[][2] = {{0u, 0u}, {1u, 9015488u}};
    for (const auto& k : cases) EXPECT_EQ(kh_dust_hash(k[0]), k[1]) << k[0];
}

TEST(Dust, NoAmountOrNoOpacityLeavesTheColourBitForBit) {
    const struct {
        float amount, opacity;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, 1.0f}, {NAN, 1.0f}, {1.0f, NAN}};
    for (const auto& k : cases) {
        KHParams p = dusty();
        p.dustAmount = k.amount;
        p.dustOpacity = k.opacity;
        EXPECT_EQ(dustedPixels(dustField(p, 4)), 0) << k.amount << " " << k.opacity;
    }
    EXPECT_GT(dustedPixels(dustField(dusty(), 4)), 0);
}

TEST(Dust, SeedCountsByItsIntegerPart) {
    KHParams a = dusty(), b = dusty(), c = dusty();
    a.dustSeed = 1.3f;
    b.dustSeed = 1.9f;
    c.dustSeed = 2.0f;
    EXPECT_EQ(differingPixels(dustField(a, 0), dustField(b, 0)), 0);
    EXPECT_GT(differingPixels(dustField(a, 0), dustField(c, 0)), 0);
}

TEST(Dust, FieldDriftsWithFrameAndSpeed) {
    KHParams frozen = dusty();
    frozen.dustSpeed = 0.0f;
    const std::vector<float3> still = dustField(frozen, 0);
    for (int32_t frame : {1, 7, 1000, -3}) EXPECT_EQ(differingPixels(still, dustField(frozen, frame)), 0) << frame;

    // At speed 1 the field moves 0.65 units (pixels at 1080 lines) a frame
    // towards decreasing y: after 20 frames pixel (x, y) shows what (x, y + 13) showed.
    const KHParams moving = dusty();
    const std::vector<float3> now = dustField(moving, 0), later = dustField(moving, 20);
    EXPECT_GT(differingPixels(now, later), 0);
    for (int32_t y = 0; y + 13 < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const float3 a = later[y * 200 + x], b = now[(y + 13) * 200 + x];
            ASSERT_NEAR(a.x, b.x, 1e-4f) << x << "," << y;
            ASSERT_NEAR(a.z, b.z, 1e-4f) << x << "," << y;
        }
}

TEST(Dust, ParticlesScaleWithTheRenderHeight) {
    const KHParams p = dusty();
    for (int32_t y = 0; y < 150; y += 3)
        for (int32_t x = 0; x < 200; x += 3)
            ASSERT_TRUE(sameBits(kh_dust(kGrey, x, y, 1920, 1080, 5, p), kh_dust(kGrey, 2 * x, 2 * y, 3840, 2160, 5, p)));
}

TEST(Dust, ParticleCentreTakesTheParticleOpacity) {
    // Find a particle well inside its cell and render the pixel on its centre at
    // 10 pixels per unit, so that the pixel lies in the particle's solid core.
    const KHParams p = dusty();
    const uint32_t seedKey = 1u * 83492791u;
    bool found = false;
    for (int32_t row = 1; row < 40 && !found; ++row)
        for (int32_t col = 1; col < 40 && !found; ++col) {
            const uint32_t h = (static_cast<uint32_t>(col) * 73856093u) ^ (static_cast<uint32_t>(row) * 19349663u) ^ seedKey;
            if (!(0.45f > unit(h))) continue;
            const float fx = unit(h + 11), fy = unit(h + 29);
            if (fx < 0.2f || fx > 0.8f || fy < 0.2f || fy > 0.8f) continue;
            found = true;
            const int32_t x = static_cast<int32_t>(std::lround((col + fx) * 64.0f * 10.0f));
            const int32_t y = static_cast<int32_t>(std::lround((row + fy) * 64.0f * 10.0f));
            const float w = unit(h + 97) * 0.65f + 0.35f;
            const float3 out = kh_dust(kGrey, x, y, 1, 10800, 0, p);
            EXPECT_NEAR(out.x, kGrey.x + (0.85f - kGrey.x) * w, 1e-6f);
            EXPECT_NEAR(out.y, kGrey.y + (0.8f - kGrey.y) * w, 1e-6f);
            EXPECT_NEAR(out.z, kGrey.z + (0.68f - kGrey.z) * w, 1e-6f);
        }
    EXPECT_TRUE(found);
}

// A cell (col, row) of the seed-1 field whose particle values pass `accept`, with its
// random values looked up by key offset.
struct Cell {
    int32_t col, row;
    uint32_t key;
    float u(uint32_t offset) const { return unit(key + offset); }
};

template <typename Accept>
Cell findCell(Accept accept) {
    for (int32_t row = 1; row < 200; ++row)
        for (int32_t col = 1; col < 200; ++col) {
            const Cell c{col, row, (static_cast<uint32_t>(col) * 73856093u) ^ (static_cast<uint32_t>(row) * 19349663u) ^ 83492791u};
            // Centre well inside the cell, so no neighbouring particle reaches it.
            if (c.u(11) > 0.3f && c.u(11) < 0.7f && c.u(29) > 0.3f && c.u(29) < 0.7f && accept(c)) return c;
        }
    ADD_FAILURE() << "no such cell";
    return Cell{0, 0, 0};
}

TEST(Dust, ParticleIsSolidInItsCoreAndFadesOutAtItsRadii) {
    const Cell cell = findCell([](const Cell& c) { return 0.45f > c.u(0); });
    const double rx = (cell.u(47) * 2.8 + 0.65), ry = (cell.u(71) + 0.5) * rx;
    const double opacity = cell.u(97) * 0.65 + 0.35;
    const double qx = (cell.col + cell.u(11)) * 64.0, qy = (cell.row + cell.u(29)) * 64.0;
    // 100 pixels per unit: a frame of 108000 lines.
    const double s = 100.0;
    const struct {
        double ox, oy;  // offset from the centre in radii
    } probes[] = {{0, 0}, {0.2, 0}, {0, -0.2}, {0.625, 0}, {0, 0.625}, {-0.9, 0}, {1.05, 0}, {0, -1.05}, {0.5, 0.5}};
    const KHParams p = dusty();
    for (const auto& k : probes) {
        const int32_t x = static_cast<int32_t>(std::lround((qx + k.ox * rx) * s));
        const int32_t y = static_cast<int32_t>(std::lround((qy + k.oy * ry) * s));
        const double d = std::hypot((x / s - qx) / rx, (y / s - qy) / ry);
        const double t = std::min(std::max((d - 0.25) / 0.75, 0.0), 1.0);
        const double alpha = opacity * (1.0 - t * t * (3.0 - 2.0 * t));
        const float3 out = kh_dust(kGrey, x, y, 1, 108000, 0, p);
        EXPECT_NEAR(out.y, kGrey.y + (0.8 - kGrey.y) * alpha, 1e-5) << k.ox << ", " << k.oy;
    }
}

TEST(Dust, AmountSetsTheChanceThatACellHoldsAParticle) {
    // A cell whose existence value lies between 0.45 x 0.5 and 0.45 holds a particle at
    // amount 1 but not at amount 0.5; one just above 0.45 holds none at amount 1.
    const Cell some = findCell([](const Cell& c) { return c.u(0) > 0.3f && c.u(0) < 0.44f; });
    const Cell none = findCell([](const Cell& c) { return c.u(0) > 0.46f && c.u(0) < 0.55f; });
    auto atCentre = [](const Cell& c, float amount) {
        KHParams p = dusty();
        p.dustAmount = amount;
        const int32_t x = static_cast<int32_t>(std::lround((c.col + c.u(11)) * 640.0f));
        const int32_t y = static_cast<int32_t>(std::lround((c.row + c.u(29)) * 640.0f));
        return kh_dust(kGrey, x, y, 1, 10800, 0, p);
    };
    EXPECT_FALSE(sameBits(atCentre(some, 1.0f), kGrey));
    EXPECT_TRUE(sameBits(atCentre(some, 0.5f), kGrey));
    EXPECT_TRUE(sameBits(atCentre(none, 1.0f), kGrey));
}

}  // namespace
