// "Spectrogramme / FFT 3D": the amplitude spectra of successive windows of a dropped curve, through
// the processing library's Fourier transform, kept as the curve's attached 3-D curve (time, frequency,
// amplitude) and shown as a colour map or a turning surface.
#pragma once

#include "app/processing/fiche3dbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>

#include <cstdint>
#include <vector>

// Window sizes offered for a source of n points: 16, 32 ... each below n div 4.
std::vector<int32_t> TaillesFenetreSpectrogramme(int32_t n);

class TFicheSpectrogramme : public TFiche3DBase {
    Q_OBJECT
public:
    explicit TFicheSpectrogramme(QWidget* parent = nullptr);
    ~TFicheSpectrogramme() override;

    void Calcul() override;
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    void Bascule2D3D() override;
    // Offers the window sizes and result ranges again from the source's size.
    void RemplitListes();
    // The window size chosen (8 when none can be read).
    int32_t TailleFenetre() const;

    QComboBox* bsSkinComboBoxFenetre;
    QComboBox* bsSkinComboBoxResultatSur;
    QPushButton* bsSkinSpeedButtonCalcul;
    QCheckBox* CheckBoxRotation;
    QProgressBar* bsSkinGauge;

    void DeposeSurVue(const TInfoDragDrop& aInfo) override;

protected:
    void RedessineApresRedimension() override;
    void showEvent(QShowEvent* e) override;

private:
    void Relance();
};
