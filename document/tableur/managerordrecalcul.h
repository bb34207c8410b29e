// Dependency graph of every formula cell of the spreadsheet: which cells each formula reads,
// refusal of circular references, and computing in dependency order. Cells of one column that bear
// the same formula side by side are kept as one ranged formula, read and computed as a whole.
#pragma once

#include "document/tableur/celluleordrecalcul.h"
#include "document/tableur/managerdesmoteurdecalcul.h"
#include "document/tableur/outilstableur.h"
#include "shared/courbes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TManagerOrdreCalcul;
class TCourbeOrdreCalcul;

// Disjoint row intervals, bounds included.
class TIntervalles {
public:
    using TPaire = std::pair<int32_t, int32_t>;
    bool Vide() const { return fI.empty(); }
    bool Contient(int32_t r) const { return Premier(r, r) >= 0; }
    // The first row of the set in [a, b]; -1 when none.
    int32_t Premier(int32_t a, int32_t b) const;
    // Adds [a, b]; the parts that were not in the set are appended to nouvelles when given.
    void Ajoute(int32_t a, int32_t b, std::vector<TPaire>* nouvelles = nullptr);
    void Retire(int32_t a, int32_t b);
    void Clear() { fI.clear(); }
    // Start -> end.
    const std::map<int32_t, int32_t>& Intervalles() const { return fI; }

private:
    std::map<int32_t, int32_t> fI;
};

// One reference of a formula: the column read, and the row absolute or as an offset from the cell's.
struct TLien {
    TCourbeOrdreCalcul* colonne;
    bool absolue;
    int32_t nombre;
};
using TLiens = std::vector<TLien>;

// Rows debut to fin of a column bearing one formula with one reference list.
struct TPlageFormule {
    TCourbeOrdreCalcul* colonne;
    int32_t debut, fin;
    // Null: the cells read but compute nothing.
    const std::string* formule;
    const TLiens* liens;
};

class TCourbeOrdreCalcul {
public:
    TCourbeOrdreCalcul(std::string aIdf, TManagerOrdreCalcul* ordre) : idf(std::move(aIdf)), FOrdre(ordre) {}
    TCourbeOrdreCalcul(const TCourbeOrdreCalcul&) = delete;
    TCourbeOrdreCalcul& operator=(const TCourbeOrdreCalcul&) = delete;
    const std::string idf;
    TManagerOrdreCalcul& Ordre() const { return *FOrdre; }

    // The cell of the row as seen from outside (kept until the column goes); null outside the rows
    // a formula may be placed on.
    TCelluleOrdreCalcul* CelluleExistante(int32_t numero);
    TCelluleOrdreCalcul& Cellule(int32_t numero);
    // The last row named (holding a formula or read by one); -1 for none.
    int32_t MaxCellule() const { return fMax; }
    using TCellules = std::map<int32_t, std::unique_ptr<TCelluleOrdreCalcul>>;
    // The cells handed out so far.
    const TCellules& Cellules() const { return fVues; }

    using TPlages = std::map<int32_t, TPlageFormule>;
    const TPlages& Plages() const { return fPlages; }
    // The range holding the row; null when none.
    const TPlageFormule* PlageDe(int32_t ligne) const;
    // Rows out of date.
    const TIntervalles& Perimees() const { return fPerimees; }

private:
    friend class TManagerOrdreCalcul;
    TPlageFormule* PlageModifiable(int32_t ligne);
    void NoteLigne(int64_t ligne) {
        if (ligne >= 0 && ligne <= kLigneMaxColonne && ligne > fMax) fMax = static_cast<int32_t>(ligne);
    }
    // The highest row a formula may be placed on (TManagerOrdreCalcul::kLigneMax).
    static constexpr int32_t kLigneMaxColonne = 100'000'000;

    TManagerOrdreCalcul* FOrdre;
    TPlages fPlages;
    TIntervalles fPerimees;
    // The ranges (of any column) whose references read this column, in the order they were made.
    std::vector<TPlageFormule*> fLecteurs;
    int32_t fMax = -1;
    TCellules fVues;
};

// What one computing pass shares: engines and destination columns found once.
class TContexteCalcul {
public:
    TContexteCalcul(TManagerDesMoteurDeCalCul& moteurs, ICourbes2D* courbes)
        : FMoteurs(moteurs), FCourbes(courbes) {}
    IMoteurCalcul* Moteur(const std::string* formule);
    // Whether the formula failed its last compilation (its cells then hold NaN).
    bool EnErreur(const std::string* formule);
    struct TDestinations {
        bool Trouvee = false;
        ComPtr<ICourbe1D> Destination;
        ComPtr<ICourbe1D> DestinationX;
    };
    const TDestinations& Destinations(const TCourbeOrdreCalcul* colonne);
    struct TPosition {
        TCourbeOrdreCalcul* colonne;
        int32_t ligne;
    };
    std::vector<TPosition>& Pile() { return FPile; }

private:
    TManagerDesMoteurDeCalCul& FMoteurs;
    ICourbes2D* FCourbes;
    std::unordered_map<const std::string*, IMoteurCalcul*> FMoteursTrouves;
    std::unordered_map<const std::string*, bool> FErreursTrouvees;
    std::unordered_map<const TCourbeOrdreCalcul*, TDestinations> FDestinations;
    std::vector<TPosition> FPile;
};

