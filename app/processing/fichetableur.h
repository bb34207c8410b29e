// The spreadsheet window of the work plan: document variables as the columns of a virtual grid
// (the values stay in the curves, the cell formulas in the document's formula manager), values
// typed with their units, cell formulas, digits per column, editing commands, the clipboard,
// curves dropped on the grid, and printing.
#pragma once

#include "app/main/fichebaseskin.h"
#include "app/main/ficheimpression.h"
#include "app/processing/grilletableur.h"
#include "app/processing/managertableur.h"

#include <QPageLayout>

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QMimeData;
class QPrinter;
class QToolButton;
struct ITableur;

class TFicheTableur : public TFicheBaseSkinPlanDeTravail, public ISourceImpressionTableur {
    Q_OBJECT
public:
    explicit TFicheTableur(QWidget* parent = nullptr);
    ~TFicheTableur() override;

    // The instance of the work plan (nullptr when none).
    static TFicheTableur* Instance();

    void Clear() override;
    void Ecrire(const std::string&, const std::string&, bool) override {}
    void Lire(const std::string&, const std::string&) override {}
    void SetVisible(bool aValeur) override;
    std::string DonneesPlan() override { return GetListeCourbe(); }
    void SetDonneesPlan(const std::string& d) override { SetListeCourbe(d); }

    std::string GetListeCourbe() const { return FManagerTableur->GetListeCourbe(); }
    void SetListeCourbe(const std::string& texte);
    bool RetireAffichage(const std::string& entree);
    TManagerTableur& Manager() { return *FManagerTableur; }

    // Entry of a text into a cell (column, point index); an invalid value raises "Valeur %s
    // incorrecte" and changes nothing. True when the cell changed (computed only with `rafraichir`).
    bool ModifierUneData(int colonne, int index, bool rafraichir, const std::string& texte);
    // The column's variable made to hold `nombre` points (a curve created for an empty column);
    // true when it shows an abscissa.
    bool ModifierNBData(int colonne, int32_t nombre, bool agrandirSeulement);
    std::string ValeurOuFormule(const std::string& entree, int index, bool avecUnite, bool tousChiffres,
                                bool formule, double valeur, const ComPtr<ICourbe1D>& variable);
    std::string Convertir_Ex(const ComPtr<ICourbe1D>& variable, bool tousChiffres, bool avecUnite,
                             double valeur);
    std::string ValeurCaseEnEdition(int colonne, int index, bool avecUnite);
    std::string FournirNomCourbe(int colonne) const;
    std::pair<std::string, std::string> EnteteColonne(int colonne) const;
    std::string TexteCellule(int colonne, int index);

    // Applies the formula field to the selection.
    void ValiderSaisie();
    // The formula typed into rows n - 1 up to 0 of the column, then the changed rows computed.
    void FormuleSurColonne(int colonne, int32_t n, const std::string& formule);
    // Sizes the grid to the columns and points, then refills its visible cells.
    void Redimensionne();
    void Rafraichir();
    // Recomputes every cell formula of the document (end of an acquisition).
    void RecalculeFormules();

    bool AffichageUnite() const { return FAffichageUnite; }
    void SetAffichageUnite(bool v);
    bool AfficheFormules() const;
    // Digits of the current column: -1 "Défaut", 1..9.
    void ChoixPrecision(int precision);

    // Commands (their captions, as the menus and buttons call them).
    void GererMenu(const std::string& commande);
    void Copier(const TSelectionTableur& s);
    void Couper(const TSelectionTableur& s);
    void CollerFormules(const TSelectionTableur& s, bool forceHauteur);
    void CollerValeurs(const TSelectionTableur& s, bool forceHauteur);
    // "Coller": the remembered formulas, then the clipboard's values, as one command.
    void Coller(const TSelectionTableur& s, bool forceHauteur);
    // A curve of the curve list dropped at a column.
    // A dragged curve's or constant's name inserted at the caret of the grid's cell editor.
    void DeposeNomSurEditeur(QLineEdit* editeur, const QMimeData* donnees);
    bool DeposeCourbe(const QMimeData* donnees, int colonne);
    // The selection as the commands use it (a whole column runs to its longest point count).
    TSelectionTableur SelectionCommande() const;

