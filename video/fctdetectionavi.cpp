/*
 * Marks the pixels that differ between two images in a grid, then works that grid down to one blob
 * and its centre. DetectMotion writes 0 or 1 in the cells and the free functions change the same
 * grid in place, so their order matters: dilation gives graded values, the threshold and colour
 * mask cut them, painting needs them still graded, and GarderPlusGrandeZone leaves the 0 and 1
 * that Barycentre counts. MoyenneFond instead averages the pixels that did not move. The magic
 * wand fills a separate mask, which MasqueVersGrille turns into a grid.
 */
#include "video/fctdetectionavi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

const std::array<uint32_t, 64>& Palette() {
    static const std::array<uint32_t, 64> palette = [] {
        std::array<uint32_t, 64> p{};
        for (int i = 0; i < 16; ++i) p[i] = Rgb(255, i * 255 / 15, 0);
        for (int i = 0; i < 16; ++i) p[16 + i] = Rgb(255 - i * 128 / 15, 255, 0);
        for (int i = 0; i < 8; ++i) p[32 + i] = Rgb(0, 255, i * 255 / 7);
        for (int i = 0; i < 16; ++i) p[40 + i] = Rgb(0, 255 - i * 255 / 15, 255);
        for (int i = 0; i < 8; ++i) p[56 + i] = Rgb(i * 255 / 7, 0, 255);
        return p;
    }();
    return palette;
}

const std::array<std::array<int, 11>, 11>& Distances() {
    // Kept as a table because DilaterGrille needs a distance for each offset round each moving
    // cell. Offset (2, 2) is 2.83 and gives 3.
    static const std::array<std::array<int, 11>, 11> table = [] {
        std::array<std::array<int, 11>, 11> t{};
        for (int i = -5; i <= 5; ++i)
            for (int j = -5; j <= 5; ++j) t[i + 5][j + 5] = static_cast<int>(std::nearbyint(std::sqrt(i * i + j * j)));
        return t;
    }();
    return table;
}

void EcritPixel(uint8_t* p, uint32_t couleur) {
    // Pixels are stored blue, green, red, while the colour value has red in its low byte.
    p[0] = static_cast<uint8_t>(couleur >> 16);
    p[1] = static_cast<uint8_t>(couleur >> 8);
    p[2] = static_cast<uint8_t>(couleur);
}

} // namespace

void TGrille::Redimensionne(int lignes, int colonnes) {
    Lignes = std::max(0, lignes);
    Colonnes = std::max(0, colonnes);
    Cellules.assign(static_cast<size_t>(Lignes) * Colonnes, 0);
}

void tbool2darray::Redimensionne(int lignes, int colonnes) {
    Lignes = std::max(0, lignes);
    Colonnes = std::max(0, colonnes);
    Cellules.assign(static_cast<size_t>(Lignes) * Colonnes, 0);
}

uint32_t CouleurPalette(int index) { return Palette()[std::clamp(index, 0, 63)]; }

int DistanceTable(int i, int j) { return Distances()[i + 5][j + 5]; }

// Turns the scale round: 200 is stored as 56, so a higher value reacts to smaller differences. The
// clamp keeps the result within 1..255.
void TDifferenceImage::SetSensibility(int v) { FSensibility = 256 - std::clamp(v, 1, 255); }

// 3 × 3 mean, missing neighbours at the border counted as 0.
void TDifferenceImage::Lisse(TBitmapScanLine& frame) {
    // The size comes from the grid, so DetectMotion must have set up grid and buffers for this
    // frame size first. A uniform 90 stays 90 inside, but gives 60 along a side and 40 in a
    // corner.
    const int largeur = FGrilleDetection.Colonnes, hauteur = FGrilleDetection.Lignes;
    // Each pass reads a copy: in place, the left neighbour would already be averaged.
    CopierLignes(frame, FBitmapTmpScanLine);
    for (int y = 0; y < hauteur; ++y) {
        const uint8_t* s = FBitmapTmpScanLine.Ligne[y];
        uint8_t* d = frame.Ligne[y];
        for (int x = 0; x < largeur; ++x)
            for (int c = 0; c < 3; ++c) {
                int somme = s[3 * x + c];
                if (x > 0) somme += s[3 * (x - 1) + c];
                if (x + 1 < largeur) somme += s[3 * (x + 1) + c];
                d[3 * x + c] = static_cast<uint8_t>((somme + 1) / 3);
            }
    }
    CopierLignes(frame, FBitmapTmpScanLine);
    for (int y = 0; y < hauteur; ++y) {
        const uint8_t* s = FBitmapTmpScanLine.Ligne[y];
        const uint8_t* haut = y > 0 ? FBitmapTmpScanLine.Ligne[y - 1] : nullptr;
        const uint8_t* bas = y + 1 < hauteur ? FBitmapTmpScanLine.Ligne[y + 1] : nullptr;
        uint8_t* d = frame.Ligne[y];
        for (int i = 0; i < 3 * largeur; ++i) {
            int somme = s[i];
            if (haut) somme += haut[i];
            if (bas) somme += bas[i];
            d[i] = static_cast<uint8_t>((somme + 1) / 3);
        }
    }
}

