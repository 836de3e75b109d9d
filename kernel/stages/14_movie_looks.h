// Movie looks: eight genre grades.
#pragma once

#include <cstdint>

#include "kernel/hue.h"
#include "kernel/options.h"
#include "kernel/recipe.h"
#include "kernel/types.h"

// The recipe of a "Movie Look" option from "Desert Epic" on; positions past the
// last option use the last row.
KHRecipe kh_movie_recipe(int32_t movieLook);

inline bool kh_movie_looks_runs(const KHParams& p) { return !(p.movieLook <= kMovieNone || p.movieMix <= 0.0f); }

// No skin protection here: that belongs to the look presets alone.
template <class L>
KHRgb<L> kh_movie_looks(KHRgb<L> c, const KHParams& p, const KHRecipePlan& plan) {
    return kh_recipe_stage(c, kh_movie_looks_runs(p), plan, p.movieMix);
}

// The same with the recipe worked out on the spot.
template <class L>
KHRgb<L> kh_movie_looks(KHRgb<L> c, const KHParams& p) {
    return kh_movie_looks(c, p, kh_recipe_plan(kh_movie_recipe(p.movieLook)));
}
