// A 2-D curve given two variables: their values and attributes, and what they carry over from the
// curves they come from (acquired mark, selection, histogram origin, sensors, curve class).
#pragma once

#include "shared/courbes.h"

#include <functional>

// Fills `nouvelle` from variables a (abscissa) and b (ordinate) of curves cy and cx. `avantOrdonnee`
// and `apresOrdonnee`, when given, run around the copy of b (the caller's name handling).
void RemplitCourbe2DDepuisVariables(ICourbe2D& nouvelle, ICourbe2D& cy, ICourbe2D& cx, ICourbe1D& a, ICourbe1D& b,
                                    const std::function<void()>& avantOrdonnee = {},
                                    const std::function<void()>& apresOrdonnee = {});
