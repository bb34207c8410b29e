/*
 * Computes on packed colours and on 32-bit pictures. The shading functions work on separate int
 * components, and their packed-colour twins go through SurCouleur, which unpacks, calls them and
 * packs again. CouleurEchelle turns a position from 0 to 1 into a colour, by blending two colours
 * or from tables built on first use. The picture functions bring their images to 32 bits before
 * they touch raw lines.
 */
#include "app/widgets/couleurs.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int Arrondi(double v) {
    return static_cast<int>(std::nearbyint(v));
}
int Plus(int v, int q) {
    return v + q > 254 ? 255 : v + q;
}
int Moins(int v, int q) {
    return v - q <= 0 ? 0 : v - q;
}

// f changes the three ints by reference and must leave them within 0-255: RGBCouleur keeps the low
// 8 bits, so 256 would come back as 0.
template <typename F> void SurCouleur(TCouleur& couleur, F f) {
    int r = RougeDe(couleur), g = VertDe(couleur), b = BleuDe(couleur);
    f(r, g, b);
    couleur = RGBCouleur(r, g, b);
}

// Five ramps: red to yellow, on to yellow-green, green to cyan, cyan to blue, then blue down to a
// nearly black red. Each divisor is the ramp's length minus one, so the last entry gets the full
// change: i = 63 gives g = 255.
std::array<TCouleur, 256> CreerEchelleCouleurs() {
    std::array<TCouleur, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i < 64) {
            r = 255;
            g = i * 255 / 63;
        } else if (i < 128) {
            r = 255 - (i - 64) * 128 / 63;
            g = 255;
        } else if (i < 160) {
            g = 255;
            b = (i - 128) * 255 / 31;
        } else if (i < 224) {
            g = 255 - (i - 160) * 255 / 63;
            b = 255;
        } else {
            r = i - 224;
            b = (255 - i) * 255 / 31;
        }
        t[static_cast<size_t>(i)] = RGBCouleur(r, g, b);
    }
    return t;
}

// A row runs from its first entry at x = 0 to its last at x = 1. The NV_Spectre row stays empty
// with Nb 0; CouleurEchelle answers for it from the spectrum table.
TTabVariationCouleurRepresentation CreerPalettes() {
    TTabVariationCouleurRepresentation p;
    auto gris = [](int n) { return RGBCouleur(n, n, n); };
    const TCouleur noir = gris(0), blanc = gris(255), bleu = RGBCouleur(0, 0, 255);
    p[NV_BlancBleuNoir].Tab = {noir, bleu, blanc};
    for (int i = 0; i < 6; ++i)
        p[NV_BlancBleuNoirMultiple].Tab.insert(p[NV_BlancBleuNoirMultiple].Tab.end(), {noir, blanc, bleu});
    for (int i = 0; i < 6; ++i)
        p[NV_BlancNoirMultiple].Tab.insert(p[NV_BlancNoirMultiple].Tab.end(), {noir, blanc});
    std::vector<TCouleur>& l = p[NV_BlancNoirLigneCouleur].Tab;
    l = {gris(0), gris(17), gris(17), gris(34), gris(34), gris(51)};
    const std::pair<int, TCouleur> groupes[] = {{51, RGBCouleur(0, 0, 208)},
                                                {102, RGBCouleur(0, 208, 208)},
                                                {153, RGBCouleur(208, 208, 0)},
                                                {204, RGBCouleur(208, 0, 0)}};
    // Each group puts a coloured peak between two equal greys, then climbs 51 levels to where the
    // next one starts: 51, mark, 51, 68, 68, 85, 85, 102.
    for (const auto& [a, marque] : groupes)
        l.insert(l.end(), {gris(a), marque, gris(a), gris(a + 17), gris(a + 17), gris(a + 34), gris(a + 34),
                           gris(a + 51)});
    p[NV_Moche1].Tab = {RGBCouleur(0, 0, 16), gris(204), RGBCouleur(187, 187, 0), RGBCouleur(128, 0, 0)};
    for (TVariationCouleurRepresentation& v : p)
        v.Nb = static_cast<int>(v.Tab.size());
    return p;
}

