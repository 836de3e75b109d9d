#include "kernel/stages/18_skin.h"

#include "kernel/colour.h"
#include "kernel/hue.h"

// Neutral controls would still round the colour through the saturation about
// luma; the stage leaves it exactly as it is instead.
bool kh_skin_active(const KHParams& p) {
    return p.skinOn != 0 && !(p.skinRadiance == 0.0f && p.skinRosy == 0.0f && p.skinEven == 0.0f &&
                              p.skinPop == 0.0f && p.skinHue == 0.0f && p.skinSat == 1.0f);
}
