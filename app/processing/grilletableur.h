// The spreadsheet's grid: a virtual table over its owner's columns (the texts of the visible cells
// are asked for when painted, never stored), whole column and row selection, in-place editing or
// editing through a linked formula field, references inserted into a formula by clicking other
// cells and framed in colour, series extended by dragging the selection's corner, and the keys of
// copy, cut and paste turned into requests. Columns and rows are counted from 0 over the data: the
// name and unit lines are the column header, the row numbers (from 1) the row header.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>


// A rectangle of cells (columns and point indexes, both ends included).
struct TSelectionTableur {
    int Gauche = 0, Haut = 0, Droite = 0, Bas = 0;
    int NbLignes() const { return Bas - Haut + 1; }
    bool operator==(const TSelectionTableur&) const = default;
};

enum TEtatEditionTableur { EE_Idle, ModeChoix };

class TGrilleTableur;
class TLargeursTextes;
class QFontMetrics;

class TModeleTableur : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeleTableur(TGrilleTableur& grille);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // New sizes (rows and columns inserted or removed at the end, the selection kept).
    void Dimensions(int lignes, int colonnes);
    // Every text is asked for again. The column headers are announced only when one of their texts
    // changed: each announcement lays the view out again and measures every header.
    void ToutRafraichir();

private:
    TGrilleTableur& FGrille;
    int FLignes = 0, FColonnes = 2;
    // The column headers' texts at their last announcement.
    std::vector<QString> FEntetes;

public:
    // The column headers' texts as the last full refresh read them.
    const std::vector<QString>& Entetes() const { return FEntetes; }
};

class TGrilleTableur : public QTableView {
    Q_OBJECT
public:
    explicit TGrilleTableur(QWidget* parent = nullptr);
    ~TGrilleTableur() override;

    // What the grid asks of its owner (column index, point index).
    std::function<std::pair<std::string, std::string>(int)> OnGetEnteteColonne; // name, unit
    std::function<std::string(int, int)> OnGetTexteCellule;                     // displayed text
    std::function<std::string(int, int, bool)> OnGetValue;                      // text to edit
    std::function<void(int, int, bool, const std::string&)> OnSetValue;         // refresh flag, text
    std::function<void(int, int, int)> OnDemandeCalcul;                         // column, first, last
    std::function<void(const TSelectionTableur&)> OnDemandeCopier;
    std::function<void()> OnDemandeCouper, OnDemandeColler;
    std::function<void(const TSelectionTableur&, bool)> OnDemandeCollerValeurEtFormule;
    std::function<std::string(int)> OnGetTexteInsertionFormuleEvent;
    // Whole column: the number of its filled rows.
    std::function<int(int)> OnHauteurColonne;
    // A column header moved (from, to), a curve dropped at a column (nullptr: the grid itself).
    std::function<void(int, int)> OnColumnMoved;
    // What a column's texts over rows [first, end) depend on besides the font and its header, as one
    // number (0: not known, the column is always measured).
    std::function<uint64_t(int, int, int)> OnEmpreinteColonne;
    // Adds v to the fingerprint h.
    static uint64_t Melange(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }
    // Painting begins and ends (the owner keeps its columns open meanwhile).
    std::function<void()> OnDebutPeinture, OnFinPeinture;
    // Each in-place editor the grid creates (the window takes its drops).
    std::function<void(QLineEdit*)> OnCreationEditeur;

    TModeleTableur& Modele() { return *FModele; }
    void SetEditFormule(QLineEdit* e);
    QLineEdit* EditFormule() const { return FEditFormule; }

    TSelectionTableur Selection() const;
    void SetSelection(const TSelectionTableur& s);
    int Col() const;
    int Row() const;
    void SetCourante(int colonne, int ligne);
    // -1 when no whole column is selected.
    int FNumeroColonneSelectionne = -1;
    bool EnEdition() const;
    QLineEdit* EditeurEnPlace() const;

    void MiseAJourTotaleTableau();
    // As the total refresh, the widths measuring only the columns whose texts, rows shown or width
    // changed since they were last measured: for commands that change some columns' values only.
    void MiseAJourTableau();
    void AjusterLargeurColonne(int colonne, bool agrandirSeulement);
    void AjusterLargeurColonne_Tableur(bool changeesSeulement = false, const std::vector<QString>* entetes = nullptr);
    void EspaceLargeurColonne(int colonne);
    void RetasseLargeurColonne(int colonne);
    void MAJ_Text_SkinEditFormule(int colonne = -1, int ligne = -1);
    void RaffraichirIllumination(int colonne = -1, int ligne = -1);
    void Clear();
    void ToutSelectionner();
    void SelectionneColonne(int colonne);
    // Lines and columns fully visible from the top-left cell.
    int LignesVisibles() const;
    int ColonnesVisibles() const;

    struct TIllumination {
        std::string Reference;
        int Colonne, Ligne;
        QColor Couleur;
    };
    const std::vector<TIllumination>& Illuminations() const { return fListeIllumination; }
    static const QColor kCouleurs[6];

    // Extends a series from `depart` down to `fin` (same columns), as the corner drag does.
    void EtendSerie(const TSelectionTableur& depart, const TSelectionTableur& fin);

    bool fInitEnCours = false;
    TEtatEditionTableur FEtatEditionTableur = EE_Idle;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void currentChanged(const QModelIndex& actuel, const QModelIndex& precedent) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class TModeleTableur;
    // Inserts the reference of (colonne, ligne) into the formula being typed; false when no formula
    // is being typed.
    bool InsereReference(int colonne, int ligne);
    bool CoinProche(const QPoint& p, const QModelIndex& index) const;
    // With `siChangee`, a column whose texts, rows and width are those of its last measure is left as
    // it is; `police` identifies the font, `entetes` (when given) are the headers' current texts.
    void AjusterLargeurColonne(int colonne, bool agrandirSeulement, const QFontMetrics& fm,
                               TLargeursTextes& largeurs, bool siChangee = false, uint64_t police = 0,
                               const std::vector<QString>* entetes = nullptr);
    // The font and the screen's resolution widths are measured for. A font's key is long to build:
    // it is kept with its font.
    QString CleePolice() const;
    mutable QFont FPoliceCle;
    mutable QString FCleePolice;
    // The grid lines, drawn by the grid while the view's own grid style is Qt::NoPen.
    void TraceQuadrillage(const QRegion& region);
    void EditionFormuleChangee(const QString& t);

    TModeleTableur* FModele;
    QPointer<QLineEdit> FEditFormule;
    QString MemoireCase;
    std::vector<TIllumination> fListeIllumination;
    bool ModeAutomatique = false;
    TSelectionTableur LaSelection, LaSelectionFinal;
    bool fEditionDepuisEdit = false;
    int SelectionStartEditFormule = 0;
    int SelectionLengthEditFormule = 0;
    QString fTexteFormule;
    // The cell being edited (in place or from the formula field).
    int FColEdition = -1, FLigneEdition = -1;
    bool FChampAvaitFocus = false;
    // Each column's last measure: what its texts depended on, the rows measured and the width it
    // was left with.
    struct TMesureColonne {
        uint64_t Empreinte = 0;
        int Haut = -1, Fin = -1, Largeur = -1;
    };
    std::vector<TMesureColonne> FMesures;
};
