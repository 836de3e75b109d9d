// The forty look presets, with skin protection.
#pragma once

#include <cstdint>

#include "kernel/options.h"
#include "kernel/recipe.h"
#include "kernel/stages/09_masks.h"
#include "kernel/types.h"

// The recipe of a "Look" option; the neutral recipe for "Neutral - No Look" and
// for any position outside the table.
KHRecipe kh_look_recipe(int32_t look);

// True when a look is chosen and mixed in.
inline bool kh_look_runs(const KHParams& p) { return p.look > kLookNeutral && p.lookMix > 0.0f; }

// True when the look runs and its skin protection reads the skin mask; `plan`
// is the look's. Monochrome looks are left monochrome: they get no protection.
inline bool kh_looks_protects_skin(const KHParams& p, const KHRecipePlan& plan) {
    return kh_look_runs(p) && plan.chromaScale > 0.0f && p.skinOn != 0;
}
bool kh_looks_protects_skin(const KHParams& p);

// `linear`, when given, is the light the colour was encoded from at the hand-over.
template <class L>
KHRgb<L> kh_looks(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p, const KHRecipePlan& plan,
                  const KHRgb<L>* linear = nullptr) {
    if (!kh_look_runs(p)) return c;
    const KHRgb<L> P = c;
    KHRgb<L> Q = kh_apply_recipe(P, plan, linear);

    // Skin protection pulls skin back to its pre-look chroma, placed on the
    // look's luma. It is additive, so zero luma needs no care.
    if (kh_looks_protects_skin(p, plan)) {
        const L k = L(p.skinProtect) * m.skin;
        const L Yp = kh_luma(P);
        const L Yq = kh_luma(Q);
        Q = KHRgb<L>{Q.x + k * (P.x - Yp + Yq - Q.x), Q.y + k * (P.y - Yp + Yq - Q.y), Q.z + k * (P.z - Yp + Yq - Q.z)};
    }

    // A mix above 1 extrapolates the look.
    return kh_blend(P, Q, L(p.lookMix));
}

// The same with the look's recipe worked out on the spot.
template <class L>
KHRgb<L> kh_looks(KHRgb<L> c, const KHMaskSet<L>& m, const KHParams& p) {
    return kh_looks(c, m, p, kh_recipe_plan(kh_look_recipe(p.look)));
}
