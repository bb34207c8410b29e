// Image routines of the automatic pointing: the frame-difference engine and the grid operations
// (dilation, threshold, colour mask, largest blob, barycentre, running background, magic wand).
// Grids are one cell per pixel, rows first; colours hold red in the low byte.
#pragma once

#include <cstdint>
#include <vector>

#include "video/image24.h"

struct TGrille {
    int Lignes = 0;
    int Colonnes = 0;
    std::vector<int32_t> Cellules;

    void Redimensionne(int lignes, int colonnes);
    int32_t& operator()(int ligne, int colonne) { return Cellules[static_cast<size_t>(ligne) * Colonnes + colonne]; }
    int32_t operator()(int ligne, int colonne) const { return Cellules[static_cast<size_t>(ligne) * Colonnes + colonne]; }
};

// The magic wand's mask, rows first.
struct tbool2darray {
    int Lignes = 0;
    int Colonnes = 0;
    std::vector<uint8_t> Cellules;

    void Redimensionne(int lignes, int colonnes);
    bool operator()(int ligne, int colonne) const { return Cellules[static_cast<size_t>(ligne) * Colonnes + colonne] != 0; }
    void Marque(int ligne, int colonne) { Cellules[static_cast<size_t>(ligne) * Colonnes + colonne] = 1; }
};

// 64 colours from red through yellow, green and blue to violet.
uint32_t CouleurPalette(int index);
// Distance of the offset (i, j), -5 <= i, j <= 5, to the nearest integer.
int DistanceTable(int i, int j);

class TDifferenceImage {
public:
    TDifferenceImage() = default;

    bool CompareBlue = true;
    bool CompareGreen = true;
    bool CompareRed = true;
    bool ReduceVideoNoise = true;

    int Sensibility() const { return 256 - FSensibility; }
    void SetSensibility(int v);
    double MotionRatio() const { return FMotionRatio; }
    void Reset() { FReset = true; }
    // Marks in the grid the pixels of the frame that differ from the background (the frame is
    // smoothed in place first when noise reduction is on); after a reset the frame becomes the
    // background. With `copie` the frame then becomes the background.
    bool DetectMotion(TBitmapScanLine& nouvelleFrame, bool copie);
    const TGrille& GrilleDetection() const { return FGrilleDetection; }
    TGrille& GrilleDetection() { return FGrilleDetection; }

private:
    void Lisse(TBitmapScanLine& frame);

    TImage24 FBitmapFond;
    TImage24 FBitmapTmp;
    TBitmapScanLine FBitmapFondScanLine;
    TBitmapScanLine FBitmapTmpScanLine;
    TGrille FGrilleDetection;
    int FSensibility = 128;
    double FMotionRatio = 0;
    bool FReset = true;
};

void DilaterGrille(TGrille& grille, int rayon);
void Seuiller(TGrille& grille, int seuil, bool soustraire);
void MasqueCouleur(TGrille& grille, const TBitmapScanLine& lignes, uint32_t couleur, int tolerance);
void PeindreGrille(const TGrille& grille, TBitmapScanLine& lignes);
// Keeps only the largest blob (as 1); returns its number of cells, 0 when none.
int GarderPlusGrandeZone(TGrille& grille);
void Barycentre(const TGrille& grille, double& x, double& y);
void MoyenneFond(const TBitmapScanLine& frame, TBitmapScanLine& fond, TGrille& grille, int rayon, TGrille& compteur);
void MasqueVersGrille(const tbool2darray& masque, TGrille& grille);
void RemplissageBaguetteMagique(const TImage24& image, int x, int y, tbool2darray& masque, double tolerance,
                                uint32_t couleur);
void ContourZoneSelectionnee(TImage24& image, const tbool2darray& masque);
// The colour at (x, y); the region of that colour is outlined on the image.
uint32_t CouleurObjet(TImage24& image, int x, int y, double tolerance);
