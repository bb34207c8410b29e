// The icon bar: 21 small buttons above the work area, each running a main-menu item. Which are shown is
// the user's choice (key Fct_ChoixIcones, text "True-TB_Nouveau¤False-TB_Ouvrir¤..."), restricted by
// the edition: a locked button is never shown. The options window keeps a button-less copy to edit
// the choice.
#pragma once

#include <QObject>
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QToolButton;
class QWidget;

enum TTypeBouton {
    TB_Nouveau,
    TB_Ouvrir,
    TB_ImportExport,
    TB_Enregistrer,
    TB_EnregistrerSous,
    TB_Imprimer,
    TB_AVI,
    TB_Calcul,
    TB_Tableur,
    TB_Modelisation,
    TB_MesuresAuto,
    TB_CopieGraphique,
    TB_Options,
    TB_Acquisition,
    TB_Emission,
    TB_NouvelleFenetre,
    TB_Afficheurs,
    TB_FeuilleDeNotes,
    TB_Mosaique,
    TB_Aide,
    TB_Quitter
};
constexpr int NombreBoutonsIcone = TB_Quitter + 1;

struct TBoutonIcone {
    TTypeBouton TypeBouton;
    std::string Nom, Hint; // translated
    bool Defaut = true;
    int NumeroIcone = -1; // picture in the 16-pixel list, -1 none
    bool Inhibe = false;  // locked
    bool Etat = true;
};

// The table of the 21 buttons in bar order, translated again at each call.
void InitBoutonsIcones();
const std::vector<TBoutonIcone>& BoutonsIcones();
// "TB_Nouveau"...; -1 for a text that names no button.
std::string NomTypeBouton(TTypeBouton t);
int TypeBoutonDepuisNom(const std::string& nom);
// The main-menu item a button runs ("Nouveau1"...).
const char* ChampMenuBouton(TTypeBouton t);
// Picture n (0 to 20) of the bar's image list; a null picture otherwise.
QPixmap ImageIcone(int n);
// The program's own icon (title bars of its windows): a curve on axes, drawn at 16 to 64 pixels.
QIcon IconeProgramme();
// Its curve's colour, which no toolkit picture has.
inline constexpr QRgb CouleurCourbeIconeProgramme = 0xFFFF7F00;

// The edition's flags and keys that lock buttons.
struct TVerrousIcone {
    bool AVI = true, Tableur = true, Modelisation = true, Afficheur = true, MesureAutomatique = true;
    bool PasChoixMosaique = false;
    // From the shared configuration (everything allowed without one).
    static TVerrousIcone DepuisConfiguration();
};

struct TCollectionItemIcone {
    QToolButton* Button = nullptr; // owned by the bar's panel; nullptr without real buttons
    TTypeBouton TypeBouton = TB_Nouveau;
    std::string Nom;
    bool Inhibe = false;
    bool Etat = true;
};

class TIcone;
// The main window's bar (the one with real buttons), or nullptr.
TIcone* BarreIcones();

class TIcone : public QObject {
    Q_OBJECT
public:
    static constexpr int LargeurBouton = 28, HauteurBouton = 31;

    // aPanneau null: no real button (the options window's copy). Real buttons run through aMenu: the
    // item of their button (nullptr for none).
    TIcone(const std::string& aEtatGeneral, QWidget* aPanneau = nullptr,
           std::function<QAction*(const std::string&)> aMenu = {}, const TVerrousIcone& verrous = TVerrousIcone::DepuisConfiguration());
    ~TIcone() override;

    // Every item's "True-TB_x" or "False-TB_x", joined by "¤".
    std::string EtatGeneral() const;
    // Applies such a text: unknown names and words that are not Booleans are passed over, the buttons
    // not named take their default state.
    void SetEtatGeneral(const std::string& texte);
    // The names of the buttons that are not locked, each followed by CR LF.
    std::string NomDesBouton() const;
    // Position in the whole list of the aIndex-th button (from 0) that is not locked; -1 none.
    int IndexToIndexInhibe(int aIndex) const;
    bool EstVisible(int i) const;
    bool GetEtat(int i) const;
    void SetEtat(int i, bool v);
    void SetInhibe(int i, bool v);
    // Locks the buttons by the edition (kept for the next state text).
    void MAJ_Inhibe_Icone(const TVerrousIcone& verrous);
    // Shows the visible buttons side by side in bar order, from the left (from the right in a
    // right-to-left layout).
    void Ajuste();
    // Translated hints after a change of language.
    void MAJTextes();
    // Buttons enabled as their menu items.
    void MAJActivation();

    int Nombre() const { return static_cast<int>(ListeIconeUtilisateur.size()); }
    const TCollectionItemIcone& Item(int i) const { return ListeIconeUtilisateur.at(static_cast<size_t>(i)); }
    QToolButton* Bouton(TTypeBouton t) const { return Item(t).Button; }
    // The panel of the real buttons (nullptr without).
    QWidget* Panneau() const { return FPanneau; }

protected:
    // The panel's resizes and changes of direction lay the buttons out again.
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void CreationDesBoutons(QWidget* panneau);
    void BoutonClique(QToolButton* b);
    int PositionGauche(int i) const;
    std::vector<TCollectionItemIcone> ListeIconeUtilisateur;
    std::function<QAction*(const std::string&)> FMenu;
    TVerrousIcone FVerrous;
    QWidget* FPanneau = nullptr;
};
