// A 24-bit frame (blue, green, red per pixel, row 0 on top) and the row-pointer table the image
// routines work through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TImage24 {
    int Largeur = 0;
    int Hauteur = 0;
    int Pas = 0; // bytes from one row to the next (3 · Largeur rounded up to 32)
    std::vector<uint8_t> Pixels;

    void Redimensionne(int largeur, int hauteur);
    bool Vide() const { return Largeur <= 0 || Hauteur <= 0; }
    uint8_t* Ligne(int y) { return Pixels.data() + static_cast<size_t>(y) * Pas; }
    const uint8_t* Ligne(int y) const { return Pixels.data() + static_cast<size_t>(y) * Pas; }
    // Fills every pixel with one colour (red in the low byte).
    void Remplit(uint32_t couleur);
};

struct TBitmapScanLine {
    std::vector<uint8_t*> Ligne;
    int LargeurLigne = 0;
};

TBitmapScanLine LireLignes(TImage24& image);
// Copies 3 · width bytes of every row; both tables have the same size.
void CopierLignes(const TBitmapScanLine& source, TBitmapScanLine& destination);
