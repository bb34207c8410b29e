// Exact samples of a function for the fitting tests.
#pragma once

#include "processing/modelisation/supportfit.h"

#include <functional>

// n points from x0 by steps of dx, each at f(x).
inline TCourbeFit Echantillonne(int n, double x0, double dx, const std::function<double(double)>& f) {
    TCourbeFit c;
    for (int i = 0; i < n; ++i) {
        c.X.push_back(x0 + i * dx);
        c.Y.push_back(f(x0 + i * dx));
    }
    return c;
}
