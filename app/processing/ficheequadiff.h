// "Equation Différentielle": a first- or second-order equation of a small catalogue with a chosen
// right-hand side, solved over an interval by the processing library into the curves "Solution" and
// "Solution Dérivée", on a fresh abscissa or on the abscissa of a dropped curve.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/main/infodragdrop.h"
#include "app/processing/memorisationtraitement.h"
#include "app/processing/modelisationchoix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <memory>
#include <string>

// One equation of the catalogue: its code, equal to its position in the table, the name shown in
// the combo, and the left-hand side quoted in the window title.
struct TEnsembleEquaDiff {
    int32_t EquaDiff;
    std::string Nom;
    std::string ChaineEquation;
};
// One excitation, built like TEnsembleEquaDiff; its formula follows the equals sign in the title.
struct TEnsembleSecondMembre {
    int32_t SecondMembre;
    std::string Nom;
    std::string ChaineEquation;
};
// Built at start (names in the language of that moment).
void InitEquationsDifferentielles();
// Both accessors return a reference to a shared table, whose strings are replaced if the
// initialisation is run again.
const std::array<TEnsembleEquaDiff, 4>& EnsembleEquaDiff();
const std::array<TEnsembleSecondMembre, 4>& EnsembleSecondMembre();

namespace equadiff {
// The window's settings; Source: the solution curve, Source2: its derivative.
class TParametreAffichage : public TMemorisationTraitement {
    // Goes with StaticClassInfo in the source file, whose list names the values to save.
    PIROX_CLASSE_PERSISTANTE
public:
    // The two types are combo positions from 0 to 3, used unchanged as solver codes.
    int32_t TypeEquation = 0;
    int32_t TypeSecondMembre = 0;
    double CoefA = 0, CoefB = 0, CoefC = 0, CoefMu = 0, Seuil = 0;
    double CoefExcitation1 = 0, CoefExcitation2 = 0, CoefExcitation3 = 0;
    double YInitial = 0, YDerivInitial = 0;
    double BorneMin = 0, BorneMax = 0;
    // Stays 0 until the form is first read, which sets it to 1000.
    int32_t NbPoints = 0;
    bool CourbeSolutionAffichee = false, CourbeDeriveeAffichee = false;
    // Null means that no curve supplies the abscissa.
    TGUID IDFAbscissePourED{};
    bool IsTravailSurCourbe = false;

    // Text form of the identifier, used by the saved property; the setter is its inverse, so both
    // must keep the same format.
    std::string IDFAbscissePourEDText() const { return GUIDToTexte(IDFAbscissePourED); }
    void SetIDFAbscissePourEDText(std::string t) { IDFAbscissePourED = TexteToGUID(t); }
};
} // namespace equadiff

// Widgets hold what the user types, and FParametreAffichage holds what is calculated and saved;
// FicheVersParametres and ParametresVersFiche carry values between them. Edits reach the settings
// when calculating or saving, not at each keystroke.
class TFicheEquaDiff : public TFicheBaseSkin {
    Q_OBJECT
public:
    explicit TFicheEquaDiff(QWidget* parent = nullptr);
    ~TFicheEquaDiff() override;

    void Ecrire(const std::string& aNomfichier, const std::string& aTag, bool aRewrite) override;
    void Lire(const std::string& aTexte, const std::string& aTag) override;

    void bsSkinComboBoxTypeEquationChange();
    void bsSkinComboBoxExcitationChange();
    void BoutonCalculClick();
    void CheckBoxSolutionClick();
    void bsSkinCheckRadioBox1Click();
    void PanelSourceEDDragDrop(const TInfoDragDrop& aInfo);
    void MAJTitre();

    // Gives direct access to the settings; changing them does not refresh the widgets.
    equadiff::TParametreAffichage& Parametres() { return *FParametreAffichage; }

    // The widgets below are created in the constructor and deleted by their Qt parents, so these
    // pointers own nothing.
    QComboBox* bsSkinComboBoxTypeEquation;
    QComboBox* bsSkinComboBoxExcitation;
    QLabel *Labela, *Labelb, *Labelc, *Labelmu, *LabelSeuil;
    TEditDecimal *NumericEdita, *NumericEditb, *NumericEditc, *NumericEditmu, *NumericEditSeuil;
    QLabel *LabelCoefExcitation1, *LabelCoefExcitation2, *LabelCoefExcitation3;
    TEditDecimal *NumericEditCoefExcitation1, *NumericEditCoefExcitation2, *NumericEditCoefExcitation3;
    TEditDecimal *NumericEditBorneMin, *NumericEditBorneMax;
    QCheckBox* bsSkinCheckRadioBox1;
    QLabel* PanelSourceED;
    QLabel *LabelYInitial, *LabelYPrimeInitial;
    TEditDecimal *NumericEditYInitial, *NumericEditYPrimeInitial;
    QPushButton* BoutonCalcul;
    QCheckBox *CheckBoxSolution, *CheckBoxDerivee, *CheckBoxAjouterCourbes;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool ChampsVides() const;
    void FicheVersParametres();
    void ParametresVersFiche();
    void MAJAffichageCourbes();
    ComPtr<ICourbe2D> PrepareCourbe(const TGUID& idf, const std::string& nomY, const ComPtr<ICourbe2D>& abscisse);
    void AfficheAbscisseED();
    // Static because it needs nothing from the window: it only runs the function and reports its
    // exceptions.
    static void Action(const std::function<void()>& a);

    // True while Lire fills the form, which keeps the display of the curves unchanged.
    bool LectureEnCours = false;
    // Created in the constructor and kept for the life of the window.
    std::unique_ptr<equadiff::TParametreAffichage> FParametreAffichage;
};