bool TDifferenceImage::DetectMotion(TBitmapScanLine& frame, bool copie) {
    const int largeur = frame.LargeurLigne, hauteur = static_cast<int>(frame.Ligne.size());
    if (FReset) {
        FReset = false;
        if (largeur != FGrilleDetection.Colonnes || hauteur != FGrilleDetection.Lignes) {
            FGrilleDetection.Redimensionne(hauteur, largeur);
            FBitmapFond.Redimensionne(largeur, hauteur);
            FBitmapTmp.Redimensionne(largeur, hauteur);
            FBitmapFondScanLine = LireLignes(FBitmapFond);
            FBitmapTmpScanLine = LireLignes(FBitmapTmp);
        }
        CopierLignes(frame, FBitmapFondScanLine);
        if (ReduceVideoNoise) Lisse(frame);
        FMotionRatio = 0;
        return false;
    }
    // A new size is taken up after a Reset, not here: the grid and the reference stay as they are.
    if (largeur != FGrilleDetection.Colonnes || hauteur != FGrilleDetection.Lignes) {
        FMotionRatio = 0;
        return false;
    }
    if (ReduceVideoNoise) Lisse(frame);
    int64_t nombre = 0;
    for (int y = 0; y < hauteur; ++y) {
        const uint8_t* f = frame.Ligne[y];
        const uint8_t* b = FBitmapFondScanLine.Ligne[y];
        for (int x = 0; x < largeur; ++x) {
            const int i = 3 * x;
            // One channel past the threshold is enough; being equal to it is not. Each cell is
            // rewritten, so what callers did to the grid since the last frame does not carry over.
            const bool bouge = (CompareBlue && std::abs(f[i] - b[i]) > FSensibility) ||
                               (CompareGreen && std::abs(f[i + 1] - b[i + 1]) > FSensibility) ||
                               (CompareRed && std::abs(f[i + 2] - b[i + 2]) > FSensibility);
            FGrilleDetection(y, x) = bouge ? 1 : 0;
            nombre += bouge;
        }
    }
    if (copie) CopierLignes(frame, FBitmapFondScanLine);
    const double total = static_cast<double>(hauteur) * largeur;
    FMotionRatio = total > 0 ? nombre / total : 0;
    return nombre > 0;
}

void DilaterGrille(TGrille& grille, int rayon) {
    rayon = std::clamp(rayon, 0, 5);
    // The copy's buffer is kept from call to call: a frame-sized allocation each time costs more
    // than the dilation itself.
    thread_local TGrille copie;
    copie.Lignes = grille.Lignes;
    copie.Colonnes = grille.Colonnes;
    copie.Cellules.assign(grille.Cellules.begin(), grille.Cellules.end());
    // Cells within the radius of a border keep their value but do not spread, so l + i and c + j
    // stay inside without a test.
    for (int l = rayon; l < grille.Lignes - rayon; ++l)
        for (int c = rayon; c < grille.Colonnes - rayon; ++c) {
            if (grille(l, c) == 0) continue;
            // Weights fall with distance and add up where moving cells are close. For radius 3 a
            // lone cell becomes 1 + 4 = 5, its eight neighbours 3, and cells 3 away 1.
            for (int i = -rayon; i <= rayon; ++i)
                for (int j = -rayon; j <= rayon; ++j) copie(l + i, c + j) += std::max(0, rayon + 1 - DistanceTable(i, j));
        }
    std::swap(grille.Cellules, copie.Cellules);
}

// With a threshold of 70, a cell of 82 becomes 12 when subtracting and stays 82 otherwise; one of
// exactly 70 becomes 0 or stays 70.
void Seuiller(TGrille& grille, int seuil, bool soustraire) {
    for (auto& v : grille.Cellules) {
        if (soustraire)
            v = std::max(0, v - seuil);
        else if (v < seuil)
            v = 0;
    }
}

void MasqueCouleur(TGrille& grille, const TBitmapScanLine& lignes, uint32_t couleur, int tolerance) {
    const int r = couleur & 0xFF, g = (couleur >> 8) & 0xFF, b = (couleur >> 16) & 0xFF;
    const int hauteur = std::min<int>(grille.Lignes, static_cast<int>(lignes.Ligne.size()));
    const int largeur = std::min(grille.Colonnes, lignes.LargeurLigne);
    for (int y = 0; y < hauteur; ++y) {
        const uint8_t* p = lignes.Ligne[y];
        for (int x = 0; x < largeur; ++x, p += 3)
            if (std::abs(p[2] - r) > tolerance || std::abs(p[1] - g) > tolerance || std::abs(p[0] - b) > tolerance)
                grille(y, x) = 0;
    }
}

