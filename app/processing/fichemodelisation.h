// "Modélisation": a dropped curve fitted to a model of the catalogue or to the user's formula over
// the range selected on its graph; the parameters, standard deviation, correlation and criterion
// shown, the model drawn into "Modèle de <source>". One fitting object for the window's life; the
// settings kept per source curve.
#pragma once

#include "app/processing/activateurdeselection.h"
#include "app/processing/fichetraitementbase.h"
#include "app/processing/modelisationchoix.h"
#include "app/processing/modelisationdonnees.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <cstdint>
#include <limits>
#include <vector>

class TbsSkinUniteEdit;
class QGroupBox;

class TFicheModelisation : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheModelisation(QWidget* parent = nullptr);
    ~TFicheModelisation() override;

    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void VerifieCourbe(const std::string& aIDF) override;
    void MettreAJourNotation() override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void InitDataTraitementSpecifique() override;
    void InitDataFicheSpecifique() override;
    void Calcul() override;
    bool BoutonCalculValide() override;
    std::string RaisonCalculImpossible() override;
    // "Calcul": the button's cycle (uncertainties, fit, notification 6).
    void EffectuerCalcul() override;
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;

    void LancerCalcul(bool SansOptimisation);
    void MAJ_Selection();
    void StringToParametreIHM(const std::string& aCollectionParametreString, bool aSuiteACalcul);
    std::string ParametreIHMToString();
    void MAJFicheEnFonctionDuModele();
    void AjustementModeSimpleOuAvance();
    void RestoreSelection();
    void DesactiveLiaisonSurGraphique();
    void CalculIndexSelection(int32_t& aDebutAffichage, int32_t& aFinAffichage, int32_t& aFin, int32_t& aDebut);

    // Handlers.
    void bsSkinButtonNomModeleClick();
    void bsSkinSpinEditOptionChange();
    void TimerOptionTimer();
    void ComboBoxModeleUserChange();
    void SupprimeFormuleHistorique(int index);
    void bsSkinButtonAvanceClick();
    void bsSkinButtonEstimerClick();
    void bsSkinButton1Click();
    void BoutonCopiePressePapierClick();

    IModelisateur* Modelisateur() const { return FClass_Modelisateur.Get(); }
    TMemorisationFicheModelisation& MemoireModelisation() const;
    int32_t TypeModele() const;
    // The standard deviation and correlation of the parameters shown, recomputed on the source over
    // the saved range without fitting; false when they cannot be (no source, no model, undefined).
    bool RecalculeQualite();
    bool PremierModele() const { return FPremierModele; }
    const std::vector<TFrameModelisation*>& Frames() const { return FListeFrameParametres; }
    TActivateurDeSelection& Activateur() { return FActivateurDeSelection; }
    uint32_t CRC_Data() const { return FCRC_Data; }
    double LimiteDebutReel() const { return FLimiteDebutReel; }
    double LimiteFinReel() const { return FLimiteFinReel; }
    bool ModeAvanceeActif() const { return ModeAvancee; }
    // Fits run since the window was made (first modellings and recalculations).
    int NbCalculs = 0;
    // The last fit was stopped by Escape (and took the stop).
    bool DernierCalculArrete = false;
    // A fit of the window is under way.
    bool CalculEnCours() const { return !active; }

    QPushButton* bsSkinButtonNomModele;
    QLabel* ImageModele;
    QLabel* bsSkinLabel1;
    QSpinBox* bsSkinSpinEditOption;
    QGroupBox* bsSkinGroupBox1;
    QLabel* bsSkinStdLabelIncertitude;
    QWidget* bsSkinScrollBox;
    QPushButton* BoutonCopiePressePapier;
    QLabel* LabelEcartType;
    QLabel* LabelCoefficientCorrelation;
    QLabel* bsSkinLabelCm;
    QPlainTextEdit* bsSkinMemoFormule;
    QPlainTextEdit* bsSkinMemoFormuleAvecValeur;
    QComboBox* ComboBoxModeleUser;
    QLabel* LabelFormuleUser;
    QLabel* bsSkinLabelErreurX;
    TbsSkinUniteEdit* bsSkinEditErreurX;
    QLabel* bsSkinLabelErreurY;
    TbsSkinUniteEdit* bsSkinEditErreurY;
    QPushButton* bsSkinButtonAvance;
    QPushButton* bsSkinButtonEstimer;
    QPushButton* bsSkinButton1;
    QTimer* TimerOption;
    TFicheSelectionModele* FicheSelectionModele;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ChargeImageModele(int32_t TypeModele);
    void FicheToMemorisation();
    void MemorisationToFiche();
    void MemoriseFormuleUser();
    void EnregistreHistorique();
    void ActiveSelectionSurGraphe();
    void ViderFrames();
    void FinCalcul(bool valide);
    std::string FormuleCombo() const;

    bool active = true;
    std::string AncienneFormuleUser;
    std::string prec;
    bool ModeAvancee = false;
    std::vector<TFrameModelisation*> FListeFrameParametres;
    ComPtr<IModelisateur> FClass_Modelisateur;
    bool FPremierModele = true;
    int32_t FOption = 1;
    int32_t FDebutSelection = -1, FFinSelection = -1;
    double FLimiteDebutReel = std::numeric_limits<double>::quiet_NaN();
    double FLimiteFinReel = std::numeric_limits<double>::quiet_NaN();
    uint32_t FCRC_Data = 0xFFFFFFFFu;
    TActivateurDeSelection FActivateurDeSelection;
    bool CreationEnCours = false;
};

// Registers the modelling and differential-equation windows, the calculation sheet of the work plan
// and the main menu's "Calculs" execution.
void EnregistreFichesModelisation();
// The graph's selection changed (notification 58): passed to the modelling window when shown.
void MAJ_SelectionModelisation();
