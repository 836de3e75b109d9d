#include "plugin/kestrelhue.h"

KHParams KestrelHue::parameters(double) {
    KHParams params{};
    params.master = 1.0f;
    return params;
}