void PeindreGrille(const TGrille& grille, TBitmapScanLine& lignes) {
    const int hauteur = std::min<int>(grille.Lignes, static_cast<int>(lignes.Ligne.size()));
    const int largeur = std::min(grille.Colonnes, lignes.LargeurLigne);
    for (int y = 0; y < hauteur; ++y) {
        uint8_t* p = lignes.Ligne[y];
        for (int x = 0; x < largeur; ++x, p += 3) {
            const int v = grille(y, x);
            // 1 gives index 62, near violet, 16 gives 32, green, and 32 gives 0, red; larger
            // values are white and 0 is black.
            EcritPixel(p, v == 0 ? 0 : (v >= 1 && v <= 32 ? CouleurPalette(64 - 2 * v) : 0xFFFFFF));
        }
    }
}

namespace {

int32_t MaxVoisins(const TGrille& g, int l, int c) {
    int32_t m = g(l, c);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            m = std::max(m, g(std::clamp(l + i, 0, g.Lignes - 1), std::clamp(c + j, 0, g.Colonnes - 1)));
    return m;
}

// Labels a pending cell (-1) that touches a labelled one. Positions outside the grid fall on the
// border cell, so PropagerEtiquette needs no bounds.
bool Visite(TGrille& g, int l, int c) {
    l = std::clamp(l, 0, g.Lignes - 1);
    c = std::clamp(c, 0, g.Colonnes - 1);
    if (g(l, c) != -1) return false;
    const int32_t m = MaxVoisins(g, l, c);
    if (m < 1) return false;
    g(l, c) = m;
    return true;
}

// Spreads the seed's label over growing half-rings below it.
void PropagerEtiquette(TGrille& g, int ligne, int colonne) {
    // Ring k runs down the right side, back along the bottom and up the left; the scan in
    // GarderPlusGrandeZone has already dealt with the rows above and the cells left of the seed.
    // The loop ends at the first ring that labels nothing, and must end since the others use up
    // pending cells. Cells not reached get a label of their own later, so a winding shape can
    // count as several zones.
    for (int k = 1;; ++k) {
        bool etiquete = false;
        for (int l = ligne; l <= ligne + k; ++l) etiquete |= Visite(g, l, colonne + k);
        for (int c = colonne + k - 1; c >= colonne - k; --c) etiquete |= Visite(g, ligne + k, c);
        for (int l = ligne + k - 1; l >= ligne + 1; --l) etiquete |= Visite(g, l, colonne - k);
        if (!etiquete) return;
    }
}

} // namespace

int GarderPlusGrandeZone(TGrille& grille) {
    for (auto& v : grille.Cellules) v = v > 0 ? -1 : 0;
    int32_t etiquette = 0;
    for (int l = 0; l < grille.Lignes; ++l)
        for (int c = 0; c < grille.Colonnes; ++c)
            if (grille(l, c) == -1) {
                grille(l, c) = ++etiquette;
                PropagerEtiquette(grille, l, c);
            }
    // Every label is counted, however many the frame holds.
    std::vector<int> nombres(static_cast<size_t>(etiquette) + 1, 0);
    for (const auto v : grille.Cellules)
        if (v >= 1) ++nombres[v];
    int32_t gagnante = 0;
    int meilleur = 0;
    // A tie goes to the lowest label, the zone met first from the top.
    for (int32_t e = 1; e <= etiquette; ++e)
        if (nombres[e] > meilleur) {
            meilleur = nombres[e];
            gagnante = e;
        }
    for (auto& v : grille.Cellules) v = (gagnante != 0 && v == gagnante) ? 1 : 0;
    return meilleur;
}

void Barycentre(const TGrille& grille, double& x, double& y) {
    x = y = 0;
    double n = 0;
    for (int l = 0; l < grille.Lignes; ++l)
        for (int c = 0; c < grille.Colonnes; ++c)
            if (grille(l, c) == 1) {
                // Running mean: columns 2, 4, 9 give 2, then 3, then 5. An empty grid leaves (0,
                // 0), so a caller that must tell the difference checks for a blob first.
                n += 1;
                x += (c - x) / n;
                y += (l - y) / n;
            }
}

