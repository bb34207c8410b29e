#include "app/widgets/couleurs.h"

namespace {
int Plus(int v, int q) { return v + q > 254 ? 255 : v + q; }
int Moins(int v, int q) { return v - q <= 0 ? 0 : v - q; }
} // namespace

void PlusClairRGB(int& R, int& G, int& B, int quantite) {
    R = Plus(R, quantite);
    G = Plus(G, quantite);
    B = Plus(B, quantite);
}

TCouleur CouleurPlusClaire(TCouleur couleur, int quantite) {
    int r = RougeDe(couleur), g = VertDe(couleur), b = BleuDe(couleur);
    PlusClairRGB(r, g, b, quantite);
    return RGBCouleur(r, g, b);
}

void PlusFonceRGB(int& R, int& G, int& B, int quantite) {
    R = Moins(R, quantite);
    G = Moins(G, quantite);
    B = Moins(B, quantite);
}

TCouleur CouleurPlusFoncee(TCouleur couleur, int quantite) {
    int r = RougeDe(couleur), g = VertDe(couleur), b = BleuDe(couleur);
    PlusFonceRGB(r, g, b, quantite);
    return RGBCouleur(r, g, b);
}