// Lines are read as uint32_t with red in bits 16-23, which holds for these two formats. Others are
// converted in place, so a caller that must keep its image passes a copy.
QImage& En32Bits(QImage& image) {
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

} // namespace

// 2.125 brings the largest sum, 510, to 240: white gives 240, pure red 255 / 2.125 = 120.
int LuminositeRGB(int R, int G, int B) {
    const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
    return Arrondi((mx + mn) / 2.125);
}

// (200, 100, 50) gives (1 - 50 / 200) * 240 = 180. Black is answered first, as it would divide by
// 0.
int SaturationRGB(int R, int G, int B) {
    const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
    if (mx == 0) return 0;
    if (mn == 0) return 240;
    return Arrondi((1.0 - static_cast<double>(mn) / mx) * 240);
}

int LuminositeCouleur(TCouleur couleur) {
    return LuminositeRGB(RougeDe(couleur), VertDe(couleur), BleuDe(couleur));
}

// The target is cut to 240, the lightness of white, or the loop would not end. The running values
// stay in double: an int 5 would become 5.25 and round back to 5 for ever. The floor of 0.1 lets a
// zero component grow too.
void EclaircirRGB(int& R, int& G, int& B, int luminosite) {
    const int cible = std::min(luminosite, 240);
    double r = R, g = G, b = B;
    auto pas = [](double v) { return std::max(std::min(v * 1.05, 255.0), 0.1); };
    do {
        r = pas(r);
        g = pas(g);
        b = pas(b);
        R = Arrondi(r);
        G = Arrondi(g);
        B = Arrondi(b);
    } while (LuminositeRGB(R, G, B) < cible);
}

void EclaircirCouleur(TCouleur& couleur, int luminosite) {
    SurCouleur(couleur, [&](int& r, int& g, int& b) { EclaircirRGB(r, g, b, luminosite); });
}

// Nothing changes when the colour is already dark enough. A negative target counts as 0, which
// black reaches. Doubles are needed here too: an int 5 would give 4.75 and round back to 5.
void AssombrirRGB(int& R, int& G, int& B, int luminosite) {
    double r = R, g = G, b = B;
    int L = LuminositeRGB(R, G, B);
    while (L > std::max(luminosite, 0)) {
        r *= 0.95;
        g *= 0.95;
        b *= 0.95;
        R = Arrondi(r);
        G = Arrondi(g);
        B = Arrondi(b);
        L = LuminositeRGB(R, G, B);
    }
}

void AssombrirCouleur(TCouleur& couleur, int luminosite) {
    SurCouleur(couleur, [&](int& r, int& g, int& b) { AssombrirRGB(r, g, b, luminosite); });
}

void PlusClairRGB(int& R, int& G, int& B, int quantite) {
    R = Plus(R, quantite);
    G = Plus(G, quantite);
    B = Plus(B, quantite);
}

TCouleur CouleurPlusClaire(TCouleur couleur, int quantite) {
    SurCouleur(couleur, [&](int& r, int& g, int& b) { PlusClairRGB(r, g, b, quantite); });
    return couleur;
}

void PlusFonceRGB(int& R, int& G, int& B, int quantite) {
    R = Moins(R, quantite);
    G = Moins(G, quantite);
    B = Moins(B, quantite);
}

TCouleur CouleurPlusFoncee(TCouleur couleur, int quantite) {
    SurCouleur(couleur, [&](int& r, int& g, int& b) { PlusFonceRGB(r, g, b, quantite); });
    return couleur;
}

