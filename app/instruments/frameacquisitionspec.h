// The spectrometry edition's acquisition panel: one spectrophotometer (category "Spectrophotomètre")
// in three modes (a spectrum scan, a kinetics at one wavelength, a series against the concentration),
// adapted to what the instrument offers; the edition's acquisition manager corrects the settings and
// acquires. Also the spectrophotometer choice and the sipper settings.
#pragma once

#include "app/instruments/fichechoixappareil.h"
#include "app/main/fichebaseskin.h"
#include "shared/managersedition.h"

#include <QWidget>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TbsSkinTempsEdit;
class TEditNombreInstrument;
class TGestionPiloteAppareilSerie;

// The fields of the capabilities record the program reads.
struct TCapacitesLues {
    bool MesureAbsorbance = false, MesureTransmission = false, CalibrationLongueurOnde = false;
    bool LigneDeBasePrecedente = false;
    int32_t LongueurOndeMax = 0, LongueurOndeMin = 0, PasMin = 0, IntervalleMin = 0;
    bool SpectreParDefaut = false, PorteCuveA = false, SipperA = false, PorteCuveB = false, SipperB = false;
    int32_t NbPositions = 0;
    bool SpectreTempsReel = false;
};
TCapacitesLues LitCapacites(const TCapacitesSpectro& c);
// The current driver of the manager as a spectrophotometer (null when none or busy).
ComPtr<ISpectro> SpectroCourant(TGestionPiloteAppareilSerie* gestion);

// "Choix d'un appareil" for the spectrophotometer: a driver and, unless it is a USB one, a port.
class TFicheChoixAppareilSpec : public TFicheChoixAppareil {
    Q_OBJECT
public:
    explicit TFicheChoixAppareilSpec(TGestionPiloteAppareilSerie& manager, QWidget* parent = nullptr);
    // True when the user confirmed with "OK" (the driver found then current); any other way out
    // leaves no driver.
    static bool Selection(TGestionPiloteAppareilSerie& manager);
};

class TFrameAcquisitionSpec;
// What the spectrometry edition's windows (sipper, deduced concentration, live spectrum) reach of
// the main window's instruments; set by the edition (tests set their own), all null outside it.
struct TContexteSpectro {
    TFrameAcquisitionSpec* Frame = nullptr;
    TGestionPiloteAppareilSerie* Gestion = nullptr;
    IManagerAcquisitionPiroSpec* Manager = nullptr;
};
TContexteSpectro& ContexteSpectro();

// "Réglage du sipper".
class TFicheSipper : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheSipper(QWidget* parent = nullptr);
    void Rincer();
    void Valider();

    QSpinBox* EditAspiration = nullptr;
    QSpinBox* EditVolumeMort = nullptr;
    QSpinBox* EditDelai = nullptr;
    QSpinBox* EditRincage = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;
    QPushButton* BoutonRincer = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

class TFrameAcquisitionSpec : public QWidget {
public:
    TFrameAcquisitionSpec(TGestionPiloteAppareilSerie* gestion, QWidget* parent = nullptr);

    void Clear();
    // One spectrum, kinetics or series as the page shown says; raises the reason it cannot start.
    void Acquisition();
    // Adapts the frame to the instrument; true only from the deduced-concentration window closing.
    void GestionParametreAcquisition(bool aFicheConcentrationDeduite);
    void AfficheNomSpectro();
    void MAJCourbe();
    void VerifLoCalibre(QLineEdit* edit);
    // The edit's text as an integer; raises "Le champ "<nom>" n'est pas valide" otherwise.
    int32_t Recuperation(QLineEdit* edit, const std::string& nom);
    // The spectrophotometer's button: the choice, then the frame adapted.
    void ChoixSpectro();
    // Start, end and step corrected by the manager (Enter or leaving them).
    void AjusteSpectre();
    // The previous baseline offered when valid.
    void EvalueLigneDeBase();
    // The unit chosen on the concentration page is g/L.
    bool UniteGL() const;
    // The concentration page's wavelength.
    int32_t LongueurOndeConcentration();
    ComPtr<ISpectro> Spectro() const;

    ComPtr<IManagerAcquisitionPiroSpec> ManagerAcquisitionPiroSpec;
    bool Chargement = true;

    // The main window: its menus "Concentration déduite" and "Spectrographie", whether the deduced-
    // concentration window is shown, and its acquisition status (gauge hidden, status "---").
    std::function<void(bool)> ActiverConcentrationDeduite;
    std::function<bool()> ConcentrationDeduiteActive;
    std::function<void(bool)> ActiverSpectrographie;
    std::function<bool()> FicheConcentrationDeduiteVisible;
    std::function<void()> FinAcquisition;
    // Opens the sipper settings (the window registry's).
    std::function<void()> OuvreSipper;

    QLineEdit* bsSkinEditSpectro = nullptr;
    QToolButton* BoutonSpectro = nullptr;
    QCheckBox* CaseTransmission = nullptr;
    QCheckBox* CaseAbsorbance = nullptr;
    QCheckBox* CaseAjout = nullptr;
    QGroupBox* GroupeReference = nullptr;
    QButtonGroup* BoutonsReference = nullptr;
    QGroupBox* GroupeEchantillon = nullptr;
    QButtonGroup* BoutonsEchantillon = nullptr;
    QPushButton* BoutonSipper = nullptr;
    QTabWidget* Pages = nullptr;
    QWidget* TS_Cinetique = nullptr;
    QWidget* TS_Spectre = nullptr;
    QWidget* TS_Concentration = nullptr;
    TbsSkinTempsEdit* EditDureeTotal = nullptr;
    TbsSkinTempsEdit* EditDureeIntervalle = nullptr;
    TEditNombreInstrument* bsSkinEditLo = nullptr;
    QCheckBox* CaseCalibreLo = nullptr;
    TEditNombreInstrument* EditDebut = nullptr;
    TEditNombreInstrument* EditFin = nullptr;
    TEditNombreInstrument* EditPas = nullptr;
    QGroupBox* GroupeLigneDeBase = nullptr;
    QCheckBox* CaseLBRecalcul = nullptr;
    QCheckBox* CaseLBPrecedante = nullptr;
    QCheckBox* CaseLBFichier = nullptr;
    QPushButton* BoutonRefaireFichier = nullptr;
    TEditNombreInstrument* bsSkinEditLoConcentration = nullptr;
    QCheckBox* CaseCalibreLoConcentration = nullptr;
    QGroupBox* GroupeConcentration = nullptr;
    QButtonGroup* BoutonsConcentration = nullptr;

private:
    void PageChangee();
    void RemplitPositions(QGroupBox* groupe, QButtonGroup* boutons, const QStringList& noms);
    void CocheLigneDeBase(QCheckBox* c);
    QCheckBox* CaseCalibrePour(QLineEdit* edit) const;

    TGestionPiloteAppareilSerie* FGestion;
    bool FPrecedenteValide = false;
};
