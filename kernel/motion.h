// Film in motion: the gate weave and the flicker, each a smooth noise of the
// frame number, and the resampling that moves the picture by the weave. Every
// position and offset of the weave is worked out here, so that the driver and
// the tests read one definition.
#pragma once

#include <cstdint>

#include "kernel/types.h"

namespace KHMotion {
// Weave is given in pixels of a 1080-line frame and scales with the height.
constexpr float kLines = 1080.0f;
// A gate's pull-down claw registers the frame more tightly vertically than the
// side guides hold it across: the vertical weave is half the horizontal.
constexpr float kVerticalShare = 0.5f;
// Frames per lattice cell of the noise's two layers at speed 1: a slow wander of
// about two a second at 24 frames a second, with a quicker one of a third the
// weight on top.
constexpr double kSlowCell = 12.0;
constexpr double kQuickCell = 5.0;
constexpr float kQuickWeight = 1.0f / 3.0f;
// Offsets are held within this many pixels: far beyond any frame, where every
// tap has long reached the edge, and within reach of a 32-bit column.
constexpr float kOffsetLimit = 16777216.0f;  // 2^24
// Sequences of the noise, one per motion.
enum Stream : uint32_t { kStreamWeaveX = 0, kStreamWeaveY = 1, kStreamFlicker = 2 };
}  // namespace KHMotion

// Smooth noise of the frame number in [-1, 1]: a pure function of the frame, the
// speed, the seed (its whole part) and the stream. A uniform cubic B-spline
// through random lattice values in [-1, 1) never leaves their range and is
// continuous in value, slope and curvature, so the motion neither jumps nor
// halts at a lattice point as a smoothstep of value noise would.
float kh_motion_noise(int32_t frame, float speed, float seed, uint32_t stream);

// Whether the picture weaves: a weave above 0 in a view that shows the picture
// ("Normal" or "Split Before After"), and the effect not passing it through.
bool kh_weave_runs(const KHParams& p);

// Whether the exposure flickers: a flicker above 0.
inline bool kh_flicker_runs(const KHParams& p) { return p.flicker > 0.0f; }

// The flicker's exposure offset of a frame in stops, within +-flicker.
float kh_flicker_stops(const KHParams& p, int32_t frame);

// The weave of one frame. Output pixel c (image-relative, rows upwards) shows the
// film at position c - x: the whole pixel c + cell and the fraction whose four
// Catmull-Rom weights are `taps`, on each axis.
struct KHWeaveAxis {
    float offset = 0.0f;  // where the picture lies in the frame, pixels
    int32_t cell = 0;     // floor(-offset)
    float fraction = 0.0f;
    float taps[4] = {0.0f, 1.0f, 0.0f, 0.0f};
};
struct KHWeave {
    // False when the frame is the unweaved frame exactly: no weave, or an offset of 0.
    bool moves = false;
    KHWeaveAxis x, y;
};

// The weave of `frame` for a frame `height` lines high.
KHWeave kh_weave(const KHParams& p, int32_t frame, int32_t height);

// Catmull-Rom weights of the four taps around a fraction t in [0, 1).
void kh_catmull_rom(float t, float taps[4]);

// The film pixels along one axis that `count` output pixels from `first` on read,
// edge-clamped into [0, size - 1] (size above 0): from `filmFirst`, `filmCount` of them.
void kh_weave_reach(const KHWeaveAxis& axis, int32_t first, int32_t count, int32_t size, int32_t& filmFirst,
                    int32_t& filmCount);

// The four film rows (edge-clamped) output row y reads, in tap order.
void kh_weave_rows(const KHWeave& weave, int32_t y, int32_t height, int32_t rows[4]);

// One value between the taps a, b, c, d of an axis: the cubic, held within b and c,
// the two film pixels the position lies between, so that it cannot ring past
// them beside a highlight or an edge. A fraction of 0 is b itself.
inline float kh_weave_tap(const KHWeaveAxis& axis, float a, float b, float c, float d) {
    if (axis.fraction == 0.0f) return b;
    const float v = axis.taps[0] * a + axis.taps[1] * b + axis.taps[2] * c + axis.taps[3] * d;
    const float lo = b < c ? b : c, hi = b < c ? c : b;
    // NaN stays NaN: both comparisons fail.
    return v < lo ? lo : (v > hi ? hi : v);
}

// Across: `count` output pixels of a row from image-relative column x on, from a
// film row whose first pixel is column filmFirst, both RGBA (four floats a pixel;
// the fourth is left as it is in `out`). `width` is the image's.
void kh_weave_across(const KHWeave& weave, const float* film, int32_t filmFirst, int32_t width, int32_t x,
                     int32_t count, float* out);

// Down: `count` RGBA pixels of the output row from the four rows across of the
// film rows kh_weave_rows names, in that order.
void kh_weave_down(const KHWeave& weave, const float* const across[4], int32_t count, float* out);
