// Colour functions shared by the windows. A colour is a 32-bit value with red in bits 0-7, green in
// bits 8-15 and blue in bits 16-23; a pixel of a 32-bit picture has red and blue the other way round.
#pragma once

#include <QColor>

#include <array>
#include <cstdint>
#include <vector>

class QImage;
class QPainter;

using TCouleur = uint32_t;

inline constexpr TCouleur RGBCouleur(int r, int g, int b) {
    return static_cast<TCouleur>(r & 0xFF) | (static_cast<TCouleur>(g & 0xFF) << 8) |
           (static_cast<TCouleur>(b & 0xFF) << 16);
}
inline constexpr int RougeDe(TCouleur c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int VertDe(TCouleur c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int BleuDe(TCouleur c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline QColor VersQColor(TCouleur c) {
    return QColor(RougeDe(c), VertDe(c), BleuDe(c));
}
inline TCouleur DepuisQColor(const QColor& c) {
    return RGBCouleur(c.red(), c.green(), c.blue());
}
// A colour as a pixel value (red and blue swapped), and back.
inline constexpr uint32_t CouleurVersPixel(TCouleur c) {
    return static_cast<uint32_t>(BleuDe(c)) | (static_cast<uint32_t>(VertDe(c)) << 8) |
           (static_cast<uint32_t>(RougeDe(c)) << 16);
}
inline constexpr TCouleur PixelVersCouleur(uint32_t p) {
    return RGBCouleur(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                      static_cast<int>(p & 0xFF));
}

// Lightness and saturation on the 0-240 scale.
int LuminositeRGB(int R, int G, int B);
int SaturationRGB(int R, int G, int B);
int LuminositeCouleur(TCouleur couleur);
// Raised by 5 % steps (at least one) until the lightness reaches the target.
void EclaircirRGB(int& R, int& G, int& B, int luminosite);
void EclaircirCouleur(TCouleur& couleur, int luminosite);
// Lowered by 5 % steps until the lightness falls to the target.
void AssombrirRGB(int& R, int& G, int& B, int luminosite);
void AssombrirCouleur(TCouleur& couleur, int luminosite);
// Each component plus the amount, 255 when the sum exceeds 254.
void PlusClairRGB(int& R, int& G, int& B, int quantite);
TCouleur CouleurPlusClaire(TCouleur couleur, int quantite);
// Each component minus the amount, 0 when the difference is 0 or less.
void PlusFonceRGB(int& R, int& G, int& B, int quantite);
TCouleur CouleurPlusFoncee(TCouleur couleur, int quantite);
// Drawn toward silver until the saturation is at most the limit, then lightened by 20.
void AttenuerRGB(int& R, int& G, int& B, int saturation);
void AttenuerCouleur(TCouleur& couleur, int saturation);
// fraction (clamped to 0-1) of A and the rest of B.
TCouleur CouleurIntermediaire(TCouleur A, TCouleur B, double fraction);

// The spectrum table of the colour scales.
const std::array<TCouleur, 256>& EchelleCouleurs();

enum TNomVariationCouleurRepresentation {
    NV_BlancBleuNoir,
    NV_BlancBleuNoirMultiple,
    NV_Spectre,
    NV_BlancNoirMultiple,
    NV_BlancNoirLigneCouleur,
    NV_Moche1
};
struct TVariationCouleurRepresentation {
    int Nb = 0;
    std::vector<TCouleur> Tab;
};
using TTabVariationCouleurRepresentation = std::array<TVariationCouleurRepresentation, 6>;
const TTabVariationCouleurRepresentation& Palettes();

// Mode 1: blend of A and B; mode 2: the palette row at x (0 to 1); mode 0 (and mode 2 with the
// spectrum): the spectrum table; any other mode black.
TCouleur CouleurEchelle(int mode, TCouleur A, TCouleur B, double x, TNomVariationCouleurRepresentation ligne);

// Component 0-255 of a channel value (0-1) under a brightness factor, with the eye's gamma of 0.8.
int AjusteComposante(double facteur, double composante);
// Wavelength in nanometres; black outside 370-790 nm.
void LongueurOndeVersRGB(double lambda, int& R, int& G, int& B);
// Wavelength in metres.
TCouleur LongueurOndeVersCouleur(double longueurOnde);

// 32-bit pictures (converted first when needed).
void RemplitBitmap(QImage& image, uint32_t valeur);
// Copies every source pixel that is not the transparent colour.
void CopieBitmapTransparent(QImage& destination, const QImage& source, TCouleur transparente);
// Destination components = source + shift (each shift within -255..255), clamped to 0-255; the fourth
// byte of the destination is kept.
void AjusteCouleursBitmap(const QImage& source, QImage& destination, int hauteur, int largeur,
                          int decalageRouge, int decalageVert, int decalageBleu);
// Graph paper with its origin at the bottom left: a fine line every 5 pixels, a main one every 25.
void DessinePapierMillimetre(QPainter& canvas, int largeur, int hauteur, TCouleur fine, TCouleur principale);
