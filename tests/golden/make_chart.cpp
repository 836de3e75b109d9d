// Draws the golden frames' input, a 96 x 54 float RGB test chart, and writes it as
// a zip-compressed EXR. The values are display-encoded (the renderer's default
// "Rec.709 Gamma 2.4"), so the chart reads the same in every input space:
//
//   rows  0-7   grey ramp from -0.05 to 1.1 across the width (a few values
//               below 0 and above 1 at the ends)
//   rows  8-15  twelve 8-pixel patches: three skin tones, two foliage greens,
//               three sky blues, orange, purple, brown, teal
//   rows 16-23  twelve patches: red, green, blue, cyan, magenta, yellow, white,
//               black, mid grey, an out-of-gamut blue with a negative red, a
//               warm super-white, a deep shadow
//   rows 24-53  left 64 columns: hue sweep (hue across, saturation falling
//               downwards); right 32 columns: dark surround with a bright
//               soft spot peaking above 3 and a one-pixel point of 6, for the
//               lens effects and the glow
//
// The chart is committed beside this program, so no golden frame depends on the
// C library drawing it the same way; a test checks that the two still agree.
#include <OpenImageIO/imageio.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;

struct Rgb {
    float r, g, b;
};

// Twelve patches a row, eight pixels wide.
const Rgb kNaturalPatches[12] = {
    {0.92f, 0.74f, 0.62f},  // light skin
    {0.78f, 0.55f, 0.42f},  // medium skin
    {0.50f, 0.32f, 0.22f},  // dark skin
    {0.30f, 0.52f, 0.18f},  // foliage
    {0.55f, 0.62f, 0.25f},  // olive foliage
    {0.35f, 0.58f, 0.90f},  // sky
    {0.62f, 0.76f, 0.95f},  // pale sky
    {0.12f, 0.30f, 0.62f},  // deep sky
    {0.95f, 0.55f, 0.10f},  // orange
    {0.50f, 0.25f, 0.65f},  // purple
    {0.42f, 0.28f, 0.15f},  // brown
    {0.10f, 0.50f, 0.50f},  // teal
};
const Rgb kTechnicalPatches[12] = {
    {1.0f, 0.0f, 0.0f},     {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  // primaries
    {0.0f, 1.0f, 1.0f},     {1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f},  // secondaries
    {1.0f, 1.0f, 1.0f},     {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f},  // white, black, mid grey
    {-0.2f, 0.3f, 1.1f},                                             // outside the gamut
    {1.5f, 1.35f, 1.2f},                                             // warm super-white
    {0.04f, 0.035f, 0.03f},                                          // deep shadow
};

// Hue in [0, 1), saturation and value in [0, 1].
Rgb hsv(float h, float s, float v) {
    const float h6 = h * 6.0f;
    const int sector = static_cast<int>(h6);
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

Rgb chart(int x, int y) {
    if (y < 8) {
        const float g = -0.05f + 1.15f * static_cast<float>(x) / static_cast<float>(kWidth - 1);
        return {g, g, g};
    }
    if (y < 16) return kNaturalPatches[x / 8];
    if (y < 24) return kTechnicalPatches[x / 8];
    if (x < 64) {
        const float s = 1.0f - 0.8f * static_cast<float>(y - 24) / 29.0f;
        return hsv(static_cast<float>(x) / 64.0f, s, 0.85f);
    }
    if (x == 90 && y == 28) return {6.0f, 6.0f, 6.0f};
    const float dx = static_cast<float>(x - 80), dy = static_cast<float>(y - 40);
    const float spot = 3.2f * expf(-(dx * dx + dy * dy) / (2.0f * 2.5f * 2.5f));
    return {0.08f + spot, 0.07f + spot, 0.09f + spot * 0.9f};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.exr\n", argv[0]);
        return 2;
    }
    std::vector<float> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = chart(x, y);
            float* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    OIIO::ImageSpec layout(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT);
    layout.attribute("compression", "zip");
    auto out = OIIO::ImageOutput::create(argv[1]);
    if (!out || !out->open(argv[1], layout) || !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) ||
        !out->close()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], out ? out->geterror().c_str() : OIIO::geterror().c_str());
        return 1;
    }
    return 0;
}
