// Base of the harmonic synthesis windows: the settings block "DATA-SYNTHESE", the finishing of a
// synthesized curve, the change detection of the curves a synthesis depends on (CRC-32 of their
// values), the harmonic sequence (lines hidden, then shown back one at a time), the graphs' pointer
// tools on spectrum curves, and the emission of the result or of the source on the analog output
// SA1 of the RX4 box.
#pragma once

#include "app/processing/fichetraitementbase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cstdint>
#include <functional>
#include <vector>

// Settings of a synthesis window for one source.
class TDataPourSyntheseBase : public TClassSauvegarde {
    PIROX_CLASSE_PERSISTANTE
public:
    TDataPourSyntheseBase();

    int32_t NbPoints = 200;
    double Te = 5e-6;
    bool ReCalcul = true;
    bool Avance = true;
    bool FiltreActif = false;
    uint32_t CRCChaineSourceX = 0, CRCChaineSourceY = 0, CRCChaineSource2X = 0, CRCChaineSource2Y = 0;
    std::string IDFAmplitudeString;

    static std::string GetData(int32_t aNbPoints, double aTe, bool aReCalcul, bool aAvance, bool aFiltreActif,
                               uint32_t aCRCChaineSourceX, uint32_t aCRCChaineSourceY, uint32_t aCRCChaineSource2X,
                               uint32_t aCRCChaineSource2Y, const TGUID& aIDFAmplitude);
    // The defaults when the text is empty.
    static void SetData(const std::string& Value, int32_t& aNbPoints, double& aTe, bool& aReCalcul, bool& aAvance,
                        bool& aFiltreActif, uint32_t& aCRCChaineSourceX, uint32_t& aCRCChaineSourceY,
                        uint32_t& aCRCChaineSource2X, uint32_t& aCRCChaineSource2Y, TGUID& aIDFAmplitude);
};

class TMemorisationFicheSyntheseBase : public TMemorisationTraitement {
    PIROX_CLASSE_PERSISTANTE
public:
    TMemorisationFicheSyntheseBase() = default;
    bool ModeAvance = false;
};

// CRC-32 of the "DONNEES" text of a curve's abscissa or ordinate values (0 without the curve).
uint32_t CRCValeurs(const ComPtr<ICourbe2D>& c, bool abscisse);
// The fade window of n values for the loudspeaker: rising over the first tenth, falling over the last.
std::vector<double> FenetreAttenuation(int32_t n);

class TFicheSyntheseBase : public TFicheTraitementBase {
    Q_OBJECT
public:
    explicit TFicheSyntheseBase(QWidget* parent = nullptr);
    ~TFicheSyntheseBase() override;

    void CourbeModifier(const std::string& aString) override;
    std::string GetDataTraitementSpecifique() override;
    void SetDataTraitementSpecifique(const std::string& aData) override;
    void Calcul() override {}
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;
    // True when a curve the synthesis depends on changed since the last synthesis.
    virtual bool CourbesSourcesModidiees() = 0;
    // The new synthesis after such a change (the windows without a transform of their own).
    virtual void RelanceSynthese() { EffectuerCalcul(); }

    void RestaureParametres();
    bool ValiderCalcul(int aNbCourbeSource);
    void ApresCalcul();
    bool BoutonCalculValideSynthese();
    void BoutonRetourChoixSyntheseClick();
    void BoutonConserverCourbeClick();
    void BoutonRaieSuivanteClick();
    void BoutonRaiePrecedenteClick();
    virtual void GroupBoxSequenceChangeRollUpState();
    void StopSequence(bool aActivePointeur);
    void StopSequenceModifTailleBoite();
    void MasquerToutesLesRaies();
    void MAJBoutonsSequence();
    void ActivePointeursSpectres(bool aActif);
    void ActivePointeurs(const std::vector<std::string>& aCourbes);
    // Emission on SA1 of the result (aSynthese) or of the source.
    void EmissionSA1(bool aSynthese);
    void BoutonEmettreSyntheseModeGBFClick() { EmissionSA1(true); }
    void BoutonEmettreSignalModeGBFClick() { EmissionSA1(false); }
    void PlaceBoutonsEmission();
    void FicheToMemorisation();

    bool SequenceEnCours() const { return FSequenceEnCours; }
    int32_t PositionSequence() const { return Cpt_Sequcence; }
    ComPtr<ICourbe2D> Courbe(const TGUID& g) const;

    QGroupBox* bsSkinGroupBoxAvance;
    QLabel* LabelTemps;
    QLineEdit* EditTemps;
    QLabel* LabelNbPoints;
    QSpinBox* EditNbPoints;
    QCheckBox* CaseRecalcul;
    QPushButton* BoutonRetourChoixSynthese;
    QGroupBox* GroupBoxSequence;
    QPushButton* BoutonRaieSuivante;
    QPushButton* BoutonRaiePrecedente;
    QPushButton* BoutonConserverCourbe;
    QPushButton* BoutonEmettreSyntheseModeGBF;
    QCheckBox* CaseFiltre;
    QPushButton* BoutonEmettreSignalModeGBF;

    bool ModeSequenceEnCours = false;
    bool CalculEnCours = false;
    uint32_t fCRCChaineSourceX = 0, fCRCChaineSourceY = 0, fCRCChaineSource2X = 0, fCRCChaineSource2Y = 0;
    TGUID fIDFAmplitude{};
    TGUID IDF_PourCourbeMem1{}, IDF_PourCourbeMem2{};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    double Temps() const;
    void AjusteHauteur();

private:
    bool LigneVide(size_t i) const;
    void EffaceRaies(const ComPtr<ICourbe2D>& c);
    void RestaureRaies(const ComPtr<ICourbe2D>& c, const std::vector<double>& m);
    void VisibiliteEmission(bool activation);

    int32_t FIndexRaieEnCours = 0;
    // The saved lines of the sequence's two curves.
    std::vector<double> CourbeMem1, CourbeMem2;
    int32_t Cpt_Sequcence = 0;
    int32_t Cpt_Sequcence2 = 0;
    bool FSequenceEnCours = false;
};

// Writes the values into the variable with its messages off, then the first one again so that the
// document reports one change.
void EcritValeursUnMessage(const ComPtr<ICourbe1D>& v, const std::vector<double>& valeurs);
// The visible synthesis windows stop their sequence (a graph's pointer tool became active).
void StopSequencesSynthese();
