// The curve properties window: names and units of a curve's ordinate and abscissa, its drawing style
// and colour, each edit applied at once and taken back by "Annuler"; it also names a new curve and
// the virtual inputs of an XY acquisition.
#pragma once

#include "app/main/fichebaseskin.h"
#include "shared/courbes.h"
#include "shared/guid.h"

#include <functional>
#include <string>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TComboBoxUnite;

// What the window needs of the acquisition side; the program fills it, tests set their own. Empty
// functions mean: no card configured, no acquisition panel.
struct TAcquisitionPourProprietes {
    std::function<bool()> CarteConfiguree;
    std::function<bool()> CartePresente;
    std::function<bool()> AvecFrameAcquisition;
    std::function<bool()> ModeXYActif;
    std::function<bool()> ModePAPSelectionne;
    // The curve identifier (GUID text) of each input of the card.
    std::function<std::vector<std::string>()> IDFCourbesEntrees;
    std::function<std::string(int32_t)> NomPourXY, UnitePourXY, NomEntree, UniteEntree;
    std::function<void(int32_t, const std::string&)> SetNomPourXY, SetUnitePourXY;
    // The acquisition panel's curves refreshed.
    std::function<void()> ActualiseLesCourbes;
};
TAcquisitionPourProprietes& AcquisitionPourProprietes();

class TFicheProprieteCourbe : public TFicheBaseSkin {
    Q_OBJECT
public:
    TFicheProprieteCourbe();
    // The unit lists' signals are cut first: the base's destruction hides them, which would run this
    // window's handlers on a half-destroyed window.
    ~TFicheProprieteCourbe() override;

    // The registry's window (made on first use); nullptr when its class is not registered.
    static TFicheProprieteCourbe* Instance();

    void AfficheProporieteDe(const std::string& aIDFCourbe);
    void AfficheProporieteDeEx(const std::string& aIDFCourbeY, const std::string& aIDFCourbeX, bool aYisX,
                               bool aXisY);
    void AfficheProporieteDeAffichage(const TGUID& aIDFAffichage);
    // A new curve named here; true when closed with OK (the curve stays in the document either way).
    bool NouvelleCourbe();
    bool EntreeVirtuelPourXy(int32_t aIndex);

    // The preparation alone, without showing (the showing operations call it).
    void Prepare(const std::string& aIDFCourbeY, const std::string& aIDFCourbeX, bool aYisX, int32_t aEntreeVirtuelle);
    ComPtr<ICourbe2D> Courbe() const;
    TGUID CourbeSelectionnee() const { return FCourbeSelectionnee; }

    // Live edits and the two buttons, as the controls call them.
    void ValideNoms();
    void FermetureUniteY();
    void FermetureUniteX();
    void ChoixStyle();
    void ChoixCouleur();
    void BoutonOKClick();
    void reject() override;

    QLineEdit* EditNomY = nullptr;
    QLineEdit* EditNomX = nullptr;
    TComboBoxUnite* EditUniteY = nullptr;
    TComboBoxUnite* EditUniteX = nullptr;
    QLabel* LabelNomY = nullptr;
    QLabel* LabelUniteY = nullptr;
    QLabel* LabelNomX = nullptr;
    QLabel* LabelUniteX = nullptr;
    QLabel* LabelNbpointY = nullptr;
    QGroupBox* PanelAffichage = nullptr;
    QLabel* img1 = nullptr;
    QFrame* PanelCouleur = nullptr;
    QPushButton* BoutonOK = nullptr;
    QPushButton* BoutonAnnuler = nullptr;

    bool ModeCreation = false;
    bool courbexy = false;
    bool courbePASAP = false;
    bool courbexyAbscisse = false;
    int32_t IndexEntree = -1;
    int32_t MemUniteIndexY = -1;
    // The colour shown by the colour panel.
    TColor CouleurPanel = 0;

    // Style and colour choices (the style window and the colour window by default; tests set theirs).
    static inline std::function<bool(int32_t&)> ChoisirStyle;
    static inline std::function<TColor(TColor)> ChoisirCouleur;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ComPtr<ICourbe1D> VarY() const;
    ComPtr<ICourbe1D> VarX() const;
    // Both names from the edits when one differs; false (edits back to the names) for an invalid one.
    bool AppliqueNoms();
    void ActualiseAcquisition();
    void AfficheStyle(int32_t aStyle);
    void AfficheCouleur(TColor c);

    TGUID FCourbeSelectionnee{};
    std::string AncienNomX, AncienNomY, AncienUnite, AncienUniteX;
    int32_t AncienStyle = 0;
    TColor AncienCouleur = 0;
    int32_t AncienPrefixeUniteX = 10, AncienPrefixeUniteY = 10;
    int32_t FEntreeVirtuelle = -1;
    bool ModifOk = true;
};

// Registers the curve and constant property windows and the units window with the registry.
void EnregistreFichesProprietes();
