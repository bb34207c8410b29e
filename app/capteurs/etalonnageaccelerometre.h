// Two-axis accelerometer: laid still on each of its four faces in turn, its mean voltages give each
// axis's line so that the face down reads +1 and the face up -1; both axes' sensors are written and
// saved once the four faces are recorded.
#pragma once

#include "app/capteurs/fichebaseetalonnage.h"

#include <array>
#include <cstdint>
#include <functional>

class QToolButton;

// Faces as the instructions and the glyphs number them.
enum TFaceAccelerometre : uint8_t { FaceYHaut = 0, FaceYBas = 1, FaceXHaut = 2, FaceXBas = 3, FaceAucune = 4 };

// Means and spreads (highest - lowest) of two inputs read together.
struct TMesureDeuxVoies {
    double MoyenneP = 0, MoyenneM = 0, EcartP = 0, EcartM = 0;
};

class TFicheEtalonnageAccelerometre : public TFicheBaseEtalonnage {
    Q_OBJECT
public:
    static constexpr const char* NomClasse = "TFicheEtalonnageAccelerometre";
    // The face of a reading (bounds inclusive, first row of the table wins).
    static TFaceAccelerometre Face(double X, double Y);
    // Fast reading of inputs P and M (values of each point in ascending order of input number),
    // the card's channel order and settings given back afterwards.
    static TMesureDeuxVoies MesureDeuxVoiesAccelerometre(int32_t aEntreeP, int32_t aEntreeM, bool aPreparer,
                                                         int32_t aNombrePoints, double aPeriode);
    // The reading of a tick (tests replace it; empty: 128 points of P and M every 5 µs).
    static inline std::function<TMesureDeuxVoies(int32_t aEntreeP, int32_t aEntreeM)> Mesure;
    // Face recognition state kept between openings, as the window's unit keeps it.
    static void OublieFacePrecedente();

    TFicheEtalonnageAccelerometre(QWidget* aOwner, int32_t aNumVoie);

    bool YHautCalibrer = false, YBasCalibrer = false, XHautCalibrer = false, XBasCalibrer = false;
    double VYHaut = 0, VYBas = 0, VXHaut = 0, VXBas = 0;
    bool CalibrationOK = false;
    // Lowest and highest means seen on each axis.
    double MinX = 100, MinY = 100, MaxX = -100, MaxY = -100;

    void FormActivate() override;
    void Timer1Timer() override;
    void MesureFace();
    void bsSkinButton1Click();
    void FaceClick(TFaceAccelerometre aFace);
    // Writes Ampli and Décalage into the document sensor of that hardware identifier and saves it;
    // false when the document has none. A coefficient that is not finite is refused beforehand.
    static bool EcritEtalonnageAxe(int32_t aIdCapteur, double aAmpli, double aDecalage);

    std::array<QToolButton*, 4> BoutonsFaces{};
    QToolButton* SpeedButtonXhaut = nullptr;
    QToolButton* SpeedButtonXbas = nullptr;
    QToolButton* SpeedButtonYHaut = nullptr;
    QToolButton* SpeedButtonYBas = nullptr;
    QLabel* LabelTimming = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool& Enregistree(TFaceAccelerometre f);
    void MarqueFace(TFaceAccelerometre f, bool aEnregistree);
    bool fFinie = false;
};

void EnregistreFicheEtalonnageAccelerometre();
