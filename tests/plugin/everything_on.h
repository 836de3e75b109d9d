// Settings that take every stage out of its neutral setting, for whole-frame renders.
#pragma once

#include <utility>
#include <vector>

namespace kh::test {

// One value per stage that takes it out of its neutral setting, the neighbourhood
// stages at wide radii so that bands read far into each other.
inline const std::vector<std::pair<const char*, double>> kEverythingOn = {
    {"master", 0.9},         {"lens", 2},          {"diffusion", 0.3},      {"bloom", 0.5},
    {"halation", 0.6},       {"radius", 32},       {"threshold", 0.4},      {"glowOpacity", 0.5},
    {"glowRadius", 180},     {"glowThreshold", 0.3}, {"exposure", 0.3},     {"shadowStops", 20},
    {"highlightStops", -20}, {"whites", 10},       {"blacks", 10},          {"temp", 0.3},
    {"tint", -0.2},          {"contrast", 1.2},    {"colourRed", 0.1},      {"look", 5},
    {"lookMix", 0.8},        {"negativeStock", 3}, {"printStock", 1},       {"film", 4},
    {"filmMix", 0.7},        {"movieLook", 2},     {"movieMix", 0.6},       {"shoulder", 0.3},
    {"blackLift", 0.02},     {"saturation", 1.2},  {"vibrance", 0.2},       {"density", 0.5},
    {"densRed", 0.3},        {"skinRadiance", 0.2}, {"skinHue", 5},         {"folPreset", 1},
    {"skyExposure", 0.2},    {"splitPreset", 1},   {"shadowTone", 0.3},     {"highTone", 0.3},
    {"filmMode", 1},         {"modeMix", 0.4},     {"curvePreset", 1},      {"vignette", 1},
    {"grain", 1},            {"dustAmount", 1},    {"dustOpacity", 0.8},    {"dustSize", 0.25},
};

}  // namespace kh::test
