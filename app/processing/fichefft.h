// "Analyse de Fourier": the spectrum of a dropped curve (amplitude, power, argument, sine or cosine
// series) through the processing library's transform, over the range selected on the source's graph
// or over whole periods found automatically, with a weighting window, a validity level and a share
// of the spectrum kept; the result is a frequency curve of the spectrum class. Recomputed at the end
// of each acquisition when asked. Settings kept per source ("DATA-FFT").
#pragma once

#include "app/processing/activateurdeselection.h"
#include "app/processing/fichetraitementbase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

#include <array>
#include <cstdint>
#include <limits>

inline constexpr const char* IDFClasseSpectre = "{9E86045A-9C96-413E-9567-46220EF0F1A0}";
inline constexpr const char* IDFUniteFrequence = "{0B40F490-1268-4841-8022-0945716C5EA8}";
inline constexpr const char* IDFUniteTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";
inline constexpr const char* IDFUniteVolt = "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}";
inline constexpr const char* IDFUnitePuissance = "{566FDDC9-57E6-49C4-B922-EC769D1BD5EE}";
inline constexpr const char* IDFUniteArgument = "{06546A82-1E7C-49D0-9C4B-BC7BF5F468CB}";

// Settings of the Fourier window for one source curve.
class TDataPourFFT : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TDataPourFFT();

    int32_t TypeSpectre = 0;
    int32_t FenetrePonderation = 0;
    bool LogY = false;
    int32_t SelectionPeriodes = 1;
    bool Recalcul = true;
    int32_t DebutSelection = -1;
    int32_t FinSelection = -1;
    double DebutSelectionReel = std::numeric_limits<double>::quiet_NaN();
    double FinSelectionReel = std::numeric_limits<double>::quiet_NaN();
    int32_t Niveau = 1;
    int32_t PlageSpectre = 4;

    static std::string GetData(int32_t aTypeSpectre, int32_t aFenetrePonderation, bool aLogY, bool aRecalcul,
                               int32_t aSelectionPeriode, double aDebutSelectionReel, double aFinSelectionReel,
                               int32_t aNiveau, ICourbe2D* aCourbe2D, int32_t aPlageSpectre);
    // The defaults when the text is empty.
    static void SetData(const std::string& Value, int32_t& aTypeSpectre, int32_t& aFenetrePonderation, bool& aLogY,
                        bool& aRecalcul, int32_t& aSelectionPeriode, int32_t& aDebutSelection,
                        int32_t& aFinSelection, double& aDebutSelectionReel, double& aFinSelectionReel,
                        int32_t& aNiveau, int32_t& aPlageSpectre);
};

class TMemorisationFicheFFT : public TMemorisationTraitement {
    PIROX_CLASSE_PERSISTANTE
public:
    TMemorisationFicheFFT() = default;
    bool ModeAvancee = false;
};

// The spectrum name of a type (0 to 4), translated.
std::string NomSpectre(int32_t aType);

class TFicheFFT : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheFFT(QWidget* parent = nullptr);
    ~TFicheFFT() override;

    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void VerifieCourbe(const std::string& aIDF) override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void Calcul() override;
    void MAJFiche() override;
    void PreEffectuerCalcul() override;
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;

    void CalculAutomatique();
    void MAJ_Selection();
    void DesactiveLiaisonSurGraphique();
    void RestaureParametres();
    void LimitesVersSelection();
    void MAJCourbeResultat(bool aCreation);
    void AjusteTailleAuto();
    void MAJDeltaF();
    void BoutonNouvelleCourbeClick();
    void CBoxSelectionChange();
    void bsSkinGroupBoxAvanceChangeRollState();

    int32_t TypeSpectre() const;
    int32_t AncienType() const { return AncienTypeFFT; }
    bool Avance() const { return FAvance; }
    double LimiteDebutReel() const { return FLimiteDebutReel; }
    double LimiteFinReel() const { return FLimiteFinReel; }
    TActivateurDeSelection& Activateur() { return FActivateurDeSelection; }
    TMemorisationFicheFFT& MemoireFFT() const { return static_cast<TMemorisationFicheFFT&>(Memoire()); }

    QGroupBox* bsSkinGroupBoxAvance;
    QGroupBox* RGSpecType;
    std::array<QRadioButton*, 5> BoutonsType{};
    QButtonGroup* GroupeType;
    QLabel* LabelFenetre;
    QComboBox* CBoxWind;
    QLabel* LabelNiveau;
    QSpinBox* bsSkinSpinEditNiveauValidite;
    QLabel* LabelPourcent;
    QLabel* LabelSelection;
    QComboBox* CBoxSelection;
    QCheckBox* CaseRecalcul;
    QCheckBox* CheckBoxCalibrageAuto;
    QPushButton* BoutonNouvelleCourbe;
    QLabel* LabelResultatSur;
    QComboBox* bsSkinComboBoxTailleCalibrage;
    QLabel* bsSkinStdLabelDeltaF;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ActiveSelectionSurGraphe();
    void Place(const ComPtr<ICourbe2D>& c);
    void Enregistre();

    TActivateurDeSelection FActivateurDeSelection;
    double FLimiteDebutReel = std::numeric_limits<double>::quiet_NaN();
    double FLimiteFinReel = std::numeric_limits<double>::quiet_NaN();
    int32_t AncienTypeFFT = 0;
    bool FAvance = true;
    bool FCreation = true;
};

// The Fourier window of the work plan (number 32), created hidden when absent; nullptr without the
// window class.
TFicheFFT* FicheFFT();
// End of an acquisition (notification 55).
void CalculAutomatiqueFFT();
// A graph's selection changed (notification 58): passed to the Fourier window when shown.
void MAJ_SelectionFFT();