class TManagerOrdreCalcul {
public:
    TManagerOrdreCalcul() = default;
    explicit TManagerOrdreCalcul(TManagerDesMoteurDeCalCul::TFabriqueMoteur fabrique)
        : FManagerDesMoteurDeCalCul(std::move(fabrique)) {}
    TManagerOrdreCalcul(const TManagerOrdreCalcul&) = delete;
    TManagerOrdreCalcul& operator=(const TManagerOrdreCalcul&) = delete;

    // Gives the cell its formula and the causes of the reference list; a circular reference raises
    // and leaves the cell without causes and with its former formula text.
    void AjouteLiaison(const std::string& aCourbe, int32_t aindex, const std::string& aListeliason,
                       const std::string& aFormule);
    // The same for rows debut to fin, as one ranged formula when no cycle can close through them,
    // otherwise cell by cell in ascending order (stopping at the first refused cell).
    void AjouteLiaisonPlage(const std::string& aCourbe, int32_t debut, int32_t fin,
                            const std::string& aListeliason, const std::string& aFormule);
    // Whether a formula with this reference list on rows debut to fin of the column can close no
    // cycle (false too when the list does not read).
    bool PlageSure(const std::string& aCourbe, int32_t debut, int32_t fin, const std::string& aListeliason);
    // The last range of the column when it ends just above the row with this formula and reference
    // list, and can take the row with no cycle: placing the formula there only lengthens it. Null
    // otherwise; nothing changes.
    TPlageFormule* PlageAProlonger(const std::string& aCourbe, int32_t ligne, const std::string& aListeliason,
                                   const std::string& aFormule);
    // Lengthens that range by the row, as AjouteLiaison does.
    void Prolonge(TPlageFormule& plage, int32_t ligne) {
        // The rows the new cell reads are the highest the range reads: NoteLignes notes them.
        plage.fin = ligne;
        NoteLignes(plage);
    }
    // The same for the range PlageAProlonger gave and Prolonge lengthened, nothing else having
    // changed since, when the row can close no cycle; false otherwise (nothing changes).
    bool ProlongeSiSure(TPlageFormule& plage, int32_t ligne);
    // The last row up to which ProlongeSiSure, called row after row from the range's end with nothing
    // else changed, would lengthen the range (its end when not even the next row can be taken).
    int32_t LimiteSure(const TPlageFormule& plage) const;
    // Whether the range may start at the earlier row debut, rows debut to its start holding nothing
    // in the column, with no cycle closing whatever order those rows are placed in.
    bool MonteeSure(const TPlageFormule& plage, int32_t debut) const;
    // The range started at that earlier row (same object), as placing each row would note it.
    void Abaisse(TPlageFormule& plage, int32_t debut);
    // The range of the column starting at the row; null when none.
    TPlageFormule* PlageCommencant(const std::string& aCourbe, int32_t ligne) const;
    // The range of the same column just above this one; null when none.
    const TPlageFormule* PlagePrecedente(const TPlageFormule& plage) const;
    // Rows debut to fin of the column lose their formula.
    void EffacePlage(const std::string& aCourbe, int32_t debut, int32_t fin);
    void Insere(const std::string& aCourbe, int32_t aindex, int32_t ATaille);
    void Supprime(const std::string& aCourbe, int32_t aindex, int32_t ATaille);
    void ChangementFormule(const std::string& aOldFormule, const std::string& aNewFormule);
    // The identifier at that position in naming order; empty past the end.
    std::string FournirIDFDispo(int32_t Index) const;
    void Clear();
    void MAJ() { FManagerDesMoteurDeCalCul.MAJ(); }
    // After the engines were compiled again: the ranges whose formula now reads other columns (a
    // curve made again under a name it reads) read those from now on. A cell that would close a cycle
    // keeps its formula and reads nothing, and its formula's error is "Référence circulaire".
    void Relie();
    TManagerDesMoteurDeCalCul& ManagerDesMoteurDeCalCul() { return FManagerDesMoteurDeCalCul; }

    // The column of the identifier (letter case ignored), appended when unknown.
    TCourbeOrdreCalcul& Courbe(const std::string& idf);
    TCourbeOrdreCalcul* CourbeExistante(const std::string& idf) const;
    int32_t NbCourbes() const { return static_cast<int32_t>(FCourbes.size()); }

    // The columns whose ranges read one of these columns, directly or through another column, in the
    // order reached; the given columns are not listed.
    std::vector<std::string> ColonnesLectrices(const std::vector<std::string>& idfs) const;

    // Removes the cell's formula and causes.
    void EffaceCellule(const std::string& aCourbe, int32_t aindex);
    // Every cell out of date, then every cell computed after the cells it reads.
    void CalculTout(ICourbes2D* courbes);
    // Rows debut to fin of the column, and what depends on them, out of date, then computed.
    void CalculPlage(const std::string& aCourbe, int32_t debut, int32_t fin, ICourbes2D* courbes);

