/*
 * Describes how 1 to 8 windows can share a background, and turns a zone of the small preview into
 * a window rectangle on the real background. Zones builds each layout from fractions, so it
 * doesn't depend on any size, and ZonesPixels applies those fractions to a given size.
 * DispositionsOffertes says which layouts exist for a number of windows, and NumeroImage relies on
 * it to find a layout's picture. PositionFenetre works back from preview pixels to a fraction
 * before scaling up.
 */
#include "app/main/dispositionsmosaique.h"

#include <algorithm>
#include <cmath>

namespace mosaique {

namespace {

TFractionZone F(int n, int d) { return {n, d}; }

struct TConstruction {
    std::vector<TZoneMosaique> z;
    void Zone(TFractionZone x, TFractionZone y, TFractionZone w, TFractionZone h) { z.push_back({x, y, w, h}); }
    // m zones side by side across the background, in the row (y, h); or stacked in the column (x, w).
    void Ligne(int m, TFractionZone y, TFractionZone h) {
        // Ligne(4, demi, demi) gives zones starting at 0/4, 1/4, 2/4 and 3/4 of the width, each a
        // quarter wide, in the lower half.
        for (int k = 0; k < m; ++k) Zone(F(k, m), y, F(1, m), h);
    }
    void Colonne(int m, TFractionZone x, TFractionZone w) {
        for (int k = 0; k < m; ++k) Zone(x, F(k, m), w, F(1, m));
    }
};

} // namespace

std::vector<TZoneMosaique> Zones(int disposition, int n) {
    TConstruction c;
    const TFractionZone zero = F(0, 1), un = F(1, 1), demi = F(1, 2), tiers = F(1, 3), deuxTiers = F(2, 3);
    auto quart = [&](int k) { return F(k, 4); };
    // The key joins both numbers, so 105 is layout 10 for 5 windows. This needs n to be a single
    // digit: layout 1 with n = 12 would land on case 22. A pair without a case gives an empty
    // vector.
    switch (disposition * 10 + n) {
    case 11: c.Zone(zero, zero, un, un); break;
    case 12: c.Zone(zero, zero, demi, un); c.Zone(demi, zero, demi, un); break;
    case 13: c.Zone(zero, zero, demi, demi); c.Zone(zero, demi, demi, demi); c.Zone(demi, zero, demi, un); break;
    case 14:
        c.Zone(zero, zero, demi, un);
        c.Zone(demi, zero, demi, tiers);
        c.Zone(demi, tiers, demi, tiers);
        c.Zone(demi, deuxTiers, demi, tiers);
        break;
    case 15: c.Zone(zero, zero, un, demi); c.Ligne(4, demi, demi); break;
    case 16: c.Zone(zero, zero, un, demi); c.Ligne(5, demi, demi); break;
    // Zones keep the order of these calls. The seventh is added after the bottom row although it
    // lies at the top right, so reordering the calls would change which zone has which index.
    case 17:
        c.Zone(zero, zero, tiers, demi);
        c.Zone(tiers, zero, tiers, demi);
        c.Ligne(4, demi, demi);
        c.Zone(deuxTiers, zero, tiers, demi);
        break;
    case 18:
        c.Zone(quart(0), zero, quart(1), demi);
        c.Zone(quart(1), zero, quart(1), demi);
        c.Ligne(4, demi, demi);
        c.Zone(quart(2), zero, quart(1), demi);
        c.Zone(quart(3), zero, quart(1), demi);
        break;
    case 22: c.Zone(zero, zero, un, demi); c.Zone(zero, demi, un, demi); break;
    case 23: c.Zone(zero, zero, demi, un); c.Zone(demi, zero, demi, demi); c.Zone(demi, demi, demi, demi); break;
    case 24: c.Colonne(3, zero, demi); c.Zone(demi, zero, demi, un); break;
    case 25: c.Ligne(4, zero, demi); c.Zone(zero, demi, un, demi); break;
    case 26: c.Ligne(5, zero, demi); c.Zone(zero, demi, un, demi); break;
    case 33: c.Colonne(3, zero, un); break;
    case 34: c.Ligne(4, zero, un); break;
    case 35: c.Ligne(3, zero, demi); c.Zone(zero, demi, demi, demi); c.Zone(demi, demi, demi, demi); break;
    case 36: c.Zone(zero, zero, demi, demi); c.Zone(demi, zero, demi, demi); c.Ligne(4, demi, demi); break;
    case 43: c.Zone(zero, zero, un, demi); c.Zone(zero, demi, demi, demi); c.Zone(demi, demi, demi, demi); break;
    case 44: c.Colonne(4, zero, un); break;
    case 45: c.Zone(zero, zero, demi, demi); c.Zone(demi, zero, demi, demi); c.Ligne(3, demi, demi); break;
    case 46: c.Ligne(4, zero, demi); c.Zone(zero, demi, demi, demi); c.Zone(demi, demi, demi, demi); break;
    case 53: c.Zone(zero, zero, demi, demi); c.Zone(demi, zero, demi, demi); c.Zone(zero, demi, un, demi); break;
    case 54: c.Ligne(2, zero, demi); c.Ligne(2, demi, demi); break;
    case 55: c.Zone(zero, zero, demi, demi); c.Zone(zero, demi, demi, demi); c.Colonne(3, demi, demi); break;
    case 56: c.Ligne(3, zero, demi); c.Ligne(3, demi, demi); break;
    case 63: c.Ligne(3, zero, un); break;
    case 64: c.Zone(zero, zero, un, demi); c.Ligne(3, demi, demi); break;
    case 65: c.Colonne(3, zero, demi); c.Zone(demi, zero, demi, demi); c.Zone(demi, demi, demi, demi); break;
    case 66:
        for (int r = 0; r < 3; ++r) {
            c.Zone(zero, F(r, 3), demi, tiers);
            c.Zone(demi, F(r, 3), demi, tiers);
        }
        break;
    case 74: c.Ligne(3, zero, demi); c.Zone(zero, demi, un, demi); break;
    case 75: c.Zone(zero, zero, demi, un); c.Colonne(4, demi, demi); break;
    case 76: c.Zone(zero, zero, demi, un); c.Colonne(5, demi, demi); break;
    case 85: c.Colonne(4, zero, demi); c.Zone(demi, zero, demi, un); break;
    case 86: c.Colonne(5, zero, demi); c.Zone(demi, zero, demi, un); break;
    case 95: c.Ligne(5, zero, un); break;
    case 96: c.Zone(zero, zero, demi, demi); c.Zone(zero, demi, demi, demi); c.Colonne(4, demi, demi); break;
    case 105: c.Colonne(5, zero, un); break;
    case 106: c.Colonne(4, zero, demi); c.Zone(demi, zero, demi, demi); c.Zone(demi, demi, demi, demi); break;
    case 116: c.Colonne(6, zero, un); break;
    case 126: c.Ligne(6, zero, un); break;
    default: break;
    }
    return c.z;
}

// Layouts are numbered from 1 without gaps, and each number returned must have its case in Zones.
// Any other n gives an empty list.
std::vector<int> DispositionsOffertes(int n) {
    int dernier = 0;
    switch (n) {
    case 1: dernier = 1; break;
    case 2: dernier = 2; break;
    case 3: dernier = 6; break;
    case 4: dernier = 7; break;
    case 5: dernier = 10; break;
    case 6: dernier = 12; break;
    case 7:
    case 8: dernier = 1; break;
    default: break;
    }
    std::vector<int> r;
    for (int k = 1; k <= dernier; ++k) r.push_back(k);
    return r;
}

// Here k counts from 0, unlike the layout numbers. Each entry of premier is the sum of the layout
// counts before it: 1, 2, 6, 7 and 10 give 1, 3, 9, 16 and 26. So n = 5 with k = 2 is picture 18.
// A layout added for one n shifts the entries after it. For 7 and 8 windows the picture is number
// 0, as for one window.
int NumeroImage(int n, int k) {
    static const int premier[] = {0, 0, 1, 3, 9, 16, 26, 0, 0};
    if (n < 1 || n > 8 || k < 0 || k >= static_cast<int>(DispositionsOffertes(n).size())) return -1;
    return premier[n] + k;
}

std::vector<QRect> ZonesPixels(int disposition, int n, QSize taille) {
    std::vector<QRect> r;
    for (const TZoneMosaique& z : Zones(disposition, n))
        r.emplace_back(z.X.Pixels(taille.width()), z.Y.Pixels(taille.height()), z.W.Pixels(taille.width()),
                       z.H.Pixels(taille.height()));
    return r;
}

// In the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Arrondi(double v) { return static_cast<int>(std::nearbyint(v)); }

QRect PositionFenetre(const QRect& zone, QSize apercu, QSize fond) {
    // The preview sits 8 pixels into its group box, whose coordinates the offsets were read in.
    constexpr int Bord = 8, Marge = 10;
    const int wp = apercu.width(), hp = apercu.height();
    if (wp <= 0 || hp <= 0 || zone.width() <= 0 || zone.height() <= 0) return {};
    // Positions snap to sixtieths, which hold halves, thirds, quarters, fifths and sixths exactly
    // and absorb small pixel errors. With a preview 300 wide and a zone at 150, 152 / 300 * 60 =
    // 30.4 rounds to 30, so fx is 0.5 and the window starts at 960 on a background 1920 wide.
    const double fx = 1 - Arrondi(static_cast<double>(wp - (zone.left() + Bord) + Marge) / wp * 60) / 60.0;
    const double fy = 1 - Arrondi(static_cast<double>(hp - zone.top()) / hp * 60) / 60.0;
    // Counts how many zones of this size fit in the preview: 300 / 100 gives 3, hence a window of
    // 1920 / 3 = 640. The minimum of 1 avoids a division by zero when the zone is larger than the
    // preview.
    const int nx = std::max(1, wp / zone.width()), ny = std::max(1, hp / zone.height());
    // One step of 1/60 is about 0.017, so a fraction equal to 1 or one step away from it gives
    // position 0.
    const int gauche = std::abs(fx - 1) < 0.02 ? 0 : Arrondi(fx * fond.width());
    const int haut = std::abs(fy - 1) < 0.02 ? 0 : Arrondi(fy * fond.height());
    return {gauche, haut, fond.width() / nx, fond.height() / ny};
}

} // namespace mosaique
