/*
 * Sizes and fills 24-bit frames, and copies between them through tables of row pointers.
 * LireLignes points into the frame's own buffer, so its table holds only until the frame is
 * resized or destroyed.
 */
#include "video/image24.h"

#include <algorithm>
#include <cstring>

void TImage24::Redimensionne(int largeur, int hauteur) {
    Largeur = std::max(0, largeur);
    Hauteur = std::max(0, hauteur);
    // A width of 11 needs 33 bytes; (33 + 31) / 32 * 32 gives a row of 64.
    Pas = (3 * Largeur + 31) / 32 * 32;
    Pixels.assign(static_cast<size_t>(Pas) * Hauteur, 0);
}

void TImage24::Remplit(uint32_t couleur) {
    for (int y = 0; y < Hauteur; ++y) {
        uint8_t* p = Ligne(y);
        for (int x = 0; x < Largeur; ++x, p += 3) {
            p[0] = static_cast<uint8_t>(couleur >> 16);
            p[1] = static_cast<uint8_t>(couleur >> 8);
            p[2] = static_cast<uint8_t>(couleur);
        }
    }
}

TBitmapScanLine LireLignes(TImage24& image) {
    TBitmapScanLine lignes;
    lignes.LargeurLigne = image.Largeur;
    lignes.Ligne.resize(image.Hauteur);
    for (int y = 0; y < image.Hauteur; ++y) lignes.Ligne[y] = image.Ligne(y);
    return lignes;
}

void CopierLignes(const TBitmapScanLine& source, TBitmapScanLine& destination) {
    const size_t n = std::min(source.Ligne.size(), destination.Ligne.size());
    // The smaller width bounds the copy, and row padding is left out.
    const size_t octets = 3 * static_cast<size_t>(std::min(source.LargeurLigne, destination.LargeurLigne));
    for (size_t y = 0; y < n; ++y) std::memcpy(destination.Ligne[y], source.Ligne[y], octets);
}