    // Rows reached by a marking, by column.
    using TPortee = std::unordered_map<const TCourbeOrdreCalcul*, TIntervalles>;
    // Rows a to b of the column and what depends on them out of date; a row already out of date
    // stops the walk. The rows walked over are added to the portee when given.
    void Marque(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, TPortee* portee = nullptr);
    // Computes every row out of date (or those of the portee only) whose causes are up to date, each
    // once, after its causes.
    void Calculer(TContexteCalcul& contexte, const TPortee* portee = nullptr);
    // Computes the cell when its causes are up to date, then what depends on it, depth first.
    void CalculCellule(TCourbeOrdreCalcul& colonne, int32_t ligne, TContexteCalcul& contexte);
    // The cells the cell reads, each once, in the order of its references.
    std::vector<TContexteCalcul::TPosition> Causes(TCourbeOrdreCalcul& colonne, int32_t ligne) const;
    // The cells whose formulas read the cell, in the order their ranges were made.
    std::vector<TContexteCalcul::TPosition> Consequences(TCourbeOrdreCalcul& colonne, int32_t ligne) const;

    // Highest row a formula may be placed on.
    static constexpr int32_t kLigneMax = TCourbeOrdreCalcul::kLigneMaxColonne;

private:
    const std::string* Interne(const std::string& formule);
    // The reference list read once (a bad number raises the conversion error); its columns named.
    const TLiens& LiensLus(const std::string& liste);
    // Whether a formula with these references on rows a to b of the column can close no cycle.
    bool PlageSure(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, const TLiens& liens) const;
    // Whether the cell is reached from the references of a formula placed on it.
    bool CycleVers(TCourbeOrdreCalcul& colonne, int32_t ligne, const TLiens& liens) const;
    // Rows a to b of the column bear the formula and references, joined to ranges alike beside them.
    void Place(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, const std::string* formule, const TLiens* liens);
    // Rows a to b of the column lose their formula.
    void Retire(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b);
    TPlageFormule& NouvellePlage(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, const std::string* formule,
                                 const TLiens* liens);
    void OtePlage(TCourbeOrdreCalcul::TPlages::iterator it);
    void Inscrit(TPlageFormule& p);
    void Desinscrit(TPlageFormule& p);
    // The range moved to start at debut (same object).
    void Redebute(TCourbeOrdreCalcul& colonne, TCourbeOrdreCalcul::TPlages::iterator it, int32_t debut);
    // Notes the rows the range covers and reads as named.
    void NoteLignes(const TPlageFormule& p) {
        p.colonne->NoteLigne(p.fin);
        for (const TLien& l : *p.liens) {
            if (l.absolue) {
                l.colonne->NoteLigne(l.nombre);
            } else {
                // The highest row read that lies in the sheet.
                const int64_t haut = std::min<int64_t>(int64_t{p.fin} + l.nombre, kLigneMax);
                if (haut >= 0 && haut >= int64_t{p.debut} + l.nombre) l.colonne->NoteLigne(haut);
            }
        }
    }
    // Every range starting at or after the row moved by the offset.
    void Decale(TCourbeOrdreCalcul& colonne, int32_t depuis, int32_t decalage);
    // Last row of the run of the range from p (at most q) whose causes are up to date; p - 1 for none.
    int32_t FinPrete(const TCourbeOrdreCalcul& colonne, const TPlageFormule& plage, int32_t p, int32_t q) const;
    void CalculeSuite(const TPlageFormule& plage, int32_t debut, int32_t fin,
                      const TContexteCalcul::TDestinations& d, TContexteCalcul& contexte);
    // Computes the ready runs of the column; the number of rows computed.
    size_t Balaye(TCourbeOrdreCalcul& colonne, TContexteCalcul& contexte, const TIntervalles* portee);
    size_t BalayeEntre(TCourbeOrdreCalcul& colonne, const TContexteCalcul::TDestinations& d,
                       TContexteCalcul& contexte, int32_t x, int32_t y);

    // Sweeps by runs before the cell-by-cell order takes over.
    static constexpr int kPassesParSuites = 64;

    std::vector<std::unique_ptr<TCourbeOrdreCalcul>> FCourbes;
    std::vector<std::string> FlisteidfCourbe;
    std::unordered_map<std::string, size_t, tableur::THachageSansCasse, tableur::TEgalSansCasse> FIndexCourbe;
    std::unordered_set<std::string> FFormules;
    std::unordered_map<std::string, TLiens> FLiensLus;
    // The last list read, looked up first (a column filled down reads the same list at every row).
    const std::string* FDernierTexteLu = nullptr;
    const TLiens* FDerniersLiens = nullptr;
    // The column found last (columns live until Clear, which forgets it).
    mutable TCourbeOrdreCalcul* FDerniereCourbe = nullptr;
    const std::string* FDerniereFormule = nullptr;
    TManagerDesMoteurDeCalCul FManagerDesMoteurDeCalCul;
};