    // Printing: the pages the table needs; prints (to the printer, or to `pdf` when given).
    int NbPageImpression();
    int ImprimerGrille(int copies, bool imprimer, const QString& pdf = {});
    // The header printed above the grid (one line per line of the text).
    std::string ChaineEntete;
    // The print window's spreadsheet mode: its header, the page count, the grid on its printer.
    void EnteteImpression(const std::string& texte) override { ChaineEntete = texte; }
    int NombrePages() override { return NbPageImpression(); }
    void Imprime(QPrinter& imprimante, int copies) override;

    TGrilleTableur* StringGridTableur = nullptr;
    QLineEdit* bsSkinEditFormule = nullptr;
    QToolButton* bsSkinSpeedButtonAfficheValeur = nullptr;
    QToolButton* bsSkinSpeedButtonAfficheFormule = nullptr;
    QToolButton* BoutonUnite = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* MenuPrecision = nullptr;
    bool InitEnCours = false;

    // The error of the entry's cell formula when it no longer compiles (shown instead of its NaN
    // value); empty otherwise.
    static std::string ErreurCellule(const std::string& entree, int index);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct TColonne {
        std::string Entree;
        ComPtr<ICourbe1D> Variable;
        ComPtr<ICourbe2D> Courbe;
        std::string Unite;
        int32_t Precision = -1;
        // The digits shown: the chosen ones, or those a time column needs by default.
        int32_t PrecisionAffichee = -1;
        bool X = false;
    };
    // The digits shown for a variable at the stored precision.
    static int32_t PrecisionAffichee(ICourbe1D* variable, int32_t precision, const std::string& unite);
    TColonne Colonne(int colonne) const;
    void NouvelleCourbePourColonne(int colonne);
    static std::string NomNouvelleColonne();
    // Takes away the curve and the entry made for an empty column.
    void RetireNouvelleColonne(int colonne);
    bool ModifierDonnee(int colonne, int index, bool rafraichir, const std::string& texte, bool formule,
                        double valeur);
    void FormuleSurColonneRemplie(int colonne, int32_t n, const std::string& formule);
    static ComPtr<ITableur> Tableur();
    static void Avertir4();
    // Runs a user action, errors shown by the program's reporting.
    static void Action(const std::function<void()>& f);
    void AjouteCommande(const QString& texte, QWidget* barre, QMenu* menu);
    void DebutPeinture();
    void FinPeinture();
    // The whole grid refreshed, the columns looked up once for the widths it measures; during a
    // command that changes some columns' values only, only the columns that changed are measured.
    void MiseAJourGrille();
    // What a column's texts over rows [haut, fin) depend on (0 when they show formulas).
    uint64_t EmpreinteColonne(int colonne, int haut, int fin);
    bool FChangeesSeulement = false;
    // Whether the rounding shows a value as 0 (its magnitude under the zero threshold). While the
    // grid paints, the magnitudes known on either side of the threshold are kept.
    bool MontreZero(double v);
    double FZeroMax = -1, FNonZeroMin = std::numeric_limits<double>::infinity();
    // The settings part of the fingerprints, once read while the grid paints.
    uint64_t FReglages = 0;
    bool FReglagesLus = false;
    // Layout of the printed table: the pages, drawn when a painter is given.
    int MiseEnPage(QPrinter& printer, QPainter* p);

    std::unique_ptr<TManagerTableur> FManagerTableur;
    bool FAffichageUnite = true;
    int NombreMinCelluleEnLargeur = 0, NombreMinCelluleEnHauteur = 0;
    // Columns open while the grid paints.
    std::vector<TColonne> FCache;
    bool FPeinture = false;
    // Texts of values formatted during one command that refreshes the grid more than once, found
    // again by value, digits and unit: the settings behind them do not change within the command.
    struct TTexteValeur {
        int32_t Precision;
        bool AvecUnite;
        std::string Unite, Texte;
    };
    std::unordered_map<uint64_t, std::vector<TTexteValeur>> FTextesValeurs;
    bool FGardeTextes = false;
    std::string TexteValeur(double valeur, int32_t precision, bool avecUnite, const std::string& unite);
};

// Registers the spreadsheet with the work plan and its two helper windows with the registry.
void EnregistreFichesTableur();
