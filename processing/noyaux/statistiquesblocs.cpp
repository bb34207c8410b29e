/*
 * Reduces consecutive blocks of values to one number, chosen by type. A single pass per block
 * gathers extremes, sum and sum of squares, a second pass runs only for the two kinds that need
 * deviations from the mean, and a switch picks the result. With n = 7 and taille = 3 the blocks
 * hold 3, 3 and 1 values and 3 is returned; with n = 0 nothing is written.
 */
#include "processing/noyaux/statistiquesblocs.h"

#include <algorithm>
#include <cmath>

int StatistiqueParBlocs(int n, const double* source, double* destination, int taille, int type) {
    const int b = std::max(taille, 2);
    int nb = 0;
    for (int debut = 0; debut < n; debut += b, ++nb) {
        const int fin = std::min(debut + b, n);
        const double compte = fin - debut;
        double mn = source[debut], mx = source[debut];
        long double somme = 0, carres = 0;
        for (int i = debut; i < fin; ++i) {
            const double v = source[i];
            if (v < mn) mn = v;
            if (v > mx) mx = v;
            somme += v;
            carres += static_cast<long double>(v) * v;
        }
        const long double moyenne = somme / compte;
        long double variance = 0;
        if (type == 3 || type == 4) {
            // Second pass about the mean: no cancellation for values far from zero.
            for (int i = debut; i < fin; ++i)
                variance += (source[i] - moyenne) * (source[i] - moyenne);
            variance /= compte;
        }
        double r;
        switch (type) {
        case 0:
            r = mn;
            break;
        case 1:
            r = mx;
            break;
        case 2:
            r = static_cast<double>(moyenne);
            break;
        case 3:
            r = static_cast<double>(std::sqrt(variance));
            break;
        case 4:
            r = static_cast<double>(variance);
            break;
        case 5:
            // Sum of squared deviations, not divided by the count: 1, 2, 3 give 14 - 36 / 3 = 2.
            r = static_cast<double>(carres - somme * somme / compte);
            break;
        case 6:
            r = static_cast<double>(std::sqrt(carres));
            break;
        case 7:
            r = static_cast<double>(somme);
            break;
        case 8:
            r = static_cast<double>(carres);
            break;
        default:
            r = 0;
            break;
        }
        // Written once the block has been read; nb never exceeds debut, so values of later blocks
        // are not touched even if both arrays are the same.
        destination[nb] = r;
    }
    return nb;
}
