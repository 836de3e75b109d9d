/*
 * Gates the density stage on its switch and amounts.
 */
#include "kernel/stages/17_density.h"

bool kh_density_active(const KHParams& p) {
    // A NaN amount compares unequal to 0, so the stage runs.
    return p.densityOn != 0 && !(p.density == 0.0f && p.densRed == 0.0f && p.densYellow == 0.0f &&
                                 p.densGreen == 0.0f && p.densCyan == 0.0f && p.densBlue == 0.0f &&
                                 p.densMagenta == 0.0f);
}
