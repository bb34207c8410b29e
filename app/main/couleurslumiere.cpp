/*
 * Builds the colour from linear ramps between neighbouring hues, dims it towards both ends of the
 * range and passes each channel through the same gamma step. LongueurOndeVersCouleur scales metres
 * to nanometres and hands over to LongueurOndeVersRGB.
 */
#include "app/main/couleurslumiere.h"

#include <cmath>

int AjusteComposante(double facteur, double composante) {
    if (composante == 0) return 0;
    return static_cast<int>(std::nearbyint(255 * std::pow(composante * facteur, 0.8)));
}

void LongueurOndeVersRGB(double lambda, int& R, int& G, int& B) {
    R = G = B = 0;
    if (!std::isfinite(lambda)) return;
    if (lambda >= 370 && lambda <= 380) {
        R = B = AjusteComposante(0.3, (lambda - 370) / 10);
        return;
    }
    if (lambda >= 780 && lambda <= 790) {
        R = AjusteComposante(0.3, (790 - lambda) / 10);
        return;
    }
    if (!(lambda > 380 && lambda < 780)) return;
    // The truncated value picks the band while the ramps use the exact wavelength: 440.5 falls in
    // the second band with g = 0.01.
    const int T = static_cast<int>(std::trunc(lambda));
    double r = 0, g = 0, b = 0;
    if (T < 440) {
        r = (440 - lambda) / 60;
        b = 1;
    } else if (T < 490) {
        g = (lambda - 440) / 50;
        b = 1;
    } else if (T < 510) {
        g = 1;
        b = (510 - lambda) / 20;
    } else if (T < 580) {
        r = (lambda - 510) / 70;
        g = 1;
    } else if (T < 645) {
        r = 1;
        g = (645 - lambda) / 65;
    } else {
        r = 1;
    }
    // Full brightness from 420 to 700 nm; at 400 nm the factor is 0.3 + 0.7 * 20 / 40 = 0.65.
    double facteur = 1;
    if (T < 420)
        facteur = 0.3 + 0.7 * (lambda - 380) / 40;
    else if (T > 700)
        facteur = 0.3 + 0.7 * (780 - lambda) / 80;
    R = AjusteComposante(facteur, r);
    G = AjusteComposante(facteur, g);
    B = AjusteComposante(facteur, b);
}

QColor LongueurOndeVersCouleur(double longueurOnde) {
    int R, G, B;
    LongueurOndeVersRGB(longueurOnde * 1e9, R, G, B);
    return QColor(R, G, B);
}
