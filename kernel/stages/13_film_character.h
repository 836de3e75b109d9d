// Film characters: the film recipe.
#pragma once

#include <cstdint>

#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/recipe.h"
#include "kernel/types.h"

// The recipe of a "Film Foundation" option from "Warm Print" on; positions past
// the last option use the last row.
KHRecipe kh_film_recipe(int32_t film);

inline bool kh_film_character_runs(const KHParams& p) { return !(p.film <= kFilmNeutral || p.filmMix <= 0.0f); }

template <class L>
KHRgb<L> kh_film_character(KHRgb<L> c, const KHParams& p, const KHRecipePlan& plan) {
    return kh_recipe_stage(c, kh_film_character_runs(p), plan, p.filmMix);
}

// The same with the recipe worked out on the spot.
template <class L>
KHRgb<L> kh_film_character(KHRgb<L> c, const KHParams& p) {
    return kh_film_character(c, p, kh_recipe_plan(kh_film_recipe(p.film)));
}