// The colour is first raised to lightness 140. A step keeps 85 % of a component and adds 28.8,
// which leaves 192 unchanged and moves 255 to 245.55, so 246. The saturation is tested before the
// final 20 is added.
void AttenuerRGB(int& R, int& G, int& B, int saturation) {
    EclaircirRGB(R, G, B, 140);
    do {
        R = Arrondi(R * 0.85 + 28.8);
        G = Arrondi(G * 0.85 + 28.8);
        B = Arrondi(B * 0.85 + 28.8);
    } while (SaturationRGB(R, G, B) > saturation && !(R == 192 && G == 192 && B == 192));
    PlusClairRGB(R, G, B, 20);
}

void AttenuerCouleur(TCouleur& couleur, int saturation) {
    SurCouleur(couleur, [&](int& r, int& g, int& b) { AttenuerRGB(r, g, b, saturation); });
}

// A fraction of 1 gives A and 0 gives B: 0.25 of white over black gives 63.75, so 64. NaN counts
// as 0, because clamp would let it through to the int conversion.
TCouleur CouleurIntermediaire(TCouleur A, TCouleur B, double fraction) {
    const double t = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
    auto m = [t](int a, int b) { return Arrondi(a * t + (1 - t) * b); };
    return RGBCouleur(m(RougeDe(A), RougeDe(B)), m(VertDe(A), VertDe(B)), m(BleuDe(A), BleuDe(B)));
}

const std::array<TCouleur, 256>& EchelleCouleurs() {
    static const std::array<TCouleur, 256> t = CreerEchelleCouleurs();
    return t;
}

const TTabVariationCouleurRepresentation& Palettes() {
    static const TTabVariationCouleurRepresentation p = CreerPalettes();
    return p;
}

TCouleur CouleurEchelle(int mode, TCouleur A, TCouleur B, double x,
                        TNomVariationCouleurRepresentation ligne) {
    // Outside 0..1 the index would leave the row: x is held within it.
    x = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    if (mode == 1) return CouleurIntermediaire(A, B, x);
    const bool spectre = mode == 0 || (mode == 2 && ligne == NV_Spectre);
    if (mode == 2 && !spectre && ligne >= 0 && ligne < 6) {
        const TVariationCouleurRepresentation& p = Palettes()[static_cast<size_t>(ligne)];
        const int n = p.Nb - 1;
        if (n < 1) return p.Nb == 1 ? p.Tab[0] : 0;
        // k is the segment and t the place within it. The 0.001 puts an x on a boundary in the
        // segment before: with three colours n = 2, and x = 0.5 gives k = 0, t = 1, the middle
        // colour. A t slightly above 1 is clamped by CouleurIntermediaire.
        const int k = std::clamp(static_cast<int>(std::trunc(x * n - 0.001)), 0, n - 1);
        const double t = n * (x - static_cast<double>(k) / n);
        return CouleurIntermediaire(p.Tab[static_cast<size_t>(k + 1)], p.Tab[static_cast<size_t>(k)], t);
    }
    // The table is read backwards: x = 1 takes entry 0, red, and x = 0 takes entry 255, nearly
    // black.
    if (spectre) return EchelleCouleurs()[static_cast<size_t>(255 - Arrondi(255 * x))];
    return 0;
}

int AjusteComposante(double facteur, double composante) {
    if (composante == 0) return 0;
    return Arrondi(255 * std::pow(composante * facteur, 0.8));
}

// Ramps join pure hues at 440, 490, 510, 580 and 645 nm, dimmed toward both ends. At 550 nm r = 40
// / 70 and g = 1, which AjusteComposante turns into (163, 255, 0).
void LongueurOndeVersRGB(double lambda, int& R, int& G, int& B) {
    R = G = B = 0;
    if (!std::isfinite(lambda)) return;
    // Fades in from black at 370; at 380 it meets the main range, whose factor starts at 0.3 with
    // r = b = 1.
    if (lambda >= 370 && lambda <= 380) {
        R = B = AjusteComposante(0.3, (lambda - 370) / 10);
        return;
    }
    if (lambda >= 780 && lambda <= 790) {
        R = AjusteComposante(0.3, (790 - lambda) / 10);
        return;
    }
    if (!(lambda > 380 && lambda < 780)) return;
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
    double facteur = 1;
    if (T < 420)
        facteur = 0.3 + 0.7 * (lambda - 380) / 40;
    else if (T > 700)
        facteur = 0.3 + 0.7 * (780 - lambda) / 80;
    R = AjusteComposante(facteur, r);
    G = AjusteComposante(facteur, g);
    B = AjusteComposante(facteur, b);
}

