// Colour functions shared by the windows. A colour is a 32-bit value with red in bits 0-7, green in
// bits 8-15 and blue in bits 16-23.
#pragma once

#include <QColor>

#include <cstdint>

using TCouleur = uint32_t;

inline constexpr TCouleur RGBCouleur(int r, int g, int b) {
    return static_cast<TCouleur>(r & 0xFF) | (static_cast<TCouleur>(g & 0xFF) << 8) |
           (static_cast<TCouleur>(b & 0xFF) << 16);
}
inline constexpr int RougeDe(TCouleur c) { return static_cast<int>(c & 0xFF); }
inline constexpr int VertDe(TCouleur c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int BleuDe(TCouleur c) { return static_cast<int>((c >> 16) & 0xFF); }
inline QColor VersQColor(TCouleur c) { return QColor(RougeDe(c), VertDe(c), BleuDe(c)); }
inline TCouleur DepuisQColor(const QColor& c) { return RGBCouleur(c.red(), c.green(), c.blue()); }

// Each component plus the amount, 255 when the sum exceeds 254.
void PlusClairRGB(int& R, int& G, int& B, int quantite);
TCouleur CouleurPlusClaire(TCouleur couleur, int quantite);
// Each component minus the amount, 0 when the difference is 0 or less.
void PlusFonceRGB(int& R, int& G, int& B, int quantite);
TCouleur CouleurPlusFoncee(TCouleur couleur, int quantite);