void MoyenneFond(const TBitmapScanLine& frame, TBitmapScanLine& fond, TGrille& grille, int rayon, TGrille& compteur) {
    // Keeps a margin round what moves out of the mean. The caller's grid stays dilated, and
    // MouvementDetecter paints it so.
    DilaterGrille(grille, rayon);
    const int hauteur = std::min<int>(grille.Lignes, static_cast<int>(std::min(frame.Ligne.size(), fond.Ligne.size())));
    const int largeur = std::min(grille.Colonnes, std::min(frame.LargeurLigne, fond.LargeurLigne));
    for (int y = 0; y < std::min(hauteur, compteur.Lignes); ++y) {
        const uint8_t* f = frame.Ligne[y];
        uint8_t* b = fond.Ligne[y];
        for (int x = 0; x < std::min(largeur, compteur.Colonnes); ++x) {
            if (grille(y, x) != 0) continue;
            // Each pixel has its own count, so frames where it was covered by motion weigh
            // nothing. With 100, 110, 120 the mean goes 100, 105, 110; at n = 1 the old value has
            // weight 0.
            const double n = ++compteur(y, x);
            for (int i = 3 * x; i < 3 * x + 3; ++i)
                b[i] = static_cast<uint8_t>(std::nearbyint(f[i] / n + (1.0 - 1.0 / n) * b[i]));
        }
    }
}

void MasqueVersGrille(const tbool2darray& masque, TGrille& grille) {
    grille.Redimensionne(masque.Lignes, masque.Colonnes);
    for (size_t i = 0; i < masque.Cellules.size(); ++i) grille.Cellules[i] = masque.Cellules[i] ? 1 : 0;
}

void RemplissageBaguetteMagique(const TImage24& image, int x, int y, tbool2darray& masque, double tolerance,
                                uint32_t couleur) {
    const double seuil = tolerance * 150;
    const int r = couleur & 0xFF, g = (couleur >> 8) & 0xFF, b = (couleur >> 16) & 0xFF;
    const int largeur = std::min(image.Largeur, masque.Colonnes), hauteur = std::min(image.Hauteur, masque.Lignes);
    if (x < 0 || y < 0 || x >= largeur || y >= hauteur) return;
    // Pixels are compared with the reference colour, not with their neighbour, so the region
    // cannot drift along a gradient.
    auto accepte = [&](int px, int py) {
        const uint8_t* p = image.Ligne(py) + 3 * px;
        return std::abs(p[2] - r) <= seuil && std::abs(p[1] - g) <= seuil && std::abs(p[0] - b) <= seuil;
    };
    // First in, first out; the part already taken is dropped when the list grows long.
    std::vector<std::pair<int, int>> liste;
    liste.reserve(1024);
    // The start is queued without being tested or marked; it is marked if an accepted neighbour
    // leads back to it and its own colour passes.
    liste.emplace_back(x, y);
    size_t tete = 0;
    while (tete < liste.size()) {
        // Copied, not referenced: emplace_back may move the list's storage.
        const auto [cx, cy] = liste[tete++];
        const std::pair<int, int> voisins[4] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& [vx, vy] : voisins) {
            if (vx < 0 || vy < 0 || vx >= largeur || vy >= hauteur) continue;
            if (masque(vy, vx) || !accepte(vx, vy)) continue;
            masque.Marque(vy, vx);
            liste.emplace_back(vx, vy);
        }
        // Erasing shifts what remains, so it waits until 75001 entries are spent.
        if (tete >= 75001) {
            liste.erase(liste.begin(), liste.begin() + static_cast<std::ptrdiff_t>(tete));
            tete = 0;
        }
    }
}

void ContourZoneSelectionnee(TImage24& image, const tbool2darray& masque) {
    const int largeur = std::min(image.Largeur, masque.Colonnes), hauteur = std::min(image.Hauteur, masque.Lignes);
    for (int y = 1; y < hauteur - 1; ++y)
        for (int x = 1; x < largeur - 1; ++x) {
            if (!masque(y, x)) continue;
            // A pixel with four masked neighbours is inside the region; the others are inverted,
            // 200 becoming 55.
            if (masque(y, x - 1) && masque(y, x + 1) && masque(y - 1, x) && masque(y + 1, x)) continue;
            uint8_t* p = image.Ligne(y) + 3 * x;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(255 - p[c]);
        }
}

uint32_t CouleurObjet(TImage24& image, int x, int y, double tolerance) {
    if (x < 0 || y < 0 || x >= image.Largeur || y >= image.Hauteur) return 0;
    tbool2darray masque;
    masque.Redimensionne(image.Hauteur + 5, image.Largeur + 5);
    const uint8_t* p = image.Ligne(y) + 3 * x;
    // Read before the outline is drawn, which may invert this very pixel.
    const uint32_t couleur = Rgb(p[2], p[1], p[0]);
    RemplissageBaguetteMagique(image, x, y, masque, tolerance, couleur);
    ContourZoneSelectionnee(image, masque);
    return couleur;
}