TCouleur LongueurOndeVersCouleur(double longueurOnde) {
    int R, G, B;
    LongueurOndeVersRGB(longueurOnde * 1e9, R, G, B);
    return RGBCouleur(R, G, B);
}

// valeur is a pixel value, not a TCouleur, and its top byte is written too.
void RemplitBitmap(QImage& image, uint32_t valeur) {
    En32Bits(image);
    for (int y = 0; y < image.height(); ++y) {
        auto* ligne = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::fill(ligne, ligne + image.width(), valeur);
    }
}

void CopieBitmapTransparent(QImage& destination, const QImage& source, TCouleur transparente) {
    En32Bits(destination);
    QImage s = source;
    En32Bits(s);
    // Put in pixel order to be compared with the low 24 bits; the fourth byte plays no part in the
    // match but is copied with the pixel.
    const uint32_t t = CouleurVersPixel(transparente);
    const int h = std::min(destination.height(), s.height()), w = std::min(destination.width(), s.width());
    for (int y = 0; y < h; ++y) {
        const auto* ls = reinterpret_cast<const uint32_t*>(s.constScanLine(y));
        auto* ld = reinterpret_cast<uint32_t*>(destination.scanLine(y));
        for (int x = 0; x < w; ++x)
            if ((ls[x] & 0xFFFFFF) != t) ld[x] = ls[x];
    }
}

// hauteur comes before largeur, and the area is cut to what both images hold.
void AjusteCouleursBitmap(const QImage& source, QImage& destination, int hauteur, int largeur,
                          int decalageRouge, int decalageVert, int decalageBleu) {
    QImage s = source;
    En32Bits(s);
    En32Bits(destination);
    const int dr = std::clamp(decalageRouge, -255, 255), dv = std::clamp(decalageVert, -255, 255),
              db = std::clamp(decalageBleu, -255, 255);
    const int h = std::min({hauteur, s.height(), destination.height()});
    const int w = std::min({largeur, s.width(), destination.width()});
    // Clamped before it is shifted back, so a sum cannot spill into the next component: 200 + 100
    // gives 255.
    auto c = [](uint32_t p, int decalage, int bit) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>((p >> bit) & 0xFF) + decalage, 0, 255))
               << bit;
    };
    for (int y = 0; y < h; ++y) {
        const auto* ls = reinterpret_cast<const uint32_t*>(s.constScanLine(y));
        auto* ld = reinterpret_cast<uint32_t*>(destination.scanLine(y));
        for (int x = 0; x < w; ++x)
            ld[x] = (ld[x] & 0xFF000000u) | c(ls[x], dr, 16) | c(ls[x], dv, 8) | c(ls[x], db, 0);
    }
}

void DessinePapierMillimetre(QPainter& canvas, int largeur, int hauteur, TCouleur fine, TCouleur principale) {
    canvas.save();
    canvas.fillRect(0, 0, largeur, hauteur, Qt::white);
    // Fine lines go first, so the main ones cover them where they cross.
    for (const bool principales : {false, true}) {
        canvas.setPen(QPen(VersQColor(principales ? principale : fine), 0));
        for (int i = 0; i <= largeur / 5; ++i)
            if ((i % 5 == 0) == principales) canvas.drawLine(5 * i, 0, 5 * i, hauteur);
        for (int i = 0; i <= hauteur / 5; ++i)
            if ((i % 5 == 0) == principales) canvas.drawLine(0, hauteur - 5 * i, largeur, hauteur - 5 * i);
    }
    canvas.restore();
}
