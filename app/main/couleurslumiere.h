// Colour of light of a wavelength, for the spectral bands drawn beside spectra.
#pragma once

#include <QColor>

// Component 0-255 of a channel value (0-1) under a brightness factor, with the eye's gamma of 0.8.
int AjusteComposante(double facteur, double composante);
// Wavelength in nanometres; black outside 370-790 nm.
void LongueurOndeVersRGB(double lambda, int& R, int& G, int& B);
// Wavelength in metres.
QColor LongueurOndeVersCouleur(double longueurOnde);
