// What tests and measurements of the fast path share: the fast targets this
// CPU runs, and the render driver's pre-pass made on a target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/fast/targets.h"
#include "kernel/frame.h"

namespace kh::test {

// Every fast target compiled in that this CPU runs, narrowest first.
inline std::vector<KHTarget> fastTargets() {
    std::vector<KHTarget> targets;
    for (KHTarget t : kKHTargets)
        if (t != KHTarget::Scalar && kh_target_runs(t)) targets.push_back(t);
    return targets;
}

// What the render driver measures over the whole source before the bands, on
// the target it grades with: the decoded copy for the lens and the glow when
// the source is encoded (in the planes the bands read), and the glowing part of
// every pixel when the glow is on (from the copy when there is one); on a fast
// target, the glow's grid summed from it in two passes, over the glowing part.
struct PrePass {
    std::vector<float> copy, planes, bright, across;
    KHPrepared prepared;
};

// `rgba`: w x h pixels of four floats, rows one after another.
inline std::unique_ptr<PrePass> prePassOn(KHTarget target, const float* rgba, int32_t w, int32_t h, const KHParams& p,
                                          const KHPrepared& prepared) {
    auto pass = std::make_unique<PrePass>();
    pass->prepared = prepared;
    const size_t rowFloats = static_cast<size_t>(w) * 4;
    const bool copies = kh_wants_linear_source(p);
    if (copies) {
        pass->copy.resize(rowFloats * h);
        for (int32_t y = 0; y < h; ++y)
            kh_decode_run(target, p.space, w, rgba + y * rowFloats, pass->copy.data() + y * rowFloats);
        // The bands read it as the driver lays it out, in three planes.
        const size_t plane = static_cast<size_t>(w) * h;
        pass->planes.resize(3 * plane);
        kh_part_planes(pass->copy.data(), plane, pass->planes.data(), plane);
        pass->prepared.linearSource = kh_linear_planes(pass->planes.data(), w, h);
    }
    if (kh_glow_active(p)) {
        pass->bright.resize(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y) {
            const float* in = copies ? pass->copy.data() + y * rowFloats : rgba + y * rowFloats;
            kh_glow_bright_run(target, copies ? int32_t(kSpaceLinearRec709) : p.space, p.glowThreshold, w, in,
                               pass->bright.data() + static_cast<size_t>(y) * w);
        }
        pass->prepared.glow.bright = KHPlane{pass->bright.data(), w, w, h};
        if (target != KHTarget::Scalar) {
            pass->across.resize(pass->bright.size());
            for (int32_t y = 0; y < h; ++y)
                kh_glow_across_run(target, pass->prepared.glow, w, pass->bright.data() + static_cast<size_t>(y) * w,
                                   pass->across.data() + static_cast<size_t>(y) * w);
            for (int32_t y = 0; y < h; ++y)
                kh_glow_down_run(target, pass->prepared.glow, KHPlane{pass->across.data(), w, w, h}, y, 0, w,
                                 pass->bright.data() + static_cast<size_t>(y) * w);
            pass->prepared.glow.bright = KHPlane{};
            pass->prepared.glow.sum = KHPlane{pass->bright.data(), w, w, h};
        }
    }
    return pass;
}

}  // namespace kh::test
