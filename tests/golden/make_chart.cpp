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

#include <cstdio>
#include <vector>

#include "tests/golden/chart.h"

using kh::golden::chart;
using kh::golden::kHeight;
using kh::golden::kWidth;
using kh::golden::Rgb;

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
