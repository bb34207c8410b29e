/*
 * Computes an exponential curve that passes through 0 at v = 0 and 1 at v = 1, and bends more as
 * Delta shrinks.
 */
#include "core/base/texte/fctlin.h"

#include <cmath>

double TFctLin::LinToLn(double v, double Delta) {
    long double d = Delta;
    // Written as a negated test so that a NaN Delta also takes the lower bound.
    if (!(d >= 1e-6L)) d = 1e-6L;
    if (d > 1e6L) d = 1e6L;
    long double x = v;
    if (x > 1) x = 1;
    if (x <= 0) x = 0;
    const long double r =
        (std::exp((std::log(d + 1) - std::log(d)) * x + std::log(d)) - d) / ((d + 1) - d);
    return static_cast<double>(r);
}
