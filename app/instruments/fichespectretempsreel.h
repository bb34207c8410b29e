// "Spectrographie": the spectrophotometer's current spectrum read every 50 ms and drawn by the
// real-time plotter, which can be frozen and copied into the document as a curve.
#pragma once

#include "app/instruments/traceur_str.h"
#include "app/main/fichebaseskin.h"

#include <QTimer>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFicheSpectreTempsReel : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheSpectreTempsReel(QWidget* parent = nullptr);
    using TFicheBaseSkin::Lire;
    ~TFicheSpectreTempsReel() override;

    // One refresh (skipped while the previous one is still drawing).
    void Rafraichir();
    // Freezes or resumes the reading.
    void Geler(bool gele);
    // Copies the frozen spectrum into the document as the curve "Spectre" against "Lo".
    void Exporter();
    void Correction();
    void GainAuto();

    TTraceur_STR Traceur;
    TImageSpectre* ImageSpectre = nullptr;
    TImageSpectre* ImageBande = nullptr;
    QLabel* LabelLegendeX = nullptr;
    QLabel* LabelLegendeY = nullptr;
    QLabel* LabelReticuleX = nullptr;
    QLabel* LabelReticuleY = nullptr;
    QSpinBox* SpinTempsIntegration = nullptr;
    QCheckBox* CaseAuto = nullptr;
    QLabel* LabelSaturation = nullptr;
    QPushButton* BoutonCalibrer = nullptr;
    QPushButton* BoutonPleineEchelle = nullptr;
    QPushButton* BoutonReticule = nullptr;
    QPushButton* BoutonGel = nullptr;
    QPushButton* BoutonExporter = nullptr;
    QPushButton* BoutonCorrection = nullptr;
    QPushButton* BoutonVisionHumaine = nullptr;
    QGroupBox* GroupePhotometrie = nullptr;
    QTimer Minuterie;
    QTimer MinuterieRedimensionnement;
    bool EnCours = false;
    // Refreshes skipped because the previous one was still drawing.
    int RafraichissementsIgnores = 0;
    int Rafraichissements = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool Lire(double* y, double* x, int32_t& temps, int32_t& n, bool gainAuto, int16_t& saturation);
};
