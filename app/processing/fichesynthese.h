// The harmonic synthesis windows: from the spectra of a curve (simplified, from series, from
// amplitude and phase), from a new spectrum whose lines the user raises with the graph's pointer,
// and the choice between the four, remembered in the options when asked.
#pragma once

#include <vector>

#include "app/main/fichebaseskin.h"
#include "app/processing/fichesynthesebase.h"

#include <QCheckBox>
#include <QFrame>

#include <array>
#include <functional>

// The three windows that compute two spectra of a source and synthesize the signal back.
class TFicheSyntheseDepuisSpectres : public TFicheSyntheseBase {
    Q_OBJECT
public:
    // aType: 0 from a curve (amplitude and a private argument), 1 from series, 3 amplitude and phase.
    explicit TFicheSyntheseDepuisSpectres(int aType, QWidget* parent = nullptr);
    ~TFicheSyntheseDepuisSpectres() override;

    void Calcul() override;
    bool CourbesSourcesModidiees() override;
    void RelanceSynthese() override;
    void PanelSourceDragDrop(const TInfoDragDrop& aInfo) override;
    void GroupBoxSequenceChangeRollUpState() override;

    void CalculSpectresEtSynthese();
    void LancerCalculApresModifSpectre();
    void CalculSpectres();
    void CalculDepuisSpectre();

    int Type() const { return FType; }
    TGUID IDFCourbe1() const { return FType == 0 ? fIDFAmplitude : FIDF1; }
    TGUID IDFCourbe2() const { return FIDF2; }
    ComPtr<ICourbe2D> CourbeArgument() const { return FCourbeArgument; }
    int32_t MemDebut() const { return Mem_debut; }
    int32_t MemFin() const { return Mem_Fin; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Synthese(const ComPtr<ICourbe2D>& c1, const ComPtr<ICourbe2D>& c2);
    ComPtr<ICourbe2D> CourbeSpectre(int k, bool transforme);
    void PlagesAffichage(const ComPtr<ICourbe2D>& c1, const ComPtr<ICourbe2D>& c2);
    void EnregistreCRC();
    void RestaureSelection();

    int FType;
    TGUID FIDF1{}, FIDF2{};
    // Spectrum curves made by the calculation under way (removed again when it fails).
    std::vector<TGUID> FCourbesCreees;
    uint32_t CRC1X = 0, CRC1Y = 0, CRC2X = 0, CRC2Y = 0;
    ComPtr<ICourbe2D> FCourbeArgument;
    int32_t Mem_debut = -1, Mem_Fin = -1;
};

class TFicheSyntheseNouveauSpectre : public TFicheSyntheseBase {
    Q_OBJECT
public:
    explicit TFicheSyntheseNouveauSpectre(QWidget* parent = nullptr);

    void Calcul() override;
    bool CourbesSourcesModidiees() override;
    void GroupBoxSequenceChangeRollUpState() override;

    void bsSkinButton1Click();
    void CreeNouveauSpectre();
    void SepareOrdonnees(const TGUID& aSpectre);
    void SyntheseNouveauSpectre();
    // Among lines 1 .. n-1 the abscissa of the largest |value| (the lower line on ties); line 1's
    // abscissa when all are 0; 0 with fewer than 2 lines.
    static double FrequenceFondamentale(const ComPtr<ICourbe2D>& aSpectre);
    void SetModeChoixFrequence(bool v) { FModeChoixFrequence = v; }
    int32_t PlageSelectionnee() const { return FPlageSelectionnee; }
    const TGUID& Spectre() const { return IDF_TEmpo; }

    // The range dialog: given the current index, the chosen one (-1: cancelled). Tests replace it.
    using TChoixPlage = std::function<int(int)>;
    static void InstalleChoixPlage(TChoixPlage f);

    QPushButton* bsSkinButton1;

private:
    TGUID IDF_TEmpo{};
    int32_t FPlageSelectionnee = 2;
    bool FModeChoixFrequence = true;
};

// The synthesis types: 0 from a curve (37), 1 from series (34), 2 new spectrum (35), 3 amplitude and
// phase (36).
int NumeroFicheSynthese(int aType);

class TFicheChoixSynthese : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheChoixSynthese(QWidget* parent = nullptr);
    void Choisit(int aType);

    std::array<QFrame*, 4> Panneaux{};
    std::array<QPushButton*, 4> Boutons{};
    QCheckBox* CheckBoxMemoriserChoix;
    static constexpr int HauteurPanneau = 90;
};

// "Synthèse harmonique" of the main menu: the remembered window or the choice.
void AfficherFicheSynthese();
// Registers the Fourier and synthesis windows and the menu's synthesis entry.
void EnregistreFichesFourier();
