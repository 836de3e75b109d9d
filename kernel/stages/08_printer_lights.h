// Printer lights: the film laboratory's per-channel printing exposure, in linear
// light just before the hand-over, so that the film stages shape it as a print
// takes it.
#pragma once

#include "kernel/lane.h"
#include "kernel/types.h"

namespace KHPrinterLights {
// One point is 0.025 in log10 exposure (about 1/12 stop), a gain of 10^(0.025 p),
// taken as 2^(p x 0.025 x log2 10).
constexpr float kStopsPerPoint = 0.083048202f;
}  // namespace KHPrinterLights

inline bool kh_printer_lights_runs(const KHParams& p) {
    return !(p.printerRed == 0.0f && p.printerGreen == 0.0f && p.printerBlue == 0.0f);
}

// As a grading console's keys: +1 red makes the picture redder (a printer that
// took more red light would print it cyan; the keys are turned around).
template <class L>
KHRgb<L> kh_printer_lights(KHRgb<L> c, const KHParams& p) {
    using namespace KHPrinterLights;
    if (!kh_printer_lights_runs(p)) return c;
    return KHRgb<L>{c.x * L(kh_exp2(p.printerRed * kStopsPerPoint)), c.y * L(kh_exp2(p.printerGreen * kStopsPerPoint)),
                    c.z * L(kh_exp2(p.printerBlue * kStopsPerPoint))};
}
