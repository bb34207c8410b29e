// The twelve tiling layouts of the work-plan windows: for a layout and a number of windows, the zones
// (fractions of the background), the layouts offered, and the windows' bounds computed as the mosaic
// window places them (zones in whole pixels of its preview, offsets snapped to sixtieths).
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

struct TFractionZone {
    int N = 0, D = 1;
    // v × N / D in whole pixels (integer division).
    int Pixels(int v) const { return v * N / D; }
    double Valeur() const { return static_cast<double>(N) / D; }
};

struct TZoneMosaique {
    TFractionZone X, Y, W, H;
};

namespace mosaique {

constexpr int NombreDispositions = 12;
// The preview background of the mosaic window.
constexpr int LargeurApercu = 361, HauteurApercu = 241;

// Zones 1 to n of layout L for n windows; empty when the pair is not one of the 38.
std::vector<TZoneMosaique> Zones(int disposition, int n);
// Layouts offered for n windows (1 to 8), in button order.
std::vector<int> DispositionsOffertes(int n);
// The picture of the k-th button (from 0) for n windows: its index among the 38.
int NumeroImage(int n, int k);
// The zones in whole pixels of a background of that size.
std::vector<QRect> ZonesPixels(int disposition, int n, QSize taille);
// Nearest integer, halves to the even neighbour.
int Arrondi(double v);
// A window's bounds on the background for a zone of the preview: left and top offsets taken to the
// nearest sixtieth of the preview, sizes the background divided by the times the zone fits in it.
QRect PositionFenetre(const QRect& zone, QSize apercu, QSize fond);

} // namespace mosaique
