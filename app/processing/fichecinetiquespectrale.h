// "Cinétique spectrale": the 3-D curve a spectrometry run records (absorbance or transmission against
// time and wavelength) as a colour map with its two cuts, the spectrum at one time and the kinetics at
// one wavelength, moved by clicks on the map or the cut plots; the cuts become document curves.
#pragma once

#include "app/graph3d/traceur_c3d_coupe.h"
#include "app/processing/fiche3dbase.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

inline constexpr const char* IDFClasseAbsorbance = "{66AB1DAC-F7D2-4453-84D9-86C7DB397170}";
inline constexpr const char* IDFClasseTransmission = "{721C7D97-7A54-4D7D-A7C6-760507D25BA5}";

class TFicheCinetiqueSpectrale : public TFiche3DBase {
    Q_OBJECT
public:
    explicit TFicheCinetiqueSpectrale(QWidget* parent = nullptr);
    ~TFicheCinetiqueSpectrale() override;

    void Calcul() override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;
    // The cuts through the map pixel (X, Y), and the 3-D view's frames.
    void TraceLesCoupes(int X, int Y);
    // The popup items, as their clicks run them.
    void ObtenirCinetiqueSurCourbeExistante();
    ComPtr<ICourbe2D> CreerCourbeCinetique();
    ComPtr<ICourbe2D> CreerCourbeSpectre(bool couleurLongueurOnde);
    void CreerDeuxCourbes();
    // Next palette of the map and the 3-D view (double click on the Z scale).
    void PaletteSuivante();
    // The popup items' states (a curve shown and a cut taken).
    void MAJMenus();

    std::unique_ptr<TTraceur_C3D_Coupe> fTraceur_C3D_Coupe;
    TImageFlicker* ImageFlickerCoupeTCX = nullptr;
    TImageFlicker* ImageFlickerCoupeTCY = nullptr;
    QLabel* LabelSpectre = nullptr;
    QLabel* LabelCinetique = nullptr;
    QCheckBox* CaseUV = nullptr;
    QMenu* bsSkinPopupMenuTCX = nullptr;
    QMenu* bsSkinPopupMenuTCY = nullptr;
    QAction* ObtenirCinetique = nullptr;
    QAction* CreerCinetique = nullptr;
    QAction* CreerCinetiqueEtSpectre = nullptr;
    QAction* CreerSpectre = nullptr;

    void DeposeSurVue(const TInfoDragDrop& aInfo) override;

protected:
    void Dispose() override;
    int LargeurDroite() const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool CoupePrise() const;
    // The curve shown changed: the former cuts are forgotten.
    void SuitCourbe();
    ICourbe3D* fCourbeCoupee = nullptr;
};
