// The real-time spectrum plotter: the spectrum read from the instrument drawn with the colours of its
// wavelengths over a graduated background, its peaks marked, and a colour band of the spectrum as the
// eye would see it; the photometric sums of the spectrum. Both pictures are images of their own
// (the spectrum image and the band image), shown by the widgets bound to them.
#pragma once

#include "shared/appareilserie.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPainter;

// A widget showing a picture (the plotter's images).
class TImageSpectre : public QWidget {
    Q_OBJECT
public:
    explicit TImageSpectre(QWidget* parent = nullptr);
    QImage Image;
    std::function<void(int x, int y)> SurDeplacement;
    std::function<void()> SurSortie;
    std::function<void()> SurRedimensionnement;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// The eye's sensitivity at a wavelength (metres) applied to y: 0 outside 380-780 nm.
double SensibiliteOeilHumain(double longueurOnde, double y);
// The table: V(λ) at every whole nanometre from 380 to 780 nm, then 0 at 781 nm.
const std::array<double, 402>& TableSensibiliteOeil();
// Marks the peaks of values[first..last] standing more than the threshold above what follows them.
void DetecterPics(const double* valeurs, int32_t premier, int32_t dernier, double seuil,
                  std::array<bool, NbPointsSpectreMax>& marques);

class TTraceur_STR {
public:
    // Reads the instrument's spectrum into the arrays; false when nothing was read.
    using TLecteur = std::function<bool(double* y, double* x, int32_t& tempsIntegration, int32_t& nbPoints,
                                        bool gainAuto, int16_t& saturation)>;

    TTraceur_STR();

    // Binds the pictures and labels (any may be null), writes the legends and draws the background.
    void LiaisonIHM(TImageSpectre* spectre, TImageSpectre* bande, QLabel* legendeY, QLabel* legendeX,
                    QLabel* reticuleY, QLabel* reticuleX);
    // Size of the pictures without bound widgets (tests, benchmark).
    void Taille(int largeur, int hauteur, int hauteurBande = 40);

    void TraceFond();
    void TraceSpectrographie();
    void CalculCoeef(double Ymax, double Ymin, double Xmax, double Xmin);
    void Reticule(int x, int y);
    void ReticuleOff() { Reticule(-1, -1); }
    void PleineEchelle();
    void Calibration();
    void SetSensbiliteOeilHumainActif(bool actif);
    void TempsIntegration(int32_t n) { FTempsIntegration = n; }
    void EtalonnerLux(double valeur);
    void EtalonnerWattM2(double valeur);

    // Pixel of a value and back (pixel = value × a + b, to the nearest integer).
    int PixelX(double x) const;
    int PixelY(double y) const;
    double ValeurX(int px) const { return (px - Xb) / Xa; }
    double ValeurY(int py) const { return (py - Yb) / Ya; }
    int Largeur() const { return W; }
    int Hauteur() const { return H; }

    const QImage& ImageSpectre() const { return fImageSpectre; }
    const QImage& ImageBande() const { return fImageBande; }

    TLecteur Lecteur;
    std::vector<double> fDataRelativeIrradianceY, fDataRelativeIrradianceY_Oeil, fDataRelativeIrradianceX;
    std::array<bool, NbPointsSpectreMax> fPics{};
    int32_t ndata = 0;
    int32_t fIndexDebut = 0, fIndexFin = -1;
    int32_t FTempsIntegration = 100;
    bool FGainAuto = false;
    int16_t fSaturation = 0;
    bool fMesureActive = true;
    bool fSensbiliteOeilHumainActif = false;
    double CalculIntegrale = 0, Lux = 0, WattM2 = 0, coeff4Lux = 1 / 187.5, coeff4WattM2 = 1.0 / 150;
    double MaxRelativeIradianceVide = 15647;
    double IrradianceMax = 0;
    double Xa = 1, Xb = 0, Ya = 1, Yb = 0;
    bool fReticuleOn = false, fReticuleActif = false;
    int fReticule_PX = -1, fReticule_PY = -1;
    std::string FLegende_X, FLegende_Y, FReticule_X, FReticule_Y, FUnite_X, FUnite_Y;
    int32_t FPrecisionX = -1, FPrecisionY = -1;
    // The peak threshold used by the last spectrum.
    double SeuilPics = 10;

private:
    void TraceAxeX(QPainter& p);
    void TraceAxeY(QPainter& p);
    void TraceBande();
    void Montre();
    QString TexteValeur(bool x, double v) const;

    int W = 0, H = 0, HBande = 40;
    QImage fImageFond, fImageSpectre, fImageBande;
    TImageSpectre* fSpectre = nullptr;
    TImageSpectre* fBande = nullptr;
    QLabel* fLabelReticuleX = nullptr;
    QLabel* fLabelReticuleY = nullptr;
    QLabel* fLabelLegendeX = nullptr;
    QLabel* fLabelLegendeY = nullptr;
};
